#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 and prints its address.

    web/serve.py DIR [PORT]     PORT 0 picks a free port

Only the loopback interface is served, only files inside DIR, with the
WebAssembly type browsers require and no caching (a rebuilt game is loaded
afresh). The first line printed is the page's address.
"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".html": "text/html; charset=utf-8",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, fmt, *args):
        if "-v" in sys.argv:
            super().log_message(fmt, *args)


def main():
    args = [a for a in sys.argv[1:] if a != "-v"]
    if not args:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    folder = args[0]
    port = int(args[1]) if len(args) > 1 else 8080
    handler = functools.partial(Handler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as e:
        print("web: cannot serve on 127.0.0.1:%d (%s); set CUPID_WEB_PORT to another port" % (port, e.strerror),
              file=sys.stderr)
        return 1
    print("http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
