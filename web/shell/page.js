// The page around the game: loading bar, the command line from the address, one tab per origin, the
// data folder on IndexedDB, the page's visibility as the app's background and foreground, full screen.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const status = $('status');
  const fill = $('fill');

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
