// The headless runner's scripts replayed in the page: keys pressed on the
// keyboard, typed text inserted into the page, clicks on the canvas.  Every
// shot of the canvas (getImageData) must equal the headless runner's shot
// of the same moment, pixel for pixel, the clock and date cells aside: the
// game's own screen ("raw") and the screen with the mouse cursor.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { twoMoves } from './board.mjs';
import { both, clockCells, expectSame, gameDir, here, runHeadless, sameBytes, start } from './support.mjs';

let env;
before(async () => { env = await start(); });
after(async () => { await env.close(); });

// A dump of the Epson FX (the delivered printer model) with the bytes of
// the clock and date cells blanked: after the 3-byte opening, 60 bands of
// eight rows, each a 4-byte command, 640 column bytes and CR LF.
function withoutClock(bytes) {
  const out = Buffer.from(bytes);
  assert.deepEqual([...out.subarray(0, 5)], [0x1B, 0x41, 0x08, 0x1B, 0x4B], 'an Epson FX dump');
  for (let band = Math.floor(460 / 8); band <= Math.floor(474 / 8); ++band) {
    for (const [x0, , x1] of clockCells) {
      for (let x = x0; x <= x1; ++x) out[3 + 646 * band + 4 + x] = 0;
    }
  }
  return out;
}

const scripts = readdirSync(join(here, 'scripts')).filter((f) => f.endsWith('.txt')).sort();

for (const file of scripts) {
  const name = file.replace(/\.txt$/, '');
  const text = readFileSync(join(here, 'scripts', file), 'utf8');
  test(`script ${file}: the page shows what the headless runner shows`, async () => {
    const r = await both(env, name, text);
    expectSame(name, r.shots, r.headless.shots);
    await r.context.close();
  });
}

test('a game of two people, a move each, saved with a typed comment and listed: the same screens', async () => {
  let text = twoMoves((t) => {
    const r = runHeadless(gameDir('game-plan'), t);
    assert.equal(r.code, 3, r.stderr);
    return r.shots;
  });
  text += 'shot second.png\nshot second-raw.png raw\n' +
    'key S\nshot save-question.png raw\nkey N\nshot comment.png raw\n' +
    'type Déjà vu à l\'été, ça va!\nshot typed.png raw\nkey Enter\nshot saved.png raw\n' +
    'key Q\nshot leave.png raw\nkey F\nshot list.png raw\nkey Escape\nshot menu.png raw\n';
  const r = await both(env, 'game', text);
  expectSame('game', r.shots, r.headless.shots);
  // The same files: the save and its record in the directory.
  for (const name of ['LISTFICH.FIC', 'SAUVEG01.SAV', 'CONFIGUR.MAT', 'SCORES.FIC']) {
    const inPage = await r.page.evaluate((n) => {
      const bytes = Module.tervalor.files.read(n);
      return bytes ? Array.from(bytes) : null;
    }, name);
    sameBytes(inPage, readFileSync(join(r.dir, name)), name);
  }
  await r.context.close();
});

test('a screen dump sends the same bytes to IMPRIM.PRN, and the page shows it as printed', async () => {
  const text = 'key c\nkey Alt+P\nshot prompt.png raw\nkey Enter\nshot printing.png raw\nkey Enter\nshot done.png raw\n';
  const r = await both(env, 'print', text);
  expectSame('print', r.shots, r.headless.shots);
  const printed = readFileSync(join(r.dir, 'IMPRIM.PRN'));
  assert.ok(printed.length > 1000, 'the dump printed something');
  const inPage = await r.page.evaluate(() => Array.from(Module.tervalor.files.read('IMPRIM.PRN') || []));
  sameBytes(withoutClock(inPage), withoutClock(printed), 'IMPRIM.PRN');

  // "Dernière impression": the decoder in the module draws the page.
  await r.page.click('#b-printout');
  const view = await r.page.evaluate(() => {
    const c = document.getElementById('printout-canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let ink = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] === 0) ++ink;
    return { hidden: c.hidden, w: c.width, h: c.height, ink, text: document.getElementById('printout-text').textContent };
  });
  assert.equal(view.hidden, false, view.text);
  assert.ok(view.w >= 640 && view.h >= 480, `a page of ${view.w} x ${view.h} dots`);
  assert.ok(view.ink > 1000, `${view.ink} dots of ink`);

  // The printer file and a screenshot offered as downloads.
  const [file] = await Promise.all([r.page.waitForEvent('download'), r.page.click('#b-printer')]);
  assert.equal(file.suggestedFilename(), 'IMPRIM.PRN');
  sameBytes(readFileSync(await file.path()), Buffer.from(inPage), 'the downloaded IMPRIM.PRN');
  const [picture] = await Promise.all([r.page.waitForEvent('download'), r.page.keyboard.press('F12')]);
  assert.match(picture.suggestedFilename(), /^tervalor-\d{8}-\d{6}\.png$/);
  const png = readFileSync(await picture.path());
  assert.equal(png.readUInt32BE(16), 640);
  assert.equal(png.readUInt32BE(20), 480);
  await r.context.close();
});
