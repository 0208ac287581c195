// Two builds of the page side by side in one headless Chromium, in turns, so that both see the
// same machine: each round loads each page cold from the local server (its first frame), then
// climbs for a while at 4x CPU throttle (the page's frame timer and long tasks). Beside the
// page's wall-clock figures, the CPU time all of Chromium's processes spent (the load, and each
// climb frame): on a shared machine the wall clock mostly measures the neighbours. Prints each
// round, the medians, and NEW / BASE as ratios.
//   node web/test/compare.mjs BASE_DIR NEW_DIR [ROUNDS=3] [CLIMB_SECONDS=15]
//   (VS_NODE_MODULES as web/test/run.sh sets it; a page folder holds index.html, .js, .wasm, .data)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../serve.mjs';
import { launchBrowser, configuredServer, phone, tap, open, timedClimb } from './page.mjs';

const [baseDir, newDir] = process.argv.slice(2, 4).map((d) => d && path.resolve(d));
const rounds = Number(process.argv[4] || 3);
const climbMs = 1000 * Number(process.argv[5] || 15);
if (!baseDir || !newDir || !(rounds > 0) || !(climbMs > 0)) {
  console.error('usage: node web/test/compare.mjs BASE_DIR NEW_DIR [ROUNDS] [CLIMB_SECONDS]');
  process.exit(2);
}
const configured = configuredServer(path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..'));
const pages = [];
for (const [name, dir] of [['base', baseDir], ['new', newDir]]) {
  const server = await serve(dir, '127.0.0.1', 0);
  pages.push({ name, server, url: `http://127.0.0.1:${server.address().port}/index.html`, runs: [] });
}

// CPU milliseconds used so far by each of a process's descendants and itself (Linux /proc, 100
// ticks a second), by process id: a difference of two counts only the processes seen in both.
function treeCpu(root) {
  const parent = new Map(), used = new Map();
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');  // from the state on
      parent.set(Number(pid), Number(f[1]));
      used.set(Number(pid), (Number(f[11]) + Number(f[12])) * 10);
    } catch { /* ended meanwhile */ }
  }
  const tree = new Map();
  for (const [pid, t] of used) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) if (p === root) { tree.set(pid, t); break; }
  }
  return tree;
}
const cpuSince = (before, after) => [...after].reduce((ms, [pid, t]) => ms + t - (before.get(pid) ?? 0), 0);

// One cold load and one throttled climb, in a fresh context (no cache, no service worker, no saves).
async function measure(browser, page) {
  const cpu = () => treeCpu(browser.process().pid);
  const context = await browser.createBrowserContext();
  const p = await context.newPage();
  await p.setViewport(phone);
  const cdp = await p.createCDPSession();
  await cdp.send('Network.enable');
  if (configured) await cdp.send('Network.setBlockedURLs', { urls: [configured + '/*'] });
  const beforeLoad = cpu();
  const load = await open(p, page.url);
  const loadCpu = cpuSince(beforeLoad, cpu());
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await tap(p, 'StartButton');
  await tap(p, 'NextButton');
  await tap(p, 'PlayButton');
  const beforeClimb = cpu();
  const climb = await timedClimb(p, climbMs).catch(async (e) => {
    const shot = path.join(path.dirname(newDir), 'compare-failed.png');
    await p.screenshot({ path: shot });
    throw new Error(`${page.name}: ${e.message} (screenshot ${shot})`);
  });
  const climbCpu = cpuSince(beforeClimb, cpu());
  await context.close();
  return { firstFrame: load.firstFrame, loadCpu, frameCpu: climbCpu / climb.frames, ...climb };
}

const figures = ['firstFrame', 'loadCpu', 'p95', 'median', 'longTasks', 'frames', 'frameCpu'];
const line = (r) => `first frame ${r.firstFrame.toFixed(0)} ms (Chromium CPU ${r.loadCpu} ms), climb: ${r.frames} frames, ` +
  `p95 ${r.p95.toFixed(1)} ms, median ${r.median.toFixed(1)} ms, ${r.longTasks} long tasks (longest ${r.longest.toFixed(0)} ms), ` +
  `Chromium CPU ${r.frameCpu.toFixed(1)} ms a frame`;
const median = (xs) => { const s = xs.slice().sort((a, b) => a - b); return s[s.length >> 1]; };

const { browser, close } = await launchBrowser(baseDir);
try {
  for (let round = 0; round < rounds; round++) {
    // Turns alternate, so neither page always follows the other.
    for (const page of round % 2 ? [...pages].reverse() : pages) {
      const r = await measure(browser, page);
      page.runs.push(r);
      console.log(`round ${round + 1} ${page.name}: ${line(r)}`);
    }
  }
} finally {
  await close();
  for (const page of pages) page.server.close();
}
const medians = pages.map((page) => Object.fromEntries(figures.map((f) => [f, median(page.runs.map((r) => r[f]))])));
pages.forEach((page, i) => console.log(`median ${page.name}: ` + figures.map((f) => `${f} ${medians[i][f].toFixed(1)}`).join(', ')));
console.log('new / base: ' + figures.map((f) => `${f} ${(medians[1][f] / medians[0][f]).toFixed(2)}`).join(', '));
