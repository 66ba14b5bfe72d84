"""A speech server that says nothing: it answers the speech-dispatcher
protocol (SSIP) on a unix socket with success, so that Orca runs headless
and logs each utterance. Ends when its stdin closes or on SIGTERM.

usage: quiet_speech.py SOCKET_PATH
"""

import os
import selectors
import socket
import sys

path = sys.argv[1]
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(path)
server.listen(4)
selector = selectors.DefaultSelector()
selector.register(server, selectors.EVENT_READ)
selector.register(sys.stdin, selectors.EVENT_READ)
buffers = {}
receiving = set()
serial = 0


def answer(client, line):
    global serial
    if client in receiving:
        if line == ".":
            receiving.discard(client)
            serial += 1
            return "225-%d\r\n225 OK MESSAGE QUEUED\r\n" % serial
        return ""
    word = line.split(" ", 1)[0].upper()
    if word == "SPEAK":
        receiving.add(client)
        return "230 OK RECEIVING DATA\r\n"
    if word == "QUIT":
        return "231 HAPPY HACKING\r\n"
    if word == "LIST":
        return "249 OK VOICE LIST SENT\r\n" if "VOICES" in line.upper() else "250 OK MODULE LIST SENT\r\n"
    if word in ("CHAR", "KEY", "SOUND_ICON"):
        serial += 1
        return "225-%d\r\n225 OK MESSAGE QUEUED\r\n" % serial
    return "200 OK\r\n"


while True:
    for key, _ in selector.select():
        if key.fileobj is sys.stdin:
            if not sys.stdin.buffer.read1(4096):
                sys.exit(0)
            continue
        if key.fileobj is server:
            client, _ = server.accept()
            buffers[client] = b""
            selector.register(client, selectors.EVENT_READ)
            continue
        client = key.fileobj
        data = client.recv(4096)
        if not data:
            selector.unregister(client)
            client.close()
            buffers.pop(client, None)
            receiving.discard(client)
            continue
        buffers[client] += data
        while b"\r\n" in buffers[client]:
            line, buffers[client] = buffers[client].split(b"\r\n", 1)
            reply = answer(client, line.decode("utf-8", "replace"))
            if reply:
                client.sendall(reply.encode())
