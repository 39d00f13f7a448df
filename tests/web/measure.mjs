// node measure.mjs: the browser build's figures on this machine (not a test):
// download to the first playable hall and in all (gzipped, from packs.json),
// time to the hall's first frame, and the hall's frame rate at 1280x720 and
// 640x360 under software WebGL2. FC_WEB_SITE and FC_WEB_NODE_MODULES as for run.mjs.
import { serve, launch, open, waitFor, profileDir, removeDir } from './browser.mjs';

const site = process.env.FC_WEB_SITE;
const server = await serve(site);
const m = await (await fetch(server.url + 'packs.json')).json();
const all = Object.values(m.packs).reduce((a, p) => a + p.gzip, 0) + Object.values(m.site).reduce((a, f) => a + f.gzip, 0);
console.log(`download: first playable ${(m.firstPlayable.gzip / 1e6).toFixed(2)} MB gzipped ` +
            `(${(m.firstPlayable.bytes / 1e6).toFixed(2)} MB), all ${(all / 1e6).toFixed(2)} MB gzipped; ` +
            `sounds ${(m.sounds.wavBytes / 1e6).toFixed(1)} MB WAV -> ${(m.sounds.oggBytes / 1e6).toFixed(2)} MB Ogg`);
for (const [width, height] of [[1280, 720], [640, 360]]) {
  const dir = await profileDir();
  const browser = await launch(dir);
  try {
    const t0 = Date.now();
    const page = await open(browser, server.url, { args: ['--start-city', '1', '--seed', '7'], width, height });
    // The first frame: the game's world answers the probe once a frame has run.
    await waitFor(page, 'the first frame', (p) => p.scene, { seconds: 300 });
    const frame = (Date.now() - t0) / 1000;
    await waitFor(page, 'the hall', (p) => p.scene === 'base' && p.ui && p.ui.length > 0, { seconds: 300 });
    const first = (Date.now() - t0) / 1000;
    const up = await page.evaluate(() => window.fcStarted / 1000);
    await new Promise((ok) => setTimeout(ok, 3000));
    const fps = await page.evaluate(() => new Promise((ok) => {
      let n = 0; const t = performance.now();
      const tick = () => { n++; if (performance.now() - t < 10000) requestAnimationFrame(tick); else ok(n / ((performance.now() - t) / 1000)); };
      requestAnimationFrame(tick);
    }));
    console.log(`${width}x${height}: runtime up (base package in) ${up.toFixed(1)} s, first frame ${frame.toFixed(1)} s, ` +
                `the hall ${first.toFixed(1)} s ` +
                `after navigation; ${fps.toFixed(1)} fps in the hall`);
  } finally {
    await browser.close();
    await removeDir(dir);
  }
}
await server.close();
