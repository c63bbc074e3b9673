// The game's files in the browser: written through to IndexedDB, so that a
// save outlives a reload or a closed tab and resumes as the headless runner
// resumes it; a refusal to store shows the game's own messages and never
// leaves half a save; one game per browser at a time; "Réinitialiser".
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { twoMoves } from './board.mjs';
import {
  differences, expectSame, gameDir, openGame, replay, root, runHeadless, sameBytes, settled, shot, start, stored,
} from './support.mjs';

let env, moves;
before(async () => {
  env = await start();
  moves = twoMoves((t) => {
    const r = runHeadless(gameDir('storage-plan'), t);
    assert.equal(r.code, 3, r.stderr);
    return r.shots;
  });
});
after(async () => { await env.close(); });

const saveAs = (comment) => `key S\nkey N\ntype ${comment}\nkey Enter\n`;

// Makes the page's IndexedDB refuse every write while window.refuseStorage
// is true: the transaction aborts, as it does when the quota is used up.
function refusingStorage(context) {
  return context.addInitScript(() => {
    window.refuseStorage = false;
    for (const name of ['put', 'delete']) {
      const real = IDBObjectStore.prototype[name];
      IDBObjectStore.prototype[name] = function (...args) {
        const request = real.apply(this, args);
        if (window.refuseStorage) {
          const tx = this.transaction;
          queueMicrotask(() => { try { tx.abort(); } catch { /* over */ } });
        }
        return request;
      };
    }
  });
}

const delivered = (name) => Array.from(readFileSync(join(root, 'data', name)));

test('a game saved in the page is in IndexedDB, survives a reload and resumes as the headless runner resumes it', async () => {
  const play = moves + saveAs('Partie à reprendre, ça marche') + 'key Q\nshot menu.png raw\n';
  const resume = 'key F\nshot list.png raw\nkey Enter\nshot resumed.png raw\nshot resumed-screen.png\n';
  const dir = gameDir('resume');
  assert.equal(runHeadless(dir, play).code, 3);
  const headless = runHeadless(dir, resume);
  assert.equal(headless.code, 3, headless.stderr);

  const { page, context } = await openGame(env);
  await replay(page, play);
  const files = await stored(page);
  for (const name of ['LISTFICH.FIC', 'SAUVEG01.SAV', 'CONFIGUR.MAT']) sameBytes(files[name], readFileSync(join(dir, name)), name);

  await page.reload();
  await page.waitForFunction(() => Module.tervalor.firstFrameMs > 0);
  expectSame('resume', await replay(page, resume), headless.shots);
  await context.close();
});

// The page reads the files from IndexedDB while its module still loads;
// they go into the module's file system once its memory is there.  Whichever
// comes first, a first visit starts on the delivered files and a return
// visit on the stored ones, each with the menu the headless runner shows on
// the same files.
for (const late of [false, true]) {
  test(`a first visit and a return visit start on the files the headless runner has and show its menu${late ? ', the module arriving after the files were read' : ''}`, async () => {
    const names = ['CONFIGUR.MAT', 'LISTFICH.FIC', 'SCORES.FIC', 'AIDE.TXT'];
    const dir = gameDir(late ? 'visits-late' : 'visits');
    const visit = runHeadless(dir, 'shot first.png raw\nkey A\n');
    assert.equal(visit.code, 3, visit.stderr);
    const again = runHeadless(dir, 'shot again.png raw\n');
    assert.equal(again.code, 3, again.stderr);

    const context = await env.browser.newContext({ viewport: { width: 1320, height: 1040 } });
    if (late) {
      await context.route('**/tervalor-web.*.wasm', async (route) => {
        const response = await route.fetch();
        await new Promise((done) => setTimeout(done, 700));
        await route.fulfill({ response });
      });
    }
    const inGame = (page) => page.evaluate((list) => Object.fromEntries(list.map((n) => {
      const bytes = Module.tervalor.files.read(n);
      return [n, bytes && Array.from(bytes)];
    })), names);

    const { page } = await openGame(env, { context });
    expectSame(late ? 'visits-late' : 'visits', await replay(page, 'shot first.png raw\n'), { 'first.png': visit.shots['first.png'] });
    const seen = await inGame(page), kept = await stored(page);
    for (const name of names) {
      assert.deepEqual(seen[name], delivered(name), `${name} in the game, first visit`);
      assert.deepEqual(kept[name], delivered(name), `${name} stored, first visit`);
    }
    await replay(page, 'key A\n');

    await page.reload();
    await page.waitForFunction(() => Module.tervalor.firstFrameMs > 0);
    expectSame(late ? 'visits-late' : 'visits', await replay(page, 'shot again.png raw\n'), again.shots);
    const seenAgain = await inGame(page), keptAgain = await stored(page);
    for (const name of names) {
      sameBytes(seenAgain[name], readFileSync(join(dir, name)), `${name} in the game, return visit`);
      sameBytes(keptAgain[name], readFileSync(join(dir, name)), `${name} stored, return visit`);
    }
    assert.notDeepEqual(seenAgain['CONFIGUR.MAT'], delivered('CONFIGUR.MAT'), 'the flipped option was read back');
    assert.deepEqual(page.errors, []);
    await context.close();
  });
}

test('a tab closed at once after a save keeps it: the next page finds the save and its record', async () => {
  const { page, context } = await openGame(env);
  await replay(page, moves + saveAs('Fermé aussitôt'));
  await page.close();
  const next = (await openGame(env, { context })).page;
  const files = await stored(next);
  assert.equal(files['SAUVEG01.SAV']?.length, 1000);
  assert.equal(files['LISTFICH.FIC']?.length, 80);
  // The comment in code page 437 (é is 0x82).
  assert.deepEqual(files['LISTFICH.FIC'].slice(9, 23), [...Buffer.from('Ferm\x82 aussit\x93t', 'latin1')]);
  await context.close();
});

test('IndexedDB refusing a save: the game says it is not saved, nothing of it is stored, and it saves once storing works again', async () => {
  const context = await env.browser.newContext({ viewport: { width: 1320, height: 1040 } });
  await refusingStorage(context);
  const { page } = await openGame(env, { context });
  await replay(page, moves);
  const before = await stored(page);
  assert.deepEqual(before['LISTFICH.FIC'], []);

  await page.evaluate(() => { window.refuseStorage = true; });
  await replay(page, 'key S\nkey N\ntype Refusée\n');
  await page.keyboard.press('Enter');
  // The game's own message for a save file it could not write, on the
  // flashing bar, and the save file it had begun taken away again.
  const failed = await shot(page);
  const normal = runHeadless(gameDir('refused-reference'), moves + 'shot game.png raw\n').shots['game.png'];
  const bar = differences(failed.raw, normal, [[0, 46, 639, 479]]);
  assert.ok(bar.count > 2000, `the menu bar shows a message (${bar.count} pixels changed)`);
  const inMemory = await page.evaluate(() => FS.readdir('/tervalor'));
  assert.ok(!inMemory.includes('SAUVEG01.SAV'), 'no save file cut short is left behind');
  const refused = await stored(page);
  assert.equal(refused['SAUVEG01.SAV'], undefined);
  assert.deepEqual(refused['LISTFICH.FIC'], []);
  assert.match(await page.locator('#notice').textContent(), /refuse d'enregistrer/);

  await page.keyboard.press('Escape');
  await settled(page);

  // Storing works again: after the next write-through the notice goes,
  // and a save goes through.
  await page.evaluate(() => { window.refuseStorage = false; });
  await page.waitForFunction(() => !Module.tervalor.files.refused(), null, { timeout: 10000 });
  assert.equal(await page.locator('#notice').isHidden(), true);
  await replay(page, saveAs('Enfin'));
  const saved = await stored(page);
  assert.equal(saved['SAUVEG01.SAV']?.length, 1000);
  assert.equal(saved['LISTFICH.FIC']?.length, 80);
  await context.close();
});

test('IndexedDB refusing from the start: the page says so, the game runs and shows its own message when it writes its settings', async () => {
  const context = await env.browser.newContext({ viewport: { width: 1320, height: 1040 } });
  await refusingStorage(context);
  await context.addInitScript(() => { window.refuseStorage = true; });
  const { page } = await openGame(env, { context });
  await page.waitForFunction(() => Module.tervalor.files.refused(), null, { timeout: 10000 });
  assert.match(await page.locator('#notice').textContent(), /refuse d'enregistrer/);
  assert.deepEqual(await stored(page), {});

  // A flip of an option writes the configuration file: it cannot be opened.
  await page.keyboard.press('a');
  const alert = await shot(page);
  const headless = runHeadless(gameDir('refused-start'), 'key A\nshot after.png raw\n');
  const bar = differences(alert.raw, headless.shots['after.png'], [[0, 46, 639, 479]]);
  assert.ok(bar.count > 2000, `the menu bar shows a message (${bar.count} pixels changed)`);
  // After a key the game goes on with the option flipped in memory: the
  // menu bar as after the flip that could be written.
  await page.keyboard.press('Space');
  const back = await shot(page);
  assert.equal(differences(back.raw, headless.shots['after.png'], [[0, 46, 639, 479]]).count, 0);
  assert.deepEqual(await stored(page), {});
  await context.close();
});

// With Web Locks, and without them (a page served from elsewhere than this
// machine and not over HTTPS has none): the game's channel then.
for (const locks of [true, false]) {
  test(`a second tab says the game is already open, starts nothing, and takes over once the first is closed (${locks ? 'Web Locks' : 'no Web Locks'})`, async () => {
    const context = await env.browser.newContext({ viewport: { width: 1320, height: 1040 } });
    if (!locks) await context.addInitScript(() => { Object.defineProperty(Navigator.prototype, 'locks', { value: undefined }); });
    const { page: first } = await openGame(env, { context });
    await settled(first);
    const second = await context.newPage();
    await second.goto(env.url);
    await second.waitForFunction(() => !document.getElementById('notice').hidden);
    assert.match(await second.locator('#notice').textContent(), /déjà ouvert/);
    assert.equal(await second.evaluate(() => Boolean(navigator.locks)), locks);
    await second.waitForTimeout(500);
    assert.equal(await second.evaluate(() => Module.tervalor.firstFrameMs), 0, 'no game in the second tab');

    // The first writes, closes; the second then starts on the files it left.
    await replay(first, 'key A\n');
    await first.close();
    await second.waitForFunction(() => Module.tervalor.firstFrameMs > 0, null, { timeout: 20000 });
    assert.equal(await second.locator('#notice').isHidden(), true);
    const files = await stored(second);
    assert.notDeepEqual(files['CONFIGUR.MAT'], delivered('CONFIGUR.MAT'), 'the flipped option was kept');
    await context.close();
  });
}

test('Réinitialiser: cancelled it keeps the files; confirmed it empties the store and the page starts again from the delivered files', async () => {
  const { page, context } = await openGame(env);
  await replay(page, 'key A\n');
  const changed = (await stored(page))['CONFIGUR.MAT'];
  assert.notDeepEqual(changed, delivered('CONFIGUR.MAT'));

  page.once('dialog', (d) => d.dismiss());
  await page.click('#b-reset');
  await settled(page);
  assert.deepEqual((await stored(page))['CONFIGUR.MAT'], changed);

  page.once('dialog', (d) => {
    assert.match(d.message(), /Réinitialiser/);
    d.accept();
  });
  await Promise.all([page.waitForEvent('load'), page.click('#b-reset')]);
  await page.waitForFunction(() => Module.tervalor.firstFrameMs > 0);
  await settled(page);
  const files = await stored(page);
  for (const name of ['CONFIGUR.MAT', 'LISTFICH.FIC', 'SCORES.FIC', 'AIDE.TXT']) assert.deepEqual(files[name], delivered(name), name);
  await context.close();
});
