// A small static server for the web build on 127.0.0.1 (a free port), as a web server would send
// it: the right types (the browser compiles .wasm while it downloads only as application/wasm),
// gzip when asked. It also serves the repository's test scripts under /scripts/ for ?script=.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const repo = path.resolve(__dirname, '../../..');
const webDir = path.resolve(repo, process.env.QM_WEB_DIR || 'build-web');
// The script folders a page may load: the runner's own scripts and the screenshot walk.
const scriptDirs = [path.join(repo, 'tests/scripts'), path.join(repo, 'tools/screenshots')];

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

// The file a URL path names inside one of the roots, or null (nothing outside them is served).
function resolve(urlPath) {
  let rel;
  try {
    rel = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  let roots = [webDir];
  if (rel.startsWith('/scripts/')) {
    rel = rel.slice('/scripts/'.length);
    roots = scriptDirs;
  }
  if (rel.endsWith('/')) rel += 'quillmar.html';
  for (const root of roots) {
    const file = path.resolve(root, '.' + path.posix.normalize('/' + rel));
    if (file.startsWith(root + path.sep) && fs.existsSync(file) && fs.statSync(file).isFile()) return file;
  }
  return null;
}

// Packed bodies by file, kept while the file is unchanged (the wasm takes a while to pack).
const packed = new Map();
function gzipped(file, body) {
  const stamp = fs.statSync(file).mtimeMs;
  const hit = packed.get(file);
  if (hit && hit.stamp === stamp) return hit.body;
  const out = zlib.gzipSync(body, { level: 6 });
  packed.set(file, { stamp, body: out });
  return out;
}

// Starts the server; resolves to {url, close(), bytes()} where bytes() sums what was sent.
function start() {
  if (!fs.existsSync(path.join(webDir, 'quillmar.html')))
    throw new Error(`no web build in ${webDir}: run "make web" first`);
  let sent = 0;
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const file = resolve(url.pathname);
    if (!file || req.method !== 'GET') {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found');
      return;
    }
    let body = fs.readFileSync(file);
    const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
    const headers = {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
    };
    if (gzip) {
      body = gzipped(file, body);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    sent += body.length;
    res.writeHead(200, headers);
    res.end(body);
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      ok({
        url: `http://127.0.0.1:${port}/`,
        bytes: () => sent,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

module.exports = { start, webDir, repo };
