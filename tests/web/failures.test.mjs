// What the page says when the game cannot run: the data file missing or damaged, WebGL
// missing. Each is a message on the page, never a blank canvas.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { DESKTOP, buildCopy, launchBrowser, openPage, requireBrowserAndBuild, serve, waitInPage, webRoot } from './harness.mjs';

requireBrowserAndBuild();

// A copy of the build whose data file a case breaks.
const brokenCopy = (name, breakIt) => buildCopy(name, { change: (dir) => breakIt(path.join(dir, 'snake-climb.data')) });

const cases = [
  { name: 'missing data', root: () => brokenCopy('missing', (f) => fs.rmSync(f)), says: /data could not be downloaded/ },
  { name: 'cut data', root: () => brokenCopy('cut', (f) => fs.truncateSync(f, Math.floor(fs.statSync(f).size / 2))), says: /damaged/ },
  {
    name: 'damaged data',
    root: () =>
      brokenCopy('damaged', (f) => {
        const bytes = fs.readFileSync(f);
        for (let i = 1000; i < bytes.length; i += 4096) bytes[i] ^= 0x5a;
        fs.writeFileSync(f, bytes);
      }),
    says: /damaged/,
  },
  {
    name: 'no WebGL',
    root: () => webRoot,
    beforeLoad: () => {
      const real = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return /webgl/.test(kind) ? null : real.call(this, kind, ...rest);
      };
    },
    says: /WebGL/,
  },
];

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

for (const c of cases) {
  test(`${c.name}: the page says so`, async () => {
    const root = c.root();
    const server = await serve(root);
    try {
      const { page } = await openPage(browser, DESKTOP, { beforeLoad: c.beforeLoad });
      await page.goto(server.url + 'index.html');
      const said = await waitInPage(page, 'a message', () => window.snakeClimb.failure, { timeout: 30000 });
      assert.match(said, c.says);
      assert.equal(await page.$eval('#message', (e) => !e.hidden && e.textContent.length > 10), true);
      await page.browserContext().close();
    } finally {
      server.close();
      if (root !== webRoot) fs.rmSync(root, { recursive: true, force: true });
    }
  });
}
