"""Runs Orca on a terminal of its own and copies what it writes there to a
log: Orca writes its debug file line by line only to a terminal. On SIGTERM
or SIGINT it ends Orca (forced after 2 s, within the wait of morvane_stop), waits for it and exits.

usage: orca_terminal.py LOG ORCA_ARGUMENT...
"""

import os
import pty
import signal
import sys
import time

log = open(sys.argv[1], "wb")
pid, master = pty.fork()
if pid == 0:
    os.execvp("orca", ["orca"] + sys.argv[2:])


def end(signum, frame):
    try:
        os.kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            if os.waitpid(pid, os.WNOHANG)[0] == pid:
                sys.exit(0)
            time.sleep(0.05)
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass
    sys.exit(0)


signal.signal(signal.SIGTERM, end)
signal.signal(signal.SIGINT, end)
while True:
    try:
        data = os.read(master, 65536)
    except OSError:  # Orca has closed its terminal
        data = b""
    if not data:
        break
    log.write(data)
    log.flush()
os.waitpid(pid, 0)
