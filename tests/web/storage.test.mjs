// The browser's storage: a reload keeps the best score and the prefs the game saved; a
// browser without storage plays on and says it will not remember.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { PHONE, launchBrowser, openPage, requireBrowserAndBuild, serve, state, waitInPage } from './harness.mjs';

requireBrowserAndBuild();

let server;
let browser;
before(async () => {
  server = await serve();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

const keptPrefs = (page) =>
  page.evaluate(() => new TextDecoder().decode(new Uint8Array(window.snakeClimb.readFile('/kept/snake-climb/prefs.json'))));

test('a reload keeps the best score and the saved prefs', async () => {
  const { page, problems } = await openPage(browser, PHONE);
  // No ads fill: a game ends at once when the snake dies. Left unsteered, it soon does.
  await page.goto(server.url + 'index.html?skip-splash=1&ads=nofill');
  await waitInPage(page, 'the menu', () => window.snakeClimb.state && window.snakeClimb.state.start);
  assert.equal(await page.evaluate(() => window.snakeClimb.storageKept), true);
  const s = await state(page);
  await page.touchscreen.tap((s.start[0] + s.start[2] / 2) / 3, (s.start[1] + s.start[3] / 2) / 3);
  const over = await waitInPage(page, 'a game over with a best score', () => {
    const st = window.snakeClimb.state;
    return st.games >= 1 && st.best > 0 && st;
  }, { timeout: 240000 });
  await waitInPage(page, 'the save to reach the storage', () => window.snakeClimb.saves > 0 && !window.snakeClimb.saving);
  const prefs = await keptPrefs(page);
  assert.match(prefs, /BESTSCORE_NEW/);

  await page.reload();
  await waitInPage(page, 'the menu after the reload', () => window.snakeClimb.state && window.snakeClimb.state.start);
  assert.equal((await state(page)).best, over.best, 'the best score is kept');
  assert.equal(JSON.parse(await keptPrefs(page)).floats.BESTSCORE_NEW, JSON.parse(prefs).floats.BESTSCORE_NEW);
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
  await waitInPage(page, 'the menu', () => window.snakeClimb.state && window.snakeClimb.state.start);
  const notice = await page.$eval('#notice', (e) => (e.hidden ? '' : e.textContent));
  assert.match(notice, /not be remembered/);
  assert.equal(await page.evaluate(() => window.snakeClimb.storageKept), false);
  assert.deepEqual(problems, []);
  await page.browserContext().close();
});
