// The page as an installed phone app: manifest, icons and service worker (installable), the files sent
// compressed and cached, an offline start that plays level 1, a new build taken on the next start, the
// notch and home indicator kept clear, and a phone turned sideways.
//
//   node --test tests/web/pwa.test.mjs        (build first: ./web.sh --build)
//
// The site is served from a copy of build/web, so the test can put a second build in its place. One
// browser profile on disk (installing needs one) carries the service worker from test to test, as a
// player's phone would. Screenshots go to build/web-test/.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { packageSite } from '../../web/package.mjs';

import { launchChromium, launchProfile, phone } from './chromium.mjs';
import { consentShown, errorsIn, gameStarted as started, onMain, recordConsole, root, run as runIn, screenshot, serveSite,
  site, state as stateIn } from './page.mjs';
import * as game from './page.mjs';

let server, url, served, scratch, profile, page, cdp;
let consoleLines = [];

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `${site}/index.html is missing: build it with ./web.sh --build`);
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'cabinet-sort-pwa-'));
  served = path.join(scratch, 'site');
  fs.cpSync(site, served, { recursive: true });
  ({ server, url } = await serveSite(served));
  profile = await launchProfile(path.join(scratch, 'profile'));
  page = profile.pages()[0] || (await profile.newPage());
  recordConsole(page, consoleLines);
  cdp = await profile.newCDPSession(page);
});

after(async () => {
  if (profile) await profile.close();
  if (server) server.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

const untilIn = (p, what, check, seconds = 60) => game.until(p, what, check, seconds, consoleLines);

// The service worker of BUILD controls the page and holds the build's files.
async function offlineReady(p, build) {
  const end = Date.now() + 60000;
  let last;
  while (Date.now() < end) {
    last = await p.evaluate(async () => ({ controlled: !!navigator.serviceWorker.controller, caches: await caches.keys() }));
    if (last.controlled && last.caches.length === 1 && last.caches[0] === 'cabinet-sort-' + build) return;
    await p.waitForTimeout(250);
  }
  throw new Error(`the service worker of build ${build} did not take over: ${JSON.stringify(last)}`);
}

// The cabinet turned to about YAW degrees by short drags, as a finger would (the driver's fixed frames),
// or until DONE(state) says the turn is enough (the tutorial's step ends and stops the turning).
async function turnTo(p, yaw, done = () => false) {
  for (let i = 0; i < 60; i++) {
    const s = await stateIn(p);
    const diff = ((yaw - s.cabinetYaw + 540) % 360) - 180;
    if (Math.abs(diff) < 10 || done(s)) return;
    const step = Math.max(20, Math.min(120, Math.abs(diff) * 3));
    const x = 585;
    await runIn(p, `drag ${x} 1300 ${diff > 0 ? x - step : x + step} 1300 8`);
    await runIn(p, 'frames 40');
  }
  throw new Error(`the cabinet did not turn to ${yaw}`);
}

// Level 1, the tutorial, played to the win by the tutorial's moves (driver taps where a player taps).
async function playLevelOne(p) {
  await runIn(p, 'wait 1');  // the consent card fades out
  await runIn(p, 'click UI_Main/m_StartGame_Btn_Obj');
  let s = await untilIn(p, 'the tutorial level', s => s.gameState === 'Playing' && s.mouseState === 'Newbie' && s.boxes.length > 0);
  // Two kinds of goods, A and B: box 0 holds A A B, box 2 B B A.
  const [a, , b] = s.boxes[0].slots;
  assert.deepEqual(s.boxes.map(b => b.slots), [[a, a, b], [-1, -1, -1], [b, b, a]]);
  await runIn(p, 'tap-model 0 2');
  await untilIn(p, 'the model in hand', s => s.held === b);
  await runIn(p, 'tap-board 0');
  await untilIn(p, 'the turn step', s => s.mouseState === 'NewbieRotate');
  await turnTo(p, 120, s => s.mouseState === 'Newbie');
  await untilIn(p, 'the turn to end the step', s => s.mouseState === 'Newbie', 20);
  for (const [line, what, check] of [
    ['tap-model 2 2', 'the model in hand', s => s.held === a],
    ['tap-board 1', 'board 1 taken', s => s.boards.some(b => b.id === 1 && b.occupied) && s.held === -1],
    ['tap-board 0', 'board 0 picked up', s => s.held === b],
    ['tap-box 2', 'box 2 complete', s => s.boxes.some(b => b.id === 2 && b.complete) && s.mouseState === 'Free'],
  ]) {
    await runIn(p, line);
    await untilIn(p, what, check, 20);
  }
  // The completed box plays out before the next pick-up is taken.
  await runIn(p, 'wait 1');
  await runIn(p, 'tap-board 1');
  await untilIn(p, 'the parked model in hand', s => s.held === a, 20);
  await turnTo(p, 0);
  await runIn(p, 'tap-box 0');
  return untilIn(p, 'the win', s => s.gameState === 'Result', 30);
}

let firstBuild;

test('the page is installable: its manifest, icons and service worker', async () => {
  await page.goto(url);
  await started(page);
  firstBuild = await page.evaluate(() => window.cabinetSort.build);
  assert.match(firstBuild, /^[0-9a-f]{12}$/, 'a packaged build has a version');
  await offlineReady(page, firstBuild);

  const { errors, data, url: manifestUrl } = await cdp.send('Page.getAppManifest');
  assert.deepEqual(errors, []);
  assert.equal(new URL(manifestUrl).pathname, '/manifest.webmanifest');
  const manifest = JSON.parse(data);
  for (const [key, value] of Object.entries({ name: 'Cabinet Sort', short_name: 'Cabinet Sort', display: 'standalone',
    orientation: 'portrait', theme_color: '#1a1a1f', background_color: '#1a1a1f', start_url: './' }))
    assert.equal(manifest[key], value, `manifest ${key}`);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'Chromium would offer to install the page');

  // Every icon is the size it claims; the maskable one is opaque to its corners (a launcher's mask cuts
  // it), the others are rounded.
  const icons = manifest.icons.map(i => ({ ...i, src: new URL(i.src, manifestUrl).href }));
  const appleHref = await page.evaluate(() => document.querySelector('link[rel=apple-touch-icon]').href);
  icons.push({ src: appleHref, sizes: '180x180', purpose: 'apple' });
  const seen = new Set();
  for (const icon of icons) {
    const pic = await game.pictureStats(page, icon.src);
    assert.equal(`${pic.width}x${pic.height}`, icon.sizes, icon.src);
    assert.equal(pic.centreAlpha, 255, `${icon.src} is drawn`);
    assert.equal(pic.cornerAlpha, icon.purpose === 'any' ? 0 : 255, `${icon.src}'s corner`);
    seen.add(`${icon.sizes} ${icon.purpose}`);
  }
  for (const need of ['192x192 any', '512x512 any', '512x512 maskable', '180x180 apple']) assert.ok(seen.has(need), need);

  // Installed and started from the home screen: the app's own window (headless Chromium opens it as a
  // page of the profile).
  const manifestId = new URL(manifest.id, manifestUrl).href;
  await cdp.send('PWA.install', { manifestId, installUrlOrBundleUrl: url });
  // One game per profile: the browser tab leaves it to the app.
  await page.goto('about:blank');
  const opened = profile.waitForEvent('page', { timeout: 30000 });
  await cdp.send('PWA.launch', { manifestId });
  const app = await opened;
  await started(app);
  await untilIn(app, 'the consent card in the installed app', consentShown);
  await screenshot(app, 'pwa-installed.png');
  await app.close();
});

// One GET of the served copy: status, headers and the body as it came.
function get(file, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url + file, { headers }, res => {
      const chunks = [];
      res.on('data', c => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

test('files arrive compressed, hashed names are cached for good and the page is revalidated', async () => {
  const files = Object.values(JSON.parse(fs.readFileSync(path.join(served, 'sw.js'), 'utf8')
    .match(/const BUILD = (\{.*\});/)[1]).files);
  const sizes = { raw: 0, br: 0, gzip: 0 };
  for (const file of ['index.html', 'sw.js', ...files]) {
    const raw = fs.readFileSync(path.join(served, file));
    const br = await get(file, { 'Accept-Encoding': 'gzip, deflate, br' });
    assert.equal(br.status, 200, file);
    assert.equal(br.headers['content-encoding'], 'br', file);
    assert.equal(br.headers.vary, 'Accept-Encoding', file);
    assert.ok(zlib.brotliDecompressSync(br.body).equals(raw), `${file} decompresses to the file`);
    const gz = await get(file, { 'Accept-Encoding': 'gzip' });
    assert.equal(gz.headers['content-encoding'], 'gzip', file);
    assert.ok(zlib.gunzipSync(gz.body).equals(raw), `${file} (gzip)`);
    const plain = await get(file, { 'Accept-Encoding': 'br;q=0, identity' });
    assert.equal(plain.headers['content-encoding'], undefined, `${file}: br refused, none accepted`);
    assert.ok(plain.body.equals(raw), file);
    const hashed = /\.[0-9a-f]{12}\./.test(file);
    assert.equal(br.headers['cache-control'], hashed ? 'public, max-age=31536000, immutable' : 'no-cache', file);
    sizes.raw += raw.length;
    sizes.br += br.body.length;
    sizes.gzip += gz.body.length;
  }
  const wasm = files.find(f => f.endsWith('.wasm'));
  assert.equal((await get(wasm)).headers['content-type'], 'application/wasm');
  assert.equal((await get('manifest.webmanifest')).headers['content-type'], 'application/manifest+json');
  // The page is asked for again on every start and answered "not modified" while it is the same.
  const first = await get('index.html', { 'Accept-Encoding': 'br' });
  const again = await get('index.html', { 'Accept-Encoding': 'br', 'If-None-Match': first.headers.etag });
  assert.equal(again.status, 304);
  assert.equal(again.body.length, 0);
  assert.equal((await get('../../etc/passwd')).status, 404);
  // The browser got the big files compressed on its first visit.
  const entries = await page.evaluate(() => performance.getEntriesByType('resource')
    .filter(e => /cabinet-sort\./.test(e.name)).map(e => ({ name: e.name, encoded: e.encodedBodySize, decoded: e.decodedBodySize })));
  for (const e of entries) assert.ok(e.encoded > 0 && e.encoded < e.decoded * 0.5, `${e.name} came compressed: ${JSON.stringify(e)}`);
  console.log(`download of a first visit: ${sizes.raw} bytes raw, ${sizes.br} brotli, ${sizes.gzip} gzip`);
});

// No network: the server is down (connections refused), as for a phone out of reach of it.
async function offline(fn) {
  const port = server.address().port;
  server.closeAllConnections();
  await new Promise(resolve => server.close(resolve));
  try {
    await fn();
  } finally {
    ({ server } = await serveSite(served, port));
  }
}

test('offline after one visit the game starts and plays level 1', async () => {
  await offline(async () => {
    const fromNetwork = [];
    page.on('requestfailed', r => fromNetwork.push(`failed ${r.url()}`));
    await page.goto(url);
    await started(page);
    assert.equal(await page.evaluate(() => window.cabinetSort.build), firstBuild);
    await untilIn(page, 'the consent card, offline', consentShown);
    await runIn(page, 'ads consent decline');
    await untilIn(page, 'the main screen, offline', onMain);
    const won = await playLevelOne(page);
    assert.equal(won.gameState, 'Result');
    await screenshot(page, 'pwa-offline.png');
    assert.deepEqual(fromNetwork, []);
  });
});

test('a new build replaces the old one on the next start, never mixing the two', async () => {
  // Build two: the same game with a changed script, put up in place of build one.
  const built = path.join(scratch, 'built2');
  fs.cpSync(path.join(root, 'build/web-cmake/web-built'), built, { recursive: true });
  fs.appendFileSync(path.join(built, 'cabinet-sort.js'), '\n// build two\n');
  const two = await packageSite({ webSrc: path.join(root, 'build/web-cmake/web-page'), built,
    iconsDir: path.join(root, 'build/web-cmake/web-icons'), site: served,
    extras: { 'third-party-notices.txt': path.join(root, 'assets/Licences/ThirdPartyNotices.txt') } });
  assert.notEqual(two.version, firstBuild);

  // The next start runs build two, with build two's files only.
  await page.reload();
  await started(page);
  assert.equal(await page.evaluate(() => window.cabinetSort.build), two.version);
  const loaded = async () => page.evaluate(() => performance.getEntriesByType('resource').map(e => new URL(e.name).pathname.slice(1))
    .filter(n => /^cabinet-sort\./.test(n)));
  assert.deepEqual((await loaded()).sort(), [two.names['cabinet-sort.data'], two.names['cabinet-sort.js'],
    two.names['cabinet-sort.wasm']].sort());
  // Its service worker takes over and drops build one's cache; offline, build two starts.
  await offlineReady(page, two.version);
  await offline(async () => {
    await page.reload();
    await started(page);
    assert.equal(await page.evaluate(() => window.cabinetSort.build), two.version);
    assert.ok((await loaded()).includes(two.names['cabinet-sort.js']));
    await untilIn(page, 'the main screen of build two, offline', s => s.panels.includes('UI_Main') && !s.panels.includes('UI_Loading'));
  });
});

// Pixels of the phone's framebuffer (CSS pixels × 3) under the notch and the home indicator.
const insets = { top: 47, bottom: 34, left: 0, right: 0 };

// Every active button and label lies clear of the insets (full-screen catchers and backgrounds aside).
async function clearOfInsets(p, where) {
  const r = JSON.parse(await runIn(p, 'ui-rects'));
  const [w, h] = r.screen;
  assert.deepEqual(r.safeInsets, [insets.left * 3, insets.top * 3, insets.right * 3, insets.bottom * 3], 'the game got the insets');
  const under = r.items.filter(i => !(i.w >= w * 0.99 && i.h >= h * 0.5))
    .filter(i => i.y < insets.top * 3 - 0.5 || i.y + i.h > h - insets.bottom * 3 + 0.5);
  assert.deepEqual(under.map(i => `${i.path} ${i.kind} y ${i.y}..${i.y + i.h}`), [], `${where}: under the notch or home indicator`);
  assert.ok(r.items.length > 3, `${where}: buttons and labels on screen`);
}

test('with a notch and a home indicator no button or text lies under them; sideways, the turn card', async () => {
  const browser = await launchChromium();
  try {
    // A German phone: the page's card speaks the game's language.
    const context = await browser.newContext({ ...phone, locale: 'de-DE' });
    const p = await context.newPage();
    recordConsole(p, consoleLines);
    const c = await context.newCDPSession(p);
    await c.send('Emulation.setSafeAreaInsetsOverride', { insets });
    await p.goto(url);
    await started(p);
    await untilIn(p, 'the consent card', consentShown);
    await clearOfInsets(p, 'the consent card');
    await runIn(p, 'ads consent accept');
    await untilIn(p, 'the main screen', onMain);
    await clearOfInsets(p, 'the main screen');
    await screenshot(p, 'pwa-insets-main.png');
    await runIn(p, 'click UI_Main/m_StartGame_Btn_Obj');
    await untilIn(p, 'the level', s => s.gameState === 'Playing' && s.boxes.length > 0);
    await runIn(p, 'wait 1');
    await clearOfInsets(p, 'the level');
    await screenshot(p, 'pwa-insets-level.png');

    // Sideways: the card over the paused game; upright again, the game goes on.
    await p.setViewportSize({ width: 844, height: 390 });
    await p.waitForFunction(() => document.getElementById('turn-text').textContent !== '', null, { timeout: 20000 });
    const german = fs.readFileSync(path.join(root, 'assets/Language/German.txt'), 'utf8').match(/^txt_web_turn_phone=(.*)$/m)[1];
    assert.equal(await p.locator('#turn-text').innerText(), german);
    assert.ok(await p.locator('#turn').isVisible());
    assert.equal((await stateIn(p)).paused, true, 'the game pauses under the card');
    await screenshot(p, 'pwa-landscape.png');
    await p.setViewportSize(phone.viewport);
    await p.waitForFunction(() => !document.getElementById('turn').classList.contains('shown'));
    await untilIn(p, 'the game to go on', s => s.paused === false, 10);
    await context.close();

    // A tablet plays upright at its full size, and sideways letterboxed, with no card.
    const tablet = await browser.newContext({ viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    const t = await tablet.newPage();
    await t.goto(url);
    await started(t);
    assert.deepEqual(await t.locator('#canvas').boundingBox(), { x: 0, y: 0, width: 820, height: 1180 });
    await t.setViewportSize({ width: 1180, height: 820 });
    await t.waitForTimeout(300);
    assert.equal(await t.locator('#turn').isVisible(), false);
    assert.equal((await t.locator('#canvas').boundingBox()).height, 820);
    await tablet.close();
  } finally {
    await browser.close();
  }
});

test('the first touch asks for the full screen and an upright lock; a running level keeps the screen on', async () => {
  // The installed page of the first tests, back on the main screen after its new build.
  const c = cdp;
  await c.send('Browser.setPermission', { permission: { name: 'screen-wake-lock' }, setting: 'granted' }).catch(() => {});
  await page.goto(url);
  await started(page);
  const s = await untilIn(page, 'the main screen', s => onMain(s) || consentShown(s));
  if (s.ads.consent.form) await runIn(page, 'ads consent decline');
  await untilIn(page, 'the main screen', onMain);
  // No advert over the start button (a start may open one).
  await runIn(page, 'ads fill all off');
  if ((await stateIn(page)).ads.onScreen) await runIn(page, 'ads close');
  // A touch on the sky of the main screen, which does nothing in the game.
  const point = { x: 195, y: 260, id: 1 };
  await c.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
  await page.waitForTimeout(120);
  await c.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForFunction(() => window.cabinetSort.screenRequests.length >= 2, null, { timeout: 10000 }).catch(() => {});
  const requests = await page.evaluate(() => window.cabinetSort.screenRequests);
  console.log(`first touch: ${requests.join(', ')}`);
  assert.ok(requests[0] === 'fullscreen' || /^no fullscreen/.test(requests[0]), `asked for the full screen: ${requests}`);
  assert.ok(requests.some(r => /portrait/.test(r)), `asked for the upright lock: ${requests}`);
  assert.equal(await page.evaluate(() => window.cabinetSort.wakeLocked()), false, 'no wake lock on the main screen');
  await runIn(page, 'wait 1');
  await runIn(page, 'click UI_Main/m_StartGame_Btn_Obj');
  await untilIn(page, 'the level', s => s.gameState === 'Playing' && s.boxes.length > 0);
  await page.waitForFunction(() => window.cabinetSort.wakeLocked(), null, { timeout: 10000 });
  await runIn(page, 'pause');
  await page.waitForFunction(() => !window.cabinetSort.wakeLocked(), null, { timeout: 10000 });
  await runIn(page, 'resume');
  await page.waitForFunction(() => window.cabinetSort.wakeLocked(), null, { timeout: 10000 });
  assert.deepEqual(errorsIn(consoleLines), []);
});
