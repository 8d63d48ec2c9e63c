// What the browser tests share: the browser build served on loopback by scripts/serve-web,
// Debian's chromium headless (WebGL on SwiftShader) driven by puppeteer-core, pages opened
// in a phone's or a desktop's viewport with their console errors collected, and waits on
// the page's own hooks (window.snakeClimb), each with a bound. Nothing here sleeps.
//
// Environment: SNAKE_WEB_ROOT (the build's folder, default build/web), SNAKE_NATIVE (the
// native game, for comparisons), CHROMIUM (default /usr/bin/chromium), CI (when set, a
// missing browser or build fails the tests instead of skipping them).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';

export const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const webRoot = path.resolve(process.env.SNAKE_WEB_ROOT || path.join(sourceDir, 'build', 'web'));
export const nativeGame = process.env.SNAKE_NATIVE || path.join(sourceDir, 'build', 'debug', 'snake-climb');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const DESKTOP = { width: 1280, height: 800, deviceScaleFactor: 1, isMobile: false, hasTouch: false };

// Exit code ctest reads as "skipped".
const SKIP = 77;

// Stops the file's tests before they start when what they need is missing: skipped on a
// developer's machine, a failure in CI.
export function requireBrowserAndBuild() {
  const missing = [];
  if (!fs.existsSync(chromiumPath)) missing.push(`chromium (${chromiumPath}; scripts/install-deps installs it)`);
  if (!fs.existsSync(path.join(webRoot, 'snake-climb.js'))) missing.push(`the browser build (${webRoot}; make web)`);
  let puppeteer = true;
  try {
    fs.accessSync(path.join(sourceDir, 'tests', 'web', 'node_modules', 'puppeteer-core'));
  } catch {
    puppeteer = false;
    missing.push('puppeteer-core (cd tests/web && npm ci)');
  }
  if (missing.length === 0) return;
  const line = 'browser tests: missing ' + missing.join(', ');
  if (process.env.CI) {
    console.error(line);
    process.exit(1);
  }
  console.log(line + ': skipped');
  process.exit(SKIP);
}

// Serves the build on 127.0.0.1 (a free port); resolves to { url, close }.
export function serve(root = webRoot) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(sourceDir, 'scripts', 'serve-web'), '--root', root, '--port', '0'], {
      env: { ...process.env, SERVE_WEB_QUIET: '1' },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const lines = readline.createInterface({ input: server.stdout });
    server.on('exit', (code) => reject(new Error(`serve-web ended (${code}) before it served`)));
    lines.once('line', (line) => {
      const m = /^serving (http:\/\/127\.0\.0\.1:\d+\/)/.exec(line);
      if (!m) return reject(new Error('serve-web said: ' + line));
      resolve({ url: m[1], close: () => server.kill() });
    });
  });
}

export async function launchBrowser() {
  const { default: puppeteer } = await import('puppeteer-core');
  return puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    protocolTimeout: 600000,  // above every wait's own bound
    args: [
      '--no-sandbox',
      '--enable-unsafe-swiftshader',
      '--use-angle=swiftshader',
      '--autoplay-policy=user-gesture-required',
      '--disable-background-timer-throttling',
    ],
  });
}

// A page in its own browser context (its own storage), with its console errors and
// unhandled exceptions collected in `problems`.
export async function openPage(browser, viewport, { context, beforeLoad } = {}) {
  const ctx = context || (await browser.createBrowserContext());
  const page = await ctx.newPage();
  await page.setViewport(viewport);
  const problems = [];
  const consoleLines = [];
  page.on('console', (m) => {
    consoleLines.push(m.text());
    if (m.type() === 'error') problems.push('console error: ' + m.text());
  });
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('requestfailed', (r) => problems.push('request failed: ' + r.url()));
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  return { page, context: ctx, problems, consoleLines };
}

// Waits until `fn` (run in the page) returns something truthy; fails naming `what`, with
// the page's failure and last lines, after `timeout` ms.
export async function waitInPage(page, what, fn, { timeout = 60000, arg } = {}) {
  try {
    const handle = await page.waitForFunction(fn, { timeout, polling: 50 }, arg);
    return await handle.jsonValue();
  } catch (e) {
    const said = await page
      .evaluate(() => window.snakeClimb && { failure: window.snakeClimb.failure, state: window.snakeClimb.state, lines: window.snakeClimb.errorLines.slice(-4) })
      .catch(() => null);
    throw new Error(`waiting for ${what}: ${e.message}; page: ${JSON.stringify(said)}`);
  }
}

export const state = (page) => page.evaluate(() => window.snakeClimb.state);

// Runs the native game; resolves to its stdout once it ends with code 0.
export function runNative(args) {
  return new Promise((resolve, reject) => {
    const child = spawn(nativeGame, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    child.stdout.on('data', (d) => (out += d));
    child.stderr.on('data', (d) => (err += d));
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolve(out) : reject(new Error(`native game exit ${code}: ${err.slice(-400)}`))));
  });
}

// A copy of the build in a folder of its own, with `extra` files ({name: text}) beside it;
// `change` may break the copy's files.
export function buildCopy(name, { extra = {}, change } = {}) {
  const dir = tempDir(name);
  for (const f of fs.readdirSync(webRoot)) {
    const from = path.join(webRoot, f);
    if (fs.statSync(from).isFile()) fs.copyFileSync(from, path.join(dir, f));
  }
  for (const [file, text] of Object.entries(extra)) fs.writeFileSync(path.join(dir, file), text);
  if (change) change(dir);
  return dir;
}

export function tempDir(name) {
  return fs.mkdtempSync(path.join(process.env.TMPDIR || '/tmp', `sc-web-${name}-`));
}
