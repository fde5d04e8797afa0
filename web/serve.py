#!/usr/bin/env python3
"""Serves the packaged game (web/package.py's folder) on 127.0.0.1.

    web/serve.py DIR [PORT] [-v] [--count]     PORT 0 picks a free port

-v logs each request; --count prints "sent NAME HEADER_BYTES BODY_BYTES
ENCODING" on standard error for each answer.

Only the loopback interface is served, and only the plain files directly in
DIR: no folder listing, no sub-folder, no hidden file, no path that leaves
it. A file with a precompressed copy (NAME.br, NAME.gz) is sent as that copy
with its Content-Encoding when the browser accepts it. Files named by their
content (NAME.HASH.EXT) may be cached for a year; the page, the worker and
the manifest are checked again on every load. The first line printed is the
page's address.
"""
import email.utils
import http.server
import os
import re
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".zip": "application/zip",
}
HASHED = re.compile(r"^[A-Za-z0-9_-]+\.[0-9a-f]{12}\.[a-z0-9]+$")
LONG = "public, max-age=31536000, immutable"


def accepts(header, coding):
    for part in (header or "").split(","):
        bits = part.strip().split(";")
        if bits[0].strip().lower() != coding:
            continue
        for b in bits[1:]:
            k, _, v = b.strip().partition("=")
            if k.strip() == "q":
                try:
                    return float(v) > 0
                except ValueError:
                    return False
        return True
    return False


class Handler(http.server.BaseHTTPRequestHandler):
    folder = "."
    verbose = False
    count = False
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        self.answer(body=True)

    def do_HEAD(self):
        self.answer(body=False)

    def refuse(self, status, text):
        data = (text + "\n").encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def answer(self, body):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        name = path.lstrip("/") or "index.html"
        # One plain name of the folder, nothing else.
        if "/" in name or "\\" in name or name.startswith(".") or "\0" in name or name.endswith((".br", ".gz")):
            return self.refuse(404, "not found")
        file = os.path.join(self.folder, name)
        if not os.path.isfile(file):
            return self.refuse(404, "not found")
        ext = os.path.splitext(name)[1]
        send, coding = file, None
        accept = self.headers.get("Accept-Encoding")
        for suffix, token in ((".br", "br"), (".gz", "gzip")):
            if os.path.isfile(file + suffix) and accepts(accept, token):
                send, coding = file + suffix, token
                break
        try:
            with open(send, "rb") as f:
                data = f.read()
        except OSError:
            return self.refuse(404, "not found")
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        self.send_header("Content-Length", str(len(data)))
        if coding:
            self.send_header("Content-Encoding", coding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", LONG if HASHED.match(name) else "no-cache")
        self.send_header("Last-Modified", email.utils.formatdate(os.path.getmtime(file), usegmt=True))
        self.send_header("X-Content-Type-Options", "nosniff")
        headers = sum(len(h) for h in getattr(self, "_headers_buffer", []))
        self.end_headers()
        if body:
            self.wfile.write(data)
        if self.count:
            # What went over the wire for this answer (tests/web/load_bench.mjs adds these up).
            print("sent %s %d %d %s" % (name, headers, len(data) if body else 0, coding or "identity"),
                  file=sys.stderr, flush=True)

    def log_message(self, fmt, *args):
        if self.verbose:
            super().log_message(fmt, *args)


def main():
    args = [a for a in sys.argv[1:] if a not in ("-v", "--count")]
    if not args:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    folder = os.path.abspath(args[0])
    if not os.path.isfile(os.path.join(folder, "index.html")):
        print("web: %s holds no packaged game (scripts/web --package makes one)" % folder, file=sys.stderr)
        return 1
    port = int(args[1]) if len(args) > 1 else 8080
    Handler.folder = folder
    Handler.verbose = "-v" in sys.argv
    Handler.count = "--count" in sys.argv
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    except OSError as e:
        print("web: cannot serve on 127.0.0.1:%d (%s); set CUPID_WEB_PORT to another port" % (port, e.strerror),
              file=sys.stderr)
        return 1
    server.daemon_threads = True
    print("http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
