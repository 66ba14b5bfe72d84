#!/usr/bin/env python3
"""A static file server for the browser tests and the web benchmark.

Serves one folder on 127.0.0.1, on a port the system picks, and prints that
port on its first line of standard output once it accepts connections, so
that no two runs ever race for a fixed port. Like a static host it sends
gzip to a browser that accepts it, compressed once per version of a file
(as hosts keep compressed copies, instead of compressing every response
anew). By default it tells the browser to check back every time
(no-cache); MORVANE_SERVER_CACHE sets another of the POLICIES that hosts
use. With MORVANE_SERVER_LOG set, it appends each response's path and body
bytes, as sent, to that file.

usage: static_server.py FOLDER
"""
import gzip
import http.server
import os
import sys
import threading

# The types a static host must send for the site to work: a wasm module is
# only compiled while streaming when it comes as application/wasm.
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".svg": "image/svg+xml",
}
# Already compressed, or too small to gain from it.
NOT_COMPRESSED = {".png", ".ico"}

# Cache-Control as common hosts send it: (for the page and the worker, for
# every other file).
POLICIES = {
    "no-cache": ("no-cache", "no-cache"),
    # A popular free host's default.
    "max-age=600": ("max-age=600", "max-age=600"),
    # A common server set-up for static files.
    "long-lived-files": ("no-cache", "max-age=31536000"),
    "no-store": ("no-store", "no-store"),
}
PAGES = {"index.html", "sw.js"}

_compressed = {}  # path -> ((mtime_ns, size), gzip body)
_compressed_lock = threading.Lock()


def read_body(path, gzipped):
    """The file's bytes, or its gzip -9 bytes, compressed once per version."""
    if gzipped:
        stat = os.stat(path)
        version = (stat.st_mtime_ns, stat.st_size)
        with _compressed_lock:
            kept = _compressed.get(path)
        if kept and kept[0] == version:
            return kept[1]
    with open(path, "rb") as f:
        body = f.read()
    if not gzipped:
        return body
    body = gzip.compress(body, 9, mtime=0)
    with _compressed_lock:
        _compressed[path] = (version, body)
    return body


def compress_all(folder):
    """Compresses every file up front, as a host that deploys compressed copies."""
    for directory, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(directory, name)
            if os.path.splitext(name)[1] not in NOT_COMPRESSED:
                read_body(path, True)


class Handler(http.server.SimpleHTTPRequestHandler):
    # Connections kept open between requests, as every host keeps them: a new
    # connection for each file made the page's loads wait on the server.
    protocol_version = "HTTP/1.1"
    # The body goes out at once after the headers, not after the browser's
    # delayed acknowledgement of them (up to 40 ms on Linux).
    disable_nagle_algorithm = True

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], "application/octet-stream")

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404, "Not found")
            return None
        extension = os.path.splitext(path)[1]
        gzipped = "gzip" in self.headers.get("Accept-Encoding", "") and extension not in NOT_COMPRESSED
        body = read_body(path, gzipped)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        page, other = POLICIES[os.environ.get("MORVANE_SERVER_CACHE", "no-cache")]
        self.send_header("Cache-Control", page if os.path.basename(path) in PAGES else other)
        if gzipped:
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        log = os.environ.get("MORVANE_SERVER_LOG")
        if log:
            with open(log, "a") as f:
                f.write("%s %d\n" % (self.path, len(body)))
        return _Body(body)

    def copyfile(self, source, outputfile):
        outputfile.write(source.read())

    def log_message(self, format, *args):  # the tests read the browser, not the log
        pass


class _Body:
    def __init__(self, data):
        self._data = data

    def read(self):
        return self._data

    def close(self):
        pass


def main():
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        print("usage: static_server.py FOLDER (an existing folder)", file=sys.stderr)
        return 2
    policy = os.environ.get("MORVANE_SERVER_CACHE", "no-cache")
    if policy not in POLICIES:
        print("static_server.py: MORVANE_SERVER_CACHE is %r, not one of %s" % (policy, ", ".join(POLICIES)),
              file=sys.stderr)
        return 2
    folder = os.path.abspath(sys.argv[1])
    compress_all(folder)

    def handler(*args, **kwargs):
        return Handler(*args, directory=folder, **kwargs)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
