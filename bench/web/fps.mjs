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

import { launchChromium, phone } from '../../tests/web/chromium.mjs';
import * as game from '../../tests/web/page.mjs';
import { consentShown, onMain, serveSite, touch } from '../../tests/web/page.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : fallback; };
const site = path.resolve(option('--site', game.site));
const seconds = Number(option('--seconds', '8'));
const ratios = option('--ratios', '3,1').split(',').map(Number);
const shots = option('--shots', null);  // a folder for a picture of the level at each ratio

async function measure(url, ratio) {
  const browser = await launchChromium();
  try {
    const context = await browser.newContext({ ...phone, deviceScaleFactor: ratio });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    const run = line => game.run(page, line);
    const state = () => game.state(page);
    const until = (what, check) => game.until(page, what, check);
    // Taps where an interface object rests (panels slide and grow as they open).
    const tap = async objectPath => game.tapAt(page, cdp, await game.restingPoint(page, objectPath), ratio);

    await page.goto(url);
    await game.gameStarted(page);
    await run('ads fill all off');  // no advert over the level
    await until('the consent card', consentShown);
    await tap('GameAdvert/AdViews/m_Consent_Obj/m_Card_Obj/m_Accept_Btn_Obj');
    await until('the main screen', onMain);
    await run('pref-set recentlevel int 30');
    await run('pref-set NewbieID int 8');  // past the tutorial, which would hold the turn
    await page.waitForTimeout(500);
    await tap('UI_Main/m_StartGame_Btn_Obj');
    await until('level 30 in play', s => s.gameState === 'Playing' && s.boxes.length > 0);
    await page.waitForTimeout(2000);  // the fly-in over

    // Swipes: the finger goes 120 CSS pixels one way and back, a few pixels a step, without lifting.
    const box = await page.locator('#canvas').boundingBox();
    const y = box.y + box.height * 0.45, mid = box.x + box.width / 2;
    await touch(cdp, 'touchStart', [{ x: mid, y }]);
    const frameAt = async () => ({ frame: (await state()).frame, t: performance.now() });
    const samples = [await frameAt()];
    const end = performance.now() + seconds * 1000;
    let step = 0, nextSample = performance.now() + 1000;
    while (performance.now() < end) {
      const phase = step++ % 80;
      const x = mid + (phase < 40 ? phase : 80 - phase) * 3 - 60;
      await touch(cdp, 'touchMove', [{ x, y }]);
      await page.waitForTimeout(8);
      if (performance.now() >= nextSample) {
        samples.push(await frameAt());
        nextSample += 1000;
      }
    }
    samples.push(await frameAt());
    await touch(cdp, 'touchEnd', []);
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

const { server, url } = await serveSite(site).catch(e => {
  console.error(e.message);
  process.exit(2);
});
try {
  for (const ratio of ratios) {
    const r = await measure(url, ratio);
    console.log(`level 30 (${r.boxes} boxes), 390x844 at ratio ${r.ratio} (canvas ${r.canvas}): ${r.fps.toFixed(1)} fps while turning (median of 1 s windows ${r.median.toFixed(1)})`);
  }
} finally {
  server.close();
}
