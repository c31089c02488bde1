// The page around the game: loading bar, the command line from the address, one tab per origin, the
// data folder on IndexedDB, the page's visibility as the app's background and foreground, full screen.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const status = $('status');
  const fill = $('fill');

  // ---- GL state the page answers itself ------------------------------------------------------------------
  // The UI's renderer saves the GL state it changes and puts it back after its draws. Chromium answers
  // the scissor box and the blend factors and equations with a round trip to the GPU process, which
  // first carries out every command queued before it: each frame the main thread would wait there for
  // the whole scene to be drawn, and the next frame's game update could not overlap the drawing. A copy
  // of that state, kept by the calls that set it, answers at once.
  (function keepGlState() {
    if (!window.WebGL2RenderingContext) return;
    const gl = WebGL2RenderingContext.prototype;
    const kept = [gl.SCISSOR_BOX, gl.BLEND_SRC_RGB, gl.BLEND_DST_RGB, gl.BLEND_SRC_ALPHA, gl.BLEND_DST_ALPHA,
      gl.BLEND_EQUATION_RGB, gl.BLEND_EQUATION_ALPHA];
    let states = new WeakMap();
    const getParameter = gl.getParameter;
    // Read once from the context (its defaults, or whatever it holds), then kept here.
    function state(ctx) {
      let s = states.get(ctx);
      if (!s) {
        s = new Map(kept.map((e) => [e, getParameter.call(ctx, e)]));
        states.set(ctx, s);
      }
      return s;
    }
    gl.getParameter = function (e) {
      if (!kept.includes(e)) return getParameter.call(this, e);
      const v = state(this).get(e);
      return v instanceof Int32Array ? new Int32Array(v) : v;
    };
    const setter = (name, keep) => {
      const call = gl[name];
      gl[name] = function (...a) {
        call.apply(this, a);
        // The game hands these calls valid values only; one the context refused would put the copy
        // out of step, so anything but whole numbers is left to the context.
        if (a.every((x) => Number.isInteger(x))) keep(state(this), ...a);
      };
    };
    setter('scissor', (s, x, y, w, h) => w >= 0 && h >= 0 && s.set(gl.SCISSOR_BOX, new Int32Array([x, y, w, h])));
    setter('blendFunc', (s, src, dst) => {
      s.set(gl.BLEND_SRC_RGB, src).set(gl.BLEND_SRC_ALPHA, src).set(gl.BLEND_DST_RGB, dst).set(gl.BLEND_DST_ALPHA, dst);
    });
    setter('blendFuncSeparate', (s, sr, dr, sa, da) => {
      s.set(gl.BLEND_SRC_RGB, sr).set(gl.BLEND_DST_RGB, dr).set(gl.BLEND_SRC_ALPHA, sa).set(gl.BLEND_DST_ALPHA, da);
    });
    setter('blendEquation', (s, m) => s.set(gl.BLEND_EQUATION_RGB, m).set(gl.BLEND_EQUATION_ALPHA, m));
    setter('blendEquationSeparate', (s, rgb, a) => s.set(gl.BLEND_EQUATION_RGB, rgb).set(gl.BLEND_EQUATION_ALPHA, a));
    // A restored context starts again from its defaults.
    canvas.addEventListener('webglcontextrestored', () => {
      states = new WeakMap();
    });
  })();

  // ---- the command line -----------------------------------------------------------------------------
  // The address gives the arguments (?args=--touch). The published build keeps only display options
  // (it drops the rest itself); the test build takes the whole command line, and ?script=FILE fetches a
  // scenario next to the page.
  const query = new URLSearchParams(location.search);
  const args = (query.get('args') || '').split(/\s+/).filter((a) => a.length > 0);
  const coarse = matchMedia('(pointer: coarse)').matches && !matchMedia('(any-pointer: fine)').matches;
  if (coarse && !args.includes('--touch')) args.push('--touch');

  // ---- loading: the wasm (fetched here, so its progress is known) and the data package ----------------
  const progress = { wasm: [0, 0], data: [0, 0] };
  function showProgress() {
    const done = progress.wasm[0] + progress.data[0];
    const total = Math.max(progress.wasm[1], progress.wasm[0]) + Math.max(progress.data[1], progress.data[0]);
    fill.style.width = (total > 0 ? Math.min(100, (100 * done) / total) : 0).toFixed(1) + '%';
  }
  function fail(text) {
    $('loading').classList.add('failed');
    $('loading').hidden = false;
    status.textContent = text;
  }

  async function fetchWasm(url) {
    const response = await fetch(url, { credentials: 'same-origin' });
    if (!response.ok) throw new Error('HTTP ' + response.status + ' for ' + url);
    // A gzipped response reports its compressed length; the bar then runs on to the end of the stream.
    progress.wasm[1] = Number(response.headers.get('Content-Length')) || 4e6;
    if (!response.body) return new Uint8Array(await response.arrayBuffer());
    const reader = response.body.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      size += value.length;
      progress.wasm[0] = size;
      showProgress();
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const p of parts) {
      bytes.set(p, at);
      at += p.length;
    }
    return bytes;
  }

  // ---- saving: the data folder mirrored to IndexedDB --------------------------------------------------
  const store = { mounted: false, timer: 0, busy: false, again: false, syncs: 0 };
  function syncNow() {
    clearTimeout(store.timer);
    store.timer = 0;
    if (!store.mounted) return;
    if (store.busy) {
      store.again = true;
      return;
    }
    store.busy = true;
    Module.FS.syncfs(false, (err) => {
      store.busy = false;
      if (err) console.warn('storage: cannot save to the browser: ' + err);
      else store.syncs++;
      if (store.again) {
        store.again = false;
        syncNow();
      }
    });
  }

  // ---- the module ---------------------------------------------------------------------------------------
  let started = false;
  const Module = (window.Module = {
    canvas,
    arguments: [],
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    setStatus: (t) => {
      // The data package reports "Downloading data... (loaded/total)".
      const m = /\((\d+)\/(\d+)\)/.exec(t || '');
      if (m) {
        progress.data = [Number(m[1]), Number(m[2])];
        showProgress();
      }
    },
    instantiateWasm(imports, receive) {
      fetchWasm('digdeep.wasm')
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((r) => receive(r.instance, r.module))
        .catch((e) => fail('The game could not load: ' + e.message));
      return {};
    },
    onAbort: (what) => fail('The game stopped: ' + what),
    onRuntimeInitialized() {
      progress.wasm[0] = progress.wasm[1];
      showProgress();
      status.textContent = 'Starting…';
      oneTab(start, () => {
        $('loading').hidden = true;
        $('refused').hidden = false;
        $('refused-text').textContent =
          'DigDeep is already open in another tab or window of this browser. Close it, then reload this page.';
        console.warn('digdeep: another tab has the game open; this one does not start');
      });
    },
    // Called by the game (platform/files/persistent_storage.cpp).
    ddOpenStorage(dir) {
      const FS = Module.FS;
      try {
        FS.mkdirTree(dir);
        FS.mount(Module.IDBFS, {}, dir);
      } catch (e) {
        console.warn('storage: cannot mount ' + dir + ': ' + e);
        Module._dd_web_storage_ready(0);
        return;
      }
      FS.syncfs(true, (err) => {
        store.mounted = !err;
        if (err) console.warn('storage: cannot read the saved game: ' + err);
        Module._dd_web_storage_ready(err ? 0 : 1);
      });
    },
    ddRequestSync() {
      if (!store.timer) store.timer = setTimeout(syncNow, 500);
    },
    ddSyncNow: syncNow,
    ddStore: store,
  });

  async function start() {
    if (started) return;
    started = true;
    const script = query.get('script');
    if (script) {
      try {
        const r = await fetch(script);
        if (!r.ok) throw new Error('HTTP ' + r.status);
        Module.FS.writeFile('/tmp/scenario.txt', await r.text());
        args.push('--script', '/tmp/scenario.txt');
      } catch (e) {
        fail('Cannot fetch the scenario ' + script + ': ' + e.message);
        return;
      }
    }
    $('loading').hidden = true;
    $('fullscreen').hidden = !document.fullscreenEnabled;
    window.dispatchEvent(new Event('resize'));
    canvas.focus();
    Module.callMain(args);
    // The first frame is drawn in the first animation frame after the main loop starts.
    requestAnimationFrame(() => requestAnimationFrame(() => (Module.ddFirstFrameMs = performance.now())));
  }

  // Two tabs on one origin would share one data folder and overwrite each other's progress: the first
  // holds a lock for as long as it is open, and a later one is refused.
  function oneTab(go, refuse) {
    if (navigator.locks && navigator.locks.request) {
      navigator.locks
        .request('digdeep-game', { ifAvailable: true }, (lock) => {
          if (!lock) {
            refuse();
            return undefined;
          }
          go();
          return new Promise(() => {});  // held until the page goes away
        })
        .catch((e) => fail('The game could not start: ' + e.message));
      return;
    }
    // Without the locks API (plain http on a local network): ask the other tabs, then answer them.
    if (!window.BroadcastChannel) return go();
    const channel = new BroadcastChannel('digdeep-game');
    let taken = false;
    channel.onmessage = (e) => {
      if (e.data === 'who') channel.postMessage('here');
      else if (e.data === 'here') taken = true;
    };
    channel.postMessage('who');
    setTimeout(() => (taken ? refuse() : go()), 300);
  }

  // ---- the page's visibility is the app's background and foreground -------------------------------------
  function visibility(visible) {
    if (started && Module._dd_web_page_visible) Module._dd_web_page_visible(visible ? 1 : 0);
    if (!visible) syncNow();
  }
  document.addEventListener('visibilitychange', () => visibility(!document.hidden));
  window.addEventListener('pagehide', () => visibility(false));

  // ---- full screen --------------------------------------------------------------------------------------
  $('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
    canvas.focus();
  });
  document.addEventListener('fullscreenchange', () => window.dispatchEvent(new Event('resize')));
  // Keys go to the game, never to the page (Tab would move the focus, Space scroll).
  canvas.addEventListener('pointerdown', () => canvas.focus());
})();
