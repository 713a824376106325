#!/usr/bin/env python3
"""Serves the web build (build-web/) on 127.0.0.1 for playing and for the browser tests.

The game's page is quillmar.html, also at "/". Answers are gzip-compressed when the browser
accepts it, as a real server would send them (each file is compressed once, again when it
changes). Only the loopback address is used; nothing outside the folder is served.

    python3 scripts/web-serve.py [FOLDER] [--port N]    (--port 0 takes a free port)
"""
import argparse
import gzip
import http.server
import os
import sys
import threading

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".txt": "text/plain; charset=utf-8",
    ".json": "application/json",
    ".png": "image/png",
}
COMPRESSIBLE = {".html", ".js", ".wasm", ".data", ".txt", ".json"}


class Compressed:
    """gzip bodies by path, made again when the file's size or time changes."""

    def __init__(self):
        self.lock = threading.Lock()
        self.cache = {}

    def get(self, path, raw):
        st = os.stat(path)
        key = (st.st_mtime_ns, st.st_size)
        with self.lock:
            hit = self.cache.get(path)
            if hit and hit[0] == key:
                return hit[1]
        body = gzip.compress(raw, compresslevel=6, mtime=0)
        with self.lock:
            self.cache[path] = (key, body)
        return body


def make_handler(root, compressed):
    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "quillmar-web-serve"

        def log_message(self, fmt, *args):
            if os.environ.get("QM_WEB_SERVE_QUIET") != "1":
                sys.stderr.write("web-serve: " + (fmt % args) + "\n")

        def resolve(self):
            path = self.path.split("?", 1)[0].split("#", 1)[0]
            if path == "/":
                path = "/quillmar.html"
            full = os.path.realpath(os.path.join(root, path.lstrip("/")))
            if full != root and not full.startswith(root + os.sep):
                return None
            return full if os.path.isfile(full) else None

        def do_HEAD(self):
            self.answer(head=True)

        def do_GET(self):
            self.answer(head=False)

        def answer(self, head):
            full = self.resolve()
            if not full:
                self.send_error(404, "not found")
                return
            ext = os.path.splitext(full)[1].lower()
            with open(full, "rb") as f:
                body = f.read()
            gz = ext in COMPRESSIBLE and "gzip" in self.headers.get("Accept-Encoding", "")
            if gz:
                body = compressed.get(full, body)
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-cache")
            if gz:
                self.send_header("Content-Encoding", "gzip")
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            if not head:
                self.wfile.write(body)

    return Handler


def main():
    ap = argparse.ArgumentParser(description="Serve the web build on 127.0.0.1")
    ap.add_argument("folder", nargs="?", default="build-web")
    ap.add_argument("--port", type=int, default=int(os.environ.get("PORT", "8080")))
    args = ap.parse_args()
    root = os.path.realpath(args.folder)
    if not os.path.isfile(os.path.join(root, "quillmar.html")):
        sys.exit(f"web-serve: no quillmar.html in {root}: build it first with `make web`")
    http.server.ThreadingHTTPServer.allow_reuse_address = True
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), make_handler(root, Compressed()))
    except OSError as e:
        sys.exit(f"web-serve: cannot listen on 127.0.0.1:{args.port}: {e.strerror} (try PORT=...)")
    print(f"web-serve: serving {root} at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
