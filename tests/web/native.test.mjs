// The browser build runs the same game as the desktop: the --state lines of bot runs are
// equal, and a fixed frame's picture matches the native headless picture closely.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { DESKTOP, launchBrowser, openPage, requireBrowserAndBuild, runNative, serve, tempDir, waitInPage } from './harness.mjs';

requireBrowserAndBuild();

const FRAMES = Number(process.env.SNAKE_WEB_STATE_FRAMES || 6000);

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

// The page's run with these options; resolves to its console lines once it has ended.
async function pageRun(query) {
  const { page, problems, consoleLines } = await openPage(browser, DESKTOP);
  await page.goto(server.url + 'index.html?' + query);
  await waitInPage(page, 'the run to end', () => window.snakeClimb.ended, { timeout: 240000 });
  const code = await page.evaluate(() => window.snakeClimb.exitCode);
  return { page, code, problems, consoleLines };
}

for (const seed of [1, 3]) {
  test(`seed ${seed}: the state line equals the native one`, async () => {
    const dir = tempDir('state');
    const native = await runNative([
      '--headless', '--skip-splash', '--bot', '--ads', 'nofill', '--seed', String(seed), '--frames', String(FRAMES), '--state',
      '--prefs', path.join(dir, 'prefs.json'), '--leaderboard', path.join(dir, 'lb.db'),
    ]);
    fs.rmSync(dir, { recursive: true, force: true });
    const web = await pageRun(`seed=${seed}&bot=1&ads=nofill&frames=${FRAMES}&state=1&skip-splash=1`);
    assert.equal(web.code, 0);
    const line = web.consoleLines.filter((l) => l.startsWith('{"state"')).pop();
    assert.equal(line, native.trim().split('\n').pop());
    assert.deepEqual(web.problems, []);
    await web.page.browserContext().close();
  });
}

test('a fixed frame looks as the native headless picture of it', async () => {
  const dir = tempDir('shot');
  const shot = path.join(dir, 'native.png');
  await runNative([
    '--headless', '--skip-splash', '--seed', '3', '--frames', '90', '--screenshot', shot,
    '--prefs', path.join(dir, 'prefs.json'), '--leaderboard', path.join(dir, 'lb.db'),
  ]);
  const nativePng = fs.readFileSync(shot).toString('base64');
  fs.rmSync(dir, { recursive: true, force: true });
  const web = await pageRun('seed=3&frames=90&skip-splash=1&screenshot=shot.png');
  assert.equal(web.code, 0);
  // Both pictures decoded by the browser and compared pixel by pixel.
  const diff = await web.page.evaluate(async (nativeBase64) => {
    const decode = async (bytes) => {
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = canvas.getContext('2d');
      g.drawImage(bitmap, 0, 0);
      return g.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    const a = await decode(Uint8Array.from(atob(nativeBase64), (c) => c.charCodeAt(0)));
    const b = await decode(new Uint8Array(window.snakeClimb.readFile('/run/shot.png')));
    if (a.width !== b.width || a.height !== b.height) return { size: [a.width, a.height, b.width, b.height] };
    let worst = 0;
    let off = 0;
    for (let i = 0; i < a.data.length; i += 4) {
      let d = 0;
      for (let k = 0; k < 3; k++) d = Math.max(d, Math.abs(a.data[i + k] - b.data[i + k]));
      worst = Math.max(worst, d);
      if (d > 16) off++;
    }
    return { worst, off, pixels: a.data.length / 4 };
  }, nativePng);
  console.log('# picture difference: ' + JSON.stringify(diff));
  assert.equal(diff.size, undefined, 'same size: ' + JSON.stringify(diff));
  // Small per-pixel differences (font edges) only: at most 0.5% of the pixels off by more
  // than 16 levels.
  assert.ok(diff.off <= diff.pixels * 0.005, JSON.stringify(diff));
  assert.deepEqual(web.problems, []);
  await web.page.browserContext().close();
});
