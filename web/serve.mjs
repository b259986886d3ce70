// A small static server for the built page (build/web), serving it as any static host should (README):
//   - the right types (.wasm as application/wasm, the manifest, the data package);
//   - the .br or .gz written beside a file when the browser accepts it (Content-Encoding, Vary);
//   - names with a content hash (cabinet-sort.<hash>.wasm) cached for a year as immutable, everything
//     else (the page, its service worker, the manifest) revalidated on every use (ETag, 304);
//   - nothing outside the folder.
//   node web/serve.mjs DIR [--host HOST] [--port PORT]
// Prints "serving DIR at http://HOST:PORT/" once it listens (the port is the OS's pick with --port 0).
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};
// What a build names by content: base.<12 hex digits>.ext
export const isHashed = name => /\.[0-9a-f]{12}\.[a-z]+$/.test(name);

// The encodings the request accepts (q=0 refuses one), best first among those we write.
function accepted(header) {
  const ok = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map(p => p.trim()).find(p => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) ok.add(name);
  }
  return [['br', '.br'], ['gzip', '.gz']].filter(([name]) => ok.has(name) || ok.has('*'));
}

export function serve(dir, listenHost, listenPort) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    let rel;
    try {
      rel = decodeURIComponent(url.pathname);
    } catch (e) {
      rel = '';
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(dir, '.' + rel);
    if (!rel || !file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile() ||
        (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found');
      return;
    }
    let body = file, encoding = null;
    for (const [name, ext] of accepted(req.headers['accept-encoding'])) {
      if (fs.existsSync(file + ext)) {
        body = file + ext;
        encoding = name;
        break;
      }
    }
    const stat = fs.statSync(body);
    const etag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${encoding ? '-' + encoding : ''}"`;
    const headers = {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': isHashed(path.basename(file)) ? 'public, max-age=31536000, immutable' : 'no-cache',
      'Vary': 'Accept-Encoding',
      'ETag': etag,
    };
    if (encoding) headers['Content-Encoding'] = encoding;
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, headers);
      res.end();
      return;
    }
    headers['Content-Length'] = stat.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    fs.createReadStream(body).pipe(res);
  });
  return new Promise(resolve => server.listen(listenPort, listenHost, () => resolve(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const root = path.resolve(args[0] || 'build/web');
  const option = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : fallback; };
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`serve: ${root}/index.html is missing (build first: ./web.sh --build)`);
    process.exit(1);
  }
  const server = await serve(root, option('--host', '127.0.0.1'), Number(option('--port', '8080')));
  console.log(`serving ${root} at http://${option('--host', '127.0.0.1')}:${server.address().port}/`);
}
