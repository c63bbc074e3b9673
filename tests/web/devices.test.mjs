// The page on phones, tablets, laptops and large screens, emulated by the
// browser (viewport, pixel ratio, touch): the picture is the largest 4:3
// area the viewport leaves beside the page's own controls, in device
// pixels, entirely on screen with the touch strip; the game's screen read
// back from the canvas is the headless runner's; the canvas holds that
// screen scaled by the window's rule (nearest-neighbour at whole multiples,
// sharp in between) and is shown one canvas pixel to one screen pixel; the
// pointer lands on the screen pixel under it at every scale, also in full
// screen; a zoom change
// and a rotation in the middle of a game keep the game going at the new
// scale.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { twoMoves } from './board.mjs';
import { checkLayout, devices, geometry } from './devices.mjs';
import { expectSame, gameDir, openGame, palette, replay, runHeadless, start } from './support.mjs';

let env;
let menuShots;
// Help on "Taille:" by a right click, then "Perdus:" flipped by a click.
const menuScript = 'shot menu.png raw\nclick 250 13 right\nshot aide.png raw\nkey Escape\nclick 470 13\nshot perdus.png\n';

before(async () => {
  env = await start();
  const r = runHeadless(gameDir('devices'), menuScript);
  assert.equal(r.code, 3, r.stderr);
  menuShots = r.shots;
});
after(async () => { await env.close(); });

// In the page: the canvas against the screen (colour letters a..p) scaled by
// the window's rule (only the edges of screen pixels blend), and against what the browser shows of it (a PNG of the
// page, device pixels).  Device pixels drawn from the clock and date cells
// are left out.  Returns { model, shown } counts of differing pixels.
function checkPicture(page, screenLetters, png) {
  return page.evaluate(async ([letters, palette, b64]) => {
    const W = 640, H = 480;
    const view = document.getElementById('screen');
    const cw = view.width, ch = view.height;
    const data = view.getContext('2d').getImageData(0, 0, cw, ch).data;
    const rgb = (x, y) => palette[letters.charCodeAt(y * W + x) - 97];
    const clock = (x, y) => y >= 459 && y <= 475 && x >= 5 && x <= 175;
    // Per axis, for each device pixel: the two screen pixels it lies between
    // once the screen is enlarged to the next whole multiple.
    const axis = (n, w) => {
      const k = Math.ceil(w / n), big = n * k, out = [];
      for (let i = 0; i < w; ++i) {
        let p = (i + 0.5) * big / w - 0.5;
        if (p < 0) p = 0;
        const p0 = Math.floor(p), p1 = Math.min(p0 + 1, big - 1);
        out.push([Math.floor(p0 / k), Math.floor(p1 / k)]);
      }
      return out;
    };
    const xs = axis(W, cw), ys = axis(H, ch);
    // A device pixel within one screen pixel has its colour; one on the
    // edge of screen pixels lies between their colours (the browser's
    // filter weighs them its own way).
    let model = 0, first = null;
    for (let y = 0; y < ch; ++y) {
      const [a, b] = ys[y];
      for (let x = 0; x < cw; ++x) {
        const [c, d] = xs[x];
        if (clock(c, a) || clock(d, b)) continue;
        const i = 4 * (y * cw + x);
        const four = [rgb(c, a), rgb(d, a), rgb(c, b), rgb(d, b)];
        const bad = [16, 8, 0].some((s, k) => {
          const vs = four.map((q) => (q >> s) & 255);
          return data[i + k] < Math.min(...vs) - 2 || data[i + k] > Math.max(...vs) + 2;
        });
        if (bad) {
          ++model;
          if (!first) first = `(${x}, ${y}): ${data[i]},${data[i + 1]},${data[i + 2]} between screen pixels (${c}..${d}, ${a}..${b})`;
        }
      }
    }
    // What the browser shows: the PNG of the page at the canvas's place.
    const bytes = Uint8Array.from(atob(b64), (q) => q.charCodeAt(0));
    const bmp = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const c2 = document.createElement('canvas');
    c2.width = bmp.width;
    c2.height = bmp.height;
    const g = c2.getContext('2d');
    g.drawImage(bmp, 0, 0);
    const r = view.getBoundingClientRect();
    const seen = g.getImageData(Math.round(r.left * devicePixelRatio), Math.round(r.top * devicePixelRatio), cw, ch).data;
    let shown = 0;
    for (let y = 0; y < ch; ++y) {
      for (let x = 0; x < cw; ++x) {
        if (clock(xs[x][0], ys[y][0]) || clock(xs[x][1], ys[y][1])) continue;
        const i = 4 * (y * cw + x);
        if (seen[i] !== data[i] || seen[i + 1] !== data[i + 1] || seen[i + 2] !== data[i + 2]) ++shown;
      }
    }
    return { model, first, shown };
  }, [screenLetters, palette, png.toString('base64')]);
}

async function screenLettersOf(page) {
  const s = await page.evaluate(() => Module.tervalor.shot());
  return s.screen;
}

// Screen pixels to try the pointer on: corners, the middle, a menu button;
// each near the left and top edges of the pixel and near its right and
// bottom edges.
const probes = [[0, 0], [639, 479], [319, 239], [320, 240], [101, 13], [577, 401]];

// A tap too, on a touch screen, in the welcome screen's picture (where a
// click does nothing).
const tapProbes = [[319, 239], [320, 240], [160, 300], [463, 401]];

async function checkPointer(name, page, touch = false) {
  const b = await page.locator('#screen').boundingBox();
  const tries = probes.map((p) => ['mouse', p]).concat(touch ? tapProbes.map((p) => ['tap', p]) : []);
  for (const [how, [x, y]] of tries) {
    for (const f of [0.1, 0.9]) {
      const px = b.x + (x + f) * b.width / 640, py = b.y + (y + f) * b.height / 480;
      if (how === 'mouse') await page.mouse.move(px, py);
      else await page.touchscreen.tap(px, py);
      const at = await page.evaluate(() => Module.tervalor.pointer());
      assert.deepEqual([at.x, at.y], [x, y], `${name}: the ${how} at (${px}, ${py}) lands on screen pixel (${x}, ${y})`);
    }
  }
}

for (const [name, device] of Object.entries(devices)) {
  test(`${name}: the largest picture, on screen with the strip, the same pixels as headless, the pointer on the right pixel`, async () => {
    const { page, context } = await openGame(env, { device });
    const g = await geometry(page);
    checkLayout(name, g);
    assert.equal(g.strip !== null, !!device.hasTouch, `${name}: the touch strip is shown on a touch screen only`);
    const shots = await replay(page, menuScript);
    expectSame(`devices-${name.replace(/\W+/g, '-')}`, shots, menuShots);
    const letters = await screenLettersOf(page);
    const png = await page.screenshot({ type: 'png' });
    const r = await checkPicture(page, letters, png);
    assert.equal(r.model, 0, `${name}: the canvas differs from the screen scaled by the window's rule, first at ${r.first}`);
    assert.equal(r.shown, 0, `${name}: the browser does not show the canvas pixel for pixel`);
    await checkPointer(name, page, !!device.hasTouch);
    // In full screen: the whole screen is the room.
    await page.click('#b-fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const full = await geometry(page);
    assert.equal(full.frameTop, 0);
    checkLayout(`${name} in full screen`, full);
    await checkPointer(`${name} in full screen`, page);
    assert.deepEqual(page.errors, []);
    const p = g.picture;
    const share = (q) => (100 * q.picture.cssWidth * q.picture.cssHeight / (q.viewport.width * q.viewport.height)).toFixed(1);
    console.log(`# ${name}: ${p.cssWidth} x ${p.cssHeight} CSS px, ${p.width} x ${p.height} device px, ` +
                `${share(g)} % of the viewport; in full screen ${full.picture.cssWidth} x ${full.picture.cssHeight}, ${share(full)} %`);
    await context.close();
  });
}

// The same game in the headless runner and in the page, a move each; the
// page changes scale between the moves.
async function midGame(name, device, change, check) {
  const text = twoMoves((t) => {
    const r = runHeadless(gameDir('mid-game-plan'), t);
    assert.equal(r.code, 3, r.stderr);
    return r.shots;
  });
  const cut = text.lastIndexOf('click', text.lastIndexOf('click') - 1);
  const first = text.slice(0, cut) + 'shot one.png raw\n';
  const second = text.slice(cut) + 'shot two.png raw\nshot two-screen.png\n';
  const headless = runHeadless(gameDir('mid-game'), first + second);
  assert.equal(headless.code, 3, headless.stderr);
  const { page, context } = await openGame(env, { device });
  const before = await geometry(page);
  const shots = await replay(page, first);
  await change(page);
  await page.waitForFunction((w) => Module.tervalor.picture().width !== w, before.picture.width);
  const g = await geometry(page);
  checkLayout(name, g);
  await check(g, before);
  Object.assign(shots, await replay(page, second));
  expectSame(name.replace(/\W+/g, '-'), shots, headless.shots);
  await checkPointer(name, page);
  assert.deepEqual(page.errors, []);
  await context.close();
}

test('a zoom change in the middle of a game (125 % to 200 %): laid out again at the new pixel ratio, the game goes on', async () => {
  const zoom = (z) => ({ width: Math.round(1366 / z), height: Math.round(768 / z) });
  await midGame('laptop zoomed', { viewport: zoom(1.25), deviceScaleFactor: 1.25 }, async (page) => {
    // What the browser's zoom does to a page: a smaller viewport in CSS
    // pixels, more device pixels to each.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setDeviceMetricsOverride', { ...zoom(2), deviceScaleFactor: 2, mobile: false });
  }, (g, before) => {
    assert.equal(before.dpr, 1.25);
    assert.equal(g.dpr, 2);
    assert.ok(g.picture.cssWidth < before.picture.cssWidth, 'the picture is smaller in CSS pixels');
  });
});

test('a rotation of the phone in the middle of a game: the strip moves beside the picture, the game goes on', async () => {
  await midGame('phone turned', devices['phone portrait'], (page) => page.setViewportSize({ width: 844, height: 390 }),
    (g, before) => {
      assert.equal(before.picture.strip, 'below');
      assert.equal(g.picture.strip, 'side');
    });
});

test('a notice above the picture takes its room: the picture shrinks to stay whole on screen, and grows back when it goes', async () => {
  const { page, context } = await openGame(env, { device: devices.laptop });
  const before = await geometry(page);
  await page.evaluate(() => {
    const n = document.getElementById('notice');
    n.textContent = 'Une ligne de la page au-dessus du jeu.';
    n.className = 'info';
    n.hidden = false;
  });
  await page.waitForFunction((w) => Module.tervalor.picture().width < w, before.picture.width);
  const g = await geometry(page);
  assert.ok(g.frameTop > before.frameTop);
  checkLayout('laptop with a notice', g);
  await page.evaluate(() => { document.getElementById('notice').hidden = true; });
  await page.waitForFunction((w) => Module.tervalor.picture().width === w, before.picture.width);
  checkLayout('laptop without the notice', await geometry(page));
  assert.deepEqual(page.errors, []);
  await context.close();
});
