// The browser build's frame time in headless chromium (WebGL on the CPU,
// SwiftShader), beside the native build on the same level: level 1 on a
// 1080 x 1920 canvas with the finger held and moving as while aiming.
//   node tests/web/bench.mjs [NATIVE_BENCH]
// Browser: the time each animation frame spends in the game (events, play,
// drawing through WebGL) over 5 s of real frames, and frames run back to back
// by the `wait` command. Native: bench/browser_compare_bench (drawn with SDL's
// software renderer, and not drawn), when built (scripts/build).
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { ROOT, command, launch, serve, until, openGame } from './lib.mjs';

const BUILD = path.resolve(ROOT, process.env.CUPID_WEB_BUILD || 'build-web/package');
const NATIVE = path.resolve(ROOT, process.argv[2] || 'build/bench/browser_compare_bench');
const median = (a) => { const s = [...a].sort((x, y) => x - y); return s[Math.floor(s.length / 2)]; };
const mean = (a) => a.reduce((x, y) => x + y, 0) / a.length;

const server = await serve(BUILD);
const browser = await launch();
const problems = [];
try {
  // A 1080 x 1920 pixel canvas as a phone has it: 540 x 960 CSS pixels at a
  // pixel ratio of 2 (headless chromium composites a 1080 x 1920 CSS page
  // itself much more slowly).
  const context = await browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 2 });
  const page = await openGame(context, server.url, problems);
  await until(page, 'the main menu', (s) => s.windows.includes('MainUI'));
  await command(page, 'wait 60\ntap 540 1500\nwait 120\ndown 300 1300\nmove 600 1240\nwait 30');
  const aiming = await until(page, 'the dots', (s) => s.dots > 0);
  // Real animation frames: the page moves the finger a little every 50 ms.
  await page.evaluate(() => window.cupid.clearFrameTimes());
  const startFrame = aiming.frame;
  const t0 = Date.now();
  for (let i = 0; Date.now() - t0 < 5000; ++i) {
    await command(page, `move ${600 + (i % 40) * 5} 1240`);
    await page.waitForTimeout(50);
  }
  const seconds = (Date.now() - t0) / 1000;
  const real = await page.evaluate(() => window.cupid.frameTimes());
  const framesRun = (await until(page, 'state', () => true)).frame - startFrame;
  // Frames back to back (no waiting for the display).
  const n = 300;
  let script = '';
  for (let i = 0; i < n; ++i) script += `move ${600 + (i % 40) * 5} 1240\nwait 1\n`;
  const ms = await page.evaluate((s) => { const a = performance.now(); window.cupid.command(s); return performance.now() - a; }, script);
  const fmt = (v) => v.toFixed(2);
  console.log(`browser: level 1 aiming at 1080x1920, ${framesRun} animation frames in ${seconds.toFixed(1)} s (${(framesRun / seconds).toFixed(1)} fps)`);
  console.log(`browser: game time per animation frame: median ${fmt(median(real))} ms, mean ${fmt(mean(real))} ms, max ${fmt(Math.max(...real))} ms (${real.length} frames)`);
  console.log(`browser: ${n} frames back to back: ${fmt(ms / n)} ms per frame`);
  if (problems.length) console.log(`browser: page problems: ${problems.join('; ')}`);
  await context.close();
} finally {
  await browser.close();
  server.stop();
}

if (existsSync(NATIVE)) {
  const out = execFileSync(NATIVE, ['--benchmark_format=console', '--benchmark_min_time=2'], {
    encoding: 'utf8', env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' },
  });
  for (const line of out.split('\n')) if (line.startsWith('BM_')) console.log(`native: ${line.trim()}`);
} else {
  console.log(`native: ${NATIVE} is not built (scripts/build builds it)`);
}
