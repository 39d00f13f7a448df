// node run.mjs CASE: runs one browser test case of cases.mjs; exit 0 when it passes.
import { cases } from './cases.mjs';
import { serve, profileDir, removeDir } from './browser.mjs';

const name = process.argv[2];
if (!cases[name]) {
  console.error(`unknown case '${name}'; cases: ${Object.keys(cases).join(', ')}`);
  process.exit(2);
}
const site = process.env.FC_WEB_SITE;
const server = await serve(site);
const dir = await profileDir();
const t0 = Date.now();
let code = 0;
try {
  await cases[name]({ url: server.url, dir, log: (...a) => console.log(`[${name}]`, ...a) });
  console.log(`[${name}] passed in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
} catch (e) {
  console.error(`[${name}] FAILED: ${e.stack || e}`);
  code = 1;
} finally {
  await server.close();
  await removeDir(dir);
}
process.exit(code);
