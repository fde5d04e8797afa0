// The browser build end to end, in Debian's headless chromium driven through
// the DevTools protocol with real touch and mouse input:
//   on a 20:9 phone: the canvas fills the screen at the pixel ratio, the start
//   windows appear, sound waits for the first tap, a touch drag shows the
//   dots (and the mouse cannot take over the gesture), level 1 passes by its
//   recorded solution, a hidden tab pauses the game, and a reload and a
//   closed tab keep the saved level;
//   on a desktop screen: the page letterboxes a portrait canvas and the mouse
//   aims;
//   on a notched phone: the page passes its safe-area insets to the game, and
//   a tap that starts and ends within one frame starts the level;
//   the page's console shows no errors.
//
//   node --test tests/web/browser.test.mjs      (CUPID_WEB_BUILD: the packaged game, default build-web/package)
// Screenshots go to CUPID_WEB_SHOTS (default out/web).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  ROOT, Finger, MousePointer, canvasBox, canvasBoxScript, command, frames, gameShot, launch, nextFrame, openGame,
  phone, playDrag, quietEval, quietUntil, ready, serve, solution, state, tapAt, toPage, uiPoint, until, watch,
} from './lib.mjs';

const BUILD = path.resolve(ROOT, process.env.CUPID_WEB_BUILD || 'build-web/package');
const SHOTS = path.resolve(ROOT, process.env.CUPID_WEB_SHOTS || 'out/web');
mkdirSync(SHOTS, { recursive: true });
const shot = (page, name) => page.screenshot({ path: path.join(SHOTS, name) });

let server, browser;
const problems = [];
before(async () => {
  server = await serve(BUILD);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.stop();
});

const soundState = (page) => page.evaluate(() => (window.Module.SDL2 && window.Module.SDL2.audioContext
  ? window.Module.SDL2.audioContext.state : 'none'));
// Starting and stopping sound takes the browser a moment.
const soundBecomes = (page, want) => page.waitForFunction(
  (w) => window.Module.SDL2 && window.Module.SDL2.audioContext.state === w, want, { timeout: 5000 });
const onScreen = (name) => (s) => s.windows.includes(name);

test('on a phone: touch plays level 1, a hidden tab pauses, a reload keeps the level', async (t) => {
  // A 19.5:9 phone held upright, at a pixel ratio of 3, its vibration motor recorded.
  const context = await phone(browser);
  await context.addInitScript(() => {
    window.vibrations = [];
    navigator.vibrate = (pattern) => { window.vibrations.push([].concat(pattern)); return true; };
  });
  const page = await context.newPage();
  watch(page, problems);
  const cdp = await context.newCDPSession(page);
  const finger = new Finger(cdp);
  // Until the first tap the page is read only through quiet evaluation:
  // Playwright's own evaluate counts as a user activation.
  await page.goto(server.url);
  await quietUntil(cdp, 'the first frame', 'window.cupid && window.cupid.started');

  await t.test('the canvas fills the screen at the pixel ratio', async () => {
    const box = await quietEval(cdp, `(${canvasBoxScript})()`);
    assert.deepEqual([box.x, box.y, box.width, box.height], [0, 0, 390, 844]);
    assert.deepEqual([box.pixelsW, box.pixelsH], [390 * 3, 844 * 3]);
  });

  let box;
  await t.test('under a phone\'s sound policy, sound waits for the first tap and starts with its end', async () => {
    await quietUntil(cdp, 'the main menu', `JSON.parse(cupid.command('state')).windows.includes('MainUI')`);
    const s = JSON.parse(await quietEval(cdp, `cupid.command('state')`));
    assert.ok(s.windows.includes('TouchUI'), s.windows.join(','));
    assert.equal(s.saved.Level, 1);
    const sound = () => quietEval(cdp, `Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'`);
    assert.equal(await sound(), 'suspended');
    await new Promise((r) => setTimeout(r, 1000));  // the menu opens; no tap, no sound
    assert.equal(await sound(), 'suspended');
    box = await quietEval(cdp, `(${canvasBoxScript})()`);
    const tap = toPage(box, 540, 1500);
    // A touch's start carries no user activation: the sound stays off...
    await finger.down(tap);
    await quietEval(cdp, 'new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
    assert.equal(await sound(), 'suspended');
    // ... and its end starts it.
    await finger.up();
    await quietUntil(cdp, 'the sound to run after the tap', `Module.SDL2.audioContext.state === 'running'`, 5000);
    // The same tap asked for the whole screen.
    assert.equal(await quietEval(cdp, '!!document.fullscreenElement'), true);
    // (A screenshot counts as a user activation too: only after the tap.)
    await shot(page, 'phone-start.png');
    const playing = await until(page, 'level 1 on screen', (x) => onScreen('GameUI')(x) && x.cupid !== null);
    assert.equal(playing.level.number, 1);
  });

  await t.test('the automation interface answers with the state line', async () => {
    const [a, b] = (await command(page, 'state\nwait 3\nstate')).trim().split('\n').map((l) => JSON.parse(l));
    assert.equal(b.frame - a.frame, 3);
    assert.match(await page.evaluate(() => window.cupid.command('jump 1')), /^error: page:1: /);
  });

  await t.test('a touch drag shows the dots and the mouse cannot join it; level 1 passes by its solution', async () => {
    await frames(page, 40);  // the level's entry transition, as the autoplay waits
    const steps = solution(1);
    assert.ok(steps.length > 0);
    for (const [i, step] of steps.entries()) {
      await playDrag(page, finger, box, step.drag, step.frames ?? 20, i === 0 ? async () => {
        const held = await state(page);
        assert.ok(held.dots > 0, `no dots while aiming: ${JSON.stringify(held)}`);
        await shot(page, 'phone-aiming.png');
        // The mouse moving elsewhere during the touch gesture changes nothing.
        await page.mouse.move(box.x + 20, box.y + 20);
        await nextFrame(page);
        await nextFrame(page);
        const after = await state(page);
        assert.equal(after.cupid.angle, held.cupid.angle);
      } : null);
      await frames(page, step.wait ?? 0);
    }
    const won = await until(page, 'the level passed window', onScreen('WinUI'), 30000);
    assert.equal(won.level.pairs, won.level.target);
    // The pass is felt: the success pattern through navigator.vibrate (vibration is on by default).
    await page.waitForFunction(() => window.vibrations.some((v) => v.join() === '35,70,45'), null, { timeout: 5000 });
    await page.waitForTimeout(1000);
    await shot(page, 'phone-passed.png');
  });

  await t.test('the sound is Ogg Vorbis, decoded and streamed by the game without a complaint', async () => {
    const files = await page.evaluate(() => window.Module.FS.readdir('/assets/Audios').filter((f) => !f.startsWith('.')));
    assert.ok(files.length > 20, files.join(' '));
    assert.deepEqual(files.filter((f) => !f.endsWith('.ogg')), []);
    // Level 1 played its shots, hits and kiss, and its music streamed.
    const lines = await page.evaluate(() => window.cupid.logLines());
    assert.deepEqual(lines.filter((l) => /Audio:/.test(l)), []);
    assert.equal((await state(page)).music, 'bgm_play');
  });

  await t.test('a hidden tab pauses the game and its sound', async () => {
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    const a = await state(page);
    await page.waitForTimeout(500);
    const b = await state(page);
    assert.equal(b.frame, a.frame, 'frames ran in a hidden tab');
    assert.equal(await page.evaluate(() => window.cupid.paused()), true);
    await soundBecomes(page, 'suspended');
    await setHidden(false);
    await until(page, 'frames to run again', (s) => s.frame > b.frame);
    await soundBecomes(page, 'running');
  });

  await t.test('a reload keeps the saved level', async () => {
    const s = await state(page);
    assert.equal(s.saved.Level, 2);
    await page.waitForFunction(() => window.cupid.savesWritten > 0 && !window.cupid.savesPending(), null, { timeout: 10000 });
    await page.reload();
    await ready(page);
    const back = await until(page, 'the main menu after the reload', onScreen('MainUI'));
    assert.equal(back.saved.Level, 2);
    await page.waitForTimeout(500);
    await shot(page, 'phone-reloaded.png');
    // The menu's tap goes on with level 2.
    const box = await canvasBox(page);
    await finger.down(toPage(box, 540, 1500));
    await nextFrame(page);
    await finger.up();
    const next = await until(page, 'level 2 on screen', (x) => onScreen('GameUI')(x) && x.cupid !== null);
    assert.equal(next.level.number, 2);
    await page.waitForTimeout(1500);
    await shot(page, 'phone-level2.png');
  });

  await t.test('closing the tab keeps the saved level too', async () => {
    await page.close();
    const again = await openGame(context, server.url, problems);
    const s = await until(again, 'the main menu in a new tab', onScreen('MainUI'));
    assert.equal(s.saved.Level, 2);
  });
  await context.close();
});

test('turning the phone: the game stays whole, asks to be turned upright, and taps land where drawn', async (t) => {
  const context = await phone(browser);
  const page = await openGame(context, server.url, problems);
  const cdp = await context.newCDPSession(page);
  const finger = new Finger(cdp);
  const turnHint = () => page.evaluate(() => getComputedStyle(document.getElementById('turn-text')).display !== 'none');
  const inside = (box) => box.x >= 0 && box.y >= 0 && box.x + box.width <= box.viewW + 0.5 && box.y + box.height <= box.viewH + 0.5;
  await until(page, 'the main menu', onScreen('MainUI'));
  await page.waitForTimeout(1000);  // the menu opens
  const turn = async (width, height) => {
    await page.setViewportSize({ width, height });
    await nextFrame(page);
    await nextFrame(page);
    return canvasBox(page);
  };

  await t.test('sideways: a whole 9:16 game in the middle at the pixel ratio, the bars ask to turn', async () => {
    const box = await turn(844, 390);
    assert.ok(inside(box), JSON.stringify(box));
    assert.deepEqual([box.width, box.height, box.x], [219, 390, (844 - 219) / 2]);
    assert.deepEqual([box.pixelsW, box.pixelsH], [219 * 3, 390 * 3]);
    assert.equal(await turnHint(), true);
    await shot(page, 'phone-sideways.png');
    // The play button, where it is drawn now, starts level 1.
    const s = await state(page);
    assert.deepEqual(s.ui['MainUI'], [0, 0, 219 * 3, 390 * 3]);
    await tapAt(page, finger, uiPoint(box, s, 'MainUI/n4'));
    const playing = await until(page, 'level 1 on screen', (x) => onScreen('GameUI')(x) && x.cupid !== null);
    assert.equal(playing.level.number, 1);
  });

  await t.test('upright again: the whole screen, no hint, and a tap on the settings button opens it', async () => {
    const box = await turn(390, 844);
    assert.deepEqual([box.x, box.y, box.width, box.height, box.pixelsW, box.pixelsH], [0, 0, 390, 844, 1170, 2532]);
    assert.equal(await turnHint(), false);
    await page.waitForTimeout(700);  // the level's entry
    const s = await state(page);
    const before = s.windows.length;
    await tapAt(page, finger, uiPoint(box, s, 'GameUI/n37'));
    const opened = await until(page, 'a window over the level', (x) => x.windows.length > before);
    assert.ok(opened.windows.some((w) => /Set/i.test(w)), opened.windows.join(','));
    await page.waitForTimeout(500);
    await shot(page, 'phone-upright-again.png');
  });

  await t.test('loaded sideways, then turned upright: the whole screen', async () => {
    const sideways = await phone(browser, { width: 844, height: 390 });
    const again = await openGame(sideways, server.url, problems);
    const first = await canvasBox(again);
    assert.ok(inside(first), JSON.stringify(first));
    await again.setViewportSize({ width: 390, height: 844 });
    await nextFrame(again);
    await nextFrame(again);
    const box = await canvasBox(again);
    assert.deepEqual([box.x, box.y, box.width, box.height, box.pixelsW, box.pixelsH], [0, 0, 390, 844, 1170, 2532]);
    await sideways.close();
  });
  await context.close();
});

test('the package: only the game\'s files, named by content, precompressed, served with their encoding', async (t) => {
  const files = readdirSync(BUILD).sort();
  const hashed = /^(cupid|late|icon-(192|512))\.[0-9a-f]{12}\.(js|wasm|data|png)$/;
  const plain = files.filter((f) => !/\.(br|gz)$/.test(f));
  assert.deepEqual(plain.filter((f) => !hashed.test(f)), ['_headers', 'index.html', 'manifest.webmanifest', 'sw.js']);
  assert.equal(plain.length, 4 + 7);
  for (const f of files.filter((x) => /\.(br|gz)$/.test(x))) assert.ok(plain.includes(f.replace(/\.(br|gz)$/, '')), f);
  assert.ok(existsSync(path.join(BUILD, '..', 'cupid-web.zip')));

  const get = (name, encoding) => fetch(server.url + name, { headers: { 'Accept-Encoding': encoding } });
  await t.test('brotli where accepted, else gzip, else plain; a year for hashed names, checked again for the page', async () => {
    const wasm = plain.find((f) => f.endsWith('.wasm'));
    for (const [accept, coding] of [['br, gzip', 'br'], ['gzip', 'gzip'], ['identity', null]]) {
      const r = await get(wasm, accept);
      assert.equal(r.status, 200);
      assert.equal(r.headers.get('content-encoding'), coding, accept);
      assert.equal(r.headers.get('content-type'), 'application/wasm');
      assert.equal(r.headers.get('cache-control'), 'public, max-age=31536000, immutable');
      await r.arrayBuffer();
    }
    const page = await get('', 'br');
    assert.equal(page.headers.get('cache-control'), 'no-cache');
    assert.match(await page.text(), /cupidFiles = \{"cupid\.data"/);
  });

  await t.test('nothing else is served: no folder, no build file, no path out', async () => {
    for (const name of ['..%2FCMakeCache.txt', '../game/cupid.js', 'cupid.js', 'sub/index.html', '%2e%2e/README.md',
      plain.find((f) => f.endsWith('.wasm')) + '.br']) {
      const r = await get(name, 'identity');
      assert.equal(r.status, 404, name);
      await r.text();
    }
  });

  await t.test('packaging the same game again gives the same files, byte for byte', () => {
    const again = mkdtempSync(path.join(tmpdir(), 'cupid-package-'));
    try {
      execFileSync('python3', [path.join(ROOT, 'web', 'package.py'), path.join(BUILD, '..', 'game'),
        path.join(again, 'package'), path.join(again, 'cupid-web.zip')], { stdio: 'ignore' });
      assert.deepEqual(readdirSync(path.join(again, 'package')).sort(), files);
      for (const f of files) {
        assert.ok(readFileSync(path.join(again, 'package', f)).equals(readFileSync(path.join(BUILD, f))), f);
      }
    } finally {
      rmSync(again, { recursive: true, force: true });
    }
  });

  await t.test('the web app manifest: name, portrait, standalone, icons made from the game\'s art', async () => {
    const manifest = await (await get('manifest.webmanifest', 'identity')).json();
    assert.equal(manifest.name, "Cupid's Arrow");
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.orientation, 'portrait');
    assert.deepEqual(manifest.icons.map((i) => i.sizes), ['192x192', '512x512']);
    for (const icon of manifest.icons) {
      const png = Buffer.from(await (await get(icon.src, 'identity')).arrayBuffer());
      const [w, h] = icon.sizes.split('x').map(Number);
      assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [w, h], icon.src);
    }
  });
});

test('offline: once the worker keeps the game, a reload with no network plays it', async () => {
  const context = await phone(browser);
  const page = await openGame(context, server.url, problems);
  await until(page, 'the main menu', onScreen('MainUI'));
  // The sound comes after the first frame; then the worker is registered and caches the game.
  await page.waitForFunction(() => window.cupid.lateArrived, null, { timeout: 20000 });
  await until(page, 'the menu\'s music', (s) => s.music === 'bgm_menu');
  await page.waitForFunction(() => navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller ||
    navigator.serviceWorker.ready.then((r) => !!r.active)), null, { timeout: 20000 });
  await context.setOffline(true);
  await page.reload();
  await ready(page);
  await until(page, 'the main menu offline', onScreen('MainUI'));
  await page.waitForFunction(() => window.cupid.lateArrived, null, { timeout: 20000 });
  await until(page, 'the music offline', (s) => s.music === 'bgm_menu');
  await page.waitForTimeout(1000);
  const cdp = await context.newCDPSession(page);
  await tapAt(page, new Finger(cdp), toPage(await canvasBox(page), 540, 1500));
  const playing = await until(page, 'level 1 offline', (x) => onScreen('GameUI')(x) && x.cupid !== null);
  assert.equal(playing.level.number, 1);
  const lines = await page.evaluate(() => window.cupid.logLines());
  assert.deepEqual(lines.filter((l) => /Audio:/.test(l)), []);
  await shot(page, 'phone-offline.png');
  await context.close();
});

// Plays level N by its recorded solution with a real finger, from its first frame on screen.
async function playLevel(page, finger, n) {
  await until(page, `level ${n} on screen`, (x) => onScreen('GameUI')(x) && x.cupid !== null && x.level.number === n);
  await frames(page, 40);
  const box = await canvasBox(page);
  for (const step of solution(n)) {
    await playDrag(page, finger, box, step.drag, step.frames ?? 20);
    await frames(page, step.wait ?? 0);
  }
  await until(page, `level ${n} passed`, onScreen('WinUI'), 30000);
}
const startFromMenu = async (page, finger) => {
  await until(page, 'the main menu', onScreen('MainUI'));
  await page.waitForTimeout(800);  // the menu opens
  await tapAt(page, finger, toPage(await canvasBox(page), 540, 1500));
};
// Waits until the saves copied into IndexedDB number more than `after` and none is pending.
const savedPast = (page, after) => page.waitForFunction(
  (n) => window.cupid.savesWritten > n && !window.cupid.savesPending(), after, { timeout: 10000 });
const note = (page) => page.evaluate(() => {
  const el = document.getElementById('note');
  return getComputedStyle(el).display === 'none' ? '' : el.textContent;
});
// Switches the music in the menu's settings window; resolves to the saved switch.
async function switchMusic(page) {
  await command(page, 'tap-ui MainUI/n0\nwait 60\ntap-ui SetUI/AnimCom/music\nwait 2');
  return (await state(page)).saved.ActiveBgm;
}

test('two tabs: the first owns the saves, the second says so and never writes; the furthest progress stays', async () => {
  const context = await phone(browser);
  const a = await openGame(context, server.url, problems);
  const fingerA = new Finger(await context.newCDPSession(a));
  assert.equal(await a.evaluate(() => window.cupid.ownsSave), true);
  assert.equal(await note(a), '');
  await until(a, 'the main menu', onScreen('MainUI'));

  const b = await openGame(context, server.url, problems);
  assert.equal(await b.evaluate(() => window.cupid.ownsSave), false);
  assert.match(await note(b), /open in another tab\. This one plays from your saved progress but does not save/);
  assert.equal((await until(b, 'the menu in the second tab', onScreen('MainUI'))).saved.Level, 1);
  assert.ok((await b.evaluate(() => window.cupid.logLines())).some((l) => /this one reads its progress but does not save/.test(l)));

  // The owner passes level 1; the second tab, still at level 1, only switches the music.
  await startFromMenu(a, fingerA);
  await playLevel(a, fingerA, 1);
  await savedPast(a, 0);
  assert.equal((await state(a)).saved.Level, 2);
  await b.waitForTimeout(800);
  assert.equal(await switchMusic(b), -1);
  await b.waitForTimeout(500);
  assert.equal(await b.evaluate(() => window.cupid.savesWritten), 0);

  // The owner closes: the second tab says a reload lets it save.
  await a.close();
  // (The lock goes with the closed tab's renderer, which may take a moment on a busy machine.)
  await b.waitForFunction(() => /Reload this one to save/.test(document.getElementById('note').textContent), null, { timeout: 30000 });
  await b.close();
  const c = await openGame(context, server.url, problems);
  const back = await until(c, 'the menu in a new tab', onScreen('MainUI'));
  assert.equal(back.saved.Level, 2);
  assert.equal(back.saved.ActiveBgm, 1);
  assert.equal(await c.evaluate(() => window.cupid.ownsSave), true);
  assert.equal(await note(c), '');
  await context.close();
});

// Switches the vibration in the open settings window; resolves to the saved switch.
async function switchVibration(page) {
  await command(page, 'tap-ui SetUI/AnimCom/vibe\nwait 2');
  return (await state(page)).saved.Virabe;
}

test('the vibration switch off: a level passes without a buzz', async () => {
  const context = await phone(browser);
  await context.addInitScript(() => {
    window.vibrations = [];
    navigator.vibrate = (pattern) => { window.vibrations.push([].concat(pattern)); return true; };
  });
  let page = await openGame(context, server.url, problems);
  await until(page, 'the main menu', onScreen('MainUI'));
  await page.waitForTimeout(800);
  await command(page, 'tap-ui MainUI/n0\nwait 60');
  assert.equal(await switchVibration(page), 1);
  await savedPast(page, 0);
  await page.reload();
  await ready(page);
  const finger = new Finger(await context.newCDPSession(page));
  await startFromMenu(page, finger);
  await playLevel(page, finger, 1);
  await page.waitForTimeout(1500);
  assert.deepEqual(await page.evaluate(() => window.vibrations), []);
  await context.close();
});

test('the site\'s storage cleared while the game runs: the next save writes everything again', async () => {
  const context = await phone(browser);
  const page = await openGame(context, server.url, problems);
  await until(page, 'the main menu', onScreen('MainUI'));
  await page.waitForTimeout(800);
  assert.equal(await switchMusic(page), -1);
  await savedPast(page, 0);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Storage.clearDataForOrigin', { origin: new URL(server.url).origin, storageTypes: 'indexeddb' });
  const written = await page.evaluate(() => window.cupid.savesWritten);
  assert.equal(await switchVibration(page), 1);
  await savedPast(page, written);
  assert.equal(await note(page), '');
  await page.close();
  const again = await openGame(context, server.url, problems);
  const s = await until(again, 'the menu after the storage was cleared', onScreen('MainUI'));
  assert.deepEqual([s.saved.ActiveBgm, s.saved.Virabe], [-1, 1]);
  await context.close();
});

test('the storage full: the page says so, the game keeps its progress, and a later save writes it', async () => {
  // A site with no room at all from the start: the game's first save already fails.
  const context = await phone(browser);
  const page = await context.newPage();
  watch(page, problems);
  const cdp = await context.newCDPSession(page);
  const origin = new URL(server.url).origin;
  await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
  await page.goto(server.url);
  await ready(page);
  await until(page, 'the main menu', onScreen('MainUI'));
  await page.waitForTimeout(800);
  assert.equal(await switchMusic(page), -1);
  await page.waitForFunction(() => window.cupid.saveProblem !== null, null, { timeout: 10000 });
  assert.match(await note(page), /Your progress could not be saved in this browser .*keeps it while this tab is open/);
  await shot(page, 'phone-storage-full.png');
  // Room again: the next save writes everything, and the note goes.
  await cdp.send('Storage.overrideQuotaForOrigin', { origin });
  assert.equal(await switchVibration(page), 1);
  await page.waitForFunction(() => window.cupid.saveProblem === null && window.cupid.savesWritten > 0 &&
    !window.cupid.savesPending(), null, { timeout: 10000 });
  assert.equal(await note(page), '');
  await page.close();
  const again = await openGame(context, server.url, problems);
  const s = await until(again, 'the menu', onScreen('MainUI'));
  assert.deepEqual([s.saved.ActiveBgm, s.saved.Virabe], [-1, 1]);
  await context.close();
});

test('a tab closed or reloaded in the same moment as a save keeps it', async () => {
  const context = await phone(browser);
  for (const [how, change] of [['close', 'music'], ['reload', 'vibe']]) {
    let page = await openGame(context, server.url, problems);
    await until(page, 'the main menu', onScreen('MainUI'));
    await page.waitForTimeout(800);
    await command(page, 'tap-ui MainUI/n0\nwait 60');
    // The switch is written at the end of its frame; the tab goes at once, its copy into IndexedDB unfinished.
    if (how === 'close') {
      await page.evaluate((c) => { window.cupid.command(`tap-ui SetUI/AnimCom/${c}\nwait 1`); }, change);
      await page.close();
      page = await openGame(context, server.url, problems);
    } else {
      await page.evaluate((c) => { window.cupid.command(`tap-ui SetUI/AnimCom/${c}\nwait 1`); location.reload(); }, change);
      await ready(page);
    }
    const s = await until(page, `the menu after the ${how}`, onScreen('MainUI'));
    assert.equal(how === 'close' ? s.saved.ActiveBgm : s.saved.Virabe, how === 'close' ? -1 : 1, how);
    await page.close();
  }
  await context.close();
});

test('on a desktop screen: a letterboxed portrait page, the mouse aims', async (t) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1 });
  const page = await openGame(context, server.url, problems);
  const mouse = new MousePointer(page);

  await t.test('the canvas is a 9:16 portrait box in the middle', async () => {
    const box = await canvasBox(page);
    assert.deepEqual([box.width, box.height], [450, 800]);
    assert.equal(box.x, (1280 - 450) / 2);
    assert.deepEqual([box.pixelsW, box.pixelsH], [450, 800]);
  });

  await t.test('a fresh browser starts at level 1 and the mouse aims', async () => {
    const s = await until(page, 'the main menu', onScreen('MainUI'));
    assert.equal(s.saved.Level, 1);
    await page.waitForTimeout(1000);  // the menu opens
    const box = await canvasBox(page);
    // A click as a hand makes one: the button held over a frame or more.
    await mouse.down(toPage(box, 540, 1500));
    await nextFrame(page);
    await nextFrame(page);
    await mouse.up();
    await until(page, 'level 1 on screen', (x) => onScreen('GameUI')(x) && x.cupid !== null);
    // A desktop's click leaves the window as it is.
    assert.equal(await page.evaluate(() => !!document.fullscreenElement), false);
    await frames(page, 40);
    await playDrag(page, mouse, box, [300, 1300, 700, 1250], 12, async () => {
      const held = await state(page);
      assert.ok(held.dots > 0, `no dots while aiming with the mouse: ${JSON.stringify(held)}`);
      await shot(page, 'desktop-aiming.png');
    });
  });
  await context.close();
});

test('on a notched phone: the page hands the safe-area insets to the game', async () => {
  const context = await phone(browser, { width: 412, height: 915 });
  // Headless chromium has no notch: the page's CSS reads 30 px at the top and 15 px at the bottom.
  await context.addInitScript(() => {
    const real = window.getComputedStyle;
    window.getComputedStyle = (el, ...rest) => {
      const style = real.call(window, el, ...rest);
      if (!String(el.style && el.style.cssText).includes('safe-area')) return style;
      return { ...style, paddingTop: '30px', paddingRight: '0px', paddingBottom: '15px', paddingLeft: '0px' };
    };
  });
  const page = await openGame(context, server.url, problems);
  const args = await page.evaluate(() => window.Module.arguments);
  const i = args.indexOf('--safe-area');
  assert.ok(i >= 0, args.join(' '));
  assert.equal(args[i + 1], '90,0,45,0');
  await until(page, 'the main menu', onScreen('MainUI'));
  await page.waitForTimeout(1000);  // the menu opens
  // A quick tap on a slow phone: the touch starts and ends before the next
  // frame, so the game sees both in one frame. It still starts the level.
  const tap = toPage(await canvasBox(page), 540, 1500);
  await page.evaluate(({ x, y }) => {
    const canvas = document.querySelector('canvas');
    const touch = new Touch({ identifier: 7, target: canvas, clientX: x, clientY: y, pageX: x, pageY: y });
    const send = (type, touches) => canvas.dispatchEvent(new TouchEvent(type, {
      touches, targetTouches: touches, changedTouches: [touch], bubbles: true, cancelable: true,
    }));
    send('touchstart', [touch]);
    send('touchend', []);
  }, tap);
  const playing = await until(page, 'level 1 after a tap within one frame', onScreen('GameUI'));
  assert.equal(playing.level.number, 1);
  await context.close();
});

test('screen effects draw as shaders on WebGL', async () => {
  // ?effect=NAME switches an effect on for the main camera, as --effect does: the menu's world
  // behind its buttons goes through it. Edges draw dark lines; the colour effect brightens.
  const context = await browser.newContext({ viewport: { width: 412, height: 915 }, isMobile: true, hasTouch: true });
  const look = async (effect) => {
    const page = await context.newPage();
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    watch(page, problems);
    await page.goto(server.url + (effect ? `?effect=${effect}` : ''));
    await ready(page);
    await until(page, 'the main menu', onScreen('MainUI'));
    await page.waitForTimeout(1000);  // the menu opens
    const img = await gameShot(page);
    await page.close();
    let dark = 0, luma = 0;
    for (let i = 0; i < img.rgba.length; i += 4) {
      const l = 0.2125 * img.rgba[i] + 0.7154 * img.rgba[i + 1] + 0.0721 * img.rgba[i + 2];
      dark += l < 64;
      luma += l;
    }
    const pixels = img.rgba.length / 4;
    return { dark: dark / pixels, luma: luma / pixels, lines };
  };
  const plain = await look('');
  const edges = await look('edges');
  const colour = await look('color');
  for (const seen of [edges, colour]) {
    // The game says so when its shaders do not build and the effects fall back to the CPU.
    assert.ok(!seen.lines.some((l) => /effect shaders/.test(l)), seen.lines.join('\n'));
  }
  assert.ok(edges.dark > plain.dark + 0.01, `dark pixels: ${plain.dark} plain, ${edges.dark} with edges`);
  assert.ok(colour.luma > plain.luma + 8, `mean luminance: ${plain.luma} plain, ${colour.luma} with colour`);
  await context.close();
});

test('without WebGL the page says plainly that this browser cannot run the game, and loads nothing more', async () => {
  const noGL = await launch(['--disable-3d-apis']);
  try {
    const context = await phone(noGL);
    const page = await context.newPage();
    const fetched = [];
    page.on('request', (r) => fetched.push(r.url().replace(/^.*\//, '')));
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(server.url);
    await page.waitForFunction(() => window.cupid && window.cupid.noWebGL, null, { timeout: 10000 });
    const status = await page.evaluate(() => {
      const el = document.getElementById('status');
      return { text: el.textContent, shown: getComputedStyle(el).display !== 'none' };
    });
    assert.equal(status.shown, true);
    assert.match(status.text, /This browser cannot run Cupid's Arrow: it needs WebGL/);
    await page.waitForTimeout(500);
    assert.deepEqual(fetched.filter((f) => /\.(js|wasm|data)$/.test(f)), []);
    assert.deepEqual(errors, []);
    await shot(page, 'phone-no-webgl.png');
    await context.close();
  } finally {
    await noGL.close();
  }
});

test('the page\'s console has no errors', () => {
  assert.deepEqual(problems, []);
});

test('a normal load keeps the console quiet: the game\'s log lines are at the debug level', async () => {
  const context = await phone(browser);
  const page = await context.newPage();
  const seen = [];
  page.on('console', (m) => { if (m.type() !== 'debug') seen.push(`${m.type()}: ${m.text()}`); });
  await page.goto(server.url);
  await ready(page);
  await until(page, 'the main menu', onScreen('MainUI'));
  await page.waitForTimeout(1000);
  const cdp = await context.newCDPSession(page);
  await tapAt(page, new Finger(cdp), toPage(await canvasBox(page), 540, 1500));
  await until(page, 'level 1 on screen', (x) => onScreen('GameUI')(x) && x.cupid !== null);
  await page.waitForTimeout(1000);
  // The browser's own notes stay: SDL's sound uses the ScriptProcessorNode
  // Chrome calls deprecated, and the CPU's WebGL (SwiftShader) reports on itself.
  const browsers = /ScriptProcessorNode is deprecated|GL Driver Message/;
  assert.deepEqual(seen.filter((l) => !browsers.test(l)), []);
  // The lines are kept for whoever asks.
  assert.ok((await page.evaluate(() => window.cupid.logLines())).some((l) => /Test ads/.test(l)));
  await context.close();
});
