// The page as a product: the question to leave a game with moves not saved,
// the player's files out and in (an archive of this page, the files of a DOS
// copy), the offline copy and the manifest, the browser's own keys, the
// page's boxes, the failures it explains, typed text outside code page 437,
// and an output folder holding the page's files only.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFileSync, cpSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { pathToFileURL } from 'node:url';

import { twoMoves } from './board.mjs';
import { serve } from '../../scripts/serve-web.mjs';
import {
  differences, expectSame, gameDir, openGame, replay, root, runHeadless, scratch, settled, shot, start, stored, webDir,
} from './support.mjs';

let env, moves;
before(async () => {
  env = await start();
  moves = twoMoves((t) => {
    const r = runHeadless(gameDir('product-plan'), t);
    assert.equal(r.code, 3, r.stderr);
    return r.shots;
  });
});
after(async () => { await env.close(); });

const saveAs = (comment) => `key S\nkey N\ntype ${comment}\nkey Enter\n`;

// The game's files as the page's file system holds them: { name: bytes }.
function files(page) {
  return page.evaluate(() => {
    const out = {};
    for (const name of FS.readdir('/tervalor')) {
      if (name !== '.' && name !== '..') out[name] = Array.from(FS.readFile('/tervalor/' + name));
    }
    return out;
  });
}

async function waitRestarted(page) {
  await page.waitForFunction(() => window.Module && Module.tervalor && Module.tervalor.firstFrameMs > 0, null,
    { timeout: 20000 });
  await settled(page);
}

// Picks files with "Importer"; resolves to the box then shown.
async function importing(page, paths) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#b-import')]);
  await chooser.setFiles(paths);
  await page.locator('#dialog').waitFor({ state: 'visible' });
  return {
    title: await page.locator('#dialog-title').textContent(),
    text: await page.locator('#dialog-text').textContent(),
  };
}

async function confirmImport(page) {
  await Promise.all([page.waitForEvent('load'), page.click('#dialog-buttons button:text("Remplacer")')]);
  await waitRestarted(page);
}

// The game's screen in a state where Escape would act: a game under way.
async function gameUnderWay() {
  const { page, context } = await openGame(env);
  await replay(page, moves);
  return { page, context };
}

// ---------------------------------------------------------------- nothing lost
test('a move, then a reload: the browser asks whether to leave; after a save it does not', async () => {
  const { page, context } = await gameUnderWay();
  const asked = page.waitForEvent('dialog');
  page.evaluate(() => { location.reload(); }).catch(() => {});
  const dialog = await asked;
  assert.equal(dialog.type(), 'beforeunload');
  await dialog.dismiss();
  await settled(page);
  assert.equal(await page.evaluate(() => Module._web_moves_unsaved()), 1, 'the game is still there');

  await replay(page, saveAs('Avant de partir'));
  let again = false;
  page.on('dialog', (d) => { again = true; d.dismiss(); });
  await page.reload();
  await waitRestarted(page);
  assert.equal(again, false, 'no question once the moves are saved');
  await context.close();
});

test('the page asks the browser to keep its storage and says in a line whether it does', async () => {
  const { page, context } = await openGame(env);
  await page.waitForFunction(() => typeof Module.tervalor.storagePersisted === 'boolean');
  const [granted, line] = await page.evaluate(async () => [await navigator.storage.persisted(),
    document.getElementById('storage-line').textContent]);
  assert.equal(await page.evaluate(() => Module.tervalor.storagePersisted), granted);
  assert.match(line, granted ? /garde les fichiers du jeu/ : /pourra effacer les fichiers du jeu/);
  assert.equal(await page.locator('#storage-line').isVisible(), true);
  await context.close();
});

// ---------------------------------------------------------------- files out and in
test('Exporter, Réinitialiser, Importer: every file of the player comes back byte for byte', async () => {
  const { page, context } = await gameUnderWay();
  await replay(page, saveAs('Aller et retour') + 'key A\n');
  const before = await files(page);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#b-export')]);
  assert.match(download.suggestedFilename(), /^tervalor-fichiers-\d{8}-\d{6}\.zip$/);
  const archive = join(scratch, 'export.zip');
  mkdirSync(scratch, { recursive: true });
  await download.saveAs(archive);
  // A zip any tool opens: Python's reader checks every file's CRC.
  const listed = execFileSync('python3', ['-c',
    'import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\nprint(" ".join(z.namelist()))', archive],
  { encoding: 'utf8' }).trim().split(' ').sort();
  assert.deepEqual(listed, ['CONFIGUR.MAT', 'LISTFICH.FIC', 'SAUVEG01.SAV', 'SCORES.FIC']);

  page.once('dialog', (d) => d.accept());
  await Promise.all([page.waitForEvent('load'), page.click('#b-reset')]);
  await waitRestarted(page);
  assert.equal((await files(page))['SAUVEG01.SAV'], undefined, 'the reset forgot the save');

  const box = await importing(page, [archive]);
  assert.match(box.title, /Importer 4 fichiers/);
  assert.match(box.text, /SAUVEG01\.SAV : ajouté/);
  assert.match(box.text, /CONFIGUR\.MAT : remplacé/);
  await confirmImport(page);
  const back = await files(page);
  for (const name of listed) assert.deepEqual(back[name], before[name], name);
  const inStore = await stored(page);
  for (const name of listed) assert.deepEqual(inStore[name], before[name], `${name} in IndexedDB`);
  await context.close();
});

test('the files of a DOS copy, picked one by one in lower case, resume that save as the headless runner does', async () => {
  const dir = gameDir('product-dos');
  assert.equal(runHeadless(dir, moves + saveAs('Copie DOS') + 'key Q\n').code, 3);
  const resume = 'key F\nkey Enter\nshot resumed.png raw\n';
  const headless = runHeadless(dir, resume);
  assert.equal(headless.code, 3, headless.stderr);
  // The directory as it was before that resume (the resume rewrote nothing
  // the page compares), in the lower case of a DOS copy.
  const dos = join(scratch, 'product-dos-copy');
  rmSync(dos, { recursive: true, force: true });
  mkdirSync(dos, { recursive: true });
  const names = ['CONFIGUR.MAT', 'LISTFICH.FIC', 'SAUVEG01.SAV', 'SCORES.FIC'];
  for (const n of names) copyFileSync(join(dir, n), join(dos, n.toLowerCase()));
  writeFileSync(join(dos, 'tervalor.exe'), 'MZ');

  const { page, context } = await openGame(env);
  await settled(page);
  const box = await importing(page, [...names.map((n) => join(dos, n.toLowerCase())), join(dos, 'tervalor.exe')]);
  assert.match(box.text, /Laissés de côté.*tervalor\.exe/);
  await confirmImport(page);
  const now = await files(page);
  for (const n of names) assert.deepEqual(now[n], Array.from(readFileSync(join(dos, n.toLowerCase()))), n);
  expectSame('product-dos', await replay(page, resume), headless.shots);
  await context.close();
});

test('a damaged save in an import is refused with a French message and nothing of the import is kept', async () => {
  const dir = gameDir('product-damaged');
  assert.equal(runHeadless(dir, moves + saveAs('Abîmée') + 'key Q\n').code, 3);
  const save = readFileSync(join(dir, 'SAUVEG01.SAV'));
  const out = join(scratch, 'product-damaged-files');
  rmSync(out, { recursive: true, force: true });
  mkdirSync(out, { recursive: true });
  // A zip as a player's tool makes it (deflated, in a folder): the sound
  // directory and a save cut short.
  const zip = join(out, 'copie.zip');
  execFileSync('python3', ['-c', [
    'import sys, zipfile',
    'z = zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED)',
    'z.write(sys.argv[2], "TERVALOR/LISTFICH.FIC")',
    'z.writestr("TERVALOR/SAUVEG01.SAV", open(sys.argv[3], "rb").read()[:999])',
    'z.close()'].join('\n'), zip, join(dir, 'LISTFICH.FIC'), join(dir, 'SAUVEG01.SAV')]);
  // A save whose board holds a cell of a third side.
  const third = Buffer.from(save);
  third.write(' 7', 47, 'latin1');
  writeFileSync(join(out, 'SAUVEG02.SAV'), third);

  const { page, context } = await openGame(env);
  await settled(page);
  const before = await files(page);
  let box = await importing(page, [zip]);
  assert.equal(box.title, 'Import refusé');
  assert.match(box.text, /SAUVEG01\.SAV n'est pas une sauvegarde de Tervalor : il fait 999 octets, au lieu de 1000 octets/);
  assert.match(box.text, /Rien n'a été importé/);
  await page.click('#dialog-buttons button');
  box = await importing(page, [join(out, 'SAUVEG02.SAV'), join(dir, 'SCORES.FIC')]);
  assert.match(box.text, /SAUVEG02\.SAV n'est pas une sauvegarde de Tervalor : son contenu n'a pas la forme attendue/);
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('#dialog').isHidden(), true);
  assert.deepEqual(await files(page), before, 'nothing changed');
  await context.close();
});

// ---------------------------------------------------------------- offline and installable
test('under a sub-path, after one visit the page loads and saves with no network, picks up an update at the next load; the manifest is valid, its icons load, it can be installed', async () => {
  // The output folder copied as it is under a sub-path of another site.
  const site = join(scratch, 'product-site');
  const folder = join(site, 'jeux', 'tervalor');
  rmSync(site, { recursive: true, force: true });
  mkdirSync(join(site, 'jeux'), { recursive: true });
  cpSync(webDir, folder, { recursive: true });
  const server = await serve(site, 0);
  const url = `http://127.0.0.1:${server.address().port}/jeux/tervalor/`;
  let serverOpen = true;
  const context = await env.browser.newContext({ viewport: { width: 1320, height: 1040 } });
  try {
    const page = await context.newPage();
    await page.addInitScript(() => { window.tervalorStartClock = [2026, 1, 1, 12, 0, 0]; });
    await page.goto(url);
    await waitRestarted(page);
    assert.equal(await page.evaluate(() => navigator.serviceWorker.ready.then((r) => r.scope)), url);

    const cdp = await context.newCDPSession(page);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const m = JSON.parse(manifest.data);
    assert.equal(m.name, 'Tervalor');
    assert.equal(m.display, 'standalone');
    const icons = await page.evaluate((list) => Promise.all(list.map((i) => new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve(`${img.naturalWidth}x${img.naturalHeight}`);
      img.onerror = () => resolve('failed');
      img.src = i.src;
    }))), m.icons);
    assert.deepEqual(icons, m.icons.map((i) => i.sizes));
    assert.ok(m.icons.some((i) => i.sizes === '192x192') && m.icons.some((i) => i.sizes === '512x512'));
    // Nothing keeps the browser from offering to install it but the test's
    // own private browsing context.
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors.map((e) => e.errorId).filter((e) => e !== 'in-incognito'), []);

    // The site updated: the next load shows the new page.
    const index = join(folder, 'index.html');
    writeFileSync(index, readFileSync(index, 'utf8').replace('<title>Tervalor</title>', '<title>Tervalor 2</title>'));
    await page.reload();
    await waitRestarted(page);
    assert.equal(await page.title(), 'Tervalor 2');

    await new Promise((done) => server.close(done));
    serverOpen = false;
    await context.setOffline(true);
    await page.reload();
    await waitRestarted(page);
    assert.equal(await page.title(), 'Tervalor 2', 'the last page seen');
    assert.equal(await page.locator('#notice').isHidden(), true, await page.locator('#notice').textContent());
    await replay(page, moves + saveAs('Hors ligne'));
    const saved = await stored(page);
    assert.equal(saved['SAUVEG01.SAV']?.length, 1000);
    assert.equal(saved['LISTFICH.FIC']?.length, 80);
  } finally {
    await context.close();
    if (serverOpen) await new Promise((done) => server.close(done));
  }
});

// ---------------------------------------------------------------- keys
// A keydown sent to the game's field; whether the page kept it from the
// browser, and whether the game received anything.
function keyDown(page, init) {
  return page.evaluate((k) => {
    const field = document.getElementById('keys');
    field.focus();
    const e = new KeyboardEvent('keydown', Object.assign({ bubbles: true, cancelable: true }, k));
    field.dispatchEvent(e);
    return { prevented: e.defaultPrevented, fed: Module._web_keys_pending() };
  }, init);
}

test('the browser\'s own keys reach the browser while the game\'s keys still reach the game', async () => {
  const { page, context } = await openGame(env);
  await settled(page);
  const browserKeys = [
    { code: 'F5', key: 'F5' }, { code: 'F5', key: 'F5', ctrlKey: true }, { code: 'KeyR', key: 'r', ctrlKey: true },
    { code: 'KeyR', key: 'R', ctrlKey: true, shiftKey: true }, { code: 'KeyL', key: 'l', ctrlKey: true },
    { code: 'KeyD', key: 'd', altKey: true }, { code: 'KeyF', key: 'f', ctrlKey: true },
    { code: 'KeyD', key: 'd', ctrlKey: true }, { code: 'ArrowLeft', key: 'ArrowLeft', altKey: true },
    { code: 'Equal', key: '=', ctrlKey: true }, { code: 'Equal', key: '+', ctrlKey: true, shiftKey: true },
    { code: 'Minus', key: '-', ctrlKey: true }, { code: 'Digit0', key: '0', ctrlKey: true },
    { code: 'NumpadAdd', key: '+', ctrlKey: true }, { code: 'NumpadSubtract', key: '-', ctrlKey: true },
    { code: 'Digit6', key: '-', ctrlKey: true }, { code: 'Tab', key: 'Tab', ctrlKey: true },
    { code: 'PageDown', key: 'PageDown', ctrlKey: true },
  ];
  for (const k of browserKeys) {
    assert.deepEqual(await keyDown(page, k), { prevented: false, fed: 0 }, JSON.stringify(k));
  }
  // The game's keys: kept from the browser and read by the game, each one
  // sent once the game has read the one before (harmless in the menu, or
  // undone by the next: the help and the save list closed by Escape).
  const gameKeys = [
    { code: 'KeyS', key: 's', ctrlKey: true }, { code: 'KeyH', key: 'h', ctrlKey: true },
    { code: 'ArrowDown', key: 'ArrowDown' }, { code: 'F1', key: 'F1' }, { code: 'Escape', key: 'Escape' },
    { code: 'KeyF', key: 'f', altKey: true }, { code: 'Escape', key: 'Escape' },
  ];
  for (const k of gameKeys) {
    await page.waitForFunction(() => Module.tervalor.keysPending() === 0);
    assert.deepEqual(await keyDown(page, k), { prevented: true, fed: 1 }, JSON.stringify(k));
  }
  await context.close();
});

test('Tab and Shift+Tab move between the page\'s buttons; a click on the picture gives the keyboard back to the game', async () => {
  const { page, context } = await openGame(env);
  await settled(page);
  const buttons = await page.evaluate(() => Array.from(document.querySelectorAll('header button')).map((b) => b.id));
  assert.ok(buttons.includes('b-export') && buttons.includes('b-import') && buttons.includes('b-sound'));
  const visited = [];
  for (let i = 0; i <= buttons.length; ++i) {
    await page.keyboard.press('Tab');
    visited.push(await page.evaluate(() => document.activeElement.id));
  }
  assert.deepEqual(visited, [...buttons, 'keys'], 'every button, then the game again');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), buttons[buttons.length - 1]);
  assert.match(await page.locator('#keyboard').textContent(), /à la page/);
  assert.equal(await page.evaluate(() => document.body.classList.contains('game-keys')), false);

  const box = await page.locator('#screen').boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
  assert.match(await page.locator('#keyboard').textContent(), /au jeu/);
  await context.close();
});

test('after the program has ended, every key is the browser\'s', async () => {
  const { page, context } = await openGame(env);
  await settled(page);
  await page.keyboard.press('Alt+KeyQ');
  await page.waitForFunction(() => document.body.classList.contains('ended'), null, { timeout: 10000 });
  assert.match(await page.locator('#notice').textContent(), /Rechargez la page \(F5\)/);
  assert.deepEqual(await keyDown(page, { code: 'F5', key: 'F5' }), { prevented: false, fed: 0 });
  assert.deepEqual(await keyDown(page, { code: 'KeyN', key: 'n' }), { prevented: false, fed: 0 });
  await context.close();
});

// ---------------------------------------------------------------- the page's boxes
test('Escape with the printout box open closes it and the game sees nothing', async () => {
  const { page, context } = await gameUnderWay();
  const before = await shot(page);
  await page.click('#b-printout');
  assert.equal(await page.locator('#printout').isVisible(), true);
  // Nothing printed: the message alone, no blank paper.
  assert.equal(await page.locator('#printout-canvas').isVisible(), false);
  assert.equal(await page.locator('#printout-save').isVisible(), false);
  assert.match(await page.locator('#printout-text').textContent(), /imprimé/);
  assert.ok((await page.locator('#printout').boundingBox()).height < 200);
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('#printout').isHidden(), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
  assert.equal(await page.evaluate(() => Module.tervalor.keysPending()), 0);
  const after = await shot(page);
  assert.equal(differences(after.raw, before.raw).count, 0, 'no question to save behind the box');
  await context.close();
});

test('on a 1366 x 625 window the printout fits with its close button in view, and a notice never pushes the picture out', async () => {
  const { page, context } = await openGame(env, { viewport: { width: 1366, height: 625 } });
  const inView = async (selector) => {
    const b = await page.locator(selector).boundingBox();
    return b.x >= 0 && b.y >= 0 && b.x + b.width <= 1366 && b.y + b.height <= 625;
  };
  await replay(page, 'key c\n');
  await page.click('#b-printer'); // nothing printed yet: a notice
  assert.match(await page.locator('#notice').textContent(), /Rien n'a encore été imprimé/);
  assert.equal(await inView('#screen'), true, 'the picture with the notice shown');

  await replay(page, 'key Alt+P\nkey Enter\nkey Enter\n');
  await page.click('#b-printout');
  assert.equal(await page.locator('#printout-canvas').isVisible(), true);
  for (const s of ['#printout', '#printout-close', '#printout-save', '#printout-canvas']) {
    assert.equal(await inView(s), true, `${s} in view`);
  }
  await page.click('#printout-close');
  assert.equal(await page.locator('#printout').isHidden(), true);
  // The notice goes after a while, and the picture grows back.
  await page.waitForFunction(() => document.getElementById('notice').hidden, null, { timeout: 10000 });
  assert.equal(await inView('#screen'), true);
  await context.close();
});

// ---------------------------------------------------------------- failures
test('opened from a file, the page explains in French that it must be served, and how', async () => {
  const context = await env.browser.newContext();
  const page = await context.newPage();
  await page.goto(pathToFileURL(join(webDir, 'index.html')).href);
  await page.waitForFunction(() => !document.getElementById('notice').hidden);
  const text = await page.locator('#notice').textContent();
  assert.match(text, /doit être servie par un serveur web/);
  assert.match(text, /scripts\/serve-web\.sh/);
  await context.close();
});

test('a wrong type for the module, a missing module, missing data files, an old browser: one clear French line each, no developer text', async () => {
  const open = async (prepare) => {
    const context = await env.browser.newContext();
    await prepare(context);
    const page = await context.newPage();
    await page.goto(env.url);
    return { page, context };
  };
  // Served as text/plain: the game still runs, nothing English on the page.
  let { page, context } = await open((c) => c.route('**/tervalor-web.*.wasm', async (route) => {
    const response = await route.fetch();
    await route.fulfill({ response, headers: { ...response.headers(), 'content-type': 'text/plain' } });
  }));
  await waitRestarted(page);
  const body = await page.locator('body').innerText();
  assert.doesNotMatch(body, /wasm|WebAssembly|streaming|falling back|MIME/i);
  assert.equal(await page.locator('#notice').isHidden(), true);
  await context.close();

  ({ page, context } = await open((c) => c.route('**/tervalor-web.*.wasm', (route) => route.fulfill({ status: 404, body: '' }))));
  await page.waitForFunction(() => !document.getElementById('notice').hidden, null, { timeout: 20000 });
  assert.match(await page.locator('#notice').textContent(), /^Le jeu s'est arrêté : le module du jeu \(tervalor-web\.wasm\) n'a pas pu être chargé/);
  assert.doesNotMatch(await page.locator('body').innerText(), /Aborted|both async and sync/);
  await context.close();

  ({ page, context } = await open((c) => c.route('**/tervalor-web.*.js', (route) => route.fulfill({ status: 404, body: '' }))));
  await page.waitForFunction(() => !document.getElementById('notice').hidden, null, { timeout: 20000 });
  assert.match(await page.locator('#notice').textContent(), /tervalor-web\.js manque sur le serveur/);
  await context.close();

  ({ page, context } = await open((c) => c.route('**/data/CONFIGUR.MAT', (route) => route.fulfill({ status: 404, body: '' }))));
  await page.waitForFunction(() => document.body.classList.contains('ended'), null, { timeout: 20000 });
  assert.match(await page.locator('#notice').textContent(), /^Les fichiers livrés avec le jeu \(dossier data\/ du site\) n'ont pas pu être chargés/);
  await context.close();

  ({ page, context } = await open((c) => c.addInitScript(() => { delete window.WebAssembly; })));
  await page.waitForFunction(() => !document.getElementById('notice').hidden);
  assert.match(await page.locator('#notice').textContent(), /Ce navigateur est trop ancien pour Tervalor/);
  await context.close();
});

// ---------------------------------------------------------------- typed text, sound
test('"cœur" typed in a comment is stored as "coeur", as the window stores it', async () => {
  const { page, context } = await gameUnderWay();
  await replay(page, 'key S\nkey N\n');
  await page.keyboard.insertText('cœur – 5 €');
  await page.keyboard.press('Enter');
  await settled(page);
  const dir = (await files(page))['LISTFICH.FIC'];
  assert.equal(Buffer.from(dir.slice(9, 22)).toString('latin1'), 'coeur - 5 EUR');
  await context.close();
});

test('"Son" mutes the page and leaves the game\'s own sound setting as it is', async () => {
  const { page, context } = await openGame(env);
  await settled(page);
  await page.keyboard.press('c'); // a key lets the sound out
  await page.click('#b-sound');
  assert.equal(await page.evaluate(() => Module.tervalor.audio.output.gain.value), 0);
  assert.equal(await page.locator('#b-sound').getAttribute('aria-pressed'), 'false');
  assert.equal((await files(page))['CONFIGUR.MAT'][183], readFileSync(join(root, 'data', 'CONFIGUR.MAT'))[183]);
  await page.reload();
  await waitRestarted(page);
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => Module.tervalor.audio.output.gain.value), 0, 'still muted after a reload');
  await page.click('#b-sound');
  assert.ok(await page.evaluate(() => Module.tervalor.audio.output.gain.value) > 0);
  await context.close();
});

test('the text under the picture is in French, and in English for a browser set to another language', async () => {
  for (const [locale, shown, hidden, says] of [['fr-FR', 'fr', 'en', /Pour commencer.*« Nouveau ».*« Lance le jeu »/s],
    ['en-GB', 'en', 'fr', /To start.*"Nouveau".*"Lance le jeu"/s]]) {
    const context = await env.browser.newContext({ locale });
    const page = await context.newPage();
    await page.goto(env.url);
    assert.equal(await page.locator(`#about-${shown}`).isVisible(), true, locale);
    assert.equal(await page.locator(`#about-${hidden}`).isHidden(), true, locale);
    const text = await page.locator(`#about-${shown}`).textContent();
    assert.match(text, says);
    for (const button of ['Exporter', 'Importer', 'Réinitialiser', 'Son']) assert.match(text, new RegExp(button));
    await context.close();
  }
});

// ---------------------------------------------------------------- caching
// The output folder as the build leaves it, served from scratch, with every
// request the server gets; the page's style sheet changed as the build
// would change it (a new content, a new name, index.html naming it).
async function servedCopy(name) {
  const folder = join(scratch, name);
  rmSync(folder, { recursive: true, force: true });
  cpSync(webDir, folder, { recursive: true });
  const server = await serve(folder, 0);
  const asked = [];
  server.on('request', (req) => asked.push(req.url));
  const restyle = (rule) => {
    const old = readdirSync(folder).find((f) => /^page\.[0-9a-f]{12}\.css$/.test(f));
    const css = readFileSync(join(folder, old), 'utf8') + rule;
    const now = `page.${createHash('sha256').update(css).digest('hex').slice(0, 12)}.css`;
    rmSync(join(folder, old));
    writeFileSync(join(folder, now), css);
    for (const f of ['index.html', 'sw.js']) writeFileSync(join(folder, f), readFileSync(join(folder, f), 'utf8').replaceAll(old, now));
    return { old, now };
  };
  return { folder, server, asked, restyle, url: `http://127.0.0.1:${server.address().port}/` };
}

test('a return visit asks the server for the page alone; a changed style sheet or script is taken at the next load', async () => {
  const site = await servedCopy('product-cache');
  const context = await env.browser.newContext({ serviceWorkers: 'block' });
  try {
    const page = await context.newPage();
    await page.goto(site.url);
    await waitRestarted(page);
    const named = /\.[0-9a-f]{12}\.[a-z]+$/;
    assert.equal(site.asked.filter((u) => named.test(u)).length, 7, site.asked.join(' '));
    await page.waitForTimeout(500);
    site.asked.length = 0;
    await page.reload();
    await waitRestarted(page);
    assert.ok(site.asked.includes('/'), site.asked.join(' '));
    assert.deepEqual(site.asked.filter((u) => named.test(u)), [], 'nothing named by its content asked for again');

    const { old, now } = site.restyle('\nbody { --tervalor-mark: 2; }\n');
    site.asked.length = 0;
    await page.reload();
    await waitRestarted(page);
    assert.ok(site.asked.includes(`/${now}`) && !site.asked.includes(`/${old}`), site.asked.join(' '));
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).getPropertyValue('--tervalor-mark').trim()), '2');
  } finally {
    await context.close();
    await new Promise((done) => site.server.close(done));
  }
});

test('after an update of the site, the offline copy keeps the new build\'s files and lets the old ones go', async () => {
  const site = await servedCopy('product-cache-update');
  const context = await env.browser.newContext();
  const kept = (page) => page.evaluate(() => caches.open('tervalor').then((c) => c.keys())
    .then((list) => list.map((r) => new URL(r.url).pathname.slice(1)).sort()));
  try {
    let page = await context.newPage();
    await page.goto(site.url);
    await waitRestarted(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    // Polled here: what the page's function returns is taken as it is, a
    // promise always true.
    const until = async (p, ok, what) => {
      for (const end = Date.now() + 15000; ; await p.waitForTimeout(50)) {
        const list = await kept(p);
        if (ok(list)) return list;
        if (Date.now() > end) assert.fail(`${what}: ${list.join(' ')}`);
      }
    };
    const before = await until(page, (l) => l.length >= 17, 'the offline copy holds the page');
    const { old, now } = site.restyle('\nbody { --tervalor-mark: 3; }\n');
    assert.ok(before.includes(old), before.join(' '));
    // The new build's worker is installed at the next load, and takes over
    // once no page of the old one is open.
    await page.reload();
    await waitRestarted(page);
    const blank = await context.newPage();
    const cdp = await context.newCDPSession(blank);
    const versions = new Map();
    let seen = () => {};
    cdp.on('ServiceWorker.workerVersionUpdated', (e) => { for (const v of e.versions) versions.set(v.versionId, v.status); seen(); });
    await cdp.send('ServiceWorker.enable');
    const status = async (ok) => {
      for (const end = Date.now() + 15000; !ok(); await new Promise((r) => { seen = r; setTimeout(r, 100); })) {
        if (Date.now() > end) assert.fail(JSON.stringify([...versions]));
      }
    };
    await status(() => [...versions.values()].includes('installed'));
    const waiting = [...versions].find(([, s]) => s === 'installed')[0];
    await page.close();
    await status(() => versions.get(waiting) === 'activated');
    page = blank;
    await page.goto(site.url);
    await waitRestarted(page);
    const after = await until(page, (l) => !l.includes(old), 'the old style sheet let go');
    assert.ok(after.includes(now), after.join(' '));
    assert.deepEqual(after, before.map((f) => (f === old ? now : f)).sort());
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).getPropertyValue('--tervalor-mark').trim()), '3');
  } finally {
    await context.close();
    await new Promise((done) => site.server.close(done));
  }
});

test('the server lets browsers keep a file only when its name holds its content\'s hash', async () => {
  const site = await servedCopy('product-cache-rule');
  try {
    const script = readdirSync(site.folder).find((f) => /^page\.[0-9a-f]{12}\.js$/.test(f));
    writeFileSync(join(site.folder, 'other.0123456789ab.js'), 'var other = 1;\n'); // a name that says another content
    const rules = [[script, 'public, max-age=31536000, immutable'], ['index.html', 'no-cache'], ['sw.js', 'no-cache'],
      ['data/CONFIGUR.MAT', 'no-cache'], ['other.0123456789ab.js', 'no-cache']];
    for (const [f, rule] of rules) {
      const r = await fetch(site.url + f);
      assert.equal(r.status, 200, f);
      assert.equal(r.headers.get('cache-control'), rule, f);
    }
    // Edited in place, the file keeps its name but loses the long keeping.
    writeFileSync(join(site.folder, script), readFileSync(join(site.folder, script), 'utf8') + '\n');
    assert.equal((await fetch(site.url + script)).headers.get('cache-control'), 'no-cache');
  } finally {
    await new Promise((done) => site.server.close(done));
  }
});

// ---------------------------------------------------------------- the output folder
test('the output folder holds the page\'s files only', () => {
  const all = [];
  const walk = (d) => {
    for (const name of readdirSync(d)) {
      const p = join(d, name);
      if (statSync(p).isDirectory()) walk(p);
      else all.push(relative(webDir, p));
    }
  };
  walk(webDir);
  const data = readdirSync(join(root, 'data')).filter((f) => !f.endsWith('.src.txt')).map((f) => `data/${f}`);
  // The scripts, the style sheet and the module are named by their content
  // (page.0123456789ab.js: the first 12 hex digits of its SHA-256), and
  // index.html names each of them.
  const index = readFileSync(join(webDir, 'index.html'), 'utf8');
  const plain = all.map((f) => {
    const m = /^([a-z-]+)\.([0-9a-f]{12})\.([a-z]+)$/.exec(f);
    if (!m) return f;
    assert.equal(createHash('sha256').update(readFileSync(join(webDir, f))).digest('hex').slice(0, 12), m[2], `${f} named by its content`);
    assert.ok(index.includes(`"${f}"`), `index.html names ${f}`);
    return `${m[1]}.${m[3]}`;
  });
  assert.deepEqual(plain.sort(), [
    'export.js', 'icons/tervalor-192.png', 'icons/tervalor-48.png', 'icons/tervalor-512.png', 'index.html', 'layout.js',
    'manifest.webmanifest', 'page.css', 'page.js', 'sw.js', 'tervalor-web.js', 'tervalor-web.wasm', 'touch.js', ...data,
  ].sort());
  for (const f of ['page.css', 'layout.js', 'touch.js', 'page.js', 'export.js', 'tervalor-web.js', 'tervalor-web.wasm']) {
    assert.ok(!all.includes(f), `${f} under a name of its content`);
  }
  // Every file the offline copy keeps is there.
  const kept = /var FILES = \[([^\]]*)\]/.exec(readFileSync(join(webDir, 'sw.js'), 'utf8'))[1];
  for (const f of kept.match(/'[^']*'/g).map((s) => s.slice(1, -1)).filter((f) => f !== './')) {
    assert.ok(all.includes(f), `${f} kept by sw.js`);
  }
});
