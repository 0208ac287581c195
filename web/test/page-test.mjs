// The browser build in Debian's headless Chromium, played as a phone player would: a tap starts a
// run (through the first-run tutorial), a held control makes the knight climb, the lost run is
// played again by the desktop build's score server and ranked, and the best height is still there
// after a reload; on phone screens of three shapes the scenery fills the screen and
// taps land; with the network cut the page still plays (its service worker). Prints the page's
// size (a pass mark: 2.5 MB as sent), its first frame cold and on a phone-class CPU over Fast 3G
// (a first visit and a return one), and the page's own frame timer over a 30 s climb at 4x CPU
// throttle; keeps screenshots.
// Each later check is one function in `checks` below: add one there.
//   node web/test/page-test.mjs BUILD_DIR      (web/test/run.sh installs puppeteer-core first)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { spawn } from 'node:child_process';
import { serve } from '../serve.mjs';
import { readPng } from './png.mjs';
import { launchBrowser, configuredServer, deadline, sleep, phone, read, where, tap, open as openAt, startRun, timedClimb, heard } from './page.mjs';

const dir = path.resolve(process.argv[2] || 'build-web');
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

// The page's own size, as shipped and as the server sends it (its precompressed copies).
let bytes = 0;
let packed = 0;
let brotli = 0;
for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data', 'sw.js', 'manifest.webmanifest']) {
  const file = path.join(dir, f);
  bytes += fs.statSync(file).size;
  packed += fs.existsSync(file + '.gz') ? fs.statSync(file + '.gz').size : zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
  brotli += fs.existsSync(file + '.br') ? fs.statSync(file + '.br').size : 0;
}
const sent = brotli || packed;
const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
console.log(`page size: ${mb(bytes)}, ${mb(packed)} gzipped${brotli ? `, ${mb(brotli)} brotli` : ''}`);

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
const configured = configuredServer(path.resolve(dir, '..'));
const url = `http://127.0.0.1:${server.address().port}/index.html`;
const { browser, close: closeBrowser } = await launchBrowser(dir);
const open = (page) => openAt(page, url);

const phones = [[360, 640], [412, 915], [390, 844]];

// The configured score server's requests sent to the test's own (interception also bypasses the
// service worker: the offline check does without it).
async function routeScores(p) {
  if (!(scores && scores.address && configured)) return;
  await p.setRequestInterception(true);
  p.on('request', (r) => r.url().startsWith(configured + '/')
    ? r.continue({ url: scores.address + r.url().slice(configured.length) }) : r.continue());
}

// A fresh page that fails the test on any error it shows.
async function freshPage(context = browser, { scoresRouted = true } = {}) {
  const p = await context.newPage();
  p.on('pageerror', (e) => errors.push(String(e)));
  p.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()} for ${r.url()}`); });
  if (scoresRouted) await routeScores(p);
  return p;
}

// The share of black pixels in a band of screen rows, from a screenshot.
async function blackShare(p, top, bottom) {
  const shot = readPng(await p.screenshot({ type: 'png' }));
  const k = shot.height / p.viewport().height;
  let black = 0, all = 0;
  for (let y = Math.floor(top * k); y < Math.min(shot.height, Math.ceil(bottom * k)); y += 2)
    for (let x = 0; x < shot.width; x += 2) {
      const i = (y * shot.width + x) * 4;
      all++;
      if (shot.rgba[i] < 8 && shot.rgba[i + 1] < 8 && shot.rgba[i + 2] < 8) black++;
    }
  return all ? black / all : 1;
}

const checks = [
  // The music plays on the start menu after the first tap (the browser's sound comes on then),
  // and goes on into a run.
  async () => {
    const p = await freshPage();
    await p.setViewport(phone);
    await open(p);
    await heard(p);
    await p.touchscreen.tap(5, 5);
    await sleep(1000);
    const menu = await heard(p);
    await startRun(p);
    await sleep(1000);
    const run = await heard(p);
    check(menu.loud > 10 && run.loud - menu.loud > 10,
      `the music plays on the menu after the first tap and on into the run (sound in ${menu.loud} of ${menu.blocks} blocks, then ${run.loud - menu.loud} of ${run.blocks - menu.blocks}; sound ${run.context})`);
    await p.close();
  },
  // Phones of three shapes: the screen is filled (the bands above and below the 9:16 picture
  // show the tower's scenery, not black) and taps land on START and on the pause button up in
  // the top band.
  async () => {
    const p = await freshPage();
    for (const [width, height] of phones) {
      await p.setViewport({ width, height, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      await open(p);
      await sleep(300);
      const band = Math.max(24, (height - width * 16 / 9) / 2);
      const top = await blackShare(p, 0, band), bottom = await blackShare(p, height - band, height);
      await p.screenshot({ path: path.join(shots, `phone-${width}x${height}.png`) });
      check(top < 0.05 && bottom < 0.05, `${width}x${height}: no black band (black: ${(100 * top).toFixed(1)} % of the top rows, ${(100 * bottom).toFixed(1)} % of the bottom rows)`);
      const playing = await startRun(p);
      await tap(p, 'PauseButton');
      const paused = await read(p, 'World.World.isPaused');
      check(playing && paused === true, `${width}x${height}: taps land on START and on the pause button (playing ${playing}, paused ${paused})`);
    }
    await p.close();
  },
  // After the first load the service worker has the page: with the network cut it loads and plays.
  async () => {
    const p = await freshPage(browser, { scoresRouted: false });
    await p.setViewport(phone);
    await open(p);
    const cached = await p.evaluate(() => navigator.serviceWorker.ready.then(() => caches.keys())).catch(() => []);
    await p.setOfflineMode(true);
    let loaded = false, playing = false;
    try {
      await open(p);
      loaded = true;
      playing = await startRun(p);
    } catch (e) {
      console.log(`offline: ${e.message}`);
    }
    await p.setOfflineMode(false);
    check(loaded && playing, `with the network cut the page loads from its service worker and plays (cache ${JSON.stringify(cached)})`);
    await p.close();
  },
  // A phone-class machine: 4x CPU throttle; the first frame cold over Fast 3G, then a 30 s climb
  // timed by the page's own frame timer. Figures only.
  async () => {
    const context = await browser.createBrowserContext();
    const p = await freshPage(context, { scoresRouted: false });
    await p.setViewport(phone);
    const cdp = await p.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await cdp.send('Network.enable');
    // The board stays offline here: a new browser would be asked for a name whenever its sign-in
    // came back, and this check times frames, not the board.
    if (configured) await cdp.send('Network.setBlockedURLs', { urls: [configured + '/*'] });
    // Chromium's own "Fast 3G" preset. The page's service worker is passed by: it would fetch the
    // page's files for its cache outside this page's throttled network and then answer the page's
    // own requests from there.
    const fast3g = 1.6e6 / 8 * 0.9;
    const fast3gNetwork = { offline: false, latency: 562.5, downloadThroughput: fast3g, uploadThroughput: 750e3 / 8 * 0.9 };
    const fullSpeed = { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 };
    await cdp.send('Network.emulateNetworkConditions', fast3gNetwork);
    await p.setBypassServiceWorker(true);
    let received = 0;
    cdp.on('Network.loadingFinished', (e) => { received += e.encodedDataLength; });
    const slow = await open(p);
    console.log(`first frame, cold, 4x CPU throttle over Fast 3G: ${slow.firstFrame.toFixed(0)} ms after navigation (goal 1500 ms; ` +
      `the ${mb(received)} sent take ${(received / fast3g).toFixed(1)} s alone at its ${(fast3g / 1e3).toFixed(0)} kB/s)`);
    await p.setBypassServiceWorker(false);
    await cdp.send('Network.emulateNetworkConditions', fullSpeed);
    await tap(p, 'StartButton');
    await tap(p, 'NextButton');
    await tap(p, 'PlayButton');
    const climb = await timedClimb(p, 30000);
    console.log(`30 s climb at 4x CPU throttle: ${climb.frames} frames, frame work p95 ${climb.p95.toFixed(1)} ms (goal 16.7), ` +
      `median ${climb.median.toFixed(1)} ms; long tasks after the first second: ` +
      `${climb.longTasks}${climb.longTasks ? `, longest ${climb.longest.toFixed(0)} ms` : ''} (goal none over 50 ms)`);
    await p.screenshot({ path: path.join(shots, 'throttled.png') });
    // A return visit on the same phone over the same network: the service worker, installed by
    // the first visit, answers the page's requests from its cache.
    const cached = await p.evaluate(() => navigator.serviceWorker.ready.then(() => caches.keys())).catch(() => []);
    await cdp.send('Network.emulateNetworkConditions', fast3gNetwork);
    received = 0;
    const again = await open(p);
    console.log(`first frame, a return visit, 4x CPU throttle over Fast 3G: ${again.firstFrame.toFixed(0)} ms after navigation ` +
      `(goal 1500 ms; ${mb(received)} over the network, the rest from the service worker's cache ${JSON.stringify(cached)})`);
    await cdp.send('Network.emulateNetworkConditions', fullSpeed);
    await context.close();
  },
];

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
  // A figure to watch (the goal is under 500 ms), not a pass mark: this machine may be busy.
  console.log(`first frame, cold, from the local server: ${load.firstFrame.toFixed(0)} ms after navigation (goal 500 ms; page loaded in ${load.wall} ms)`);
  check(sent <= 2.5e6, `page at most 2.5 MB as sent (${mb(sent)})`);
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

  // Turned to landscape, the canvas still fills the page (a pixel for each CSS pixel) and the
  // game letterboxes into it.
  await page.setViewport({ width: 640, height: 360, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const turned = await page.waitForFunction(() => Module.canvas.width === 640 && Module.canvas.height === 360,
    deadline(5000)).then(() => true, () => false);
  check(turned, 'a turn to landscape resizes the picture to the whole page');
  await new Promise((r) => setTimeout(r, 300));
  await page.screenshot({ path: path.join(shots, 'landscape.png') });
  for (const run of checks) await run();
  check(errors.length === 0, `no page errors${errors.length ? ': ' + errors.join(' | ') : ''}`);
} catch (e) {
  check(false, `the browser test ran to its end: ${e.message}`);
} finally {
  await closeBrowser();
  server.close();
  if (scores) {
    scores.child.kill('SIGTERM');
    fs.rmSync(scores.db, { recursive: true, force: true });
  }
}
console.log(`screenshots in ${shots}`);
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
