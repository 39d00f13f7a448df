// The browser test cases: the assembled game in headless chromium, driven by
// touch only, checked on what the page shows (console, screenshots) and on the
// game's probe of the scene and the UI drawn.
import { launch, open, probe, waitFor, waitFrames, waitPersisted, centre, screenStats, measureScreenshot, check, serve, HANG_SECONDS } from './browser.mjs';

// A new profile that starts at frontier 1 goes straight to the hall (no story).
const HALL = ['--start-city', '1', '--seed', '7'];
// Cases that do not test a size play at a small one: software WebGL draws it fastest.
const SMALL = { width: 640, height: 360 };

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

async function hall(browser, url, opts = {}) {
  const page = await open(browser, url, { args: HALL, ...SMALL, ...opts });
  await waitHall(page, 'the hall');
  return page;
}
/** The hall's first frame may draw only part of its UI: waits for the HUD's coins,
 *  then for a few more frames (the hall's buttons take input once laid out). */
async function waitHall(page, what) {
  await waitFor(page, what, (p) => p.scene === 'base' && coins(p) >= 0);
  await waitFrames(page, 3, `${what} to settle`);
}

const named = (p, name) => p.ui && p.ui.find((u) => u.name === name && u.alpha > 0.05);
const dist = (a, b) => Math.hypot(a.x - b.x, a.z - b.z);

/** Raw DevTools touch events: `points` are every finger down after the event. */
function touch(page) {
  let cdp;
  return async (type, points) => {
    cdp = cdp || await page.createCDPSession();
    await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  };
}
/** A tap the game sees as one: the finger stays down for two frames, however slow they are. */
async function tap(page, at) {
  const t = touch(page);
  await t('touchStart', [{ x: at.x, y: at.y, id: 1 }]);
  await waitFrames(page, 2, 'a tap');
  await t('touchEnd', []);
}

/** The coins the HUD shows (the label after the coin icon). */
function coins(p) {
  const i = (p.ui || []).findIndex((u) => u.sprite === 'image/ui/icon_coin');
  const label = i >= 0 && p.ui.slice(i).find((u) => u.name === 'text' && u.text !== undefined);
  return label ? Number(label.text) : NaN;
}

/** Buys the hero's first talent through its panel (the HUD's coins hide behind
 *  it); resolves to the coins the hall should show afterwards. */
async function buyTalent(page, log) {
  let p = await probe(page);
  const before = coins(p);
  check(before > 0, `no coins shown in the hall: ${before}`);
  await tap(page, centre(named(p, 'talentHero')));
  const price = await waitFor(page, 'the hero talents', (q) => q.ui.find((u) => u.name === 'price' && /^\d+\$$/.test(u.text)));
  await tap(page, centre(price));
  const upgrade = await waitFor(page, 'the upgrade button', (q) => q.ui.find((u) => u.name === 'caption' && u.text === 'Upgrade'));
  await tap(page, centre(upgrade));
  await waitFor(page, 'the talent to rank up', (q) => { const l = q.ui.find((u) => u.name === 'level'); return l && l.text === 'R1'; });
  const cost = parseInt(price.text, 10);
  log(`bought a talent for ${cost} of ${before} coins`);
  return before - cost;
}

/** The site's package list (packs.json): sizes of the site's files and packages. */
async function manifest(url) {
  return (await fetch(url + 'packs.json')).json();
}

/** Bytes (gzipped) of the site's files and packages in `served`, by the manifest. */
function downloaded(m, served) {
  let gzip = 0;
  for (const rel of new Set(served)) {
    if (m.site[rel]) gzip += m.site[rel].gzip;
    for (const p of Object.values(m.packs)) if (p.file === rel) gzip += p.gzip;
  }
  return gzip;
}

/** A screenshot region's ink: pixels whose luminance steps sharply from a neighbour's (text edges). */
async function ink(page, box) {
  const clip = { x: Math.max(0, box.left), y: Math.max(0, box.top), width: box.right - box.left, height: box.bottom - box.top };
  return measureScreenshot(page, ({ px, width, height }) => {
    const lum = (i) => 0.2126 * px[i] + 0.7152 * px[i + 1] + 0.0722 * px[i + 2];
    let edges = 0;
    for (let y = 0; y < height; y++)
      for (let x = 1; x < width; x++) {
        const i = 4 * (y * width + x);
        if (Math.abs(lum(i) - lum(i - 4)) > 60) edges++;
      }
    return { edges, pixels: width * height };
  }, clip);
}

// The first playable hall needs the smallest download: at most this many
// bytes (gzipped, as a web server sends them) of the page, the game and its
// packages, counted from the site's package list.
const FIRST_PLAYABLE_BUDGET = 5.5e6;
// Most pixels the browser's 3D view shades (the UI draws at the screen's resolution).
const VIEW_PIXELS = 1280 * 720;

export const cases = {
  // The page loads with no console error and the hall renders a picture; a
  // second visit with no network starts from the service worker's copy.
  async boot({ url, dir, log }) {
    const browser = await launch(dir);
    try {
      const t0 = Date.now();
      const page = await hall(browser, url);
      log(`hall after ${((Date.now() - t0) / 1000).toFixed(1)} s`);
      const s = await screenStats(page);
      log(`screenshot ${s.width}x${s.height}: ${s.colours} colours, luminance ${s.mean.toFixed(0)} ± ${s.spread.toFixed(0)}`);
      check(s.colours > 40 && s.spread > 8, `the hall looks blank: ${JSON.stringify(s)}`);
      check(page.errors.length === 0, `console errors: ${page.errors.join(' | ')}`);
      const gl = page.lines.find((l) => l.startsWith('DESKTOP: window'));
      log(gl || 'no window line');
      // The service worker kept the game: it starts again with the network gone.
      await page.evaluate(() => navigator.serviceWorker.ready);  // active once the game is kept
      await page.setOfflineMode(true);
      await page.reload({ waitUntil: 'load' });
      await waitFor(page, 'the hall offline', (p) => p.scene === 'base' && p.ui && p.ui.length > 0);
      log('the hall starts offline');
    } finally {
      await browser.close();
    }
  },

  // One finger drags the joystick while a second holds fire: the hero walks;
  // lifting the fire finger leaves the walking finger in charge.
  async touch({ url, dir, log }) {
    const browser = await launch(dir);
    try {
      const page = await hall(browser, url);
      let p = await waitFor(page, 'the joystick, the fire button and the hero',
                            (q) => named(q, 'knob') && named(q, 'shotBtn') && q.node && q, { node: 'tag:Player' });
      const knob = centre(named(p, 'knob')), fire = centre(named(p, 'shotBtn'));
      const start = p.node;
      const t = touch(page);
      // The drag's steps (half the knob's reach at this size) each reach the game in a frame of their own.
      const walk = { x: knob.x + 30, y: knob.y - 25, id: 1 };
      await t('touchStart', [{ x: knob.x, y: knob.y, id: 1 }]);
      await waitFrames(page, 1, 'the joystick to take the finger');
      for (let i = 1; i <= 5; i++) {
        await t('touchMove', [{ x: knob.x + 6 * i, y: knob.y - 5 * i, id: 1 }]);
        await waitFrames(page, 1, 'the drag');
      }
      await t('touchStart', [walk, { x: fire.x, y: fire.y, id: 2 }]);
      // Game time runs slower than the wall clock under software rendering:
      // wait for the walk itself.
      const walked = (from, metres) => (q) => q.node && dist(from, q.node) > metres && q;
      p = await waitFor(page, 'the hero to walk with fire held', walked(start, 1.0), { node: 'tag:Player' });
      const held = p.node, knobHeld = centre(named(p, 'knob'));
      log(`hero walked ${dist(start, held).toFixed(2)} m with fire held; knob at ${JSON.stringify(knobHeld)}`);
      check(Math.hypot(knobHeld.x - knob.x, knobHeld.y - knob.y) > 10, 'the knob did not follow the walking finger');
      await t('touchMove', [walk]);  // the fire finger lifts (a point left out is released)
      // A walk that stopped coasts a few centimetres; one still steered keeps going.
      await waitFor(page, 'the hero to walk on with the walking finger alone', walked(held, 1.0), { node: 'tag:Player' });
      log('and walked on with the walking finger alone');
      await t('touchEnd', []);
      check(page.errors.length === 0, `console errors: ${page.errors.join(' | ')}`);
    } finally {
      await browser.close();
    }
  },

  // A new player's story: the skip button, once shown, reacts to a tap.
  async story({ url, dir, log }) {
    const browser = await launch(dir);
    try {
      const page = await open(browser, url, { args: ['--seed', '7'], ...SMALL });
      await waitFor(page, 'the story', (p) => p.scene === 'story');
      const skip = await waitFor(page, 'the skip button', (p) => named(p, 'btnSkip'));
      log(`skip shown at ${JSON.stringify(centre(skip))}`);
      await tap(page, centre(skip));
      const t0 = Date.now();
      const next = await waitFor(page, 'the story to end', (p) => p.scene && p.scene !== 'story' && p.scene);
      log(`after the tap: scene '${next}' in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
      check(page.errors.length === 0, `console errors: ${page.errors.join(' | ')}`);
    } finally {
      await browser.close();
    }
  },

  // Coins after a purchase survive a reload and a browser restart.
  async coins({ url, dir, log }) {
    let browser = await launch(dir);
    let after;
    try {
      const page = await hall(browser, url);
      after = await buyTalent(page, log);
      await waitPersisted(page);
      await page.reload({ waitUntil: 'load' });
      await waitHall(page, 'the hall after a reload');
      const reloaded = coins(await probe(page));
      log(`after a reload: ${reloaded} coins`);
      check(reloaded === after, `a reload shows ${reloaded} coins, not ${after}`);
      check(page.errors.length === 0, `console errors: ${page.errors.join(' | ')}`);
    } finally {
      await browser.close();
    }
    browser = await launch(dir);
    try {
      const page = await hall(browser, url);
      const restarted = coins(await probe(page));
      log(`after a browser restart: ${restarted} coins`);
      check(restarted === after, `a browser restart shows ${restarted} coins, not ${after}`);
    } finally {
      await browser.close();
    }
  },

  // Closing the page right after a purchase keeps the purchase.
  async purchase({ url, dir, log }) {
    const browser = await launch(dir);
    try {
      let page = await hall(browser, url);
      const after = await buyTalent(page, log);
      await page.close({ runBeforeUnload: true });
      page = await hall(browser, url);
      const shown = coins(await probe(page));
      log(`closed right after the purchase (${after} coins); the next visit shows ${shown}`);
      check(shown === after, `the purchase was lost: ${shown} coins shown, ${after} after buying`);
    } finally {
      await browser.close();
    }
  },

  // The base package fails until the page's "Try again" is pressed; then the
  // hall plays on it alone (within the download budget). Entering a city
  // fetches its chapter's package; that fetch fails three times: the loading
  // screen says so after its tries, a tap on the message fetches it again,
  // and the city loads.
  async chapter({ dir, log }) {
    const refusals = 3;
    let refused = 0, baseDown = true;
    const server = await serve(process.env.FC_WEB_SITE, {
      refuse: (rel) => (rel === 'packs/base.data' && baseDown) ||
                       (/^packs\/chapter\d+\.data$/.test(rel) && refused++ < refusals),
    });
    const browser = await launch(dir);
    try {
      const m = await manifest(server.url);
      const page = await open(browser, server.url, { args: [...HALL, '--autoplay'],
                                                     expected: /(HTTP 503 for|request failed:) .*packs\/(chapter|base)/ });
      await page.waitForSelector('#retry', { visible: true, timeout: HANG_SECONDS * 1000 });
      const said = await page.$eval('#status', (e) => e.textContent);
      log(`base package refused: '${said}'`);
      check(/could not be downloaded/.test(said), `the page says '${said}' when the game cannot be downloaded`);
      baseDown = false;
      await page.click('#retry');
      await waitFor(page, 'the hall', (p) => p.scene === 'base');
      const atHall = [...server.served];
      const bytes = downloaded(m, atHall);
      log(`first playable hall after ${(bytes / 1e6).toFixed(2)} MB gzipped (${atHall.length} requests); ` +
          `the manifest says ${(m.firstPlayable.gzip / 1e6).toFixed(2)} MB`);
      check(!atHall.some((r) => /chapter|cjk/.test(r)), `the hall waited for more than the base package: ${atHall.join(' ')}`);
      check(bytes <= FIRST_PLAYABLE_BUDGET && m.firstPlayable.gzip <= FIRST_PLAYABLE_BUDGET,
            `the first playable hall needs ${bytes} bytes (manifest ${m.firstPlayable.gzip}), over ${FIRST_PLAYABLE_BUDGET}`);
      // The automatic player leaves for a city; its package fails three times.
      const failed = await waitFor(page, 'the failed download on the loading screen',
        (p) => p.scene === 'loading' && p.ui && p.ui.find((u) => u.name === 'txtDownload' && /could not be downloaded/.test(u.text || '')));
      const pack = server.served.find((r) => /chapter/.test(r));
      log(`'${failed.text}' after ${server.served.filter((r) => r === pack).length} tries of ${pack}`);
      check(server.served.filter((r) => r === pack).length === refusals, `${pack} was not tried ${refusals} times`);
      await tap(page, centre(failed));
      const city = await waitFor(page, 'the city after the retry', (p) => /^city\d+$/.test(p.scene || '') && p.scene);
      const scenePack = m.scenes[city];
      log(`tap: ${city} loaded from ${scenePack} (${server.served.filter((r) => r === pack).length} requests)`);
      check(pack === m.packs[scenePack].file, `the city ${city} is in ${scenePack}, but ${pack} was fetched`);
      check(page.errors.length === 0, `console errors: ${page.errors.join(' | ')}`);
    } finally {
      await browser.close();
      await server.close();
    }
  },

  // Chinese text is drawn: the CJK font's package comes when the hall first
  // needs a Chinese character, and the label then shows ink.
  async cjk({ url, dir, log }) {
    const browser = await launch(dir);
    try {
      const page = await open(browser, url, { args: [...HALL, '--lang', 'zh'] });
      // A HUD label (names over the characters move with the 3D view behind them).
      const cjkText = (p) => p.ui && p.ui.find((u) => u.alpha > 0.5 && /[\u4e00-\u9fff]{2,}/.test(u.text || '') &&
                                                 u.name !== 'txtName' && u.right - u.left > 30 && u.bottom - u.top > 12);
      await waitFor(page, 'the hall in Chinese', (p) => p.scene === 'base' && cjkText(p));
      await page.waitForFunction(() => Module.fcPacks.status('cjk').ready, { timeout: HANG_SECONDS * 1000 });
      await waitFrames(page, 3, 'the labels drawn with the font');
      const label = cjkText(await probe(page));
      const seen = await ink(page, label);
      log(`'${label.text}' at ${[label.left, label.top, label.right, label.bottom].map(Math.round)}: ${seen.edges} edge pixels of ${seen.pixels}`);
      check(seen.edges >= 0.05 * seen.pixels, `the Chinese label '${label.text}' looks blank: ${JSON.stringify(seen)}`);
      check(page.lines.some((l) => /CJK font arrived/.test(l)), 'no line of the CJK font arriving');
      check(page.errors.length === 0, `console errors: ${page.errors.join(' | ')}`);
    } finally {
      await browser.close();
    }
  },

  // A phone (2340x1080) and a tablet (2048x1536) viewport each show the whole
  // HUD: every control and panel inside the screen, none missing. One boot: the
  // page's size changes under the running game, as a window's or a turned device's does.
  async viewports({ url, dir, log }) {
    const browser = await launch(dir);
    try {
      const sizes = [[2340, 1080], [2048, 1536]];
      const page = await hall(browser, url, { width: sizes[0][0], height: sizes[0][1] });
      const landscape = (width, height) => page.setViewport({ width, height, hasTouch: true, isMobile: false, deviceScaleFactor: 1 });
      for (const [width, height] of sizes) {
        await landscape(width, height);
        await waitFor(page, `the game at ${width}x${height}`, (p) => p.screen && p.screen.w === width && p.screen.h === height);
        // Name labels follow the characters in the world and may leave the screen.
        const shown = (p) => p.ui.filter((u) => u.alpha > 0.05 && u.name !== 'txtName');
        const want = ['heroPanel', 'coins', 'btnMenu', 'map', 'knob', 'shotBtn', 'skill1'];
        const lacking = (p) => { const names = new Set(shown(p).map((u) => u.name)); return want.filter((n) => !names.has(n)); };
        // The HUD fades in and lays out again at a new size: a few frames more for every
        // part of it (a part that never comes fails below).
        await waitFrames(page, 2, `the HUD laid out at ${width}x${height}`);
        let p = await probe(page);
        for (let i = 0; i < 20 && lacking(p).length; i++) {
          await waitFrames(page, 1, `the HUD at ${width}x${height}`);
          p = await probe(page);
        }
        const hud = shown(p);
        const out = hud.filter((u) => u.left < -1 || u.top < -1 || u.right > width + 1 || u.bottom > height + 1);
        const missing = lacking(p);
        log(`${width}x${height}: ${hud.length} HUD items, ${out.length} outside, missing ${missing.join(',') || 'none'}`);
        check(!missing.length, `${width}x${height}: the HUD lacks ${missing.join(', ')}`);
        check(!out.length, `${width}x${height}: outside the screen: ${out.slice(0, 5).map((u) => `${u.name} ${[u.left, u.top, u.right, u.bottom].map(Math.round)}`).join('; ')}`);
        const s = await screenStats(page);
        check(s.width === width && s.height === height && s.colours > 40, `${width}x${height}: the picture is ${JSON.stringify(s)}`);
        // The UI at the screen's full resolution; the 3D view within its pixel limit, in the screen's shape.
        log(`${width}x${height}: UI ${p.screen.w}x${p.screen.h}, 3D view ${p.view.w}x${p.view.h}`);
        check(p.view.w * p.view.h <= VIEW_PIXELS && Math.abs(p.view.w / p.view.h - width / height) < 0.01,
              `${width}x${height}: the 3D view is ${p.view.w}x${p.view.h}`);
        check(page.errors.length === 0, `console errors: ${page.errors.join(' | ')}`);
      }
      // Turned upright while playing, the page asks to turn the device back and
      // the game waits; turned back, it goes on.
      await landscape(2340, 1080);
      await waitFor(page, 'the game back at 2340x1080', (p) => p.screen && p.screen.w === 2340);
      await page.setViewport({ width: 1080, height: 2340, hasTouch: true, isMobile: false, deviceScaleFactor: 1 });
      await sleep(500);
      check(await page.$eval('#turn', (e) => getComputedStyle(e).display !== 'none'), 'no "turn your device" screen upright');
      const frames = async () => (await probe(page)).frame;
      // A frame begun before the turn may still finish (seconds at this size in software):
      // the count must come to rest and stay there for 2 s.
      let upright = await frames(), still;
      for (let i = 0; ; i++) {
        await sleep(2000);
        still = await frames();
        if (still === upright || i >= 30) break;
        upright = still;
      }
      await landscape(2340, 1080);
      await waitFor(page, 'the game to go on in landscape', (p) => p.frame > still + 2);
      log(`upright: frames ${upright} -> ${still} in 2 s; turned: the game goes on`);
      check(still === upright, `the game ran ${still - upright} frames upright`);
      check(await page.$eval('#turn', (e) => getComputedStyle(e).display === 'none'), 'the "turn your device" screen stays in landscape');
      check(page.errors.length === 0, `console errors: ${page.errors.join(' | ')}`);
    } finally {
      await browser.close();
    }
  },

  // A city named in the page's options (?arg=--scene&arg=city07) starts the
  // game in it: its chapter's package comes before the game reads the scene,
  // and the next chapter's while it plays.
  async scene({ url, dir, log }) {
    const browser = await launch(dir);
    try {
      const m = await manifest(url);
      const city = 'city07', pack = m.scenes[city];
      check(pack && pack !== 'base', `${city} is not in a chapter package: ${pack}`);
      const page = await open(browser, url, { args: ['--scene', city, '--seed', '7'], ...SMALL });
      // The scene's own nodes, built from the package's file (a tool's start: no boot flow, no HUD).
      const map = await waitFor(page, city, (p) => p.scene === city && p.node && p.node, { node: 'SceneMap' });
      await waitFrames(page, 3, `${city} running`);
      const loaded = page.lines.find((l) => l.startsWith(`SCENE: loaded '${city}'`));
      log(`${city} from ${pack}: ${loaded}; SceneMap at ${JSON.stringify(map)}`);
      check(loaded && Number((/, (\d+) nodes/.exec(loaded) || [])[1]) > 100, `${city} did not load its nodes: ${loaded}`);
      check(page.lines.some((l) => l.startsWith(`WEB: package ${pack} in`)), `${pack} did not come`);
      // While the chapter plays, the next chapter's package comes ahead of need; not the one after.
      const next = `chapter${Number(pack.replace('chapter', '')) + 1}`, after = `chapter${Number(pack.replace('chapter', '')) + 2}`;
      await page.waitForFunction((n) => Module.fcPacks.status(n, false).ready, { timeout: HANG_SECONDS * 1000 }, next);
      await waitFrames(page, 30, 'a while of play');
      const started = await page.evaluate((n) => Module.fcPacks.status(n, false).started, after);
      log(`${next} came ahead of need; ${after} ${started ? 'too' : 'not'}`);
      check(!started, `${after} was fetched too: only the next chapter comes ahead`);
      check(page.errors.length === 0, `console errors: ${page.errors.join(' | ')}`);
    } finally {
      await browser.close();
    }
  },
};
