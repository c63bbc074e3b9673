// Helpers of the browser tests: the page served on 127.0.0.1, Debian's
// chromium driven by playwright-core, the headless runner's scripts replayed
// in the page with real key presses, typed text and clicks on the canvas,
// and the headless runner itself for the pictures to compare with.
//
// Environment (tests/web/run.sh sets it):
//   TERVALOR_WEB_DIR    the built page (build/web by default)
//   TERVALOR_HEADLESS   the headless runner (tervalor-headless)
//   CHROMIUM            the browser (chromium on PATH by default)
import assert from 'node:assert/strict';
import { spawnSync, execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync, inflateSync } from 'node:zlib';

import { chromium } from 'playwright-core';

import { serve } from '../../scripts/serve-web.mjs';

export const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '../..');
export const webDir = resolve(process.env.TERVALOR_WEB_DIR || join(root, 'build/web'));
export const headlessPath = process.env.TERVALOR_HEADLESS || join(root, 'build/ci/tervalor-headless');
export const scratch = resolve(process.env.TERVALOR_WEB_SCRATCH || join(root, 'scratch/web'));

export const W = 640, H = 480;

export const palette = [
  0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
];

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH');
}

// ---------------------------------------------------------------- browser and page
// One server (of the page's folder unless another is given) and one browser
// for a test file; a fresh context (its own IndexedDB) for each page unless
// one is given.
export async function start(folder = webDir) {
  const server = await serve(folder, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: ['--no-sandbox', '--autoplay-policy=user-gesture-required', '--mute-audio'],
  });
  return {
    url,
    browser,
    async close() {
      await browser.close();
      await new Promise((done) => server.close(done));
    },
  };
}

// A page of the game, loaded up to the game's first input poll.  clock:
// the date and time the game's clock starts from (the headless runner's
// default unless given), as [year, month, day, hour, minute, second];
// device: the context's emulation (viewport, deviceScaleFactor, hasTouch,
// isMobile).
export async function openGame(env, { context, clock = [2026, 1, 1, 12, 0, 0], viewport, device } = {}) {
  const ctx = context || (await env.browser.newContext(device || { viewport: viewport || { width: 1320, height: 1040 } }));
  const page = await ctx.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  if (clock) await page.addInitScript((c) => { window.tervalorStartClock = c; }, clock);
  await page.goto(env.url);
  await page.waitForFunction(() => window.Module && Module.tervalor && Module.tervalor.firstFrameMs > 0,
    null, { timeout: 20000 });
  return { page, context: ctx };
}

// The canvas's box on the page.
async function canvasBox(page) {
  return page.locator('#screen').boundingBox();
}

// The middle of screen pixel (x, y) in page coordinates.
export async function pagePoint(page, x, y) {
  const b = await canvasBox(page);
  return { x: b.x + (x + 0.5) * b.width / W, y: b.y + (y + 0.5) * b.height / H };
}

export function settled(page) {
  return page.evaluate(() => Module.tervalor.settled());
}

// The screen at the first input poll at which everything sent was read:
// { screen, raw } as 640 x 480 colour indices.
export async function shot(page) {
  const s = await page.evaluate(() => Module.tervalor.shot());
  return { screen: letters(s.screen), raw: letters(s.raw) };
}

function letters(text) {
  const out = new Uint8Array(W * H);
  for (let i = 0; i < W * H; ++i) {
    const k = text.charCodeAt(i) - 97;
    if (k < 0 || k > 15) throw new Error(`pixel (${i % W}, ${Math.floor(i / W)}) of the canvas is not one of the 16 colours`);
    out[i] = k;
  }
  return out;
}

// What IndexedDB holds (read with IndexedDB itself, not the game's view):
// { name: bytes } of the game's directory.
export function stored(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/tervalor');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const out = {};
      const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = (e) => {
        const c = e.target.result;
        if (!c) {
          db.close();
          resolve(out);
          return;
        }
        if (c.value.contents) {
          const v = c.value.contents; // an Int8Array or a Uint8Array, as the file system had it
          out[c.key.replace(/^\/tervalor\//, '')] = Array.from(new Uint8Array(v.buffer, v.byteOffset, v.byteLength));
        }
        c.continue();
      };
    };
  }));
}

// ---------------------------------------------------------------- scripts
const named = {
  escape: 'Escape', esc: 'Escape', enter: 'Enter', return: 'Enter', space: 'Space', backspace: 'Backspace',
  tab: 'Tab', up: 'ArrowUp', down: 'ArrowDown', left: 'ArrowLeft', right: 'ArrowRight', home: 'Home',
  end: 'End', pageup: 'PageUp', pagedown: 'PageDown', insert: 'Insert', delete: 'Delete',
  kp_minus: 'NumpadSubtract', kp_plus: 'NumpadAdd',
};
for (let i = 1; i <= 12; ++i) named['f' + i] = 'F' + i;

// The key of a script's "key" line for keyboard.press, or { text } for a
// character that is typed (it reaches the game through the text field).
export function pressOf(k) {
  const m = /^(Alt|Ctrl|Shift)\+(.+)$/i.exec(k);
  const mod = m ? { alt: 'Alt', ctrl: 'Control', shift: 'Shift' }[m[1].toLowerCase()] : null;
  const base = m ? m[2] : k;
  let key;
  if ([...base].length === 1) {
    if (!mod) return /^[\x21-\x7e]$/.test(base) ? { press: base } : { text: base };
    if (/^[a-z]$/i.test(base)) key = 'Key' + base.toUpperCase();
    else if (/^[0-9]$/.test(base)) key = 'Digit' + base;
    else if (base === '-') key = 'Minus';
    else if (base === '=') key = 'Equal';
    else throw new Error(`no key for ${k}`);
  } else {
    key = named[base.toLowerCase()];
    if (!key) throw new Error(`no key for ${k}`);
  }
  return { press: mod ? `${mod}+${key}` : key };
}

export function parseScript(text) {
  const lines = [];
  text.split('\n').forEach((raw, i) => {
    const line = raw.replace(/\r$/, '').trim();
    if (!line || line.startsWith('#')) return;
    const sp = line.search(/\s/);
    const verb = sp < 0 ? line : line.slice(0, sp);
    const rest = sp < 0 ? '' : line.slice(sp + 1).trim();
    lines.push({ verb, rest, args: rest.split(/\s+/).filter(Boolean), line: i + 1 });
  });
  return lines;
}

// ---------------------------------------------------------------- touch
// The finger on the page: a tap, a press held until the page has made it a
// right click, a tap on a button of the touch strip.
// (Through the browser's protocol, so that a device without a touch screen
// can be touched too.)
async function touchOf(page) {
  if (!page.cdp) page.cdp = await page.context().newCDPSession(page);
  return page.cdp;
}

export async function tap(page, x, y) {
  const cdp = await touchOf(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

export async function longPress(page, x, y) {
  await touchOf(page);
  const before = await page.evaluate(() => TervalorTouch.longPresses());
  await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await page.waitForFunction((n) => TervalorTouch.longPresses() > n, before);
  await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

export async function tapButton(page, id) {
  const b = await page.locator('#' + id).boundingBox();
  if (!b) throw new Error(`the touch strip shows no #${id}`);
  await tap(page, b.x + b.width / 2, b.y + b.height / 2);
}

const stripKeys = { enter: 't-enter', escape: 't-escape', f1: 't-help' };

// A script's action done by touch alone: clicks as taps (a right click as
// a long press, both buttons by the strip's button), Enter, Escape and F1
// by the strip, typed text through the device's keyboard ("Clavier").
async function touchAction(page, c) {
  switch (c.verb) {
  case 'key': {
    const id = stripKeys[c.args[0].toLowerCase()];
    if (id) return tapButton(page, id);
    return typeByTouch(page, c.args[0]);
  }
  case 'type1':
    return typeByTouch(page, c.rest);
  case 'click': {
    const pt = await pagePoint(page, Number(c.args[0]), Number(c.args[1]));
    const b = c.args[2] || 'left';
    if (b === 'left') return tap(page, pt.x, pt.y);
    if (b === 'right') return longPress(page, pt.x, pt.y);
    if (b === 'left+right' || b === 'right+left') return tapButton(page, 't-both');
    throw new Error(`line ${c.line}: no touch for a ${b} click`);
  }
  case 'wait':
    return page.waitForTimeout(Number(c.args[0]));
  default:
    throw new Error(`line ${c.line}: ${c.verb} is not an action`);
  }
}

// A character from the device's keyboard, brought up by "Clavier" when it
// is not up yet: what a virtual keyboard sends is the text of the field.
async function typeByTouch(page, ch) {
  if ([...ch].length !== 1) throw new Error(`no touch for the key ${ch}`);
  const up = await page.evaluate(() => document.getElementById('keys').getAttribute('inputmode') === 'text' &&
                                       document.activeElement === document.getElementById('keys'));
  if (!up) {
    await tapButton(page, 't-keyboard');
    const now = await page.evaluate(() => [document.getElementById('keys').getAttribute('inputmode'),
                                           document.activeElement && document.activeElement.id]);
    assert.deepEqual(now, ['text', 'keys'], '"Clavier" gives the focus to the field that brings up the device\'s keyboard');
  }
  await page.keyboard.insertText(ch);
}

const buttonsOf = { left: ['left'], right: ['right'], middle: ['middle'], 'left+right': ['left', 'right'], 'right+left': ['left', 'right'] };

async function sendAction(page, c) {
  switch (c.verb) {
  case 'key': {
    const p = pressOf(c.args[0]);
    if (p.text) await page.keyboard.insertText(p.text);
    else await page.keyboard.press(p.press);
    return;
  }
  case 'type1':
    if (/^[\x21-\x7e]$/.test(c.rest)) await page.keyboard.press(c.rest);
    else await page.keyboard.insertText(c.rest);
    return;
  case 'click': {
    const pt = await pagePoint(page, Number(c.args[0]), Number(c.args[1]));
    const buttons = buttonsOf[c.args[2] || 'left'];
    await page.mouse.move(pt.x, pt.y);
    for (const b of buttons) await page.mouse.down({ button: b });
    for (const b of buttons) await page.mouse.up({ button: b });
    return;
  }
  case 'wait':
    await page.waitForTimeout(Number(c.args[0]));
    return;
  default:
    throw new Error(`line ${c.line}: ${c.verb} is not an action`);
  }
}

// Replays a headless script in the page: each action sent once the game
// has read the one before; shots taken at the first input poll after the
// action before them was read, as the headless runner takes them.
// Returns { name: { screen, raw } } for every shot.
// With touch, every action is done by touch alone (touchAction).
export async function replay(page, text, { touch = false } = {}) {
  const commands = [];
  for (const c of parseScript(text)) {
    if (c.verb === 'type') {
      for (const ch of c.rest) commands.push({ verb: 'type1', rest: ch, line: c.line });
    } else {
      commands.push(c);
    }
  }
  const shots = {};
  let i = 0;
  let first = true;
  while (i < commands.length) {
    // One action (none before the first), then what follows it up to the next.
    if (!first) await (touch ? touchAction : sendAction)(page, commands[i++]);
    first = false;
    const after = [];
    while (i < commands.length && !['key', 'type1', 'click', 'wait'].includes(commands[i].verb)) after.push(commands[i++]);
    let taken = null;
    let moved = false;
    for (const c of after) {
      if (c.verb === 'shot') {
        if (!taken) {
          if (moved) await settled(page);
          taken = await shot(page);
        }
        shots[c.args[0]] = c.args[1] === 'raw' ? taken.raw : taken.screen;
      } else if (c.verb === 'move') {
        const pt = await pagePoint(page, Number(c.args[0]), Number(c.args[1]));
        await page.mouse.move(pt.x, pt.y);
        moved = true;
        taken = null;
      } else if (c.verb === 'clock') {
        // Set where the headless runner sets it, once the action before
        // was read; held there, so that whatever reads it next (the deal
        // of a launch) reads that very second, however long the page takes.
        if (!taken) await settled(page);
        const [y, mo, d] = c.args[0].split('-').map(Number);
        const [h, mi, s] = c.args[1].split(':').map(Number);
        await page.evaluate((t) => Module.tervalor.setClock(...t, true), [y, mo, d, h, mi, s]);
      } else {
        throw new Error(`line ${c.line}: ${c.verb} cannot be replayed`);
      }
    }
    if (!taken) await settled(page);
  }
  return shots;
}

// ---------------------------------------------------------------- the headless runner
// A fresh game directory seeded with the delivered data files.
export function gameDir(name) {
  const dir = join(scratch, name);
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  for (const f of readdirSync(join(root, 'data'))) {
    if (/^[A-Z0-9]{1,8}\.[A-Z]{3}$/.test(f)) copyFileSync(join(root, 'data', f), join(dir, f));
  }
  return dir;
}

// Runs the headless runner on a script in dir; returns { code, shots }
// with every shot read back as colour indices.
export function runHeadless(dir, text) {
  writeFileSync(join(dir, '..', 'script.txt'), text);
  const r = spawnSync(headlessPath, [join(dir, '..', 'script.txt')], { cwd: dir, encoding: 'utf8', timeout: 120000 });
  if (r.error) throw r.error;
  const shots = {};
  for (const c of parseScript(text)) if (c.verb === 'shot') shots[c.args[0]] = readPng(join(dir, c.args[0]));
  return { code: r.status, stderr: r.stderr, shots };
}

// ---------------------------------------------------------------- PNG
// A palette or RGB(A) PNG of the 16 colours, as colour indices.
export function readPng(path) {
  const buf = readFileSync(path);
  let pos = 8;
  let width = 0, height = 0, depth = 0, type = 0, plte = null;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const kind = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      depth = data[8];
      type = data[9];
      if (data[12] !== 0) throw new Error(`${path}: interlaced`);
    } else if (kind === 'PLTE') plte = data;
    else if (kind === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[type];
  const bpp = Math.max(1, (channels * depth) >> 3);
  const stride = Math.ceil(width * channels * depth / 8);
  const raw = inflateSync(Buffer.concat(idat));
  const rows = Buffer.alloc(stride * height);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const a = x >= bpp ? line[x - bpp] : 0, b = prev[x], c = x >= bpp ? prev[x - bpp] : 0;
      let p;
      switch (f) {
      case 0: p = 0; break;
      case 1: p = a; break;
      case 2: p = b; break;
      case 3: p = (a + b) >> 1; break;
      case 4: { const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c; break; }
      default: throw new Error(`${path}: filter ${f}`);
      }
      line[x] = (line[x] + p) & 255;
    }
    line.copy(rows, y * stride);
    prev = line;
  }
  const index = new Map(palette.map((rgb, i) => [rgb, i]));
  const out = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      let rgb;
      if (type === 3) {
        const bit = x * depth;
        const v = (rows[y * stride + (bit >> 3)] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        rgb = (plte[3 * v] << 16) | (plte[3 * v + 1] << 8) | plte[3 * v + 2];
      } else if (type === 2 || type === 6) {
        const o = y * stride + x * channels;
        rgb = (rows[o] << 16) | (rows[o + 1] << 8) | rows[o + 2];
      } else throw new Error(`${path}: colour type ${type}`);
      const k = index.get(rgb);
      if (k === undefined) throw new Error(`${path}: pixel (${x}, ${y}) is not one of the 16 colours`);
      out[y * width + x] = k;
    }
  }
  return out;
}

// ---------------------------------------------------------------- comparing
// The clock and date cells of the status line: the page's clock is the
// browser's, the headless runner's a virtual one.
export const clockCells = [[6, 460, 94, 474], [101, 460, 174, 474]];

// The pixels that differ outside the masked boxes (inclusive corners):
// { count, first: [x, y, got, want] }.
export function differences(got, want, masks = clockCells) {
  let count = 0, first = null;
  for (let y = 0; y < H; ++y) {
    for (let x = 0; x < W; ++x) {
      if (masks.some(([x0, y0, x1, y1]) => x >= x0 && x <= x1 && y >= y0 && y <= y1)) continue;
      const i = y * W + x;
      if (got[i] !== want[i]) {
        ++count;
        if (!first) first = [x, y, got[i], want[i]];
      }
    }
  }
  return { count, first };
}

// Writes colour indices as a PNG (for a look after a failure).
export function writePng(path, pixels) {
  const rowLen = W * 3 + 1;
  const raw = Buffer.alloc(rowLen * H);
  for (let y = 0; y < H; ++y) {
    for (let x = 0; x < W; ++x) {
      const rgb = palette[pixels[y * W + x] & 15];
      const o = y * rowLen + 1 + 3 * x;
      raw[o] = rgb >> 16;
      raw[o + 1] = (rgb >> 8) & 255;
      raw[o + 2] = rgb & 255;
    }
  }
  const chunk = (kind, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(kind, 'latin1'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([len, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(W, 0);
  ihdr.writeUInt32BE(H, 4);
  ihdr[8] = 8;
  ihdr[9] = 2;
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]));
}

function crc32(buf) {
  let c = ~0;
  for (const b of buf) {
    c ^= b;
    for (let k = 0; k < 8; ++k) c = (c >>> 1) ^ (0xEDB88320 & -(c & 1));
  }
  return ~c >>> 0;
}

// ---------------------------------------------------------------- both ways
// Runs text in the headless runner and in a new page; returns both.
export async function both(env, name, text) {
  const dir = gameDir(name);
  const headless = runHeadless(dir, text);
  assert.equal(headless.code, 3, `headless run of ${name}: ${headless.stderr}`);
  const { page, context } = await openGame(env);
  const shots = await replay(page, text);
  assert.deepEqual(page.errors, []);
  return { dir, headless, page, context, shots };
}

// Two byte strings equal, or the first difference named.
export function sameBytes(got, want, what) {
  const a = Buffer.from(got || []), b = Buffer.from(want);
  if (a.equals(b)) return;
  let i = 0;
  while (i < a.length && i < b.length && a[i] === b[i]) ++i;
  assert.fail(`${what}: ${a.length} bytes in the page, ${b.length} headless; the first difference at byte ${i}`);
}

export function expectSame(name, got, want) {
  assert.deepEqual(Object.keys(got).sort(), Object.keys(want).sort());
  const failures = [];
  for (const shot of Object.keys(want)) {
    const d = differences(got[shot], want[shot]);
    if (d.count) {
      const base = join(scratch, name, shot.replace(/\.png$/, ''));
      writePng(`${base}-PAGE.png`, got[shot]);
      const [x, y, g, w] = d.first;
      failures.push(`${shot}: ${d.count} pixels differ, the first at (${x}, ${y}): ${g} in the page, ${w} headless ` +
                    `(the page's picture: ${base}-PAGE.png)`);
    }
  }
  assert.deepEqual(failures, []);
}

