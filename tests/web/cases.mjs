// The browser test cases: the assembled game in headless chromium, driven by
// touch only, checked on what the page shows (console, screenshots) and on the
// game's probe of the scene and the UI drawn.
import { launch, open, probe, waitFor, waitPersisted, centre, screenStats, check } from './browser.mjs';

// A new profile that starts at frontier 1 goes straight to the hall (no story).
const HALL = ['--start-city', '1', '--seed', '7'];

async function hall(browser, url, opts = {}) {
  const page = await open(browser, url, { args: HALL, ...opts });
  await waitFor(page, 'the hall', (p) => p.scene === 'base' && p.ui && p.ui.length > 0, { seconds: 120 });
  return page;
}

export const cases = {
  // The page loads with no console error and the hall renders a picture.
  async boot({ url, dir, log }) {
    const browser = await launch(dir);
    try {
      const t0 = Date.now();
      const page = await hall(browser, url);
      log(`hall after ${((Date.now() - t0) / 1000).toFixed(1)} s`);
      await new Promise((ok) => setTimeout(ok, 1500));
      const s = await screenStats(page);
      log(`screenshot ${s.width}x${s.height}: ${s.colours} colours, luminance ${s.mean.toFixed(0)} ± ${s.spread.toFixed(0)}`);
      check(s.colours > 40 && s.spread > 8, `the hall looks blank: ${JSON.stringify(s)}`);
      check(page.errors.length === 0, `console errors: ${page.errors.join(' | ')}`);
      const gl = page.lines.find((l) => l.startsWith('DESKTOP: window'));
      log(gl || 'no window line');
    } finally {
      await browser.close();
    }
  },
};
