// The game by touch alone on a phone, upright and on its side: help by a
// long press on a menu button, every value editor entered, stepped both
// ways and left, a whole game against the computer to the end with a save
// under a typed comment on the way, the winner's name in the top twenty,
// and the save resumed from the list.  The touches are the headless
// runner's script done with the finger (support.mjs, touchAction): every
// screen must be the headless runner's.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { cellCentre, geometry as boardGeometry, panelRow, readBoard } from './board.mjs';
import { checkLayout, devices, geometry } from './devices.mjs';
import { expectSame, gameDir, openGame, replay, runHeadless, sameBytes, start } from './support.mjs';

// The main menu: help on "Taille:" by a long press, closed by its
// "Quitter"; Aide (F1) and Échap; each value editor opened by a tap,
// stepped down by taps and up by a long press, and left by the two-button
// click, Échap, Entrée and the two-button click again (board size 5,
// level 1, no time limit, no overflow).
const menu = `shot menu.png raw
click 260 13 right
shot aide-taille.png raw
click 600 302
shot menu-again.png raw
key F1
shot aide.png raw
key Escape
click 260 13
${'click 260 13\n'.repeat(5)}click 260 13 right
shot taille-6.png raw
click 260 13
click 260 13 left+right
shot taille.png raw
click 37 31
click 37 31
click 37 31
click 37 31 right
click 37 31
key Escape
shot niveau.png raw
click 280 31
click 280 31 right
shot limite-1.png raw
click 280 31
key Enter
shot limite.png raw
click 380 31
click 380 31 right
shot deborde-oui.png raw
click 380 31
click 380 31 left+right
shot deborde.png raw
`;

// Saved after the first move: a new save ("N" from the device's keyboard),
// its comment typed there, Entrée.
const save = 'click 530 31\nshot save-question.png raw\nkey N\ntype Partie au doigt, été 2026\nkey Enter\nshot saved.png raw\n';

// The end: the message dismissed by a tap, the winner's name typed, the
// table left; then "Fichier", the save's row, the game resumed.
const ending = 'shot end.png raw\nclick 320 240\nshot top.png raw\ntype Zoé\nkey Enter\nshot top-named.png raw\n' +
  'key Escape\nshot menu-after.png raw\nclick 100 13\nshot list.png raw\nclick 200 122\nshot resumed.png raw\n';

// The board of 5 x 5 off a screen: 0 empty, 1 the computer, 2 the person,
// by the colours of the two score boxes.
function board5(px) {
  const b = readBoard(px, 5);
  const g = boardGeometry(5);
  const side = [px[53 * 640 + 145], px[53 * 640 + 395]];
  b.cells = b.cells.map((row, r) => row.map((_, c) => {
    const [x, y] = cellCentre(g, r, c);
    const k = px[y * 640 + x];
    return k === side[0] ? 1 : k === side[1] ? 2 : 0;
  }));
  return b;
}

// The message bar (red across the second row of the menu bar) waits: the game is over.
function messageUp(px) {
  let n = 0;
  for (let x = 10; x < 630; ++x) if (px[35 * 640 + x] === 4) ++n;
  return n > 400;
}

const footprints = {
  1: [[0, -1], [0, 0], [0, 1]], 2: [[-1, 0], [0, 0], [1, 0]], 3: [[0, 0], [1, 0], [-1, 0], [0, 1], [0, -1]],
  4: [[-1, -1], [-1, 0], [-1, 1], [0, -1], [0, 0], [0, 1], [1, -1], [1, 0], [1, 1]], 0: [[0, 0]],
};

// The person's move (side 2): a block row with stock left and an empty
// cell beside one of the computer's (so that any shape is legal there),
// the one that claims the most empty cells.
function planMove(b, stock) {
  let best = null;
  for (const row of [4, 3, 1, 2, 0]) {
    if (!stock[row]) continue;
    for (let r = 0; r < 5; ++r) {
      for (let c = 0; c < 5; ++c) {
        if (b.cells[r][c] !== 0) continue;
        let touches = false;
        for (let dr = -1; dr <= 1; ++dr) {
          for (let dc = -1; dc <= 1; ++dc) {
            const rr = r + dr, cc = c + dc;
            if (rr >= 0 && rr < 5 && cc >= 0 && cc < 5 && b.cells[rr][cc] === 1) touches = true;
          }
        }
        if (!touches) continue;
        let gain = 0;
        for (const [dr, dc] of footprints[row]) {
          const rr = r + dr, cc = c + dc;
          if (rr >= 0 && rr < 5 && cc >= 0 && cc < 5 && b.cells[rr][cc] === 0) ++gain;
        }
        if (!best || gain > best.gain) best = { row, r, c, gain };
      }
    }
  }
  return best;
}

// A game the person wins, planned on the headless runner's screens: the
// deal at second sec, then moves until the end; null when the person
// loses, draws or cannot move.
function planGame(sec) {
  const run = (t) => {
    const r = runHeadless(gameDir('touch-plan'), t + 'shot plan.png raw\n');
    assert.equal(r.code, 3, r.stderr);
    return r.shots['plan.png'];
  };
  let text = menu + `click 37 13\nclock 2026-01-01 12:00:${String(sec).padStart(2, '0')}\nclick 120 31\n`;
  const stock = { 1: 1, 2: 1, 3: 1, 4: 1, 0: 3 };  // at level 1 on 5 x 5
  for (let move = 0; move < 10; ++move) {
    const px = run(text);
    if (messageUp(px)) return px[340 * 640 + 520] !== 7 ? text : null;  // the person's result panel
    const b = board5(px);
    if (b.side !== 2) return null;
    const m = planMove(b, stock);
    if (!m) return null;
    --stock[m.row];
    const [bx, by] = panelRow(2, m.row);
    const [cx, cy] = cellCentre(b.g, m.r, m.c);
    text += `click ${bx} ${by}\nclick ${cx} ${cy}\n`;
    if (move === 0) text += save;
  }
  return null;
}

let env, script, headless, dir;
before(async () => {
  env = await start();
  for (let sec = 0; sec < 60 && !script; ++sec) script = planGame(sec);
  assert.ok(script, 'a game the person wins');
  script += ending;
  dir = gameDir('touch');
  headless = runHeadless(dir, script);
  assert.equal(headless.code, 3, headless.stderr);
});
after(async () => { await env.close(); });

for (const name of ['phone portrait', 'phone landscape']) {
  test(`${name}, by touch alone: help, the four value editors, a whole game won against the computer, a save with a comment, the top twenty, the save resumed`, async () => {
    const { page, context } = await openGame(env, { device: devices[name] });
    checkLayout(name, await geometry(page));
    // Until "Clavier", the field that takes the keys brings up no keyboard of the device's.
    assert.equal(await page.evaluate(() => document.getElementById('keys').getAttribute('inputmode')), 'none');
    const shots = await replay(page, script, { touch: true });
    expectSame(`touch-${name.replace(/\W+/g, '-')}`, shots, headless.shots);
    for (const file of ['LISTFICH.FIC', 'SAUVEG01.SAV', 'SCORES.FIC', 'CONFIGUR.MAT']) {
      const inPage = await page.evaluate((n) => Array.from(Module.tervalor.files.read(n) || []), file);
      sameBytes(inPage, readFileSync(join(dir, file)), file);
    }
    // Typed on the device's keyboard, the comment is in the save as from a keyboard.
    assert.ok(Buffer.from(readFileSync(join(dir, 'LISTFICH.FIC'))).includes(Buffer.from('Partie au doigt, \x82t\x82 2026', 'latin1')));
    assert.deepEqual(page.errors, []);
    await context.close();
  });
}

test('a laptop whose pointer is a mouse, touched: no strip until the first touch, which lands where the picture was; mouse and finger mixed, each as it is alone', async () => {
  // The first tap is near the right edge of "Perdus:", which the strip
  // coming in moves to the left.
  const parts = [
    { touch: false, text: 'click 470 13\nshot perdus-oui.png raw\n' },
    { touch: true, text: 'click 505 13\nshot perdus-non.png raw\nclick 250 13 right\nshot aide.png raw\n' },
    { touch: false, text: 'click 600 302\nshot menu.png\nclick 250 13 right\nshot aide-souris.png raw\n' },
    { touch: true, text: 'key Escape\nshot menu-doigt.png\n' },
  ];
  const want = runHeadless(gameDir('mixed'), parts.map((p) => p.text).join(''));
  assert.equal(want.code, 3, want.stderr);
  const { page, context } = await openGame(env, { device: { viewport: { width: 1366, height: 768 } } });
  const shots = {};
  for (const [i, p] of parts.entries()) {
    if (i === 1) {
      // Nor when the window loses the focus (a mouse user switching away).
      await page.evaluate(() => window.dispatchEvent(new Event('blur')));
      assert.equal((await geometry(page)).strip, null, 'no strip before the first touch');
    }
    Object.assign(shots, await replay(page, p.text, { touch: p.touch }));
  }
  expectSame('touch-mixed', shots, want.shots);
  const g = await geometry(page);
  assert.equal(g.picture.strip, 'side');
  checkLayout('laptop touched', g);
  assert.deepEqual(page.errors, []);
  await context.close();
});
