// The page's weight and load times on a throttled phone: a first visit, a
// reload, and a reload once the service worker keeps the game, on an
// emulated phone (390 x 844, pixel ratio 3) with the network at 1.6 Mbit/s
// down, 750 kbit/s up, 150 ms latency and the CPU 4 times slower (DevTools'
// throttling). Reports the bytes over the wire (what the server sent,
// compressed, headers included) and the time from the navigation to the game's first frame and
// to its first menu frame.
//   node tests/web/load_bench.mjs [PACKAGE_DIR] [--runs N]   (default build-web/package, 3 runs)
// Each run starts from a fresh browser profile. A benchmark, never a test:
// the figures move with the machine's load.
import path from 'node:path';
import { ROOT, launch, phone, serve } from './lib.mjs';

const args = process.argv.slice(2);
const runsAt = args.indexOf('--runs');
const runs = runsAt >= 0 ? Number(args.splice(runsAt, 2)[1]) : 3;
const DIR = path.resolve(ROOT, args[0] || process.env.CUPID_WEB_BUILD || 'build-web/package');
const NETWORK = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };
const CPU_SLOWDOWN = 4;

// The bytes the server sent (headers and bodies: the page's requests and its
// service worker's alike), by file.
const wire = { bytes: 0, requests: 0, files: new Map() };
const resetWire = () => { wire.bytes = 0; wire.requests = 0; wire.files = new Map(); };
function sent(name, headers, body) {
  wire.bytes += headers + body;
  wire.requests += 1;
  wire.files.set(name, (wire.files.get(name) || 0) + headers + body);
}

async function throttle(context, page) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', NETWORK);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: CPU_SLOWDOWN });
}

// Milliseconds from the navigation's start to the first frame and to the
// first frame that shows the menu (polled, in the page's own clock).
async function loadTimes(page) {
  await page.waitForFunction(() => window.cupid && window.cupid.ready, null, { timeout: 180000, polling: 100 });
  // (A page from before cupid.firstFrameAt: the moment its ready promise is seen to resolve.)
  const first = await page.evaluate(async () => { await window.cupid.ready; return window.cupid.firstFrameAt ?? performance.now(); });
  const menu = await page.waitForFunction(() => {
    const s = JSON.parse(window.cupid.command('state'));
    return s.windows.includes('MainUI') && !s.windows.includes('LoadingUI') ? performance.now() : 0;
  }, null, { timeout: 180000, polling: 100 });
  return { first, menu: await menu.jsonValue() };
}

const server = await serve(DIR, sent);
const rows = [];
try {
  for (let run = 0; run < runs; ++run) {
    const browser = await launch();
    try {
      const context = await phone(browser);
      const page = await context.newPage();
      await throttle(context, page);
      const visit = async (what, go) => {
        resetWire();
        await go();
        const t = await loadTimes(page);
        // Whatever the page fetches after its first menu frame (the music) counts to the visit.
        await page.waitForTimeout(what === 'first visit' ? 4000 : 1500);
        await page.waitForLoadState('networkidle').catch(() => {});
        rows.push({ run, what, bytes: wire.bytes, requests: wire.requests, ...t, files: new Map(wire.files) });
      };
      await visit('first visit', () => page.goto(server.url));
      // The worker caches the game once the first frame is on screen.
      await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller !== null ||
        navigator.serviceWorker.ready.then(() => true), null, { timeout: 60000 }).catch(() => {});
      await visit('reload', () => page.reload());
      await visit('second reload', () => page.reload());
    } finally {
      await browser.close();
    }
  }
} finally {
  server.stop();
}

const mb = (b) => (b / 1e6).toFixed(2);
const s = (ms) => (ms / 1000).toFixed(1);
console.log(`load: ${DIR}, phone 390x844 @3, ${NETWORK.downloadThroughput * 8 / 1e6} Mbit/s, ${NETWORK.latency} ms, CPU x${CPU_SLOWDOWN}, ${runs} runs`);
for (const what of ['first visit', 'reload', 'second reload']) {
  const these = rows.filter((r) => r.what === what);
  const range = (k, f) => { const v = these.map((r) => r[k]); return `${f(Math.min(...v))}–${f(Math.max(...v))}`; };
  console.log(`load: ${what}: ${range('bytes', mb)} MB over the wire in ${these[0].requests} requests; ` +
    `first frame ${range('first', s)} s, first menu frame ${range('menu', s)} s`);
  if (what === 'first visit') {
    const files = [...these[0].files.entries()].sort((a, b) => b[1] - a[1]).map(([n, b]) => `${n} ${(b / 1e3).toFixed(0)} kB`);
    console.log(`load:   ${files.join(', ')}`);
  }
}
