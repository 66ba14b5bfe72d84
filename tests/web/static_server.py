#!/usr/bin/env python3
"""A static file server for the browser tests and the web benchmark.

Serves one folder on 127.0.0.1, on a port the system picks, and prints that
port on its first line of standard output once it accepts connections, so
that no two runs ever race for a fixed port. Like a static host it sends
gzip to a browser that accepts it, and it keeps no cache of its own.
With MORVANE_SERVER_LOG set, it appends each response's path and body
bytes, as sent, to that file.

usage: static_server.py FOLDER
"""
import gzip
import http.server
import os
import sys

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


class Handler(http.server.SimpleHTTPRequestHandler):
    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], "application/octet-stream")

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404, "Not found")
            return None
        with open(path, "rb") as f:
            body = f.read()
        extension = os.path.splitext(path)[1]
        accepts_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Cache-Control", "no-cache")
        if accepts_gzip and extension not in NOT_COMPRESSED:
            body = gzip.compress(body, 9, mtime=0)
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
    folder = os.path.abspath(sys.argv[1])

    def handler(*args, **kwargs):
        return Handler(*args, directory=folder, **kwargs)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
