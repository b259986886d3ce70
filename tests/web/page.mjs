// What the browser tests and benches do with a page of the game (chromium.mjs starts the browser): serve
// the built site, follow a page's console, run driver lines and wait on the game's state, touch the canvas
// as a finger does, and read a picture's colours.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from '../../web/serve.mjs';
import { phone } from './chromium.mjs';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const site = path.join(root, 'build/web');  // ./web.sh --build
export const shots = path.join(root, 'build/web-test');

// Serves DIR (the built site) on 127.0.0.1 at PORT (0: a free one): { server, url }. A folder without a
// page is an error that says how to build it.
export async function serveSite(dir = site, port = 0) {
  if (!fs.existsSync(path.join(dir, 'index.html'))) throw new Error(`${dir}/index.html is missing: build it with ./web.sh --build`);
  const server = await serve(dir, '127.0.0.1', port);
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// Every console line of PAGE as "type: text" and every uncaught error as "pageerror: message", into LINES.
export function recordConsole(page, lines) {
  page.on('console', m => lines.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', e => lines.push(`pageerror: ${e.message}`));
  return lines;
}
// The errors among console LINES: uncaught ones and those logged as errors.
export const errorsIn = lines => lines.filter(l => l.startsWith('pageerror') || l.startsWith('error: '));

// Waits until the game's main() has handed over (window.cabinetSort.startedAt), failing after SECONDS
// instead of hanging on a start that never comes.
export const gameStarted = (page, seconds = 60) =>
  page.waitForFunction(() => window.cabinetSort && window.cabinetSort.startedAt !== null, null, { timeout: seconds * 1000 });

// A driver line in the page, as `--script` would run it, and the game's state.
export const run = (page, line) => page.evaluate(l => window.cabinetSort.run(l), line);
export const state = async page => JSON.parse(await run(page, 'state'));

// Polls the game's state until CHECK(state) (which may be async) holds, and returns that state; after
// SECONDS fails naming WHAT with the last state and the last lines of LOG (the page's console).
export async function until(page, what, check, seconds = 60, log = []) {
  const end = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < end) {
    last = await state(page);
    if (await check(last)) return last;
    await page.waitForTimeout(100);
  }
  const brief = last && JSON.stringify({ panels: last.panels, gameState: last.gameState, mouseState: last.mouseState,
    held: last.held, boards: last.boards, boxes: last.boxes, cabinetYaw: last.cabinetYaw, paused: last.paused,
    power: last.power, ads: last.ads && { onScreen: last.ads.onScreen, overlay: last.ads.overlay } });
  throw new Error(`timed out waiting for ${what}; last state ${brief}\npage log:\n${log.slice(-20).join('\n')}`);
}

// The states the start of a visit passes: the consent card over the main screen, and the main screen
// itself (loaded, no card).
export const consentShown = s => s.ads.consent.form && s.panels.includes('UI_Main');
export const onMain = s => s.panels.includes('UI_Main') && !s.panels.includes('UI_Loading') && !s.ads.consent.form;

// An interface object's centre (driver pixels) once it has stopped moving: panels slide and grow as they open.
export async function restingPoint(page, objectPath) {
  let last = null, same = 0;
  for (let i = 0; i < 100 && same < 3; i++) {
    let now = null;
    try { now = await run(page, `where ${objectPath}`); } catch (e) { /* not active yet */ }
    same = now !== null && now === last ? same + 1 : 0;
    last = now;
    await page.waitForTimeout(100);
  }
  if (!last) throw new Error(`${objectPath} never became active`);
  return JSON.parse(last);
}

// Driver points are framebuffer pixels from the canvas's top-left; touches are CSS pixels (RATIO of them
// to a framebuffer pixel).
export async function toCss(page, { x, y }, ratio = phone.deviceScaleFactor) {
  const box = await page.locator('#canvas').boundingBox();
  return { x: box.x + x / ratio, y: box.y + y / ratio };
}

// Real touch events through CDP, as a phone sends them: one finger at POINTS (CSS pixels).
export const touch = (cdp, type, points) =>
  cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(p => ({ x: p.x, y: p.y, id: 1 })) });

// A tap of one finger at a driver POINT.
export async function tapAt(page, cdp, point, ratio = phone.deviceScaleFactor) {
  const p = await toCss(page, point, ratio);
  await touch(cdp, 'touchStart', [p]);
  await page.waitForTimeout(120);
  await touch(cdp, 'touchEnd', []);
  await page.waitForTimeout(120);
}

// A screenshot of PAGE (CLIP: a part of it, CSS pixels) written to build/web-test/FILE; returns the PNG.
export async function screenshot(page, file, clip = undefined) {
  fs.mkdirSync(shots, { recursive: true });
  return page.screenshot({ path: path.join(shots, file), clip });
}

// A picture (PNG bytes or an address) decoded in PAGE: its size, the alpha at its top-left corner and at
// its centre, and over every STEP-th pixel the distinct colours, the mean colour and how far the
// brightness strays from its mean (0: one flat colour).
export async function pictureStats(page, png, step = 1) {
  const src = Buffer.isBuffer(png) ? 'data:image/png;base64,' + png.toString('base64') : png;
  return page.evaluate(async ({ src, step }) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const colours = new Set();
    const mean = [0, 0, 0];
    let sum = 0, sum2 = 0, n = 0;
    for (let i = 0; i < px.length; i += 4 * step) {
      colours.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
      for (let k = 0; k < 3; k++) mean[k] += px[i + k];
      const l = 0.3 * px[i] + 0.59 * px[i + 1] + 0.11 * px[i + 2];
      sum += l; sum2 += l * l; n++;
    }
    const centre = ((c.height >> 1) * c.width + (c.width >> 1)) * 4;
    return { width: c.width, height: c.height, cornerAlpha: px[3], centreAlpha: px[centre + 3], colours: colours.size,
      mean: mean.map(v => Math.round(v / n)), deviation: Math.sqrt(sum2 / n - (sum / n) ** 2) };
  }, { src, step });
}
