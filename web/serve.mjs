// Serves the built page (build-web/) over HTTP: the build's precompressed copies (NAME.br, NAME.gz)
// where the browser takes them, else gzip made once on the fly.
//   node web/serve.mjs DIR [--host 127.0.0.1] [--port 8000]   (the score server keeps 8080)
// The browser test imports serve() and listens on a free port of the loopback address.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

// Starts serving dir; resolves to the listening server.
export function serve(dir, host = '127.0.0.1', port = 0) {
  const root = path.resolve(dir);
  const packed = new Map();  // gzip bytes by file version, made once
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://page').pathname);
    } catch {
      res.writeHead(400).end('bad address\n');
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    // Only files inside the served folder, whatever the address says.
    let stat = null;
    try {
      if (file.startsWith(root + path.sep)) stat = fs.statSync(file);
    } catch {}
    if (!stat || !stat.isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const headers = {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
    };
    let body;
    const accepts = req.headers['accept-encoding'] || '';
    const ready = (suffix) => { try { return fs.statSync(file + suffix).mtimeMs >= stat.mtimeMs; } catch { return false; } };
    headers['Vary'] = 'Accept-Encoding';
    if (/\bbr\b/.test(accepts) && ready('.br')) {
      body = fs.readFileSync(file + '.br');
      headers['Content-Encoding'] = 'br';
    } else if (/\bgzip\b/.test(accepts) && ready('.gz')) {
      body = fs.readFileSync(file + '.gz');
      headers['Content-Encoding'] = 'gzip';
    } else if (/\bgzip\b/.test(accepts)) {
      const key = `${file}:${stat.mtimeMs}:${stat.size}`;
      if (!packed.has(key)) packed.set(key, zlib.gzipSync(fs.readFileSync(file), { level: 9 }));
      body = packed.get(key);
      headers['Content-Encoding'] = 'gzip';
    } else {
      body = fs.readFileSync(file);
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const option = (flag, fallback) => {
    const i = args.indexOf(flag);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  const dir = args[0];
  const host = option('--host', '127.0.0.1');
  const port = Number(option('--port', '8000'));
  if (!dir || !fs.existsSync(path.join(dir, 'index.html')) || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node web/serve.mjs BUILD_DIR [--host ADDRESS] [--port N]  (BUILD_DIR holds index.html)');
    process.exit(2);
  }
  serve(dir, host, port).then(
    (server) => {
      const a = server.address();
      console.log(`serving ${path.resolve(dir)} at http://${a.address}:${a.port}/ (Ctrl-C stops)`);
    },
    (err) => {
      console.error(`cannot serve on ${host}:${port}: ${err.message}`);
      process.exit(1);
    },
  );
}
