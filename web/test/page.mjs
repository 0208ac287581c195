// Driving the page in Debian's headless Chromium as a phone player would, shared by the browser
// test (page-test.mjs) and the comparison of two builds (compare.mjs).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

// Headless Chromium on a throw-away profile; close() ends it and removes the profile.
export async function launchBrowser(dir) {
  const require = createRequire(path.join(process.env.VS_NODE_MODULES || path.join(dir, 'node_modules'), 'x.js'));
  const puppeteer = require('puppeteer-core');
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
  const close = async () => {
    await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// The score server the page is configured for (assets/config/services.json of the source tree).
export function configuredServer(repo) {
  return JSON.parse(fs.readFileSync(path.join(repo, 'assets', 'config', 'services.json'), 'utf8')).scoreServer;
}

export const deadline = (ms) => ({ timeout: ms, polling: 50 });
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A phone held upright, as the speed figures are taken.
export const phone = { width: 412, height: 915, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

export const read = (page, p) => page.evaluate((p) => {
  const t = Module.ccall('vs_read', 'string', ['string'], [p]);
  return t.startsWith('error: ') ? { error: t } : JSON.parse(t);
}, p);

// The centre of an object's widget in page coordinates, waiting until it shows.
export async function where(page, name, wait = 15000) {
  const handle = await page.waitForFunction((name) => {
    if (!window.Module || !Module.calledRun) return null;
    const r = JSON.parse(Module.ccall('vs_where', 'string', ['string'], [name]));
    if (!r || r[2] <= 0) return null;
    const box = Module.canvas.getBoundingClientRect();
    const sx = box.width / Module.canvas.width, sy = box.height / Module.canvas.height;
    return { x: box.left + (r[0] + r[2] / 2) * sx, y: box.top + (r[1] + r[3] / 2) * sy };
  }, deadline(wait), name);
  return handle.jsonValue();
}

export async function tap(page, name) {
  const at = await where(page, name);
  await page.touchscreen.tap(at.x, at.y);
  await sleep(300);  // a few frames to take it in
}

// Loads the page; resolves to its first frame (the page's own figure) and the load's wall time.
export async function open(page, url) {
  const start = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.Module && Module.vsFirstFrameMs !== undefined, deadline(30000));
  const firstFrame = await page.evaluate(() => Module.vsFirstFrameMs);
  return { firstFrame, wall: Date.now() - start };
}

const moving = (p) => p.waitForFunction(() => JSON.parse(Module.ccall('vs_read', 'string', ['string'],
  ['Knight.CharacterController2D.canMove'])) === true, deadline(5000)).then(() => true, () => false);

// Runs until the game has been shown (after a reload, the tutorial is behind the player).
export async function startRun(p) {
  await tap(p, 'StartButton');
  return moving(p);
}

// Climbs for ms by short holds of the right control, retrying lost runs, timed by the page's own
// frame timer: the game's work in each frame and the browser's long tasks after the first second.
export async function timedClimb(p, ms) {
  const began = await p.evaluate(() => { Module.vsFrames.length = 0; return performance.now(); });
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await read(p, 'LoseScreen.active') === true) {
      // RETRY climbs again at once, or through the start menu.
      await tap(p, 'LoseRetryButton');
      if (!await moving(p)) await startRun(p);
      continue;
    }
    // A lost run hides the controls a moment before its lose screen is up: then look again.
    const right = await where(p, 'RightControl', 3000).catch(() => null);
    if (!right) continue;
    await p.touchscreen.touchStart(right.x, right.y);
    await sleep(350);
    await p.touchscreen.touchEnd();
    await sleep(150);
  }
  const timing = await p.evaluate((began) => ({ frames: Module.vsFrames.slice(),
    long: Module.vsLongTasks.filter((t) => t.start > began + 1000) }), began);
  const sorted = timing.frames.slice().sort((a, b) => a - b);
  return {
    frames: sorted.length,
    p95: sorted.length ? sorted[Math.floor(sorted.length * 0.95)] : NaN,
    median: sorted.length ? sorted[sorted.length >> 1] : NaN,
    longTasks: timing.long.length,
    longest: timing.long.reduce((m, t) => Math.max(m, t.ms), 0),
  };
}

// How many of the blocks SDL's audio node has handed the browser since the first call carried
// sound (any sample above a whisper), and how many it handed in all: the page's own ear.
export const heard = (page) => page.evaluate(() => {
  const node = Module.SDL2 && Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode;
  if (!node) return { blocks: 0, loud: 0, context: Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state };
  if (!node.vsEar) {
    const play = node.onaudioprocess;
    node.vsEar = { blocks: 0, loud: 0 };
    node.onaudioprocess = function (e) {
      play.call(this, e);
      const samples = e.outputBuffer.getChannelData(0);
      let peak = 0;
      for (let i = 0; i < samples.length; i++) peak = Math.max(peak, Math.abs(samples[i]));
      node.vsEar.blocks++;
      if (peak > 0.001) node.vsEar.loud++;
    };
  }
  return { ...node.vsEar, context: Module.SDL2.audioContext.state };
});
