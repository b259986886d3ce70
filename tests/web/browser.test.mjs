// The browser build on an emulated phone: Debian's Chromium (headless, WebGL 2 on SwiftShader) driven by
// playwright-core (started by chromium.mjs), 390×844 CSS pixels at a device pixel ratio of 3, touch, mobile.
//
//   node --test tests/web/browser.test.mjs        (build first: ./web.sh --build)
//
// One browser profile for the whole file, so the saved data carries from test to test as it would for a
// player: first visit (consent card, loading, main screen), the tutorial level won with real touch
// events, a reload that keeps the progress, the page hidden and shown, and a picture of a level.
// Screenshots go to build/web-test/. CHROMIUM overrides the browser's path; CS_WEB_ANGLE picks ANGLE's back
// end for that flow (swiftshader, the default, or gl-egl for Mesa's GL); the idle picture is checked on both.
import { after, afterEach, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { angleArgs, argsFor, launchChromium, phone } from './chromium.mjs';
import * as game from './page.mjs';
import { consentShown, onMain, recordConsole, screenshot, serveSite, touch } from './page.mjs';

let server, browser, context, page, cdp, url;
let consoleLines = [];

before(async () => {
  ({ server, url } = await serveSite());
  browser = await launchChromium();
  context = await browser.newContext(phone);
  page = await context.newPage();
  // Counts the vibrations the page asks for (a headless browser has no vibrator to ask).
  await page.addInitScript(() => {
    window.testVibrations = [];
    navigator.vibrate = ms => { window.testVibrations.push(ms); return true; };
  });
  recordConsole(page, consoleLines);
  cdp = await context.newCDPSession(page);
});

// A clean run logs no warning or error: each test fails on any console warning or error it provoked and
// did not declare with expectConsole (a pattern of the line it means to provoke).
let consoleChecked = 0, consoleExpected = [];
const expectConsole = pattern => consoleExpected.push(pattern);
afterEach(() => {
  const lines = consoleLines.slice(consoleChecked);
  consoleChecked = consoleLines.length;
  const expected = consoleExpected;
  consoleExpected = [];
  const unexpected = lines.filter(l => /^(warning|error|assert|pageerror):/.test(l) && !expected.some(p => p.test(l)));
  assert.deepEqual(unexpected, [], 'console warnings or errors nobody expected');
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// The page of the game in play (a later test moves to a second tab).
const run = line => game.run(page, line);
const state = () => game.state(page);
const until = (what, check, seconds = 60) => game.until(page, what, check, seconds, consoleLines);
const restingPoint = objectPath => game.restingPoint(page, objectPath);
const tapAt = point => game.tapAt(page, cdp, point);
async function tapLine(whereLine) {
  await tapAt(JSON.parse(await run(whereLine)));
}
// Waits for the cabinet to stop turning, so the next point asked for is where the goods stay.
async function settled() {
  let yaw = null, same = 0;
  await until('the cabinet to stop turning', s => {
    same = s.cabinetYaw === yaw ? same + 1 : 0;
    yaw = s.cabinetYaw;
    return same >= 4;
  }, 20);
}

// Waits until the game has run N more frames.
async function frames(n) {
  const start = (await state()).frame;
  await until(`${n} frames`, s => s.frame >= start + n, 20);
}

// Swipes the cabinet round to about YAW degrees as a player does, watching it turn: the finger moves a
// little each frame (to the left turns it one way, to the right the other) until the cabinet faces
// about the right way, rests, and lifts. The turn per pixel follows the frame time, which is uneven
// in a software-drawn headless browser, so no fixed swipe length would do.
async function turnTo(yaw) {
  await settled();
  const width = (await page.locator('#canvas').boundingBox()).width;
  const y = 1300 / phone.deviceScaleFactor;
  let x = width / 2;
  await touch(cdp, 'touchStart', [{ x, y }]);
  await frames(2);
  for (let step = 0; step < 400; step++) {
    const diff = ((yaw - (await state()).cabinetYaw + 540) % 360) - 180;
    if (Math.abs(diff) < 10) break;
    if (x < 20 || x > width - 20) {  // the edge of the screen: lift and start again from the middle
      await touch(cdp, 'touchEnd', []);
      await frames(2);
      x = width / 2;
      await touch(cdp, 'touchStart', [{ x, y }]);
      await frames(2);
    }
    x += diff > 0 ? -3 : 3;
    await touch(cdp, 'touchMove', [{ x, y }]);
    await frames(2);
  }
  await frames(2);
  await touch(cdp, 'touchEnd', []);
  await settled();
}

// The page's own timing: milliseconds since navigation when the check first held.
async function msSinceNavigation() {
  return page.evaluate(() => Math.round(performance.now()));
}

async function waitForPersisted() {
  await page.waitForFunction(() => !window.cabinetSort.persisting(), null, { timeout: 20000 });
}

// A picture of the whole page: its size, how many distinct colours, and how far it is from one flat colour.
const screenshotStats = async file => game.pictureStats(page, await screenshot(page, file), 97);

test('first visit: the loading screen, the consent card, then the main screen', async () => {
  await page.goto(url);
  await game.gameStarted(page);
  const seen = new Set();
  const card = await until('the consent card', s => {
    s.panels.forEach(p => seen.add(p));
    return consentShown(s);
  });
  assert.ok(seen.has('UI_Loading'), `the loading screen never showed (panels seen: ${[...seen]})`);
  const cardAt = await msSinceNavigation();
  assert.equal(card.ads.consent.status, 'required');
  await screenshotStats('consent.png');
  await tapLine('where GameAdvert/AdViews/m_Consent_Obj/m_Card_Obj/m_Accept_Btn_Obj');
  const main = await until('the main screen after consent', onMain);
  assert.equal(main.ads.consent.canRequestAds, true);
  const stats = await screenshotStats('main.png');
  assert.equal(stats.width, 1170);
  assert.equal(stats.height, 2532);
  console.log(`first visit: consent card interactive ${cardAt} ms after navigation`);
});

test('level 1, the tutorial, is won with real touch events', async () => {
  await tapLine('where UI_Main/m_StartGame_Btn_Obj');
  let s = await until('the tutorial level', s => s.gameState === 'Playing' && s.mouseState === 'Newbie' && s.boxes.length > 0);
  assert.deepEqual(s.boxes.map(b => b.slots), [[1, 1, 7], [-1, -1, -1], [7, 7, 1]]);
  // Steps 1 and 2: box 0's third model onto board 0.
  await tapLine('where-model 0 2');
  await until('the model in hand', s => s.held === 7);
  await tapLine('where-board 0');
  await until('the model parked and the turn step', s => s.boards.some(b => b.id === 0 && b.occupied) && s.mouseState === 'NewbieRotate');
  // A pinch is not a turn: the second finger stops the cabinet where it is and passes nothing.
  {
    const width = (await page.locator('#canvas').boundingBox()).width;
    const y = 1300 / phone.deviceScaleFactor;
    const fingers = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(p => ({ ...p })) });
    const a = { x: width / 2, y, id: 1 }, b = { x: width / 2 + 40, y: y - 60, id: 2 };
    await fingers('touchStart', [a]);
    await frames(2);
    a.x -= 15;
    await fingers('touchMove', [a]);
    await frames(2);
    const before = (await state()).cabinetYaw;
    await fingers('touchStart', [a, b]);
    await frames(2);
    for (let i = 0; i < 10; i++) {
      a.x -= 15;
      b.x += 15;
      await fingers('touchMove', [a, b]);
      await frames(2);
    }
    await fingers('touchEnd', []);
    await frames(3);
    s = await state();
    assert.equal(s.cabinetYaw, before, 'two fingers do not turn the cabinet');
    assert.equal(s.mouseState, 'NewbieRotate', 'a pinch does not pass the turn step');
  }
  // Step 3: turn the cabinet by about 120 degrees with swipes to the left.
  await turnTo(120);
  await until('the turn to end the step', s => s.mouseState === 'Newbie', 20);
  // Steps 4 to 7: box 2's third model to board 1, board 0's model into box 2, which completes.
  await tapLine('where-model 2 2');
  await until('the model in hand', s => s.held === 1);
  await tapLine('where-board 1');
  await until('board 1 taken', s => s.boards.some(b => b.id === 1 && b.occupied) && s.held === -1);
  await tapLine('where-board 0');
  await until('board 0 picked up', s => s.held === 7);
  await tapLine('where-box 2');
  await until('box 2 complete and free play', s => s.boxes.some(b => b.id === 2 && b.complete) && s.mouseState === 'Free');
  // Free play: board 1's model back into box 0 after turning back, and the level is won.
  await tapLine('where-board 1');
  await until('the parked model in hand', s => s.held === 1);
  await turnTo(0);
  await tapLine('where-box 0');
  await until('the win', s => s.gameState === 'Result', 30);
  const prefs = JSON.parse(await run('prefs'));
  assert.equal(prefs.NewbieID, 8);
  // Every haptic the game played (recorded for the driver) was also a vibration of the phone.
  const felt = JSON.parse(await run('haptics')).haptics;
  assert.ok(felt.length > 0, 'picking up and dropping goods plays haptics');
  assert.equal(await page.evaluate(() => window.testVibrations.length), felt.length);
});

test('after a reload the progress is there', async () => {
  await waitForPersisted();
  const before = JSON.parse(await run('prefs'));
  await page.reload();
  await game.gameStarted(page);
  const s = await until('the main screen after the reload', onMain);
  const mainAt = await msSinceNavigation();
  assert.equal(s.ads.consent.form, false, 'the consent answer was kept');
  const now = JSON.parse(await run('prefs'));
  // The progress: the tutorial, levels, gold and stars (counters of starts and clocks move on a launch).
  const progress = Object.keys(before).filter(k => k === 'NewbieID' || /level|gold|star|chest/i.test(k));
  assert.ok(progress.length >= 2, `progress keys in ${JSON.stringify(before)}`);
  for (const key of progress) assert.deepEqual(now[key], before[key], `saved value of ${key}`);
  assert.equal(now.NewbieID, 8);
  console.log(`second visit: main screen interactive ${mainAt} ms after navigation`);
});

// Headless Chromium never hides a page by itself: the document is made to report hidden and gets the
// event the browser sends when a phone switches apps, then shown again.
async function setHidden(hidden) {
  await page.evaluate(h => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// The bytes IndexedDB holds for the data folder's store (the database and its log).
async function storedBytesContain(text) {
  return page.evaluate(text => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const all = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAll();
      all.onerror = () => reject(all.error);
      all.onsuccess = () => {
        const needle = new TextEncoder().encode(text);
        const found = all.result.some(entry => {
          const bytes = entry.contents;
          if (!bytes) return false;
          outer: for (let i = 0; i + needle.length <= bytes.length; i++) {
            for (let j = 0; j < needle.length; j++) if (bytes[i + j] !== needle[j]) continue outer;
            return true;
          }
          return false;
        });
        open.result.close();
        resolve(found);
      };
    };
  }), text);
}

test('hiding the page pauses the game and saves the store at once; showing it resumes', async () => {
  await run('pref-set WebHiddenProbe string saved-on-hide');
  const persistedBefore = await page.evaluate(() => window.cabinetSort.persisted());
  await setHidden(true);
  let s = await state();
  assert.equal(s.paused, true);
  await waitForPersisted();
  assert.ok(await page.evaluate(n => window.cabinetSort.persisted() > n, persistedBefore), 'a copy to IndexedDB ran');
  assert.ok(await storedBytesContain('saved-on-hide'), 'the value written before hiding is in IndexedDB');
  const timeHidden = s.unscaledTime;
  await page.waitForTimeout(300);
  await setHidden(false);
  s = await until('the game to resume', s => s.paused === false, 10);
  s = await until('frames to run again', s => s.unscaledTime > timeHidden, 10);
  // Coming back from the background may show the app-open advert (when one was filled), as on a
  // phone: close it by touch.
  s = await until('an app-open advert, or none', s => s.ads.onScreen || s.unscaledTime > timeHidden + 4, 30);
  if (s.ads.onScreen) {
    assert.equal(s.ads.onScreen.format, 'app_open');
    await until('its close button', s => s.ads.onScreen && s.ads.onScreen.closeVisible, 20);
    await tapLine('where GameAdvert/AdViews/m_House_Obj/m_Close_Btn_Obj');
    await until('the advert to close', s => !s.ads.onScreen, 10);
  }
});

// Sets a text preference, and waits for a copy to IndexedDB that started after it to end.
async function setAndPersist(key, value) {
  const copies = await page.evaluate(() => window.cabinetSort.persisted());
  await run(`pref-set ${key} string ${value}`);
  await page.waitForFunction(n => window.cabinetSort.persisted() > n && !window.cabinetSort.persisting(), copies, { timeout: 20000 });
}

// The prompt's text once it shows TEXT (prompts queue, one at a time).
async function promptShows(text) {
  await until(`the prompt "${text}"`, async () => {
    try {
      return JSON.parse(await run('text UI_Prompt/m_Prompt_Obj/m_Prompt_Info_Text')).text === text;
    } catch (e) {
      return false;  // no prompt on screen yet
    }
  }, 30);
}

test('saves reach IndexedDB again after the connection closes or the storage is cleared; failing, the player is told once', async () => {
  // The connection closes under the game: the next copy reopens the database.
  await page.evaluate(() => IDBFS.dbs['/data'].close());
  await setAndPersist('WebClosedProbe', 'after-close');
  assert.ok(await storedBytesContain('after-close'), 'the save after the connection closed is in IndexedDB');
  // The site's storage is cleared, as from the browser's settings: the database is made again with
  // everything in the data folder, the progress too.
  await cdp.send('Storage.clearDataForOrigin', { origin: new URL(url).origin, storageTypes: 'indexeddb' });
  await setAndPersist('WebClearedProbe', 'after-clear');
  assert.ok(await storedBytesContain('after-clear'), 'the save after the storage was cleared is in IndexedDB');
  assert.ok(await storedBytesContain('saved-on-hide'), 'the data saved before the clear is written again');
  // IndexedDB refuses every connection: the player is told once, and again when saving works.
  expectConsole(/saving to IndexedDB failed/);
  await page.evaluate(() => {
    window.testIndexedDB = IDBFS.indexedDB;
    IDBFS.indexedDB = () => { throw new DOMException('refused by the test', 'UnknownError'); };
    IDBFS.dbs['/data'].close();
  });
  await run('pref-set WebRefusedProbe string while-refused');
  await promptShows('Progress cannot be saved');
  await page.evaluate(() => { IDBFS.indexedDB = window.testIndexedDB; });
  await promptShows('Progress is being saved again');
  await waitForPersisted();
  assert.ok(await storedBytesContain('while-refused'), 'the save made while IndexedDB refused it lands later');
});

test('a level on the phone is drawn (the screenshot is not blank)', async () => {
  const logFrom = consoleLines.length;  // earlier tests declare the errors they provoke
  await tapLine('where UI_Main/m_StartGame_Btn_Obj');
  await until('level 2', s => s.gameState === 'Playing' && s.boxes.length > 0);
  await page.waitForTimeout(1500);
  const stats = await screenshotStats('level.png');
  assert.ok(stats.colours > 50, `only ${stats.colours} colours in the level's picture`);
  assert.ok(stats.deviation > 10, `the level's picture is nearly flat (deviation ${stats.deviation.toFixed(1)})`);
  assert.deepEqual(game.errorsIn(consoleLines.slice(logFrom)), []);
});

// The 3D picture (sky, cabinet, goods) of a level at rest, where the game puts its last 3D image back
// under a changing interface (the clock ticks) instead of drawing it again, against a picture drawn while
// the cabinet turned. Each back end gets a fresh profile of its own, past the consent card and the tutorial.
// The page counts its instanced draws (every 3D draw is one), so each picture is known to show the path
// it is meant to.
async function idleScene(backEnd) {
  const b = await launchChromium(argsFor(backEnd));
  try {
    const ctx = await b.newContext(phone);
    const p = await ctx.newPage();
    await p.addInitScript(() => {
      window.testDraws3d = 0;
      const proto = WebGL2RenderingContext.prototype, draw = proto.drawElementsInstanced;
      proto.drawElementsInstanced = function (...args) { window.testDraws3d++; return draw.apply(this, args); };
    });
    const log = recordConsole(p, []);
    await p.goto(url);
    const error = await Promise.race([
      game.gameStarted(p).then(() => null),
      p.waitForFunction(() => window.cabinetSort && window.cabinetSort.error, null, { timeout: 60000 }).then(h => h.jsonValue()),
    ]);
    if (error) return { skipped: `ANGLE on ${backEnd} gives this page no WebGL 2 here: ${error}` };
    const drive = line => game.run(p, line);
    const wait = (what, check) => game.until(p, `${what} (ANGLE on ${backEnd})`, check, 60, log);
    await wait('the consent card', s => s.ads.consent.form);
    await drive('ads consent accept');
    await drive('pref-set recentlevel int 2');  // past the tutorial: the cabinet turns freely
    await drive('restart');
    await drive('ads fill all off');  // no advert over the main screen or the level
    await wait('the main screen', async s => {
      if (s.ads.onScreen) await drive('ads close');
      return s.panels.includes('UI_Main') && !s.panels.includes('UI_Loading') && !s.ads.onScreen;
    });
    await drive('click UI_Main/m_StartGame_Btn_Obj');
    await wait('a level in free play', s => s.gameState === 'Playing' && s.boxes.length > 0 && s.mouseState === 'Free');
    const draws = () => p.evaluate(() => window.testDraws3d);
    // Waits for a second without a 3D draw (the interface may change meanwhile), then takes the picture.
    const atRest = async file => {
      const end = Date.now() + 20000;
      for (let last = await draws(); Date.now() < end;) {
        await p.waitForTimeout(1000);
        const now = await draws();
        if (now === last) {
          const stats = await sceneStats(p, file);
          assert.equal(await draws(), now, `${backEnd}: the scene was drawn while ${file} was taken`);
          return stats;
        }
        last = now;
      }
      throw new Error(`${backEnd}: the level never came to rest (3D drawn every second for 20 s)`);
    };
    const start = await atRest(`idle-start-${backEnd}.png`);
    // A finger swipes back and forth across the cabinet while the picture is taken, so every frame
    // of it draws the scene.
    const cdp = await ctx.newCDPSession(p);
    const finger = (type, x, y) => touch(cdp, type, type === 'touchEnd' ? [] : [{ x, y }]);
    const y = 1300 / phone.deviceScaleFactor;
    await finger('touchStart', 195, y);
    let swiping = true;
    const swipe = (async () => {
      for (let i = 0; swiping; i++) {
        await finger('touchMove', 195 + 4 * (Math.abs((i % 40) - 20) - 10), y);  // 80 px to and fro
        await p.waitForTimeout(30);
      }
    })();
    await p.waitForTimeout(500);
    const yaw = (await game.state(p)).cabinetYaw;
    const before = await draws();
    const moving = await sceneStats(p, `moving-${backEnd}.png`);
    const drawnWhileMoving = (await draws()) - before;
    const turned = (await game.state(p)).cabinetYaw !== yaw;
    swiping = false;
    await swipe;
    await finger('touchEnd');
    assert.ok(turned && drawnWhileMoving > 0, `${backEnd}: the cabinet did not turn while its picture was taken`);
    const after = await atRest(`idle-after-${backEnd}.png`);
    return { start, moving, after };
  } finally {
    await b.close();
  }
}

// Mean colour and distinct colours of the band of the canvas the cabinet stands in (framebuffer pixels
// 700 to 1400 from the top: below the top bar and the tutorial's banner, above the boards and buttons).
async function sceneStats(p, file) {
  const box = await p.locator('#canvas').boundingBox();
  const clip = { x: box.x, y: box.y + 700 / phone.deviceScaleFactor, width: box.width, height: 700 / phone.deviceScaleFactor };
  return game.pictureStats(p, await screenshot(p, file, clip), 7);
}

for (const backEnd of Object.keys(angleArgs)) {
  test(`an idle level shows the 3D picture drawn while it moved (ANGLE on ${backEnd})`, async t => {
    const seen = await idleScene(backEnd);
    if (seen.skipped) return t.skip(seen.skipped);
    const { moving } = seen;
    console.log(`idle 3D picture on ${backEnd}: mean colour at the start ${seen.start.mean}, turning ${moving.mean}, after ${seen.after.mean}`);
    assert.ok(moving.colours > 50, `${backEnd}: only ${moving.colours} colours in the turning cabinet's picture`);
    for (const when of ['start', 'after']) {
      const idle = seen[when];
      const off = Math.max(...idle.mean.map((v, k) => Math.abs(v - moving.mean[k])));
      assert.ok(off <= 16 && idle.colours > 50,
        `${backEnd}: the idle level (${when === 'start' ? 'at its start' : 'after a turn'}) shows mean colour ` +
        `${idle.mean} in ${idle.colours} colours where the turning one showed ${moving.mean} in ${moving.colours}`);
    }
  });
}

test('the rate prompt sends five stars to the store page in a new tab', async () => {
  // No network here: the store's address answers from the test.
  await context.route('https://store.example.com/**', r => r.fulfill({ contentType: 'text/html', body: '<p>store</p>' }));
  await run('open UI_Rate');
  await until('the rate prompt', s => s.panels.includes('UI_Rate'), 20);
  // Touches go where the buttons rest once the panel has opened.
  await tapAt(await restingPoint('UI_Rate/m_UI_Obj_1/m_Start_List_Tra/Star_5'));
  await until('five stars lit', async () =>
    JSON.parse(await run('text UI_Rate/m_UI_Obj_1/m_Start_List_Tra/Star_4/On')).active, 20);
  const opened = context.waitForEvent('page', { timeout: 20000 });
  await tapAt(await restingPoint('UI_Rate/m_UI_Obj_1/m_Confirm_Btn_Obj'));
  const tab = await opened.catch(async e => {
    throw new Error(`${e.message}; the game opened ${await run('urls')}; state ${JSON.stringify((await state()).panels)}`);
  });
  await tab.waitForURL('https://store.example.com/apps/cabinet-sort', { timeout: 20000 });
  assert.deepEqual(JSON.parse(await run('urls')).urls, ['https://store.example.com/apps/cabinet-sort']);
  await tab.close();
});

test('a second tab of the game shows a card and writes nothing, and takes over when the first closes', async () => {
  await waitForPersisted();
  const progress = JSON.parse(await run('prefs')).NewbieID;
  const second = await context.newPage();
  await second.addInitScript(() => Object.defineProperty(navigator, 'languages', { get: () => ['de-DE', 'en'] }));
  const secondLog = recordConsole(second, []);
  await second.goto(url);
  await second.waitForFunction(() => window.cabinetSort.elsewhere, null, { timeout: 20000 });
  assert.match(await second.locator('#message').innerText(), /Das Spiel ist in einem anderen Tab geöffnet/);
  await screenshot(second, 'second-tab.png');
  // Nothing of the game ran there: no file system, no copy to IndexedDB; the first tab still saves.
  assert.equal(await second.evaluate(() => typeof FS), 'undefined', 'the second tab loaded the game');
  await setAndPersist('WebFirstTabProbe', 'first-tab-saves');
  assert.ok(await storedBytesContain('first-tab-saves'));
  // The first tab closes (its data saved on the way): the second starts the game on the saved progress.
  await page.close({ runBeforeUnload: true });
  page = second;
  cdp = await context.newCDPSession(page);
  consoleLines.push(...secondLog);
  recordConsole(page, consoleLines);
  await game.gameStarted(page);
  assert.equal(await page.evaluate(() => window.cabinetSort.elsewhere), false);
  await until('the main screen in the second tab', onMain);
  const prefs = JSON.parse(await run('prefs'));
  assert.equal(prefs.NewbieID, progress);
  assert.equal(prefs.WebFirstTabProbe, 'first-tab-saves');
});

test('without WebGL 2 the page says so and does not load the game', async () => {
  const bare = await launchChromium(['--disable-3d-apis', '--no-sandbox']);
  try {
    const p = await (await bare.newContext(phone)).newPage();
    await p.goto(url);
    await p.waitForFunction(() => window.cabinetSort && window.cabinetSort.error, null, { timeout: 20000 });
    assert.match(await p.locator('#message').innerText(), /needs WebGL 2/);
    assert.equal(await p.evaluate(() => typeof window.Module), 'undefined', 'the game was not started');
  } finally {
    await bare.close();
  }
});
