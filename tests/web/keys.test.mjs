// The keyboard in the page beyond what a US layout types: accents and dead
// keys composed by the system, AltGr, Alt and Ctrl combinations taken by
// the key's place (a French layout's keys), the keypad without Num Lock,
// and the browser's own actions kept away from the game's keys.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { twoMoves } from './board.mjs';
import { differences, gameDir, openGame, replay, runHeadless, settled, shot, start } from './support.mjs';

let env;
before(async () => { env = await start(); });
after(async () => { await env.close(); });

const modifiers = { alt: 1, ctrl: 2, meta: 4, shift: 8 };

// One key as the system sends it: its place (code), what it types on the
// layout (key), the modifiers held, and the text it types, if any.
async function sendKey(cdp, { key, code, mods = [], text, keyCode = 0 }) {
  const m = mods.reduce((n, k) => n | modifiers[k], 0);
  await cdp.send('Input.dispatchKeyEvent', {
    type: text ? 'keyDown' : 'rawKeyDown', key, code, modifiers: m, windowsVirtualKeyCode: keyCode, text, unmodifiedText: text,
  });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code, modifiers: m, windowsVirtualKeyCode: keyCode });
}

// A dead key then a letter, composed by the system into one character.
async function compose(cdp, accent, result) {
  await cdp.send('Input.imeSetComposition', { text: accent, selectionStart: 1, selectionEnd: 1 });
  await cdp.send('Input.insertText', { text: result });
}

function headless(name, text) {
  const r = runHeadless(gameDir(name), text);
  assert.equal(r.code, 3, r.stderr);
  return r.shots;
}

test('a comment typed with dead keys, accents and AltGr reaches the game as code page 437, as typed in the headless runner', async () => {
  const moves = twoMoves((t) => headless('keys-plan', t));
  const opening = moves + 'key S\nkey N\n';
  const want = headless('keys-comment', opening + 'type êtes-vous à l\'île ? ça@\nshot typed.png raw\n')['typed.png'];

  const { page, context } = await openGame(env);
  await replay(page, opening);
  const cdp = await context.newCDPSession(page);
  await compose(cdp, '^', 'ê');                       // ^ then e
  for (const c of 'tes-vous ') await page.keyboard.press(c === ' ' ? 'Space' : c);
  await page.keyboard.insertText('à');                 // a key of its own on a French layout
  await page.keyboard.press('Space');
  for (const c of 'l\'') await page.keyboard.press(c);
  await compose(cdp, '^', 'î');
  for (const c of 'le ? ') await page.keyboard.press(c === ' ' ? 'Space' : c);
  await page.keyboard.insertText('ç');
  await page.keyboard.press('a');
  // AltGr (as Linux reports it: a key of its own, then the key typing "@").
  await sendKey(cdp, { key: 'AltGraph', code: 'AltRight', keyCode: 225 });
  await sendKey(cdp, { key: '@', code: 'Digit0', text: '@', keyCode: 48 });
  const got = await shot(page);
  const d = differences(got.raw, want);
  assert.equal(d.count, 0, `the comment differs from (${d.first})`);

  // AltGr as Windows reports it, Ctrl and Alt with the key typing "@": left
  // to the text field, no Alt or Ctrl code for the game.  (Chromium here
  // types nothing for such a key sent from outside: the keydown alone.)
  const [handled, pending] = await page.evaluate(() => {
    const code = Module._malloc(16), key = Module._malloc(16);
    Module.stringToUTF8('Digit0', code, 16);
    Module.stringToUTF8('@', key, 16);
    const h = Module._web_key_down(code, key, 2 | 4 | 32);
    Module._free(code);
    Module._free(key);
    return [h, Module._web_keys_pending()];
  });
  assert.deepEqual([handled, pending], [0, 0]);
  await context.close();
});

test('Alt with a letter goes by the key\'s place: on a French layout the key typing "q" where the US A is gives Alt+A', async () => {
  const want = headless('keys-alt', 'key Alt+A\nshot flipped.png raw\n')['flipped.png'];
  const { page, context } = await openGame(env);
  await settled(page);
  const cdp = await context.newCDPSession(page);
  await sendKey(cdp, { key: 'q', code: 'KeyA', mods: ['alt'], keyCode: 81 });
  const got = await shot(page);
  assert.equal(differences(got.raw, want).count, 0, 'the opponent flipped as by Alt+A');

  // The key typing "a" where the US Q is: Alt+Q, which quits at once.
  await sendKey(cdp, { key: 'a', code: 'KeyQ', mods: ['alt'], keyCode: 65 });
  await page.waitForFunction(() => document.body.classList.contains('ended'), null, { timeout: 10000 });
  assert.match(await page.locator('#notice').textContent(), /terminée/);
  await context.close();
});

test('the keypad without Num Lock steps like the cursor keys, and Ctrl+M is Enter, as in the headless runner', async () => {
  const script = 'key T\nkey Up\nkey Up\nshot up.png raw\nkey Ctrl+M\nshot done.png raw\n';
  const want = headless('keys-keypad', script);
  const { page, context } = await openGame(env);
  await replay(page, 'key T\n');
  const cdp = await context.newCDPSession(page);
  // Num Lock off: the keypad's 8 moves up; with Num Lock on it types 8.
  await sendKey(cdp, { key: 'ArrowUp', code: 'Numpad8', keyCode: 38 });
  await settled(page);
  await page.keyboard.press('ArrowUp');
  let got = await shot(page);
  assert.equal(differences(got.raw, want['up.png']).count, 0, 'two steps up');
  await page.keyboard.press('Control+KeyM');
  got = await shot(page);
  assert.equal(differences(got.raw, want['done.png']).count, 0, 'the editor ended');
  await context.close();
});

test('the game\'s keys do nothing in the browser (no scrolling, no focus change), the typing keys type into the field', async () => {
  const { page, context } = await openGame(env);
  await settled(page);
  await page.evaluate(() => {
    window.prevented = {};
    window.marker = true;
    window.addEventListener('keydown', (e) => { window.prevented[(e.ctrlKey ? 'Ctrl+' : '') + (e.altKey ? 'Alt+' : '') + e.code] = e.defaultPrevented; });
  });
  // In the menu these do nothing but F1 (the help, closed again by Escape)
  // and Alt+F (the list of saves), last.  (The browser's own keys, F5 and
  // Tab among them, are left to it: product.test.mjs.)
  const keys = ['Backspace', 'ArrowDown', 'PageDown', 'Space', 'Control+KeyS', 'Control+KeyP', 'KeyZ',
    'F1', 'Escape', 'Alt+KeyF'];
  for (const k of keys) {
    await page.keyboard.press(k);
    await settled(page);
  }
  const prevented = await page.evaluate(() => window.prevented);
  for (const k of ['F1', 'Escape', 'Backspace', 'ArrowDown', 'PageDown', 'Alt+KeyF', 'Ctrl+KeyS', 'Ctrl+KeyP']) {
    assert.equal(prevented[k], true, `${k} kept from the browser`);
  }
  assert.equal(prevented.Space, false, 'Space types into the field');
  assert.equal(prevented.KeyZ, false, 'Z types into the field');
  assert.equal(await page.evaluate(() => window.marker === true && document.activeElement.id), 'keys', 'same page, focus kept');
  assert.equal(await page.evaluate(() => document.getElementById('keys').value), '', 'the field is emptied into the game');
  await context.close();
});
