// Figures of the web page, each beside the same figure for an empty page in
// the same run (README, "Dans un navigateur"):
//   - load to first frame on 127.0.0.1: from the start of the navigation to
//     the first picture on the canvas (the game: its first screen; the empty
//     page: a canvas filled by its only script), median of several loads, a
//     first visit (nothing stored: the data files are fetched and stored)
//     and a return visit;
//   - the size of what is downloaded, gzipped (gzip -9);
//   - the browser's CPU while the menu waits: all of chromium's processes,
//     user and system time over 10 seconds, in % of one core.
// Not a test: it prints a table.  Run it after scripts/build-web.sh:
//     cd tests/web && npm ci && node measure.mjs [LOADS]
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { settled, start, webDir } from './support.mjs';

const loads = Number(process.argv[2] || 15);
const emptyPage = '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Vide</title><link rel="icon" href="data:,"></head>' +
  '<body><canvas id="c" width="640" height="480"></canvas><script>' +
  'var g = document.getElementById("c").getContext("2d"), img = g.createImageData(640, 480);' +
  'for (var i = 3; i < img.data.length; i += 4) img.data[i] = 255;' +
  'g.putImageData(img, 0, 0); window.firstFrame = performance.now();</script></body></html>';

const median = (a) => { const s = [...a].sort((x, y) => x - y); return s[Math.floor(s.length / 2)]; };

const env = await start();
const origin = env.url;

async function withEmpty(context) {
  await context.route(origin + 'empty.html', (r) => r.fulfill({ body: emptyPage, contentType: 'text/html; charset=utf-8' }));
}

async function gameFirstFrame(page) {
  await page.waitForFunction(() => window.Module && Module.tervalor && Module.tervalor.firstFrameMs > 0, null, { timeout: 20000 });
  return page.evaluate(() => Module.tervalor.firstFrameMs);
}

async function emptyFirstFrame(page) {
  await page.waitForFunction(() => window.firstFrame > 0);
  return page.evaluate(() => window.firstFrame);
}

// ---------------------------------------------------------------- load to first frame
const first = [], again = [], empty = [];
for (let i = 0; i < loads; ++i) {
  const context = await env.browser.newContext();
  await withEmpty(context);
  const page = await context.newPage();
  await page.goto(origin + 'empty.html');
  empty.push(await emptyFirstFrame(page));
  await page.goto(origin);
  first.push(await gameFirstFrame(page));
  await settled(page);
  await page.reload();
  again.push(await gameFirstFrame(page));
  await context.close();
}

// ---------------------------------------------------------------- size
const gz = (name) => (existsSync(join(webDir, name)) ? gzipSync(readFileSync(join(webDir, name)), { level: 9 }).length : 0);
const game = gz('tervalor-web.js') + gz('tervalor-web.wasm');
const page = ['index.html', 'page.js', 'page.css', 'layout.js', 'touch.js', 'export.js', 'sw.js', 'manifest.webmanifest', 'icons/tervalor-48.png']
  .reduce((n, f) => n + gz(f), 0);
const emptySize = gzipSync(Buffer.from(emptyPage), { level: 9 }).length;

// ---------------------------------------------------------------- CPU while waiting
const hz = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;

// User and system time (clock ticks) of every process below this one: the
// browser that playwright started and all of its processes.
function browserTicks() {
  const all = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      all.set(Number(name), { ppid: Number(fields[1]), time: Number(fields[11]) + Number(fields[12]) });
    } catch { /* gone meanwhile */ }
  }
  const tree = new Set([process.pid]);
  for (let grown = true; grown;) {
    grown = false;
    for (const [pid, p] of all) if (!tree.has(pid) && tree.has(p.ppid)) { tree.add(pid); grown = true; }
  }
  tree.delete(process.pid);
  let ticks = 0;
  for (const pid of tree) ticks += all.get(pid).time;
  return ticks;
}

async function cpuWhile(page, seconds) {
  await page.waitForTimeout(3000); // settled down
  const t0 = process.hrtime.bigint(), c0 = browserTicks();
  await page.waitForTimeout(seconds * 1000);
  const t1 = process.hrtime.bigint(), c1 = browserTicks();
  const wall = Number(t1 - t0) / 1e9;
  return ((c1 - c0) / hz) / wall * 100;
}

const ctxCpu = await env.browser.newContext({ viewport: { width: 1320, height: 1040 } });
await withEmpty(ctxCpu);
const p1 = await ctxCpu.newPage();
await p1.goto(origin + 'empty.html');
await emptyFirstFrame(p1);
const cpuEmpty = await cpuWhile(p1, 10);
await p1.close();
const p2 = await ctxCpu.newPage();
await p2.goto(origin);
await gameFirstFrame(p2);
await settled(p2);
const cpuGame = await cpuWhile(p2, 10);
await ctxCpu.close();
const version = env.browser.version();
await env.close();

const ms = (v) => `${v.toFixed(0)} ms`;
console.log(`Chromium ${version}, ${loads} loads each, on 127.0.0.1\n`);
console.log('| figure | the game | an empty page |');
console.log('|---|---|---|');
console.log(`| load to first frame, first visit (median) | ${ms(median(first))} | ${ms(median(empty))} |`);
console.log(`| load to first frame, return visit (median) | ${ms(median(again))} | ${ms(median(empty))} |`);
console.log(`| gzipped size of tervalor-web.js + .wasm | ${(game / 1024).toFixed(0)} KB (page: ${(page / 1024).toFixed(1)} KB more) | ${emptySize} bytes |`);
console.log(`| browser CPU while the menu waits | ${cpuGame.toFixed(1)} % of a core | ${cpuEmpty.toFixed(1)} % of a core |`);
