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
//   node --test tests/web/browser.test.mjs      (CUPID_WEB_BUILD: the build, default build-web/game)
// Screenshots go to CUPID_WEB_SHOTS (default out/web).
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  ROOT, Finger, MousePointer, canvasBox, command, frames, gameShot, launch, nextFrame, openGame, playDrag, ready,
  serve, solution, state, toPage, until, watch,
} from './lib.mjs';

const BUILD = path.resolve(ROOT, process.env.CUPID_WEB_BUILD || 'build-web/game');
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
  // A 20:9 phone held upright.
  const context = await browser.newContext({
    viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true,
  });
  const page = await openGame(context, server.url, problems);
  const cdp = await context.newCDPSession(page);
  const finger = new Finger(cdp);

  await t.test('the canvas fills the screen at the pixel ratio', async () => {
    const box = await canvasBox(page);
    assert.deepEqual([box.x, box.y, box.width, box.height], [0, 0, 412, 915]);
    assert.deepEqual([box.pixelsW, box.pixelsH], [Math.floor(412 * 2.625), Math.floor(915 * 2.625)]);
  });

  let box;
  await t.test('the start windows appear; sound waits for the first tap', async () => {
    const s = await until(page, 'the main menu', onScreen('MainUI'));
    assert.ok(s.windows.includes('TouchUI'), s.windows.join(','));
    assert.equal(s.saved.Level, 1);
    // A phone keeps a page's sound off until the player touches it (headless
    // chromium may not): hold it as a phone would; the first tap starts it.
    await page.evaluate(() => window.Module.SDL2.audioContext.suspend());
    assert.equal(await soundState(page), 'suspended');
    await page.waitForTimeout(1000);  // the menu opens
    await shot(page, 'phone-start.png');
    box = await canvasBox(page);
    const tap = toPage(box, 540, 1500);
    await finger.down(tap);
    await nextFrame(page);
    await finger.up();
    const playing = await until(page, 'level 1 on screen', (x) => onScreen('GameUI')(x) && x.cupid !== null);
    assert.equal(playing.level.number, 1);
    await soundBecomes(page, 'running');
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
    await page.waitForTimeout(1000);
    await shot(page, 'phone-passed.png');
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
  const context = await browser.newContext({
    viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true,
  });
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
  assert.equal(args[i + 1], `${Math.round(30 * 2.625)},0,${Math.round(15 * 2.625)},0`);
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

test('the page\'s console has no errors', () => {
  assert.deepEqual(problems, []);
});
