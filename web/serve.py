#!/usr/bin/env python3
"""Serves a built page folder over plain http, gzipped where the browser accepts it, with the
cross-origin isolation headers the threaded page needs (SharedArrayBuffer).

Usage: serve.py FOLDER [--host 127.0.0.1] [--port 8080] [--also FOLDER2]
(--port 0 takes a free port; --also serves FOLDER2's files where FOLDER has none, e.g. test scenarios)"""
import argparse
import functools
import gzip
import http.server
import os
import socketserver
import sys

COMPRESSIBLE = ('.js', '.wasm', '.data', '.html', '.css', '.json', '.txt')


class Handler(http.server.SimpleHTTPRequestHandler):
    cache = {}
    also = None

    def translate_path(self, path):
        p = super().translate_path(path)
        if self.also and not os.path.exists(p):
            rel = os.path.relpath(p, self.directory)
            q = os.path.normpath(os.path.join(self.also, rel))
            if q.startswith(os.path.abspath(self.also) + os.sep) and os.path.isfile(q):
                return q
        return p
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, '.wasm': 'application/wasm',
                      '.js': 'text/javascript'}

    def end_headers(self):
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        self.send_header('Cross-Origin-Resource-Policy', 'same-origin')
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        if (path.endswith(COMPRESSIBLE) and os.path.isfile(path)
                and 'gzip' in self.headers.get('Accept-Encoding', '')):
            st = os.stat(path)
            key = (path, st.st_mtime_ns, st.st_size)
            body = self.cache.get(key)
            if body is None:
                with open(path, 'rb') as f:
                    body = gzip.compress(f.read(), 6)
                self.cache[key] = body
            self.send_response(200)
            self.send_header('Content-Type', self.guess_type(path))
            self.send_header('Content-Encoding', 'gzip')
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def log_message(self, fmt, *a):
        if os.environ.get('DIGDEEP_SERVE_QUIET') != '1':
            super().log_message(fmt, *a)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument('folder')
    p.add_argument('--host', default='127.0.0.1')
    p.add_argument('--port', type=int, default=8080)
    p.add_argument('--also')
    a = p.parse_args()
    if a.also:
        Handler.also = os.path.abspath(a.also)
    if not os.path.isfile(os.path.join(a.folder, 'index.html')):
        sys.exit('serve: no page in %s (build it first)' % a.folder)
    socketserver.ThreadingTCPServer.allow_reuse_address = True
    socketserver.ThreadingTCPServer.daemon_threads = True
    with socketserver.ThreadingTCPServer((a.host, a.port), functools.partial(Handler, directory=os.path.abspath(a.folder))) as s:
        host, port = s.server_address[:2]
        print('serving %s on http://%s:%d/' % (a.folder, host, port), flush=True)
        try:
            s.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == '__main__':
    main()
