// The page in a phone's viewport and a desktop's: it loads without a console error, the
// splash plays and the menu follows, the canvas fills the window at the device's pixel
// ratio, a tap on PLAY starts a game, a drag steers the head, a hidden tab pauses.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { DESKTOP, PHONE, launchBrowser, openPage, requireBrowserAndBuild, serve, state, waitInPage } from './harness.mjs';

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

// Drawable pixels (what the game reports) to the page's CSS pixels (what input uses).
const toCss = (p, ratio) => ({ x: p[0] / ratio, y: p[1] / ratio });

for (const [name, viewport] of [
  ['phone', PHONE],
  ['desktop', DESKTOP],
]) {
  test(`${name}: load, splash, menu, play, steer, pause`, async (t) => {
    const { page, problems } = await openPage(browser, viewport);
    await page.bringToFront();  // the earlier case's tabs are behind it
    await page.goto(server.url + 'index.html');

    await t.test('the splash plays first, then the menu appears', async () => {
      await waitInPage(page, 'the first frame', () => window.snakeClimb.frames > 0);
      assert.equal((await state(page)).scene, 0, 'the splash scene comes first');
      await waitInPage(page, 'the menu', () => {
        const s = window.snakeClimb.state;
        return s.scene === 1 && s.state === 'MENU' && s.controls.Start;
      });
      assert.equal(await page.$eval('#loading', (e) => e.hidden), true, 'the loading bar is gone');
    });

    await t.test('the canvas fills the window at the pixel ratio', async () => {
      const got = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        return { w: c.width, h: c.height, screen: window.snakeClimb.state.screen };
      });
      assert.ok(Math.abs(got.w - viewport.width * viewport.deviceScaleFactor) <= 1, JSON.stringify(got));
      assert.ok(Math.abs(got.h - viewport.height * viewport.deviceScaleFactor) <= 1, JSON.stringify(got));
      assert.deepEqual(got.screen, [got.w, got.h], 'the game draws at the canvas size');
    });

    await t.test('a tap on PLAY starts a game', async () => {
      const s = await state(page);
      const at = toCss([s.controls.Start[0] + s.controls.Start[2] / 2, s.controls.Start[1] + s.controls.Start[3] / 2], viewport.deviceScaleFactor);
      if (viewport.hasTouch) await page.touchscreen.tap(at.x, at.y);
      else await page.mouse.click(at.x, at.y);
      await waitInPage(page, 'the game', () => window.snakeClimb.state.state === 'GAME' && window.snakeClimb.state.head);
    });

    await t.test('a drag steers the head', async () => {
      const ratio = viewport.deviceScaleFactor;
      const before = (await state(page)).head;
      // From level with the head (inside the window: a press off the canvas is no press)
      // to 60 px right of it.
      const head = toCss(before, ratio);
      const from = { x: head.x, y: Math.min(head.y + 40, viewport.height * 0.8) };
      const to = { x: from.x + 60, y: from.y };
      if (viewport.hasTouch) {
        await page.touchscreen.touchStart(from.x, from.y);
        for (let i = 1; i <= 6; i++) await page.touchscreen.touchMove(from.x + ((to.x - from.x) * i) / 6, to.y);
      } else {
        await page.mouse.move(from.x, from.y);
        await page.mouse.down();
        await page.mouse.move(to.x, to.y, { steps: 6 });
      }
      await waitInPage(page, 'the head to follow the drag', (x0) => window.snakeClimb.state.head[0] > x0 + 20 * devicePixelRatio, {
        arg: before[0],
        timeout: 20000,
      });
      if (viewport.hasTouch) await page.touchscreen.touchEnd();
      else await page.mouse.up();
    });

    await t.test('a hidden tab pauses the game', async () => {
      assert.equal((await state(page)).paused, false);
      // Another tab in front hides this one.
      const other = await page.browserContext().newPage();
      await other.bringToFront();
      await waitInPage(page, 'the tab to be hidden', () => document.hidden);
      await page.bringToFront();
      await waitInPage(page, 'the game to show paused', () => window.snakeClimb.state.paused === true);
      assert.equal((await state(page)).state, 'GAME');
      await other.close();
    });

    assert.deepEqual(problems, []);
    await page.browserContext().close();
  });
}
