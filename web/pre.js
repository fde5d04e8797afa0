// The page's side of the game, run before the program starts.
//  - The save folder /save is kept in IndexedDB: read in before main() runs,
//    written back after each save of the settings store (serialised: one
//    copy at a time, and one more if a save came in meanwhile).
//  - window.cupid is the automation interface: cupid.command("state") runs
//    script commands between two frames and returns what they printed.
// The canvas's size in CSS pixels for the viewport: a portrait screen (a
// phone, a tablet upright) is filled; a wider one (a desktop, a phone turned
// sideways) shows a 9:16 portrait box as tall as the viewport, which the page
// centres. The game asks again every frame (and at once on a resize or a
// turn of the phone) and sizes the canvas's backing store at the device's
// pixel ratio; the page sets its CSS box (cupidPlace).
Module.cupidFit = function () {
  var w = Math.max(1, window.innerWidth | 0), h = Math.max(1, window.innerHeight | 0);
  if (w * 4 > h * 3) w = Math.max(1, Math.round(h * 9 / 16));
  return { width: w, height: h };
};
// A touch screen held sideways: the game stays whole in the middle and the
// bars beside it ask to turn the phone upright (the page's #turn).
Module.cupidTouchScreen = function () {
  return (navigator.maxTouchPoints || 0) > 0 ||
    (window.matchMedia && window.matchMedia('(any-pointer: coarse)').matches);
};
Module.cupidPlace = function (width, height) {
  var canvas = Module.canvas;
  if (canvas) {
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
  }
  var root = document.documentElement;
  root.style.setProperty('--game-width', width + 'px');
  var sideways = window.innerWidth > window.innerHeight && Module.cupidTouchScreen();
  root.classList.toggle('sideways', !!sideways);
};
// A notched phone's safe-area insets in screen pixels (top, right, bottom,
// left), as CSS reports them with viewport-fit=cover; null when it reports
// none, so the game keeps its own margins for tall screens.
Module.cupidSafeArea = function () {
  var probe = document.createElement('div');
  probe.style.cssText = 'position:fixed;top:0;left:0;visibility:hidden;pointer-events:none;' +
    'padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) ' +
    'env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)';
  document.body.appendChild(probe);
  var style = getComputedStyle(probe), ratio = window.devicePixelRatio || 1;
  var insets = ['paddingTop', 'paddingRight', 'paddingBottom', 'paddingLeft'].map(function (side) {
    var v = parseFloat(style[side]) * ratio;
    return isFinite(v) && v > 0 ? Math.min(4096, Math.round(v)) : 0;
  });
  probe.remove();
  return insets.some(function (v) { return v > 0; }) ? insets : null;
};
(function () {
  var fit = Module.cupidFit(), args = ['--save-dir', '/save', '--size', fit.width + 'x' + fit.height];
  var safe = Module.cupidSafeArea();
  if (safe) args.push('--safe-area', safe.join(','));
  if (/[?&]fps(=|&|$)/.test(location.search)) args.push('--fps');
  // ?effect=NAME switches a screen effect on, as --effect does (only the known names pass).
  var effect = /[?&]effect=(blur|outline|color|edges)(&|$)/.exec(location.search);
  if (effect) args.push('--effect', effect[1]);
  Module['arguments'] = args;
})();
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('cupid-saves');
  FS.syncfs(true, function (err) {
    if (err) console.warn('cupid: the saved game could not be read from the browser storage (' + err + '); starting afresh');
    removeRunDependency('cupid-saves');
  });
}]);

(function () {
  var busy = false, again = false;
  var page = window.cupid = window.cupid || {};
  page.savesWritten = 0;  // completed copies into IndexedDB
  page.savesPending = function () { return busy || again; };
  Module.cupidSyncSaves = function () {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.warn('cupid: the game could not be saved to the browser storage (' + err + ')');
      else page.savesWritten++;
      if (again) { again = false; Module.cupidSyncSaves(); }
    });
  };
  // Sound starts with the player's first tap or key, as browsers allow it
  // only inside an input that carries a user activation: a touch's end (not
  // its start), a pointer's or the mouse's release, a click, a key. Every
  // such input tries again while the sound is not running (the first tap
  // may come before the game opened its sound, a phone may interrupt it
  // later); a hidden tab's sound stays held (cupidSuspendSound).
  page.soundUnlocks = 0;  // inputs that asked the sound to start
  function unlockSound() {
    var ctx = Module['SDL2'] && Module['SDL2'].audioContext;
    if (!ctx || ctx.state === 'running' || ctx.state === 'closed' || document.hidden) return;
    page.soundUnlocks++;
    var resumed = ctx.resume();
    if (resumed && resumed.catch) resumed.catch(function () { /* the next input tries again */ });
  }
  ['touchend', 'pointerup', 'click', 'keydown'].forEach(function (type) {
    window.addEventListener(type, unlockSound, { capture: true, passive: true });
  });
  // On a touch screen the first tap also asks for the whole screen (where
  // the browser has the request and the game is not installed already
  // full-screen); once: a player who leaves it stays out.
  page.fullscreenAsked = false;
  function askFullscreen() {
    if (page.fullscreenAsked || !Module.cupidTouchScreen()) return;
    page.fullscreenAsked = true;
    var root = document.documentElement;
    var installed = window.matchMedia && window.matchMedia('(display-mode: standalone), (display-mode: fullscreen)').matches;
    if (installed || document.fullscreenElement || !document.fullscreenEnabled || !root.requestFullscreen) return;
    var asked = root.requestFullscreen({ navigationUI: 'hide' });
    if (asked && asked.catch) asked.catch(function (e) { console.debug('cupid: no full screen (' + e + ')'); });
  }
  window.addEventListener('touchend', askFullscreen, { capture: true, passive: true });
  window.addEventListener('click', askFullscreen, { capture: true, passive: true });
  // The canvas refits at once when the viewport changes (a turn of the
  // phone, a browser bar sliding away), not only at the next frame.
  function refit() {
    if (Module.calledRun && Module._cupid_refit) Module._cupid_refit();
  }
  window.addEventListener('resize', refit);
  window.addEventListener('orientationchange', refit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', refit);
  // Sound stops while the tab is hidden; it comes back if it was playing
  // (before the player's first tap it stays off, as the browser wants).
  var soundWasRunning = false;
  Module.cupidSuspendSound = function (suspend) {
    var ctx = Module['SDL2'] && Module['SDL2'].audioContext;
    if (!ctx) return;
    if (suspend && ctx.state === 'running') {
      soundWasRunning = true;
      ctx.suspend();
    } else if (!suspend && soundWasRunning) {
      soundWasRunning = false;
      ctx.resume();
    }
  };
  // The time each animation frame spent in the game, in ms (the last 600):
  // cupid.frameTimes() for the benchmark (tests/web/bench.mjs).
  var frameTimes = [];
  Module.cupidFrameTime = function (ms) {
    if (frameTimes.length >= 600) frameTimes.shift();
    frameTimes.push(ms);
  };
  page.frameTimes = function () { return frameTimes.slice(); };
  page.clearFrameTimes = function () { frameTimes = []; };
  var started;
  page.ready = new Promise(function (resolve) { started = resolve; });
  page.started = false;  // the first frame ran
  Module.cupidStarted = function () {
    page.started = true;
    page.firstFrameAt = performance.now();  // ms since the navigation began
    started();
  };
  page.command = function (text) {
    return Module.ccall('cupid_command', 'string', ['string'], [String(text)]);
  };
  page.state = function () { return JSON.parse(page.command('state')); };
  page.paused = function () { return Module.ccall('cupid_paused', 'number', [], []) !== 0; };
})();
