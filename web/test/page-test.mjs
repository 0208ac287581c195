// The browser build in Debian's headless Chromium, played as a phone player would: a tap starts a
// run (through the first-run tutorial), a held control makes the knight climb, the lost run is
// played again by the desktop build's score server and ranked, and the best height is still
// there after a reload. Prints the page's size and load time; keeps a screenshot.
//   node web/test/page-test.mjs BUILD_DIR      (web/test/run.sh installs puppeteer-core first)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { spawn } from 'node:child_process';
import { serve } from '../serve.mjs';

const dir = path.resolve(process.argv[2] || 'build-web');
const require = createRequire(path.join(process.env.VS_NODE_MODULES || path.join(dir, 'node_modules'), 'x.js'));
const puppeteer = require('puppeteer-core');
const shots = path.join(dir, 'web-test');
fs.mkdirSync(shots, { recursive: true });

let failures = 0;
let passes = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (ok) passes++;
  else failures++;
  return ok;
}

// The page's own size, as shipped and as the server sends it.
let bytes = 0;
let packed = 0;
for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data']) {
  const data = fs.readFileSync(path.join(dir, f));
  bytes += data.length;
  packed += zlib.gzipSync(data, { level: 9 }).length;
}
const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
console.log(`page size: ${mb(bytes)}, ${mb(packed)} gzipped`);

const server = await serve(dir, '127.0.0.1', 0);

// The desktop build's score server, when there is one, on a free port: the page's requests for
// the configured server (assets/config/services.json) are sent there instead.
const serverProgram = path.resolve(dir, '..', 'build', 'vaultspire-server');
let scores = null;
if (fs.existsSync(serverProgram)) {
  const db = fs.mkdtempSync(path.join(os.tmpdir(), 'vaultspire-scores-'));
  const child = spawn(serverProgram, ['--db', path.join(db, 'scores.sqlite'), '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = await new Promise((resolve) => {
    let out = '';
    child.stdout.on('data', (d) => { out += d; const m = out.match(/listening on (http:\/\/\S+)/); if (m) resolve(m[1]); });
    child.on('exit', () => resolve(null));
    setTimeout(() => resolve(null), 10000);
  });
  scores = { child, db, address };
}
const configured = JSON.parse(fs.readFileSync(path.resolve(dir, '..', 'assets', 'config', 'services.json'), 'utf8')).scoreServer;
const url = `http://127.0.0.1:${server.address().port}/index.html`;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vaultspire-chromium-'));
const args = ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--mute-audio', '--autoplay-policy=no-user-gesture-required'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args,
  protocolTimeout: 60000,
});

const deadline = (ms) => ({ timeout: ms, polling: 50 });
const read = (page, p) => page.evaluate((p) => {
  const t = Module.ccall('vs_read', 'string', ['string'], [p]);
  return t.startsWith('error: ') ? { error: t } : JSON.parse(t);
}, p);

// The centre of an object's widget in page coordinates, waiting until it shows.
async function where(page, name) {
  const handle = await page.waitForFunction((name) => {
    if (!window.Module || !Module.calledRun) return null;
    const r = JSON.parse(Module.ccall('vs_where', 'string', ['string'], [name]));
    if (!r || r[2] <= 0) return null;
    const box = Module.canvas.getBoundingClientRect();
    const sx = box.width / Module.canvas.width, sy = box.height / Module.canvas.height;
    return { x: box.left + (r[0] + r[2] / 2) * sx, y: box.top + (r[1] + r[3] / 2) * sy };
  }, deadline(15000), name);
  return handle.jsonValue();
}

async function tap(page, name) {
  const at = await where(page, name);
  await page.touchscreen.tap(at.x, at.y);
  await new Promise((r) => setTimeout(r, 300));  // a few frames to take it in
}

async function open(page) {
  const start = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.Module && Module.vsFirstFrameMs !== undefined, deadline(30000));
  const firstFrame = await page.evaluate(() => Module.vsFirstFrameMs);
  return { firstFrame, wall: Date.now() - start };
}

const errors = [];
try {
  const page = await browser.newPage();
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error' && !/Failed to load resource/.test(m.text())) errors.push(m.text()); });
  page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()} for ${r.url()}`); });
  if (scores && scores.address && configured) {
    await page.setRequestInterception(true);
    page.on('request', (r) => r.url().startsWith(configured + '/')
      ? r.continue({ url: scores.address + r.url().slice(configured.length) }) : r.continue());
  }
  // A phone held upright.
  await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true });

  const load = await open(page);
  console.log(`load time: first frame ${load.firstFrame.toFixed(0)} ms after navigation (page loaded in ${load.wall} ms)`);
  // A figure to watch (the goal is under 2 s), not a pass mark: this machine may be busy.
  check(packed < 5e6, `page under 5 MB gzipped (${mb(packed)})`);
  // Whole-scale pixels with bands are a desktop default; a phone's picture fills its screen.
  const pixelPerfect = await read(page, 'Lens.Camera.pixelPerfect');
  check(pixelPerfect === false, `the phone's picture fills the screen (pixelPerfect ${JSON.stringify(pixelPerfect)})`);
  const startBest = await read(page, 'World.Scoring.highscore');
  check(startBest === 0, `a fresh browser starts with no best (${JSON.stringify(startBest)})`);

  // With the score server online the game first asks for the player's name.
  if (scores && scores.address) {
    await where(page, 'NameOkButton');
    await page.keyboard.type('Web Knight');
    await tap(page, 'NameOkButton');
  }
  // Start, through the tutorial of a first run, by taps.
  await tap(page, 'StartButton');
  await tap(page, 'NextButton');
  await tap(page, 'PlayButton');
  const canMove = await read(page, 'Knight.CharacterController2D.canMove');
  check(canMove === true, `taps start a run (canMove ${JSON.stringify(canMove)})`);

  const before = await read(page, 'Knight.position');
  const right = await where(page, 'RightControl');
  await page.touchscreen.touchStart(right.x, right.y);
  await page.waitForFunction(() => JSON.parse(Module.ccall('vs_read', 'string', ['string'], ['World.Scoring.maxHeight'])) >= 3,
    deadline(20000)).catch(() => {});
  const held = await read(page, 'Knight.position');
  await page.screenshot({ path: path.join(shots, 'climbing.png') });
  const climbed = await read(page, 'World.Scoring.maxHeight');
  check(held[1] > before[1] + 1 && climbed >= 3,
    `holding the right control climbs (y ${before[1].toFixed(2)} -> ${held[1].toFixed(2)}, best so far ${climbed} m)`);
  // Held on until the last bullet is fired.
  await page.waitForFunction(() => JSON.parse(Module.ccall('vs_read', 'string', ['string'], ['Knight.Bullet.bullets'])) === 0,
    deadline(30000)).catch(() => {});
  await page.touchscreen.touchEnd();

  // Out of bullets on the ground the run is lost and the best is stored.
  await page.waitForFunction(() => JSON.parse(Module.ccall('vs_read', 'string', ['string'], ['LoseScreen.active'])) === true,
    deadline(60000)).catch(() => {});
  check((await read(page, 'LoseScreen.active')) === true, 'the run ends on the lose screen');
  const best = await read(page, 'World.Scoring.highscore');
  check(best >= climbed, `the best is the run's height (${best} m)`);
  // A page cannot open a second window for a replay: the lose screen offers none there.
  const watch = await read(page, 'WatchReplayButton.active');
  check(watch === false, `the lose screen shows no WATCH REPLAY in the browser (${JSON.stringify(watch)})`);
  await page.waitForFunction(() => Module.vsSavesSyncing === false, deadline(10000)).catch(() => {});
  await page.screenshot({ path: path.join(shots, 'lost.png') });
  if (scores && scores.address) {
    // The run went to the desktop build's server, which plays it again before it ranks it.
    const checked = await page.waitForFunction(() => {
      try {
        const t = JSON.parse(Module.ccall('vs_read', 'string', ['string'], ['RunCheck.Text.text']));
        return t && t !== 'Checking your run\u2026' ? t : null;
      } catch (e) {
        return null;
      }
    }, deadline(60000)).then((h) => h.jsonValue(), () => null);
    check(checked === 'Checked: rank 1 on the board',
      `the desktop server played the browser's run again and ranked it (${JSON.stringify(checked)})`);
    await page.screenshot({ path: path.join(shots, 'checked.png') });
    let board = [];
    for (let i = 0; i < 50 && !board.length; i++) {
      board = await fetch(scores.address + '/vaultspire-php/public/scores').then((r) => r.json(), () => []);
      if (!board.length) await new Promise((r) => setTimeout(r, 200));
    }
    check(board.length === 1 && board[0].name === 'Web Knight' && board[0].score === best,
      `the score server got the run through the browser's fetch (${JSON.stringify(board)})`);
  } else if (process.env.CI) {
    check(false, `the score server ran beside the page (${serverProgram})`);
  } else {
    console.log(`no score server built beside the page (${serverProgram}): its check is left out`);
  }

  await open(page);
  const kept = await read(page, 'World.Scoring.highscore');
  check(kept === best && best > 0, `the best survives a reload (${JSON.stringify(kept)} m)`);
  const shown = await read(page, 'World.Scoring.metersHighScore.text');
  console.log(`after the reload the menu shows the best as ${JSON.stringify(shown)}`);
  await page.screenshot({ path: path.join(shots, 'reloaded.png') });

  // Turned to landscape, the canvas still fills the page and the game letterboxes into it.
  await page.setViewport({ width: 640, height: 360, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const turned = await page.waitForFunction(() => Module.canvas.width === 1280 && Module.canvas.height === 720,
    deadline(5000)).then(() => true, () => false);
  check(turned, 'a turn to landscape resizes the picture to the whole page');
  await new Promise((r) => setTimeout(r, 300));
  await page.screenshot({ path: path.join(shots, 'landscape.png') });
  check(errors.length === 0, `no page errors${errors.length ? ': ' + errors.join(' | ') : ''}`);
} catch (e) {
  check(false, `the browser test ran to its end: ${e.message}`);
} finally {
  await browser.close().catch(() => {});
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
  if (scores) {
    scores.child.kill('SIGTERM');
    fs.rmSync(scores.db, { recursive: true, force: true });
  }
}
console.log(`screenshots in ${shots}`);
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
