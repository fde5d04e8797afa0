// The page's side of the game, run before the program starts.
//  - The save folder /save is kept in IndexedDB, owned by one tab (below).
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
// The saves. One tab owns them, as one process owns the save folder on a
// desktop: the first tab holds the Web Lock "cupid-save" for its life; a tab
// opened while it runs reads the saved progress, says so on the page, plays,
// and never writes into the browser's storage (it could only write older
// progress over the owner's). When the owner closes, the other tab says that
// a reload lets it save.
//
// The save folder /save is kept in IndexedDB: read in before main() runs,
// written back after each save of the settings store (one copy at a time,
// and one more if a save came in meanwhile). A copy that fails (the site's
// storage was cleared while the game runs, or it is full) opens the storage
// again and tries once more; if that fails too the page says so, the game
// keeps its progress in memory and the next save tries again. When the page
// is hidden or goes away with a copy not yet finished, the files also go
// into localStorage at once (it writes before the page is gone) and are
// taken back at the next start.
var cupidSaveKey = 'cupid-save-unsynced';
function cupidNote(text) {
  var note = document.getElementById('note');
  if (!note) return;
  note.textContent = text || '';
  note.style.display = text ? 'block' : 'none';
}
function cupidClaimSave(done) {
  var page = window.cupid;
  if (!navigator.locks || !navigator.locks.request) { page.ownsSave = true; done(); return; }
  navigator.locks.request('cupid-save', { ifAvailable: true }, function (lock) {
    if (lock) {
      page.ownsSave = true;
      done();
      return new Promise(function () { /* held for the page's life */ });
    }
    page.ownsSave = false;
    Module.printErr('settings: the game is open in another tab, which saves; this one reads its progress but does not save');
    cupidNote('Cupid\'s Arrow is open in another tab. This one plays from your saved progress but does not save.');
    done();
    // Told when the owner is gone (the lock is let go at once).
    navigator.locks.request('cupid-save', function () {
      cupidNote('The other tab was closed. Reload this one to save your progress here.');
    });
    return undefined;
  }).catch(function (e) {
    // No locks here (an opaque origin, a blocked storage): this tab saves.
    console.debug('cupid: no save lock (' + e + ')');
    if (page.ownsSave === undefined) { page.ownsSave = true; done(); }
  });
}
// The files a copy into IndexedDB had not finished, taken back (owner only).
function cupidTakeBackUnsynced() {
  var text = null;
  try { text = localStorage.getItem(cupidSaveKey); } catch (e) { return false; }
  if (!text) return false;
  try {
    var files = JSON.parse(text).files || {};
    Object.keys(files).forEach(function (name) {
      if (/^[A-Za-z0-9_.-]+$/.test(name) && typeof files[name] === 'string') FS.writeFile('/save/' + name, files[name]);
    });
    return true;
  } catch (e) {
    console.debug('cupid: an unfinished save could not be taken back (' + e + ')');
    return false;
  }
}
// Emscripten's IndexedDB file system never calls back when a write fails or
// aborts (a full storage aborts the transaction; its error handler reads the
// wrong `this`), which would leave every later save waiting forever: the same
// reconcile step, calling back with the storage's error in both cases, and
// when the storage cannot even start a transaction (cleared under the game).
function cupidReconcile(src, dst, callback) {
  var create = [], remove = [];
  Object.keys(src.entries).forEach(function (key) {
    var e = src.entries[key], e2 = dst.entries[key];
    if (!e2 || e['timestamp'].getTime() != e2['timestamp'].getTime()) create.push(key);
  });
  Object.keys(dst.entries).forEach(function (key) { if (!src.entries[key]) remove.push(key); });
  if (!create.length && !remove.length) return callback(null);
  var finished = false;
  function finish(err) {
    if (finished) return;
    finished = true;
    callback(err);
  }
  function done(err) { if (err) finish(err); }
  var db = src.type === 'remote' ? src.db : dst.db, transaction, store;
  try {
    transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    store = transaction.objectStore(IDBFS.DB_STORE_NAME);
  } catch (e) {
    return finish(e);
  }
  transaction.onerror = function (e) {
    finish(transaction.error || (e.target && e.target.error) || new Error('the browser storage failed'));
    e.preventDefault();
  };
  transaction.onabort = function () { finish(transaction.error || new Error('the browser storage refused the save')); };
  transaction.oncomplete = function () { finish(null); };
  create.sort().forEach(function (path) {
    if (dst.type === 'local') {
      IDBFS.loadRemoteEntry(store, path, function (err, entry) {
        if (err) return done(err);
        IDBFS.storeLocalEntry(path, entry, done);
      });
    } else {
      IDBFS.loadLocalEntry(path, function (err, entry) {
        if (err) return done(err);
        IDBFS.storeRemoteEntry(store, path, entry, done);
      });
    }
  });
  remove.sort().reverse().forEach(function (path) {
    if (dst.type === 'local') IDBFS.removeLocalEntry(path, done);
    else IDBFS.removeRemoteEntry(store, path, done);
  });
}
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  IDBFS.reconcile = cupidReconcile;
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('cupid-saves');
  cupidClaimSave(function () {
    FS.syncfs(true, function (err) {
      if (err) console.warn('cupid: the saved game could not be read from the browser storage (' + err + '); starting afresh');
      if (window.cupid.ownsSave && cupidTakeBackUnsynced()) window.cupid.takenBack = true;
      removeRunDependency('cupid-saves');
    });
  });
}]);

(function () {
  var busy = false, again = false, retried = false;
  var page = window.cupid = window.cupid || {};
  page.savesWritten = 0;  // completed copies into IndexedDB
  page.saveProblem = null;  // what the page says when the storage refuses the saves
  page.savesPending = function () { return busy || again; };
  function keepUnsynced() {
    if (!page.ownsSave) return;
    try {
      var files = {};
      FS.readdir('/save').forEach(function (name) {
        if (name === '.' || name === '..' || name === 'settings.lock' || name.indexOf('.tmp') >= 0) return;
        if (FS.isFile(FS.stat('/save/' + name).mode)) files[name] = FS.readFile('/save/' + name, { encoding: 'utf8' });
      });
      localStorage.setItem(cupidSaveKey, JSON.stringify({ files: files }));
    } catch (e) {
      console.debug('cupid: the unfinished save could not be kept (' + e + ')');
    }
  }
  function dropUnsynced() {
    try { localStorage.removeItem(cupidSaveKey); } catch (e) { /* nothing kept */ }
  }
  Module.cupidSyncSaves = function () {
    if (!page.ownsSave) return;  // another tab owns the saves
    if (busy) { again = true; return; }
    busy = true;
    if (document.visibilityState === 'hidden') keepUnsynced();
    FS.syncfs(false, function (err) {
      busy = false;
      if (err && !retried) {
        // The storage may have been cleared under the game: open it afresh and copy everything again.
        retried = true;
        if (IDBFS.dbs) delete IDBFS.dbs['/save'];
        again = false;
        Module.cupidSyncSaves();
        return;
      }
      retried = false;
      if (err) {
        page.saveProblem = 'Your progress could not be saved in this browser (its storage is full or blocked). ' +
          'The game keeps it while this tab is open and tries again at the next save.';
        console.warn('cupid: the game could not be saved to the browser storage (' + err + ')');
        cupidNote(page.saveProblem);
        keepUnsynced();
      } else {
        page.savesWritten++;
        if (page.saveProblem) { page.saveProblem = null; cupidNote(''); }
        if (!again) dropUnsynced();
      }
      if (again) { again = false; Module.cupidSyncSaves(); }
    });
  };
  // Hidden or going away: the game has written what changed (it saves when
  // its tab is hidden); what IndexedDB has not taken yet goes to localStorage.
  function leaving() {
    if (Module.calledRun && Module._cupid_flush_saves) Module._cupid_flush_saves();
    if (busy || again) keepUnsynced();
  }
  window.addEventListener('pagehide', leaving);
  window.addEventListener('visibilitychange', function () { if (document.visibilityState === 'hidden') leaving(); });
  page.takenBack = page.takenBack || false;
  // After an unfinished save was taken back, IndexedDB gets it at once.
  Module['postRun'] = (Module['postRun'] || []).concat([function () { if (page.takenBack) Module.cupidSyncSaves(); }]);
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
