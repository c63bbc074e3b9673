// Figures of the web page, each beside the same figure for an empty page in
// the same run (README, "Dans un navigateur"):
//   - load to first frame on 127.0.0.1: from the start of the navigation to
//     the first picture on the canvas (the game: its first screen, the menu,
//     not the black canvas before it; the empty page: a canvas filled by its
//     only script), median and range of several loads: a first visit
//     (nothing stored: the data files are fetched and stored), a return visit
//     (a reload a second after the first visit settled, as a player comes
//     back later: not while the browser still finishes the first visit's
//     work, compiling and storing), and a return visit through the offline
//     copy (sw.js, not
//     running when the page is asked for, as when a player comes back
//     later); the empty page, which has no offline copy, is loaded twice
//     (first and return visit) before the game in one round and after it in
//     the next, so that neither always meets a cold browser;
//   - the size of what is downloaded, gzipped (gzip -9);
//   - the browser's CPU while the menu waits: all of chromium's processes
//     and threads, time on a CPU from /proc/PID/task/TID/schedstat
//     (nanoseconds) over 10 seconds, in % of one core, min/median/max of
//     three rounds, the empty page and the game in turn first.
// The empty page is a file served beside the page's files by the same
// server, as the game's files are: the browser's request routing of the
// tests would pass every request of the context through this script and
// turn the browser's HTTP cache off.  The offline copy is kept out of every
// figure but its own.
// Not a test: it prints a table.  Run it after scripts/build-web.sh:
//     cd tests/web && npm ci && node measure.mjs [LOADS]
import { cpSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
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
const spread = (a, f) => `${f(median(a))} (${f(Math.min(...a))}–${f(Math.max(...a))})`;

// The page's folder with the empty page beside its files.
const folder = mkdtempSync(join(tmpdir(), 'tervalor-measure-'));
cpSync(webDir, folder, { recursive: true });
writeFileSync(join(folder, 'empty.html'), emptyPage);
const env = await start(folder);
const origin = env.url;

async function gameFirstFrame(page) {
  await page.waitForFunction(() => window.Module && Module.tervalor && Module.tervalor.shownFrameMs > 0, null, { timeout: 20000 });
  return page.evaluate(() => Module.tervalor.shownFrameMs);
}

async function emptyFirstFrame(page) {
  await page.waitForFunction(() => window.firstFrame > 0);
  return page.evaluate(() => window.firstFrame);
}

// ---------------------------------------------------------------- load to first frame
const later = 1000; // ms from a visit to the return visit
const first = [], again = [], offline = [], empty = [], emptyAgain = [];
for (let i = 0; i < loads; ++i) {
  const context = await env.browser.newContext({ serviceWorkers: 'block' });
  const page = await context.newPage();
  const emptyLoads = async () => {
    await page.goto(origin + 'empty.html');
    empty.push(await emptyFirstFrame(page));
    await page.waitForTimeout(later);
    await page.reload();
    emptyAgain.push(await emptyFirstFrame(page));
  };
  if (i % 2 === 0) await emptyLoads();
  await page.goto(origin);
  first.push(await gameFirstFrame(page));
  await settled(page);
  await page.waitForTimeout(later);
  await page.reload();
  again.push(await gameFirstFrame(page));
  await settled(page);
  if (i % 2 === 1) await emptyLoads();
  await context.close();
}

// Through the offline copy: once it holds the page's files and answers for
// it, the worker is stopped (as the browser stops it when the page has
// been closed a while) and the page loaded again.
for (let i = 0; i < loads; ++i) {
  const context = await env.browser.newContext();
  const page = await context.newPage();
  await page.goto(origin);
  await gameFirstFrame(page);
  await settled(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  await gameFirstFrame(page);
  await settled(page);
  if (!(await page.evaluate(() => navigator.serviceWorker.controller !== null))) throw new Error('the offline copy does not answer');
  await page.waitForTimeout(later);
  const cdp = await context.newCDPSession(page);
  await cdp.send('ServiceWorker.enable');
  await cdp.send('ServiceWorker.stopAllWorkers');
  await page.reload();
  offline.push(await gameFirstFrame(page));
  await settled(page);
  await context.close();
}

// ---------------------------------------------------------------- size
const gz = (name) => (existsSync(join(webDir, name)) ? gzipSync(readFileSync(join(webDir, name)), { level: 9 }).length : 0);
const game = gz('tervalor-web.js') + gz('tervalor-web.wasm');
const page = ['index.html', 'page.js', 'page.css', 'layout.js', 'touch.js', 'export.js', 'sw.js', 'manifest.webmanifest', 'icons/tervalor-48.png']
  .reduce((n, f) => n + gz(f), 0);
const emptySize = gzipSync(Buffer.from(emptyPage), { level: 9 }).length;

// ---------------------------------------------------------------- CPU while waiting
// Nanoseconds on a CPU of every thread of every process below this one:
// the browser that playwright started and all of its processes.
function browserNs() {
  const parent = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parent.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone meanwhile */ }
  }
  const tree = new Set([process.pid]);
  for (let grown = true; grown;) {
    grown = false;
    for (const [pid, ppid] of parent) if (!tree.has(pid) && tree.has(ppid)) { tree.add(pid); grown = true; }
  }
  tree.delete(process.pid);
  let ns = 0;
  for (const pid of tree) {
    try {
      for (const tid of readdirSync(`/proc/${pid}/task`))
        ns += Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
    } catch { /* gone meanwhile */ }
  }
  return ns;
}

async function cpuWhile(page, seconds) {
  await page.waitForTimeout(3000); // settled down
  const t0 = process.hrtime.bigint(), c0 = browserNs();
  await page.waitForTimeout(seconds * 1000);
  const t1 = process.hrtime.bigint(), c1 = browserNs();
  return (c1 - c0) / Number(t1 - t0) * 100;
}

const cpuEmpty = [], cpuGame = [];
for (let round = 0; round < 3; ++round) {
  const ctxCpu = await env.browser.newContext({ viewport: { width: 1320, height: 1040 }, serviceWorkers: 'block' });
  const measureEmpty = async () => {
    const p = await ctxCpu.newPage();
    await p.goto(origin + 'empty.html');
    await emptyFirstFrame(p);
    cpuEmpty.push(await cpuWhile(p, 10));
    await p.close();
  };
  if (round % 2 === 0) await measureEmpty();
  const p2 = await ctxCpu.newPage();
  await p2.goto(origin);
  await gameFirstFrame(p2);
  await settled(p2);
  cpuGame.push(await cpuWhile(p2, 10));
  await p2.close();
  if (round % 2 === 1) await measureEmpty();
  await ctxCpu.close();
}
const version = env.browser.version();
await env.close();
rmSync(folder, { recursive: true, force: true });

const ms = (v) => `${v.toFixed(0)} ms`;
const pc = (v) => `${v.toFixed(2)} %`;
console.log(`Chromium ${version}, ${loads} loads each, on 127.0.0.1\n`);
console.log('| figure | the game | an empty page |');
console.log('|---|---|---|');
console.log(`| load to first frame, first visit (median, min–max) | ${spread(first, ms)} | ${spread(empty, ms)} |`);
console.log(`| load to first frame, return visit (median, min–max) | ${spread(again, ms)} | ${spread(emptyAgain, ms)} |`);
console.log(`| load to first frame, return visit through the offline copy (median, min–max) | ${spread(offline, ms)} | ${spread(emptyAgain, ms)} |`);
console.log(`| gzipped size of tervalor-web.js + .wasm | ${(game / 1024).toFixed(0)} KB (page: ${(page / 1024).toFixed(1)} KB more) | ${emptySize} bytes |`);
console.log(`| browser CPU while the menu waits, of a core (median, min–max) | ${spread(cpuGame, pc)} | ${spread(cpuEmpty, pc)} |`);
