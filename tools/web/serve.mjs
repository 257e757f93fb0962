// Serves the browser build's page folder on 127.0.0.1, compressed as a web server would serve it
// (gzip when the browser accepts it). As a program: node tools/web/serve.mjs FOLDER [--port N]; as a
// module, the web tests start it with startServer().

import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png',
};

/// Serves `root` on 127.0.0.1:`port` (0: any free port). Resolves to { url, close(), served }, where
/// served lists { path, bytes } of every response body sent, as sent (compressed or not).
export function startServer(folder, port = 0) {
  const root = path.resolve(folder);
  const compressed = new Map();  // file -> { mtimeMs, body }: each file is compressed once
  const served = [];
  const server = createServer(async (request, response) => {
    try {
      const url = new URL(request.url, 'http://127.0.0.1');
      let name = decodeURIComponent(url.pathname);
      if (name.endsWith('/')) name += 'index.html';
      // Only files inside the folder: the path is resolved first, then checked.
      const file = path.resolve(root, '.' + path.posix.normalize('/' + name));
      if (file !== root && !file.startsWith(root + path.sep)) throw Object.assign(new Error('outside'), { code: 'ENOENT' });
      const info = await stat(file);
      if (!info.isFile()) throw Object.assign(new Error('not a file'), { code: 'ENOENT' });
      const type = kTypes[path.extname(file)] || 'application/octet-stream';
      const headers = { 'Content-Type': type, 'Cache-Control': 'no-cache' };
      let body;
      if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        let entry = compressed.get(file);
        if (!entry || entry.mtimeMs !== info.mtimeMs) {
          entry = { mtimeMs: info.mtimeMs, body: gzipSync(await readFile(file), { level: 9 }) };
          compressed.set(file, entry);
        }
        body = entry.body;
        headers['Content-Encoding'] = 'gzip';
        headers['Vary'] = 'Accept-Encoding';
      } else {
        body = await readFile(file);
      }
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
      served.push({ path: name, bytes: body.length });
    } catch (e) {
      response.writeHead(e.code === 'ENOENT' ? 404 : 500, { 'Content-Type': 'text/plain' });
      response.end(e.code === 'ENOENT' ? 'not found\n' : 'server error\n');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const { port: bound } = server.address();
      resolve({ url: `http://127.0.0.1:${bound}/`, served, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const args = process.argv.slice(2);
  const portAt = args.indexOf('--port');
  const port = portAt >= 0 ? Number(args[portAt + 1]) : 8080;
  const folder = args.find((a, i) => !a.startsWith('--') && (portAt < 0 || i !== portAt + 1));
  if (!folder || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node tools/web/serve.mjs FOLDER [--port N]');
    process.exit(2);
  }
  const { url } = await startServer(path.resolve(folder), port);
  console.log(`City Run is served at ${url} (Ctrl+C stops it)`);
}
