// Frame rate of the browser build while a player turns the cabinet: Debian's Chromium (headless, WebGL 2
// on SwiftShader, as the browser test runs it) on an emulated 390×844 phone, level 30, at device pixel
// ratios 3 and 1. Each ratio gets a fresh browser; the finger swipes left and right for the measured
// seconds, and the figure is the game's frames stepped per second of wall time (every frame of a turn is
// drawn), with the median of one-second windows beside the whole run's figure.
//
//   node bench/web/fps.mjs [--site DIR] [--seconds S] [--ratios 3,1] [--shots DIR]   (after ./web.sh --build)
//
// CHROMIUM overrides the browser's path, CS_WEB_ANGLE its WebGL back end (tests/web/chromium.mjs).
// Nothing is asserted.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from '../../web/serve.mjs';
import { launchChromium, phone } from '../../tests/web/chromium.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

const args = process.argv.slice(2);
const option = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : fallback; };
const site = path.resolve(option('--site', path.join(root, 'build/web')));
const seconds = Number(option('--seconds', '8'));
const ratios = option('--ratios', '3,1').split(',').map(Number);
const shots = option('--shots', null);  // a folder for a picture of the level at each ratio

if (!fs.existsSync(path.join(site, 'index.html'))) {
  console.error(`${site}/index.html is missing: build it with ./web.sh --build`);
  process.exit(2);
}

async function measure(url, ratio) {
  const browser = await launchChromium();
  try {
    const context = await browser.newContext({ ...phone, deviceScaleFactor: ratio });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    const run = line => page.evaluate(l => window.cabinetSort.run(l), line);
    const state = async () => JSON.parse(await run('state'));
    const until = async (what, check, limit = 60) => {
      const end = Date.now() + limit * 1000;
      let last;
      while (Date.now() < end) {
        last = await state();
        if (check(last)) return last;
        await page.waitForTimeout(100);
      }
      throw new Error(`timed out waiting for ${what}; last state: panels ${last.panels}, game ${last.gameState}`);
    };
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(p => ({ x: p.x, y: p.y, id: 1 })) });
    // Driver points are framebuffer pixels from the canvas's top-left; touches are CSS pixels.
    // Where an interface object rests (panels slide and grow as they open).
    const resting = async line => {
      let last = null;
      for (let same = 0, i = 0; same < 3 && i < 100; i++) {
        let now = null;
        try { now = await run(line); } catch (e) { /* not active yet */ }
        same = now !== null && now === last ? same + 1 : 0;
        last = now;
        await page.waitForTimeout(100);
      }
      return JSON.parse(last);
    };
    const tap = async line => {
      const { x, y } = await resting(line);
      const box = await page.locator('#canvas').boundingBox();
      const p = { x: box.x + x / ratio, y: box.y + y / ratio };
      await touch('touchStart', [p]);
      await page.waitForTimeout(100);
      await touch('touchEnd', []);
    };

    await page.goto(url);
    await page.evaluate(() => window.cabinetSort.started);
    await run('ads fill all off');  // no advert over the level
    await until('the consent card', s => s.ads.consent.form);
    await tap('where GameAdvert/AdViews/m_Consent_Obj/m_Card_Obj/m_Accept_Btn_Obj');
    await until('the main screen', s => s.panels.includes('UI_Main') && !s.panels.includes('UI_Loading') && !s.ads.consent.form);
    await run('pref-set recentlevel int 30');
    await run('pref-set NewbieID int 8');  // past the tutorial, which would hold the turn
    await page.waitForTimeout(500);
    await tap('where UI_Main/m_StartGame_Btn_Obj');
    await until('level 30 in play', s => s.gameState === 'Playing' && s.boxes.length > 0);
    await page.waitForTimeout(2000);  // the fly-in over

    // Swipes: the finger goes 120 CSS pixels one way and back, a few pixels a step, without lifting.
    const box = await page.locator('#canvas').boundingBox();
    const y = box.y + box.height * 0.45, mid = box.x + box.width / 2;
    await touch('touchStart', [{ x: mid, y }]);
    const frameAt = async () => ({ frame: (await state()).frame, t: performance.now() });
    const samples = [await frameAt()];
    const end = performance.now() + seconds * 1000;
    let step = 0, nextSample = performance.now() + 1000;
    while (performance.now() < end) {
      const phase = step++ % 80;
      const x = mid + (phase < 40 ? phase : 80 - phase) * 3 - 60;
      await touch('touchMove', [{ x, y }]);
      await page.waitForTimeout(8);
      if (performance.now() >= nextSample) {
        samples.push(await frameAt());
        nextSample += 1000;
      }
    }
    samples.push(await frameAt());
    await touch('touchEnd', []);
    const s = await state();
    if (shots) {
      fs.mkdirSync(shots, { recursive: true });
      await page.waitForTimeout(500);
      await page.screenshot({ path: path.join(shots, `level-ratio${ratio}.png`) });
    }
    const windows = [];
    for (let i = 1; i < samples.length; i++)
      windows.push((samples[i].frame - samples[i - 1].frame) / ((samples[i].t - samples[i - 1].t) / 1000));
    windows.sort((a, b) => a - b);
    const whole = (samples.at(-1).frame - samples[0].frame) / ((samples.at(-1).t - samples[0].t) / 1000);
    const canvas = await page.evaluate(() => { const c = document.getElementById('canvas'); return `${c.width}x${c.height}`; });
    return { ratio, fps: whole, median: windows[Math.floor(windows.length / 2)], boxes: s.boxes.length, canvas };
  } finally {
    await browser.close();
  }
}

const server = await serve(site, '127.0.0.1', 0);
const url = `http://127.0.0.1:${server.address().port}/`;
try {
  for (const ratio of ratios) {
    const r = await measure(url, ratio);
    console.log(`level 30 (${r.boxes} boxes), 390x844 at ratio ${r.ratio} (canvas ${r.canvas}): ${r.fps.toFixed(1)} fps while turning (median of 1 s windows ${r.median.toFixed(1)})`);
  }
} finally {
  server.close();
}
