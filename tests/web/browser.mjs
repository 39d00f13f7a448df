// The browser tests' tools: a static server for build/web/site, Debian's
// chromium driven by puppeteer-core (headless, software WebGL2), and the
// game's probe (what the player sees: scene, UI boxes and texts).
import { createServer } from 'node:http';
import { readFile, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(path.resolve(process.env.FC_WEB_NODE_MODULES || '.', 'x.js'));
const puppeteer = require('puppeteer-core');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json' };

/** Serves `dir` on 127.0.0.1 (a free port); resolves to { url, close, served }.
 *  `refuse(rel)` true answers that file with 503 (a failed download); `served`
 *  lists every file asked for, in order. */
export async function serve(dir, { refuse = () => false } = {}) {
  const served = [];
  const server = createServer(async (req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    served.push(rel);
    if (refuse(rel)) { res.writeHead(503).end(); return; }
    const file = path.join(dir, path.normalize(rel));
    if (!file.startsWith(dir)) { res.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-cache' });
      res.end(body);
    } catch { res.writeHead(404).end(); }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return { url: `http://127.0.0.1:${server.address().port}/`, served,
           close: () => new Promise((ok) => server.close(ok)) };
}

/** A browser profile folder that outlives browser restarts within one test. */
export async function profileDir() { return mkdtemp(path.join(tmpdir(), 'fc-web-')); }
export async function removeDir(d) { await rm(d, { recursive: true, force: true }); }

/** Starts headless chromium on `userDataDir`. */
export async function launch(userDataDir) {
  return puppeteer.launch({
    executablePath: process.env.FC_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
           '--autoplay-policy=no-user-gesture-required', '--disable-dev-shm-usage', '--no-first-run'],
    // One call may wait for a whole frame, which software WebGL on a busy machine makes slow.
    protocolTimeout: 600000,
  });
}

/** Opens the game page with extra game options; collects console errors and log lines
 *  (errors matching `expected`, e.g. a refused download's, are left out). */
export async function open(browser, url, { args = [], width = 1280, height = 720, touch = true, expected = null } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, hasTouch: touch, isMobile: false, deviceScaleFactor: 1 });
  page.errors = [];
  page.lines = [];
  const error = (text) => { if (!expected || !expected.test(text)) page.errors.push(text); };
  page.on('console', (m) => {
    page.lines.push(m.text());
    if (m.type() === 'error' && !/^Failed to load resource/.test(m.text())) error(m.text());
  });
  page.on('pageerror', (e) => error(String(e)));
  page.on('requestfailed', (r) => error(`request failed: ${r.url()}`));
  page.on('response', (r) => { if (r.status() >= 400) error(`HTTP ${r.status()} for ${r.url()}`); });
  const q = args.map((a) => 'arg=' + encodeURIComponent(a)).join('&');
  await page.goto(url + (q ? '?' + q : ''), { waitUntil: 'load' });
  return page;
}

/** The game's probe: { scene, frame, node?: {x,y,z,active}, ui: [{left,top,right,bottom,text|sprite,name}] }. */
export async function probe(page, nodePath = '') {
  return page.evaluate((p) => {
    if (typeof Module === 'undefined' || !Module.calledRun || !Module.ccall) return {};
    return JSON.parse(Module.ccall('fc_web_probe', 'string', ['string'], [p]));
  }, nodePath);
}

// Waits are on the game's state, never on the wall clock; their limits only catch a
// hang and are sized for software WebGL sharing two busy cores (a frame may take
// seconds at a large viewport).
export const HANG_SECONDS = 600;

/** Polls `pred(probe)` until it holds; throws with `what` after `seconds`. */
export async function waitFor(page, what, pred, { seconds = HANG_SECONDS, node = '' } = {}) {
  const until = Date.now() + seconds * 1000;
  let last = {};
  for (;;) {
    last = await probe(page, node);
    const v = pred(last);
    if (v) return v;
    if (page.errors.length) throw new Error(`console error while waiting for ${what}: ${page.errors[0]}`);
    if (Date.now() > until) throw new Error(`timed out waiting for ${what} (scene '${last.scene}')`);
    await new Promise((ok) => setTimeout(ok, 100));
  }
}

/** Waits until the game has run `n` more frames (input sent before is then seen). */
export async function waitFrames(page, n, what = `${n} frames`) {
  const from = (await probe(page)).frame ?? 0;
  await waitFor(page, what, (p) => p.frame !== undefined && (p.frame - from >= n || p.frame < from));
}

/** Waits until the page's IndexedDB copy of the data folder has caught up. */
export async function waitPersisted(page) {
  await page.waitForFunction(() => Module.fcPersisted && Module.fcPersisted(), { timeout: HANG_SECONDS * 1000 });
}

/** Centre [CSS px] of the first UI item matching `pred`, or null. */
export function centre(item) { return item && { x: (item.left + item.right) / 2, y: (item.top + item.bottom) / 2 }; }

/** Takes a screenshot (of `clip`, else the whole page), decodes it in the page and
 *  returns `measure({ px, width, height })` (px: RGBA bytes), run there: `measure`
 *  is sent as source, so it may use only its argument. */
export async function measureScreenshot(page, measure, clip = null) {
  const b64 = await page.screenshot({ encoding: 'base64', type: 'png', ...(clip ? { clip } : {}) });
  return page.evaluate(async (data, source) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    return (0, eval)('(' + source + ')')({ px, width: c.width, height: c.height });
  }, b64, measure.toString());
}

/** Screenshot statistics: distinct colours (coarse) and luminance spread. */
export async function screenStats(page) {
  return measureScreenshot(page, ({ px, width, height }) => {
    const colours = new Set();
    let sum = 0, sq = 0, n = 0;
    for (let i = 0; i < px.length; i += 4 * 7) {
      colours.add((px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | (px[i + 2] >> 4));
      const l = 0.2126 * px[i] + 0.7152 * px[i + 1] + 0.0722 * px[i + 2];
      sum += l; sq += l * l; n++;
    }
    const mean = sum / n;
    return { width, height, colours: colours.size, mean, spread: Math.sqrt(sq / n - mean * mean) };
  });
}

export function check(cond, message) { if (!cond) throw new Error(message); }
