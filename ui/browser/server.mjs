// Serves the built page the way the program's own scheme does: exact paths
// of the built files only, with the program's content-security policy on
// every answer; anything else is 404. Loopback only.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, relative, sep } from 'node:path';

export const CSP = "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:";

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
};

function filesBelow(root, dir = root, out = new Map()) {
  for (const name of readdirSync(dir)) {
    const full = join(dir, name);
    if (statSync(full).isDirectory()) filesBelow(root, full, out);
    else out.set(`/${relative(root, full).split(sep).join('/')}`, full);
  }
  return out;
}

// Resolves to { url, close() }.
export function serve(root) {
  const files = filesBelow(root);
  const server = createServer((req, res) => {
    const path = new URL(req.url, 'http://127.0.0.1').pathname;
    const file = files.get(path === '/' ? '/index.html' : path);
    const headers = { 'Content-Security-Policy': CSP, 'Cache-Control': 'no-store' };
    if (req.method !== 'GET' || !file) {
      res.writeHead(404, { ...headers, 'Content-Type': 'text/plain; charset=utf-8' });
      res.end('Not found');
      return;
    }
    res.writeHead(200, { ...headers, 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({ url: `http://127.0.0.1:${port}/`, close: () => new Promise((done) => server.close(done)) });
    });
  });
}
