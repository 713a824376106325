// Prints the web build's figures (it never fails on them): the first screen's download as a
// server sends it (gzip) and its biggest parts, the time from navigation to the first painted
// loading screen, the level screen's frame time during matches at a phone size, and what a still
// main menu costs (animation-frame callbacks that skip drawing, the page process's CPU).
// Usage: node tests/web/measure.js   (after `make web`; `make web-measure` does both)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { chromium } = require('playwright-core');
const { start, webDir } = require('./lib/server');
const { launchOptions, sizes } = require('./lib/browser');
const game = require('./lib/game');

const MB = 1e6;
const mb = (n) => (n / MB).toFixed(2) + ' MB';
const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length ? (s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2) : NaN;
};
const pct = (v, p) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(p * v.length))];
const gz = (buf) => zlib.gzipSync(buf, { level: 6 }).length;

// The packed assets' file list, from the loader the file packager writes into the page's script.
function packedFiles(js) {
  const files = [];
  const re = /"filename":\s*"([^"]+)",\s*"start":\s*(\d+),\s*"end":\s*(\d+)/g;
  for (let m; (m = re.exec(js)); ) files.push({ name: m[1], start: +m[2], end: +m[3] });
  return files;
}

// The wasm module's sections by size (code, data, ...).
function wasmSections(buf) {
  const names = ['custom', 'type', 'import', 'function', 'table', 'memory', 'global', 'export', 'start', 'element', 'code', 'data', 'datacount'];
  const out = [];
  let at = 8;
  const leb = () => {
    let v = 0, shift = 0, b;
    do {
      b = buf[at++];
      v += (b & 0x7f) * 2 ** shift;
      shift += 7;
    } while (b & 0x80);
    return v;
  };
  while (at < buf.length) {
    const id = buf[at++], size = leb();
    out.push({ name: names[id] || `section ${id}`, bytes: size, gzip: gz(buf.subarray(at, at + size)) });
    at += size;
  }
  return out;
}

function download() {
  console.log('== first-screen download (gzip level 6, as the test server sends it); goal <= 6 MB');
  let total = 0, raw = 0;
  const files = ['quillmar.html', 'quillmar.js', 'quillmar.wasm', 'quillmar.data'];
  const bufs = {};
  for (const f of files) {
    const buf = fs.readFileSync(path.join(webDir, f));
    bufs[f] = buf;
    const g = gz(buf);
    total += g;
    raw += buf.length;
    console.log(`  ${f.padEnd(16)} ${mb(buf.length).padStart(10)} raw  ${mb(g).padStart(10)} gzip`);
  }
  console.log(`  ${'total'.padEnd(16)} ${mb(raw).padStart(10)} raw  ${mb(total).padStart(10)} gzip  (goal 6 MB: ${total <= 6 * MB ? 'met' : 'MISSED'})`);
  console.log('  biggest packed assets (gzip each):');
  const data = bufs['quillmar.data'];
  const assets = packedFiles(bufs['quillmar.js'].toString('utf8')).map((f) => ({ ...f, gzip: gz(data.subarray(f.start, f.end)) }));
  assets.sort((a, b) => b.gzip - a.gzip);
  for (const a of assets.slice(0, 10)) console.log(`    ${mb(a.gzip).padStart(9)}  ${a.name}`);
  const byDir = new Map();
  for (const a of assets) {
    const dir = a.name.split('/').slice(0, 3).join('/');
    byDir.set(dir, (byDir.get(dir) || 0) + a.gzip);
  }
  console.log('  packed assets by folder (gzip):');
  for (const [d, n] of [...byDir].sort((a, b) => b[1] - a[1]).slice(0, 8)) console.log(`    ${mb(n).padStart(9)}  ${d}`);
  console.log('  wasm sections (gzip):');
  for (const s of wasmSections(bufs['quillmar.wasm']).sort((a, b) => b.gzip - a.gzip).slice(0, 4))
    console.log(`    ${mb(s.gzip).padStart(9)}  ${s.name} (${mb(s.bytes)} raw)`);
}

async function firstPaint(browser, url) {
  console.log('== navigation to the first painted loading screen (fresh context each run); goal <= 1.5 s');
  const runs = [];
  for (let i = 0; i < 5; i++) {
    const ctx = await browser.newContext(sizes.phone);
    const page = await ctx.newPage();
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName('qm-first-paint').length > 0, null, {
      timeout: 60000,
      polling: 20,
    });
    // When each file had arrived, and the first paint, in seconds after the navigation began.
    runs.push(
      await page.evaluate(() => {
        const at = { paint: performance.getEntriesByName('qm-first-paint')[0].startTime / 1000 };
        for (const r of performance.getEntriesByType('resource')) {
          const m = /quillmar\.(js|wasm|data)$/.exec(new URL(r.name).pathname);
          if (m) at[m[1]] = r.responseEnd / 1000;
        }
        at.html = performance.getEntriesByType('navigation')[0].responseEnd / 1000;
        return at;
      }),
    );
    await ctx.close();
  }
  const paint = runs.map((r) => r.paint);
  console.log(`  runs ${paint.map((s) => s.toFixed(3)).join(' ')} s; median ${median(paint).toFixed(3)} s (goal 1.5 s: ${median(paint) <= 1.5 ? 'met' : 'MISSED'})`);
  console.log(
    '  median arrival: ' +
      ['html', 'js', 'wasm', 'data'].map((k) => `${k} ${median(runs.map((r) => r[k] ?? NaN)).toFixed(3)} s`).join(', ') +
      ', then the first paint',
  );
}

// Opens the page at the phone size, answers the consent card and waits on the main menu.
async function toMenu(browser, url) {
  const ctx = await browser.newContext(sizes.phone);
  const page = await ctx.newPage();
  await game.preparePage(page, true);
  await page.goto(url);
  await game.waitNode(page, 'MainUI', undefined, 60000);
  await game.tap(page, 'SimConsent/Card/AcceptBtn');
  await game.waitNode(page, 'SimConsent', (n) => !n || !n.active);
  return { ctx, page };
}

async function levelFrames(browser, url) {
  console.log('== level screen frames while pairs are matched, 412x915 at 2.6; goal median <= 8 ms');
  const { ctx, page } = await toMenu(browser, url);
  await game.tap(page, 'MainUI/PlayBtn');
  await game.playTutorial(page);
  await page.waitForTimeout(1500);
  await page.evaluate(() => window.qmTest.resetFrames());
  const pairs = await game.clearBoard(page);
  const f = await page.evaluate(() => window.qmTest.frames());
  const ms = f.drawMs;
  console.log(`  ${pairs} pairs, ${f.callbacks} frame callbacks, ${f.drawn} drawn`);
  console.log(`  frame ms: median ${median(ms).toFixed(2)}, p90 ${pct(ms, 0.9).toFixed(2)}, max ${Math.max(...ms).toFixed(2)} (goal 8 ms: ${median(ms) <= 8 ? 'met' : 'MISSED'})`);
  await ctx.close();
}

// CPU seconds so far of the browser's processes below pid, by kind (renderer, gpu-process, ...).
function cpuByKind(rootPid) {
  const tick = 100; // USER_HZ on Linux
  const procs = [];
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmd = fs.readFileSync(`/proc/${d}/cmdline`, 'utf8');
      const type = (/--type=([a-z-]+)/.exec(cmd) || [null, 'browser'])[1];
      procs.push({ pid: +d, ppid: +f[1], cpu: (+f[11] + +f[12]) / tick, type });
    } catch {}
  }
  const mine = new Set([rootPid]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const p of procs) if (!mine.has(p.pid) && mine.has(p.ppid)) (mine.add(p.pid), (grew = true));
  }
  const out = {};
  for (const p of procs) if (mine.has(p.pid)) out[p.type] = (out[p.type] || 0) + p.cpu;
  return out;
}

// Each process kind's share of a core over the next `seconds`.
async function rendererShare(pid, seconds = 10) {
  const before = cpuByKind(pid), t0 = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const after = cpuByKind(pid), secs = (Date.now() - t0) / 1000;
  const share = {};
  for (const kind of Object.keys(after)) share[kind] = (100 * (after[kind] - (before[kind] || 0))) / secs;
  return share;
}

// What the browser itself costs: an empty page, and an empty page asking for every animation frame.
async function baseline(browser, pid) {
  const ctx = await browser.newContext(sizes.phone);
  const page = await ctx.newPage();
  await page.setContent('<canvas></canvas>');
  await page.waitForTimeout(2000);
  const idle = await rendererShare(pid);
  await page.evaluate(() => {
    const tick = () => requestAnimationFrame(tick);
    tick();
  });
  const raf = await rendererShare(pid);
  console.log(`  for comparison, renderer: empty page ${idle.renderer.toFixed(1)} %, empty page with a requestAnimationFrame loop ${raf.renderer.toFixed(1)} %`);
  await ctx.close();
}

// Ten still seconds: the frame callbacks and what each process kind costs.
async function still(page, pid, goal) {
  await page.waitForTimeout(3000);
  await page.evaluate(() => window.qmTest.resetFrames());
  const share = await rendererShare(pid);
  const f = await page.evaluate(() => window.qmTest.frames());
  console.log(`  ${f.callbacks} frame callbacks, ${f.drawn} drawn (${f.callbacks - f.drawn} skipped drawing)`);
  for (const kind of Object.keys(share).sort()) {
    const said = kind === 'renderer' && goal ? ` (goal 3 %: ${share[kind] <= 3 ? 'met' : 'MISSED'})` : '';
    console.log(`  ${kind.padEnd(14)} ${share[kind].toFixed(1).padStart(5)} % of a core${said}`);
  }
}

async function stillMenu(browser, pid, url) {
  console.log('== a still main menu for 10 s, the music playing; goal: nothing drawn, page process CPU <= 3 % of a core');
  const { ctx, page } = await toMenu(browser, url);
  await still(page, pid, true);
  // The same with the music switched off in the settings, to tell the mixing from the page.
  await game.tap(page, 'MainUI/TopArea/SetBtn');
  await game.tap(page, 'SettingUI/Panel/Music/SwitchBtn');
  await game.tap(page, 'SettingUI/Panel/CloseBtn');
  await game.waitNode(page, 'SettingUI', (n) => !n || !n.active);
  console.log('  -- the same with the music off (settings):');
  await still(page, pid, false);
  await ctx.close();
  await baseline(browser, pid);
}

(async () => {
  download();
  const server = await start();
  const bs = await chromium.launchServer(launchOptions());
  const browser = await chromium.connect(bs.wsEndpoint());
  try {
    await firstPaint(browser, server.url);
    await levelFrames(browser, server.url);
    await stillMenu(browser, bs.process().pid, server.url);
  } finally {
    await browser.close();
    await bs.close();
    await server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
