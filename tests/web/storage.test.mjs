// The browser's storage: a reload keeps what the game saved (best score, skin, switches,
// top ten); a browser without storage plays on and says it will not remember.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { PHONE, buildCopy, launchBrowser, openPage, requireBrowserAndBuild, serve, sourceDir, state, waitInPage } from './harness.mjs';

requireBrowserAndBuild();

// The game's settings with a short snake and no pellets: left unsteered, it dies at the
// first block it meets, with a score.
const settings = JSON.parse(fs.readFileSync(path.join(sourceDir, 'assets', 'settings.json'), 'utf8'));
settings.snake.initialAmount = 2;
settings.food.appearanceFrequency = 0;

let root;
let server;
let browser;
before(async () => {
  root = buildCopy('storage', { extra: { 'short.json': JSON.stringify(settings) } });
  server = await serve(root);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
  if (root) fs.rmSync(root, { recursive: true, force: true });
});

const keptPrefs = (page) =>
  page.evaluate(() => new TextDecoder().decode(new Uint8Array(window.snakeClimb.readFile('/kept/snake-climb/prefs.json'))));

// Taps the middle of a control the game reports (drawable pixels; the phone's ratio is 3).
async function tap(page, name) {
  const r = (await state(page)).controls[name];
  assert.ok(r, name + ' is shown');
  await page.touchscreen.tap((r[0] + r[2] / 2) / 3, (r[1] + r[3] / 2) / 3);
}

const menuShown = () => window.snakeClimb.state && window.snakeClimb.state.controls.Start;

test('a reload keeps the best score, the skin, the switches and the top ten', async () => {
  const { page, problems } = await openPage(browser, PHONE);
  // No ads fill: a game ends at once when the snake dies.
  await page.goto(server.url + 'index.html?skip-splash=1&ads=nofill&settings=short.json');
  await waitInPage(page, 'the menu', menuShown);
  assert.equal(await page.evaluate(() => window.snakeClimb.storageKept), true);
  const fresh = await state(page);
  await tap(page, 'Skin Next');
  await waitInPage(page, 'the next skin', (skin) => window.snakeClimb.state.skin !== skin, { arg: fresh.skin });
  await tap(page, 'Sound Switch');
  await waitInPage(page, 'the sound off', (sound) => window.snakeClimb.state.sound !== sound, { arg: fresh.sound });
  await tap(page, 'Start');
  const over = await waitInPage(page, 'a game over with a best score', () => {
    const st = window.snakeClimb.state;
    return st.games >= 1 && st.best > 0 && st.top >= 1 && st;
  }, { timeout: 120000 });
  await waitInPage(page, 'the saves to reach the storage', () => window.snakeClimb.saves > 0 && !window.snakeClimb.saving);
  const prefs = await keptPrefs(page);
  assert.match(prefs, /BESTSCORE_NEW/);

  await page.reload();
  await waitInPage(page, 'the menu after the reload', menuShown);
  const kept = await state(page);
  assert.deepEqual(
    { best: kept.best, skin: kept.skin, sound: kept.sound, sfx: kept.sfx, top: kept.top },
    { best: over.best, skin: over.skin, sound: over.sound, sfx: over.sfx, top: over.top },
  );
  assert.notEqual(kept.skin, fresh.skin);
  assert.notEqual(kept.sound, fresh.sound);
  assert.deepEqual(problems, []);
  await page.browserContext().close();
});

test('without storage the game plays and the page says it will not remember', async () => {
  const { page, problems } = await openPage(browser, PHONE, {
    beforeLoad: () => {
      Object.defineProperty(window, 'indexedDB', { value: undefined });
    },
  });
  await page.goto(server.url + 'index.html?skip-splash=1');
  await waitInPage(page, 'the menu', menuShown);
  const notice = await page.$eval('#notice', (e) => (e.hidden ? '' : e.textContent));
  assert.match(notice, /not be remembered/);
  assert.equal(await page.evaluate(() => window.snakeClimb.storageKept), false);
  assert.deepEqual(problems, []);
  await page.browserContext().close();
});
