// A small static server for the web page build, on this machine only
// (127.0.0.1): scripts/serve-web.sh starts it.  Also used by the browser
// tests (tests/web/), which import serve().
//     node scripts/serve-web.mjs [FOLDER] [PORT]      (PORT 0: any free one)
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
};

// A file named by its content (name.0123456789ab.ext, the first 12 hex
// digits of its SHA-256: the page's scripts, style sheet and module, as the
// build names them) never changes under that name.  The hash is checked
// against the content (once per size and time stamp): a file whose name
// says another content is served as any other.
const named = /\.([0-9a-f]{12})\.[a-z]+$/;
const checked = new Map(); // file -> { stamp, same }

async function namedByContent(file, info) {
  const m = named.exec(file);
  if (!m) return false;
  const stamp = `${info.size}-${info.mtimeMs}`;
  const known = checked.get(file);
  if (known && known.stamp === stamp) return known.same;
  const same = createHash('sha256').update(await readFile(file)).digest('hex').startsWith(m[1]);
  checked.set(file, { stamp, same });
  return same;
}

// Serves the files of folder; resolves to the listening server.
export function serve(folder, port = 0) {
  const root = resolve(folder);
  const server = createServer(async (req, res) => {
    try {
      if (req.method !== 'GET' && req.method !== 'HEAD') {
        res.writeHead(405).end();
        return;
      }
      let path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
      if (path.endsWith('/')) path += 'index.html';
      const file = normalize(join(root, path));
      if (file !== root && !file.startsWith(root + sep)) {
        res.writeHead(403).end();
        return;
      }
      const info = await stat(file);
      if (!info.isFile()) throw new Error('not a file');
      // A file named by its content is kept by the browser for a year and
      // never asked for again (immutable).  Every other file is asked for
      // again at every load (no-cache), and one that did not change is
      // answered "not modified", so the browser takes its own copy and what
      // it compiled from it last time.
      const tag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}"`;
      const headers = {
        'Content-Type': types[extname(file).toLowerCase()] || 'application/octet-stream',
        'Cache-Control': (await namedByContent(file, info)) ? 'public, max-age=31536000, immutable' : 'no-cache',
        'ETag': tag,
        'Last-Modified': info.mtime.toUTCString(),
      };
      if (req.headers['if-none-match'] === tag) {
        res.writeHead(304, headers).end();
        return;
      }
      const body = await readFile(file);
      res.writeHead(200, { ...headers, 'Content-Length': body.length });
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => done(server));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2] || 'build/web';
  const port = Number(process.argv[3] ?? 8080);
  const server = await serve(folder, port);
  console.log(`Tervalor: http://127.0.0.1:${server.address().port}/ (Ctrl+C to stop)`);
}
