// Shared by the browser test and the browser benchmark: serving the build on
// 127.0.0.1, starting Debian's chromium headless, and talking to the game's
// page (window.cupid: the automation interface).
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

/// Serves DIR on 127.0.0.1 (a free port); resolves to { url, stop }.
/// With `onSent`, each answer's bytes are reported: onSent(name, headerBytes, bodyBytes, encoding).
export function serve(dir, onSent) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(ROOT, 'web', 'serve.py'), dir, '0', ...(onSent ? ['--count'] : [])],
      { stdio: ['ignore', 'pipe', onSent ? 'pipe' : 'inherit'] });
    if (onSent) {
      let buffered = '';
      server.stderr.on('data', (chunk) => {
        buffered += chunk;
        const lines = buffered.split('\n');
        buffered = lines.pop();
        for (const line of lines) {
          const m = /^sent (\S+) (\d+) (\d+) (\S+)$/.exec(line);
          if (m) onSent(m[1], Number(m[2]), Number(m[3]), m[4]);
          else if (line) process.stderr.write(line + '\n');
        }
      });
    }
    let out = '';
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`the page server stopped (status ${code})`)));
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const line = out.split('\n')[0];
      if (out.includes('\n') && line.startsWith('http://127.0.0.1:')) {
        server.removeAllListeners('exit');
        resolve({ url: line.trim(), stop: () => server.kill() });
      }
    });
  });
}

/// The chromium to drive: CHROMIUM, else the one on PATH.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (install Debian\'s chromium, or set CHROMIUM)');
}

/// Debian's chromium, headless, with WebGL on the CPU (SwiftShader) and
/// without the background traffic a closed network refuses.
/// Pages start sound only after a user activation, as on a phone (headless
/// chromium lets them start it at once unless told). `extraArgs` add flags.
export function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-quic', '--disable-extensions',
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      '--autoplay-policy=document-user-activation-required',
      ...extraArgs,
    ],
  });
}

/// A phone held upright: mobile, touch, at a pixel ratio of 3 (390 x 844 CSS pixels unless told).
export function phone(browser, viewport = { width: 390, height: 844 }, extra = {}) {
  return browser.newContext({ viewport, deviceScaleFactor: 3, isMobile: true, hasTouch: true, ...extra });
}

/// Opens the game in `context`; resolves once its first frame ran. Collects
/// the page's console errors and uncaught exceptions into `problems`.
export async function openGame(context, url, problems) {
  const page = await context.newPage();
  watch(page, problems);
  await page.goto(url);
  await ready(page);
  return page;
}

export function watch(page, problems) {
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
  page.on('crash', () => problems.push('the page crashed'));
}

export async function ready(page) {
  await page.waitForFunction(() => window.cupid && window.cupid.ready, null, { timeout: 60000 });
  await page.evaluate(() => window.cupid.ready);
}

/// Runs automation commands in the page; what they printed.
export async function command(page, text) {
  const out = await page.evaluate((t) => window.cupid.command(t), text);
  if (out.startsWith('error: ')) throw new Error(`the page refused "${text}": ${out}`);
  return out;
}

export async function state(page) {
  return JSON.parse(await command(page, 'state'));
}

/// The game's own screenshot (its `screenshot` command, into the page's file
/// system), decoded: { width, height, rgba }.
export async function gameShot(page) {
  await command(page, 'screenshot /tmp/cupid-shot.png');
  const bytes = await page.evaluate(() => Array.from(window.Module.FS.readFile('/tmp/cupid-shot.png')));
  return decodePng(Buffer.from(bytes));
}

/// An 8-bit RGBA PNG (what the game writes) as { width, height, rgba }.
export function decodePng(png) {
  let pos = 8, width = 0, height = 0;
  const data = [];
  while (pos < png.length) {
    const len = png.readUInt32BE(pos), type = png.toString('latin1', pos + 4, pos + 8);
    const body = png.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 6) throw new Error('not an 8-bit RGBA PNG');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    pos += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(data)), stride = width * 4, rgba = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= 4 ? rgba[y * stride + x - 4] : 0, b = y > 0 ? rgba[(y - 1) * stride + x] : 0;
      const c = x >= 4 && y > 0 ? rgba[(y - 1) * stride + x - 4] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predict = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rgba[y * stride + x] = (row[x] + predict) & 255;
    }
  }
  return { width, height, rgba };
}

/// Waits (in real time, the game running in animation frames) until `test(state)` holds.
export async function until(page, what, test, timeoutMs = 20000) {
  const start = Date.now();
  let last;
  for (;;) {
    last = await state(page);
    if (test(last)) return last;
    if (Date.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(last).slice(0, 600)}`);
    await page.waitForTimeout(50);
  }
}

/// Waits until the game has run `frames` more frames (the autoplay's waits are in frames).
export async function frames(page, count) {
  const start = (await state(page)).frame;
  await until(page, `${count} frames`, (s) => s.frame >= start + count, 20000 + count * 100);
}

export function nextFrame(page) {
  return page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
}

/// The canvas's box in CSS pixels of the page.
export const canvasBoxScript = () => {
  const c = document.getElementById('canvas');
  const r = c.getBoundingClientRect();
  return { x: r.x, y: r.y, width: r.width, height: r.height, pixelsW: c.width, pixelsH: c.height,
           ratio: window.devicePixelRatio, viewW: innerWidth, viewH: innerHeight };
};
export function canvasBox(page) {
  return page.evaluate(canvasBoxScript);
}

/// Maps a point of the 1080 × 1920 reference screen (the levels' recorded
/// solutions) to the page, as the game's autoplay maps it to its screen.
export function toPage(box, x, y) {
  return { x: box.x + (x * box.width) / 1080, y: box.y + (y * box.height) / 1920 };
}

/// The recorded solution of a level file (assets/Level/NNN.json).
export function solution(level) {
  const file = path.join(ROOT, 'assets', 'Level', `${String(level).padStart(3, '0')}.json`);
  if (!existsSync(file)) throw new Error(`no level file ${file}`);
  return JSON.parse(readFileSync(file, 'utf8')).solution;
}

/// Real touch input through the DevTools protocol.
export class Finger {
  constructor(cdp) { this.cdp = cdp; }
  async down(p) { await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: p.x, y: p.y, id: 1 }] }); }
  async move(p) { await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: p.x, y: p.y, id: 1 }] }); }
  async up() { await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }); }
}

/// A recorded drag played with a real pointer (`pointer`: a Finger, or the
/// page's mouse through MousePointer), each event in a game frame of its own
/// like the autoplay's one step per frame (the game samples the pointer once
/// a frame: a press and a move in one frame would start the drag further on).
/// `whileHeld` runs before the release.
export async function playDrag(page, pointer, box, drag, count, whileHeld) {
  // As the autoplay maps a recorded drag: it starts at the same place of the
  // screen, and its length keeps to the UI's scale (the power of a drag is
  // measured in pixels of the design screen).
  const [x1, y1, x2, y2] = drag;
  const from = toPage(box, x1, y1);
  const scale = Math.min(box.width / 1080, box.height / 1920);
  await pointer.down(from);
  await frames(page, 2);
  for (let i = 1; i <= count; ++i) {
    const t = i / count;
    await pointer.move({ x: from.x + (x2 - x1) * scale * t, y: from.y + (y2 - y1) * scale * t });
    await frames(page, 1);
  }
  if (whileHeld) await whileHeld();
  await pointer.up();
  await frames(page, 1);
}

export class MousePointer {
  constructor(page) { this.mouse = page.mouse; }
  async down(p) { await this.mouse.move(p.x, p.y); await this.mouse.down(); }
  async move(p) { await this.mouse.move(p.x, p.y); }
  async up() { await this.mouse.up(); }
}

/// Evaluates `expression` in the page through the DevTools protocol without
/// the user activation Playwright's own evaluate grants (which would let a
/// page start its sound without a tap); resolves to its value.
export async function quietEval(cdp, expression) {
  const r = await cdp.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true, userGesture: false });
  if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.text} ${r.exceptionDetails.exception?.description ?? ''}`);
  return r.result.value;
}

/// Waits, by quiet evaluation only, until `expression` is true.
export async function quietUntil(cdp, what, expression, timeoutMs = 60000) {
  const start = Date.now();
  while (!(await quietEval(cdp, `!!(${expression})`))) {
    if (Date.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/// The page point at the centre of a UI object of the state line's `ui`
/// (screen pixels of the game, which fill the canvas's backing store).
export function uiPoint(box, s, name) {
  const r = s.ui[name];
  if (!r) throw new Error(`"${name}" is not on screen: ${Object.keys(s.ui).join(' ')}`);
  return { x: box.x + ((r[0] + r[2] / 2) * box.width) / box.pixelsW, y: box.y + ((r[1] + r[3] / 2) * box.height) / box.pixelsH };
}

/// A real tap of a finger: down, one frame, up.
export async function tapAt(page, finger, p) {
  await finger.down(p);
  await nextFrame(page);
  await finger.up();
}
