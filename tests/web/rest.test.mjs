// The page at rest: while the game waits at its menu and its screen does
// not change (the clock held still), the game's input cycles go on and the
// browser draws nothing: no canvas call, no animation frame, and no
// rendering of the page at all (its renderer starts no frame), so that the
// browser sleeps between the game's cycles.  The clock let go again, its
// second reaches the canvas, and the page around the canvas is still not
// rendered; a change of the page's text is: the counting sees what it is
// meant to see.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { openGame, settled, start } from './support.mjs';

let env;
before(async () => { env = await start(); });
after(async () => { await env.close(); });

// Before the page's scripts: every canvas draw and animation frame asked for.
function countDraws() {
  window.restCounts = { putImageData: 0, drawImage: 0, requestAnimationFrame: 0 };
  const wrap = (owner, name) => {
    const f = owner[name];
    owner[name] = function (...args) { window.restCounts[name]++; return f.apply(this, args); };
  };
  wrap(CanvasRenderingContext2D.prototype, 'putImageData');
  wrap(CanvasRenderingContext2D.prototype, 'drawImage');
  wrap(window, 'requestAnimationFrame');
}

// Resolves once the game has polled its input `cycles` more times, watched
// with timers only (a wait on animation frames would make frames itself).
function cyclesPass(page, cycles) {
  return page.evaluate((n) => new Promise((resolve) => {
    const until = Module.tervalor.polls + n;
    const timer = setInterval(() => {
      if (Module.tervalor.polls >= until) { clearInterval(timer); resolve(); }
    }, 50);
  }), cycles);
}

// The frames the page's renderer started (Blink's main-thread frames) while
// run() ran, from the browser's own trace.
async function framesDuring(page, run) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', (e) => events.push(...e.value));
  await cdp.send('Tracing.start', { traceConfig: { includedCategories: ['cc'] }, transferMode: 'ReportEvents' });
  await run();
  const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.end');
  await done;
  await cdp.detach();
  return events.filter((e) => e.name === 'ProxyMain::BeginMainFrame').length;
}

const counts = (page) => page.evaluate(() => ({ ...window.restCounts }));

test('at rest with a still screen the game cycles and the browser draws and renders nothing; the clock\'s second is drawn on the canvas alone', async () => {
  const { page, context } = await openGame(env, { clock: [2026, 3, 14, 15, 26, 53, true] });
  await page.addInitScript(countDraws);
  await page.reload();
  await page.waitForFunction(() => window.Module && Module.tervalor && Module.tervalor.firstFrameMs > 0, null,
    { timeout: 20000 });
  await settled(page);
  await cyclesPass(page, 6); // the start-up's last drawing done
  const before = await counts(page);
  const polls = await page.evaluate(() => Module.tervalor.polls);

  // Twenty polls: ten of the game's 200 ms cycles, over four blinks of a
  // text caret.
  const frames = await framesDuring(page, () => cyclesPass(page, 20));
  const still = await counts(page);
  assert.ok(await page.evaluate(() => Module.tervalor.polls) >= polls + 20, 'the game went on polling');
  assert.deepEqual(still, before, 'no canvas draw and no animation frame while the screen is still');
  assert.equal(frames, 0, 'the page is not rendered while nothing on it changes');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keys', 'the keyboard stayed with the game');

  // The clock let go: its second changes, that reaches the canvas, and
  // only the canvas: the page around it is not rendered again.
  await page.evaluate(() => Module.tervalor.setClock(2026, 3, 14, 15, 26, 53, false));
  const ticking = await framesDuring(page, () => page.evaluate((n) => new Promise((resolve) => {
    const timer = setInterval(() => {
      if (window.restCounts.putImageData >= n + 2) { clearInterval(timer); resolve(); }
    }, 50);
  }), still.putImageData));
  const moved = await counts(page);
  assert.ok(moved.drawImage > still.drawImage, 'the changed areas are drawn on the picture');
  assert.equal(moved.requestAnimationFrame, still.requestAnimationFrame, 'still no animation frame');
  assert.equal(ticking, 0, 'a change of the picture alone does not render the page');

  // A change of the page's own text is rendered, and the trace sees it.
  const shown = await framesDuring(page, async () => {
    await page.evaluate(() => { document.getElementById('keyboard').textContent += ' '; });
    await cyclesPass(page, 4);
  });
  assert.ok(shown > 0, 'a frame of the page is counted when the page changes');
  await context.close();
});
