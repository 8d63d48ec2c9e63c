// The page around the browser build: reads the page's options, downloads and checks the
// game's data behind a progress bar, keeps the prefs and the leaderboard in the browser's
// storage (IndexedDB), and says on the page what went wrong when the game cannot run.
//
// Page options are named like the command line's and mean the same:
//   index.html?seed=3&bot=1&frames=30000&state=1&skip-splash=1&events=script.txt
// Flags (headless, bot, state, skip-splash) take 1 or 0; seed, frames, dt, at-frame, size
// and ads take their value; events and settings name files served beside the page; screenshot
// names a file kept in the page's memory (window.snakeClimb.readFile). A run given frames
// or state is a test's run: headless (unpaced, nothing drawn) unless headless=0, with
// prefs of its own that are not kept. Its --state line goes to the console, as the
// desktop prints it.
'use strict';

(function () {
  const GAME = 'snake-climb';
  const KEPT = '/kept';  // the kept folder (platform/backend/web/web_page.h says what it holds)
  const RUN = '/run';    // this load's own files: an events script, a test run's prefs, pictures

  const FLAGS = ['headless', 'bot', 'state', 'skip-splash'];
  const VALUES = ['seed', 'frames', 'dt', 'at-frame', 'size', 'ads'];
  const FETCHED = { events: 'events.txt', settings: 'settings.json' };  // fetched, kept under RUN

  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const isOn = (name) => params.has(name) && !['0', 'false', 'no'].includes(params.get(name));
  const headless = params.has('headless') ? isOn('headless') : params.has('frames') || params.has('state');

  // What tests and the curious can read: the run's state each frame, how it ended.
  const page = {
    headless,
    storageKept: false,
    state: null,        // the last state line, parsed
    frames: 0,          // frames published so far
    ended: false,
    exitCode: null,
    failure: null,      // the message shown when the game cannot run
    errorLines: [],     // the run's last lines on stderr
    saves: 0,           // writes of the kept folder to the browser's storage finished
    saving: false,
    timing: { start: performance.now(), dataLoaded: null, firstFrame: null },
    readFile: (path) => Array.from(window.FS.readFile(path)),
  };
  window.snakeClimb = page;

  // ---- messages on the page ----------------------------------------------------------

  function fail(title, detail) {
    if (page.failure) return;
    page.failure = title + (detail ? ': ' + detail : '');
    const box = $('message');
    box.textContent = '';
    const strong = document.createElement('strong');
    strong.textContent = title;
    box.append(strong, document.createTextNode(detail || ''));
    box.hidden = false;
    $('loading').hidden = true;
    console.warn('[page] ' + page.failure);
  }

  function notice(text) {
    const box = $('notice');
    box.textContent = text;
    box.hidden = false;
  }

  function progress(fraction, text) {
    $('loading-fill').style.width = Math.round(Math.min(1, Math.max(0, fraction)) * 100) + '%';
    $('loading-text').textContent = text;
  }

  window.addEventListener('error', (e) => fail('The game stopped', String(e.message || e.error)));
  window.addEventListener('unhandledrejection', (e) => fail('The game stopped', String(e.reason)));

  // ---- the run's arguments -------------------------------------------------------------

  function baseName(path) {
    const name = String(path).split(/[\\/]/).pop();
    return name && name !== '.' && name !== '..' ? name : 'file';
  }

  function runArguments() {
    const args = [];
    for (const [name, value] of params) {
      if (name === 'headless') continue;  // decided above
      if (FLAGS.includes(name)) {
        if (isOn(name)) args.push('--' + name);
      } else if (VALUES.includes(name)) {
        args.push('--' + name, value);
      } else if (FETCHED[name]) {
        args.push('--' + name, RUN + '/' + FETCHED[name]);
      } else if (name === 'screenshot') {
        args.push('--screenshot', RUN + '/' + baseName(value));
      } else {
        args.push('--' + name, value);  // the game names what it does not know
      }
    }
    if (headless) args.push('--headless', '--prefs', RUN + '/prefs.json', '--leaderboard', RUN + '/leaderboard.db');
    return args;
  }

  // ---- downloads -------------------------------------------------------------------------

  async function fetchOrFail(url, what) {
    let response;
    try {
      response = await fetch(url, { cache: 'no-cache' });
    } catch (e) {
      throw new PageFailure(what + ' could not be downloaded', url + ': ' + e.message);
    }
    if (!response.ok) throw new PageFailure(what + ' could not be downloaded', url + ': HTTP ' + response.status);
    return response;
  }

  class PageFailure extends Error {
    constructor(title, detail) {
      super(title);
      this.title = title;
      this.detail = detail;
    }
  }

  function hex(buffer) {
    return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
  }

  // The game's data, read with a progress bar and checked against the size and digest the
  // build wrote beside it.
  async function fetchData() {
    const manifest = await (await fetchOrFail(GAME + '.data.json', "The game's data")).json();
    const response = await fetchOrFail(GAME + '.data', "The game's data");
    const total = manifest.size;
    const data = new Uint8Array(total);
    let got = 0;
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (got + value.length > total) throw new PageFailure("The game's data is damaged", GAME + '.data is larger than it should be');
      data.set(value, got);
      got += value.length;
      progress(got / total, 'Loading… ' + Math.floor((got / total) * 100) + '%');
    }
    if (got !== total) {
      throw new PageFailure("The game's data is damaged", GAME + '.data has ' + got + ' bytes, not ' + total);
    }
    if (window.crypto && crypto.subtle && manifest.sha256) {  // only in a secure context
      const digest = hex(await crypto.subtle.digest('SHA-256', data));
      if (digest !== manifest.sha256) throw new PageFailure("The game's data is damaged", GAME + '.data does not match its digest');
    }
    return data.buffer;
  }

  function hasWebGl() {
    const probe = document.createElement('canvas');
    try {
      return !!(probe.getContext('webgl2') || probe.getContext('webgl'));
    } catch (e) {
      return false;
    }
  }

  // ---- the browser's storage -------------------------------------------------------------

  function noStorage(why) {
    page.storageKept = false;
    console.log('[page] storage: ' + why);
    notice('This browser is not keeping data for this page: your best score, skin and settings will not be remembered.');
  }

  // Mounts the kept folder and reads it back before the game starts.
  function mountKept(Module) {
    FS.mkdir(KEPT);
    ENV.XDG_DATA_HOME = KEPT;  // the game keeps its prefs and leaderboard under here
    if (headless) return;      // a test's run keeps nothing
    if (!window.indexedDB) return noStorage('no IndexedDB');
    try {
      FS.mount(IDBFS, {}, KEPT);
    } catch (e) {
      return noStorage('cannot mount: ' + e);
    }
    Module.addRunDependency('kept');
    FS.syncfs(true, (err) => {
      if (err) noStorage('cannot read: ' + err);
      else page.storageKept = true;
      Module.removeRunDependency('kept');
    });
  }

  // Called by the game after each save; writes made while one is on its way are merged.
  let saveAgain = false;
  page.saveStorage = function () {
    if (!page.storageKept) return;
    if (page.saving) {
      saveAgain = true;
      return;
    }
    page.saving = true;
    FS.syncfs(false, (err) => {
      page.saving = false;
      if (err) {
        noStorage('cannot write: ' + err);
        return;
      }
      if (saveAgain) {
        saveAgain = false;
        page.saveStorage();
      } else {
        page.saves++;
      }
    });
  };

  // ---- what the game tells the page ------------------------------------------------------

  page.publishState = function (json) {
    page.state = JSON.parse(json);
    if (page.frames++ === 0) {
      page.timing.firstFrame = performance.now();
      $('loading').hidden = true;
    }
  };

  page.reportEnd = function (code) {
    page.ended = true;
    page.exitCode = code;
    if (code !== 0) {
      const said = page.errorLines.filter((l) => l.startsWith('snake-climb: ')).pop();
      fail('The game stopped', said ? said.slice('snake-climb: '.length) : 'exit code ' + code);
    } else if (headless) {
      progress(1, 'Done.');
    }
  };

  // The game's stderr: its log lines; its warnings and errors stay out of the console's
  // error list, which is for the page's own faults.
  function printErr(line) {
    page.errorLines.push(line);
    if (page.errorLines.length > 50) page.errorLines.shift();
    if (line.startsWith('warning: ') || line.startsWith('error: ') || line.startsWith('snake-climb: ')) console.warn(line);
    else console.log(line);
  }

  // ---- the tab, the sound, the back button -----------------------------------------------

  // A hidden tab gets no animation frames (the game pauses itself when it hears of it);
  // the sound, which the browser would go on playing, is held until the tab comes back.
  let heldSound = null;
  document.addEventListener('visibilitychange', () => {
    const context = window.Module && Module.SDL2 && Module.SDL2.audioContext;
    if (!context) return;
    if (document.hidden && context.state === 'running') {
      heldSound = context;
      context.suspend();
    } else if (!document.hidden && heldSound) {
      heldSound.resume();
      heldSound = null;
    }
  });

  // The browser's back button is the game's back key: one history entry is kept ahead of
  // the page, and each back press is handed to the game and put back.
  function catchBack() {
    history.pushState({ snakeClimb: true }, '');
    window.addEventListener('popstate', () => {
      if (typeof Module._sc_web_back_key === 'function') Module._sc_web_back_key();
      history.pushState({ snakeClimb: true }, '');
    });
  }

  // ---- start -----------------------------------------------------------------------------

  async function start() {
    if (!headless && !hasWebGl()) {
      throw new PageFailure('This browser cannot draw the game', 'WebGL is not available (it may be turned off)');
    }
    const fetched = {};
    for (const name of Object.keys(FETCHED)) {
      if (params.has(name)) fetched[name] = await (await fetchOrFail(params.get(name), 'The ' + name + ' file')).arrayBuffer();
    }
    progress(0, 'Loading…');
    const data = await fetchData();
    page.timing.dataLoaded = performance.now();
    progress(1, headless ? 'Running…' : 'Starting…');
    if (headless) $('canvas').hidden = true;

    const Module = {
      arguments: runArguments(),
      canvas: $('canvas'),
      print: (line) => console.log(line),
      printErr,
      getPreloadedPackage: () => data,  // checked above
      preRun: [
        () => {
          FS.mkdir(RUN);
          for (const [name, bytes] of Object.entries(fetched)) FS.writeFile(RUN + '/' + FETCHED[name], new Uint8Array(bytes));
          mountKept(Module);
        },
      ],
      onAbort: (what) => fail('The game stopped', String(what)),
      page,
    };
    window.Module = Module;
    if (!headless) catchBack();
    const script = document.createElement('script');
    script.src = GAME + '.js';
    script.onerror = () => fail("The game's code could not be downloaded", GAME + '.js');
    document.body.append(script);
  }

  start().catch((e) => {
    if (e instanceof PageFailure) fail(e.title, e.detail);
    else fail('The game could not start', String(e));
  });
})();
