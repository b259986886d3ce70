// Start-up of the browser build on the emulated phone: how soon a first visit shows an interactive consent
// card, how soon a return visit shows the interactive main screen, and the longest frame of a first visit
// after its first frame, at normal speed and with the CPU slowed (Chromium's emulation, as on a cheap phone).
//
//   node bench/web/start.mjs [--site DIR] [--runs N] [--slow RATE,...] [--trace FILE] [--verbose]
//
// DIR defaults to build/web (./web.sh --build); RATE to 1,4. A first visit is a fresh profile: the page
// is opened, the consent card waited for and accepted, and frames are watched until every sound and
// music clip is made (or --watch seconds at normal speed, scaled by the rate, when the build cannot say).
// The return visit reloads the same profile once its save is written. A frame is the time between two
// of the page's animation frames, so anything that holds the main thread counts, and so does the GPU; a
// main-thread frame is a long animation frame as the browser reports it (over 50 ms). --trace writes a
// Chromium performance trace of the first run (open it in the browser's performance panel); --verbose
// lists every long frame with the scripts that ran in it. Each run also says how long the frame that first
// showed the main screen took (the longest frame between the last look at the game's state without it and
// the first with it), and when the warm-up of the main screen's sprites and labels behind the loading panel
// was done (or what it had left when the panel closed).
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from '../../web/serve.mjs';
import { launchChromium, phone } from '../../tests/web/chromium.mjs';
import { consentShown as onCard, onMain } from '../../tests/web/page.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const args = process.argv.slice(2);
const option = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : fallback; };
const site = path.resolve(option('--site', path.join(root, 'build/web')));
const runs = Number(option('--runs', '3'));
const rates = option('--slow', '1,4').split(',').map(Number);
const watch = Number(option('--watch', '12'));
const traceFile = option('--trace', null);
const verbose = args.includes('--verbose');

if (!fs.existsSync(path.join(site, 'index.html'))) {
  console.error(`${site}/index.html is missing: build it with ./web.sh --build`);
  process.exit(1);
}

// Every animation frame's start and length, from the first script of the page on; and the long animation
// frames the browser reports (their main-thread work: scripts, style, layout and paint, without the
// wait for the GPU, which in a software-drawn headless browser on a busy machine is most of a frame).
function recordFrames() {
  window.benchFrames = [];
  window.benchLong = [];
  new PerformanceObserver(list => {
    for (const e of list.getEntries()) window.benchLong.push([e.startTime, e.duration, e.scripts.map(s => `${s.invoker} ${Math.round(s.duration)}`).join(', ')]);
  }).observe({ type: 'long-animation-frame', buffered: true });
  let last = null;
  const tick = t => {
    if (last !== null) window.benchFrames.push([last, t - last]);
    last = t;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

async function visit(browser, rate, trace) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  if (rate !== 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await page.addInitScript(recordFrames);
  const run = line => page.evaluate(l => window.cabinetSort.run(l), line);
  // The warm-up behind the loading panel (builds that report it): when it had nothing left to make,
  // and what it had left at the last look while the panel showed.
  let warmDoneAt = null, warmLeft = null;
  // The last look without the main screen and the first with it: the frame that first drew it is between.
  let mainHidden = 0, mainShown = null;
  const state = async () => {
    const [text, now] = await page.evaluate(async l => [await window.cabinetSort.run(l), performance.now()], 'state');
    const s = JSON.parse(text);
    if (mainShown === null) {
      if (s.panels.includes('UI_Main')) mainShown = now; else mainHidden = now;
    }
    if (s.warm && s.panels.includes('UI_Loading')) {
      warmLeft = s.warm.pending;
      if (warmDoneAt === null && s.warm.requests > 0 && s.warm.pending === 0) warmDoneAt = Math.round(now);
    }
    return s;
  };
  const until = async (what, check, seconds = 120) => {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      const s = await state();
      if (check(s)) return Math.round(await page.evaluate(() => performance.now()));
      await page.waitForTimeout(50);
    }
    throw new Error(`timed out waiting for ${what}`);
  };
  if (trace) await browser.startTracing(page, { path: trace, screenshots: false });

  await page.goto(`${url}`);
  await page.evaluate(() => window.cabinetSort.started);
  const card = await until('the consent card', onCard);
  const warm = warmLeft === null ? 'not reported' : warmDoneAt !== null ? `done at ${warmDoneAt} ms` :
    `${warmLeft} textures left when the loading panel closed`;
  const where = JSON.parse(await run('where GameAdvert/AdViews/m_Consent_Obj/m_Card_Obj/m_Accept_Btn_Obj'));
  const box = await page.locator('#canvas').boundingBox();
  await page.touchscreen.tap(box.x + where.x / phone.deviceScaleFactor, box.y + where.y / phone.deviceScaleFactor);
  await until('the main screen after consent', onMain);
  // Frames until every clip is made (builds that cannot tell: a fixed watch).
  let pending = null;
  try { pending = Number(await run('clips-pending')); } catch (e) { /* an older build */ }
  if (pending === null) {
    await page.waitForTimeout(watch * rate * 1000);
  } else {
    const end = Date.now() + 300 * 1000;
    while (Number(await run('clips-pending')) > 0 && Date.now() < end) await page.waitForTimeout(200);
    await page.waitForTimeout(500);
  }
  if (trace) await browser.stopTracing();
  const { frames, startedAt, long } = await page.evaluate(() => ({ frames: window.benchFrames, startedAt: window.cabinetSort.startedAt, long: window.benchLong }));
  // The game's first frame is the first animation frame to start after main() handed over.
  const afterStart = frames.filter(([t]) => t >= startedAt);
  const firstFrame = afterStart.length ? afterStart[0][1] : NaN;
  const rest = afterStart.slice(1);
  let longest = [0, 0];
  for (const f of rest) if (f[1] > longest[1]) longest = f;
  const over = rest.filter(f => f[1] > 100).length;
  // The frame that first showed the main screen: the longest that ended between the two looks.
  let showing = [0, 0];
  for (const f of rest) if (f[0] + f[1] > mainHidden && f[0] <= mainShown && f[1] > showing[1]) showing = f;
  // The longest main-thread frame after the game's first (which starts within a frame of main's end).
  const firstAt = afterStart.length ? afterStart[0][0] + afterStart[0][1] : startedAt;
  let work = [0, 0];
  for (const f of long) if (f[0] >= firstAt && f[1] > work[1]) work = f;
  const mainRun = long.find(f => f[0] <= startedAt && f[0] + f[1] >= startedAt);
  if (verbose) for (const f of long) console.log(`    long frame at ${Math.round(f[0])} ms: ${Math.round(f[1])} ms (${f[2]})`);

  await page.waitForFunction(() => !window.cabinetSort.persisting(), null, { timeout: 60000 });
  await page.reload();
  await page.evaluate(() => window.cabinetSort.started);
  const main = await until('the main screen on the return visit', onMain);
  await context.close();
  return { card, main, startedAt: Math.round(startedAt), firstFrame: Math.round(firstFrame), longest: Math.round(longest[1]),
    longestAt: Math.round(longest[0]), over, frames: rest.length, work: Math.round(work[1]), workAt: Math.round(work[0]),
    mainRun: mainRun ? Math.round(mainRun[1]) : 0, warm, showing: Math.round(showing[1]),
    showingAt: Math.round(showing[0]) };
}

const server = await serve(site, '127.0.0.1', 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchChromium();
try {
  console.log(`site ${site}, ${runs} runs per rate`);
  for (const rate of rates) {
    const results = [];
    for (let i = 0; i < runs; i++) {
      const r = await visit(browser, rate, traceFile && i === 0 && rate === rates[0] ? traceFile : null);
      results.push(r);
      console.log(`  cpu ${rate}x run ${i + 1}: consent card ${r.card} ms, return main screen ${r.main} ms; ` +
        `main() done ${r.startedAt} ms (its task ${r.mainRun} ms), first frame ${r.firstFrame} ms; later: longest ` +
        `main-thread frame ${r.work} ms (at ${r.workAt} ms), longest frame ${r.longest} ms (at ${r.longestAt} ms), ` +
        `${r.over} of ${r.frames} frames over 100 ms; the frame that first showed the main screen ${r.showing} ms ` +
        `(at ${r.showingAt} ms); warm-up ${r.warm}`);
    }
    const median = key => results.map(r => r[key]).sort((a, b) => a - b)[Math.floor(results.length / 2)];
    const max = key => Math.max(...results.map(r => r[key]));
    console.log(`cpu ${rate}x: consent card median ${median('card')} ms (max ${max('card')}), return main screen ` +
      `median ${median('main')} ms (max ${max('main')}); after the first frame the longest main-thread frame ` +
      `median ${median('work')} ms (max ${max('work')}), the longest frame median ${median('longest')} ms ` +
      `(max ${max('longest')}), the frame that first showed the main screen median ${median('showing')} ms ` +
      `(max ${max('showing')})`);
  }
} finally {
  await browser.close();
  server.close();
}
