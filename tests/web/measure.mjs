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
//     (nanoseconds) over 10 seconds, in % of one core, median and range of
//     several rounds (CPU_ROUNDS, 7 by default), the pages in turn first and
//     last; with where it goes (the renderer's main thread, its compositor,
//     the GPU process, the browser process, the rest) and, beside it, the
//     floor: an empty page doing only what the game cannot leave out at
//     rest (its canvas at the picture's size and with the picture's options,
//     8 x 8 pixels of it changed once a second for the clock, and a timer
//     waking five times a second for the game's input cycle); and the
//     picture alone: the floor without its timer, what showing the clock's
//     second costs by itself.
// The empty page and the floor are files served beside the page's files by
// the same server, as the game's files are: the browser's request routing
// of the tests would pass every request of the context through this script
// and turn the browser's HTTP cache off.  The offline copy is kept out of every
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
// A file by its plain name: the build names the scripts, the style sheet
// and the module by their content (page.0123456789ab.js).
const named = (name) => {
  const dot = name.lastIndexOf('.');
  const pattern = new RegExp(`^${name.slice(0, dot)}\\.[0-9a-f]{12}\\${name.slice(dot)}$`);
  return existsSync(join(webDir, name)) ? name : (readdirSync(webDir).find((f) => pattern.test(f)) || name);
};
const gz = (name) => (existsSync(join(webDir, named(name))) ? gzipSync(readFileSync(join(webDir, named(name))), { level: 9 }).length : 0);
const game = gz('tervalor-web.js') + gz('tervalor-web.wasm');
const page = ['index.html', 'page.js', 'page.css', 'layout.js', 'touch.js', 'export.js', 'sw.js', 'manifest.webmanifest', 'icons/tervalor-48.png']
  .reduce((n, f) => n + gz(f), 0);
const emptySize = gzipSync(Buffer.from(emptyPage), { level: 9 }).length;

// ---------------------------------------------------------------- CPU while waiting
// The processes below this one: the browser that playwright started and
// all of its processes.
function processTree() {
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
  return tree;
}

// Where a thread's time goes: the renderers of pages (the one of the
// headless tab's own chrome aside) by thread, the GPU process, the browser
// process, the rest (the network and storage services, that renderer).
const parts = ['renderer main', 'renderer compositor', 'renderer other', 'GPU process', 'browser process', 'other'];

function partOf(type, thread, chrome) {
  if (type === 'renderer' && !chrome) return thread === 'Compositor' ? 1 : thread === 'chromium' || thread === 'CrRendererMain' ? 0 : 2;
  if (type === 'gpu-process') return 3;
  if (type === '') return 4;
  return 5;
}

// Every thread's nanoseconds on a CPU so far, by pid/tid, with its part.
function browserThreads() {
  const threads = new Map();
  for (const pid of processTree()) {
    try {
      const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const kind = /--type=([a-z-]+)/.exec(command), chrome = command.includes('--top-chrome-webui');
      for (const tid of readdirSync(`/proc/${pid}/task`)) {
        const ns = Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
        const thread = readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim();
        threads.set(`${pid}/${tid}`, { ns, part: partOf(kind ? kind[1] : '', thread, chrome) });
      }
    } catch { /* gone meanwhile */ }
  }
  return threads;
}

// % of one core over the window: [total, then each part].  Each thread
// counts what it ran between the two readings (all it ran, when it started
// in between); a thread that ended in between is left out, rather than
// taking its earlier time off the total.  The page's own processes (its
// renderer, and the renderer of the headless tab's chrome that comes with
// every page) start with it and the last page's end within the first
// seconds: the window opens after them.
async function cpuWhile(page, seconds) {
  await page.waitForTimeout(5000); // settled down
  const t0 = process.hrtime.bigint(), c0 = browserThreads();
  await page.waitForTimeout(seconds * 1000);
  const t1 = process.hrtime.bigint(), c1 = browserThreads();
  const ns = new Array(parts.length + 1).fill(0);
  for (const [key, { ns: t, part }] of c1) {
    const d = t - (c0.has(key) ? c0.get(key).ns : 0);
    ns[0] += d;
    ns[1 + part] += d;
  }
  return ns.map((v) => v / Number(t1 - t0) * 100);
}

// The floor: a canvas as the picture is (w x h device pixels shown at css,
// the picture's context attributes); 8 x 8 pixels of it changed once a
// second; a timer waking five times a second and doing nothing (the
// picture alone: no timer).
const floorPage = ({ width: w, height: h, cssWidth, cssHeight, attributes }, timer = true) =>
  '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Plancher</title><link rel="icon" href="data:,"></head>' +
  `<body style="margin:0"><canvas id="c" width="${w}" height="${h}" style="width:${cssWidth}px;height:${cssHeight}px"></canvas><script>` +
  `var g = document.getElementById("c").getContext("2d", ${JSON.stringify(attributes)}), n = 0;` +
  `g.fillRect(0, 0, ${w}, ${h}); window.firstFrame = performance.now();` +
  'setInterval(function () { g.fillStyle = n++ & 1 ? "#fff" : "#00a"; g.fillRect(96, 464, 8, 8); }, 1000);' +
  (timer ? 'setInterval(function () {}, 200);' : '') + '</script></body></html>';

const cpuRounds = Number(process.env.CPU_ROUNDS || 7);
const cpuViewport = { width: 1320, height: 1040 };
const cpu = { empty: [], game: [], floor: [], picture: [] };
let picture = null;
{
  const ctx = await env.browser.newContext({ viewport: cpuViewport, serviceWorkers: 'block' });
  const p = await ctx.newPage();
  await p.goto(origin);
  await gameFirstFrame(p);
  picture = await p.evaluate(() => ({
    ...Module.tervalor.picture(), attributes: document.getElementById('screen').getContext('2d').getContextAttributes(),
  }));
  await ctx.close();
}
writeFileSync(join(folder, 'floor.html'), floorPage(picture));
writeFileSync(join(folder, 'picture.html'), floorPage(picture, false));
for (let round = 0; round < cpuRounds; ++round) {
  const ctxCpu = await env.browser.newContext({ viewport: cpuViewport, serviceWorkers: 'block' });
  const measure = {
    empty: async (p) => { await p.goto(origin + 'empty.html'); await emptyFirstFrame(p); },
    floor: async (p) => { await p.goto(origin + 'floor.html'); await emptyFirstFrame(p); },
    picture: async (p) => { await p.goto(origin + 'picture.html'); await emptyFirstFrame(p); },
    game: async (p) => { await p.goto(origin); await gameFirstFrame(p); await settled(p); },
  };
  const order = round % 2 === 0 ? ['empty', 'picture', 'floor', 'game'] : ['game', 'floor', 'picture', 'empty'];
  for (const name of order) {
    const p = await ctxCpu.newPage();
    await measure[name](p);
    cpu[name].push(await cpuWhile(p, 10));
    await p.close();
  }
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
const total = (k) => cpu[k].map((v) => v[0]);
console.log(`| browser CPU while the menu waits, of a core (median, min–max of ${cpuRounds}) | ${spread(total('game'), pc)} | ${spread(total('empty'), pc)} |`);
console.log(`\nThe floor, an empty page doing only what the game cannot leave out at rest (a ${picture.width} x ${picture.height} canvas, ` +
  `8 x 8 of it changed once a second, a timer 5 times a second): ${spread(total('floor'), pc)}; ` +
  `the picture alone (the same without the timer): ${spread(total('picture'), pc)}.`);
console.log('\nWhere the CPU goes (median of the rounds, % of one core):\n');
console.log('| | the game | the floor | the picture alone | an empty page |');
console.log('|---|---|---|---|---|');
parts.forEach((name, i) => {
  const part = (k) => pc(median(cpu[k].map((v) => v[i + 1])));
  console.log(`| ${name} | ${part('game')} | ${part('floor')} | ${part('picture')} | ${part('empty')} |`);
});
