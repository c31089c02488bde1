// Where the browser's frame time goes: plays a scenario into the game scene on the test page, then
// measures the animation-frame median with every draw call drawn, and with each kind of draw left out
// in turn (the kinds come from the shaders the game builds and the framebuffer a draw goes to). The
// variants take turns for several rounds on one page, so a busy machine weighs on them all alike.
//
// Usage: node frame.js PAGE-FOLDER [--scenario FILE] [--rounds N] [--seconds S] [--skip a,b;c;...]
//   [--shot FILE.png] (a screenshot on arrival)
//   --skip lists the variants, ';' between them, ',' between the kinds one variant leaves out:
//   sky shadow occlusion terrain lit preview outline particle line ui, or all.
//   --replace FROM=>TO rewrites the shaders' sources (repeatable).
'use strict';
const { chromium } = require('playwright-core');
const fs = require('fs');
const { findChromium, chromiumArgs, serve, waitDump, frameMedian, testArgs, address } = require('./harness.js');

const argv = process.argv.slice(2);
const pageDir = argv[0];
const opt = (name, fallback) => {
  const i = argv.indexOf('--' + name);
  return i > 0 ? argv[i + 1] : fallback;
};
if (!pageDir) {
  console.error('usage: node frame.js PAGE-FOLDER [--scenario FILE] [--rounds N] [--seconds S] [--skip ...]');
  process.exit(2);
}
const scenario = opt('scenario', 'idle.txt');
const rounds = Number(opt('rounds', '3'));
const seconds = Number(opt('seconds', '3'));
// --replace FROM=>TO (repeatable) rewrites the shaders' sources as the game hands them over: a change
// to a shader can be tried without a build.
const replace = argv.flatMap((a, i) => (a === '--replace' ? [argv[i + 1].split('=>')] : []));
const variants = [''].concat(opt('skip', 'all;sky;shadow;occlusion;terrain;lit;preview;outline;particle;ui')
  .split(';').filter((v) => v.length > 0));

// Runs in the page before the game: sorts each draw into a kind and leaves out the kinds in
// window.ddSkip; window.ddDraws counts each kind's draws and vertices since the last read.
function instrument(replace) {
  const gl = WebGL2RenderingContext.prototype;
  const sources = new WeakMap();
  const kinds = new WeakMap();
  const shaders = new WeakMap();
  let program = null;
  let framebuffer = null;
  window.ddSkip = new Set();
  window.ddDraws = {};
  const shaderSource = gl.shaderSource;
  gl.shaderSource = function (s, text) {
    for (const [from, to] of replace) text = text.split(from).join(to);
    sources.set(s, text);
    return shaderSource.call(this, s, text);
  };
  const attachShader = gl.attachShader;
  gl.attachShader = function (p, s) {
    shaders.set(p, (shaders.get(p) || '') + (sources.get(s) || ''));
    return attachShader.call(this, p, s);
  };
  function kindOf(p) {
    const text = shaders.get(p) || '';
    if (text.includes('u_cloud_')) return 'sky';  // the sky and its cloud field
    if (text.includes('u_jitter')) return 'outline';
    if (text.includes('u_view_to_world')) return 'particle';
    if (text.includes('u_view_proj')) return 'line';
    // terrain1 and terrain2: the variants for a draw of one layer or two (an "l" after: on level ground);
    // skipping terrain skips all.
    if (text.includes('#define TERRAIN')) {
      return 'terrain' + (text.includes('#define ONE_LAYER') ? '1' : text.includes('#define TWO_LAYERS') ? '2' : '') +
        (text.includes('#define LEVEL_GROUND') ? 'l' : '');
    }
    if (text.includes('u_metal')) return 'lit';
    if (text.includes('u_light_vp')) return 'depth';
    return 'ui';
  }
  const useProgram = gl.useProgram;
  gl.useProgram = function (p) {
    program = p;
    if (p && !kinds.has(p)) kinds.set(p, kindOf(p));
    return useProgram.call(this, p);
  };
  const bindFramebuffer = gl.bindFramebuffer;
  gl.bindFramebuffer = function (target, fb) {
    if (target !== this.READ_FRAMEBUFFER) framebuffer = fb;
    return bindFramebuffer.call(this, target, fb);
  };
  function current() {
    let k = program ? kinds.get(program) : 'ui';
    if (k === 'depth') k = framebuffer ? 'shadow' : 'occlusion';
    else if (framebuffer && k !== 'ui') k = 'preview';
    return k;
  }
  // An instanced draw counts its instances too: a software driver may set up each one as a draw.
  function wrap(name, vertices, instances) {
    const call = gl[name];
    gl[name] = function (...a) {
      const k = current();
      const d = window.ddDraws[k] || (window.ddDraws[k] = { draws: 0, vertices: 0, instances: 0 });
      d.draws++;
      d.vertices += vertices(a);
      d.instances += instances(a);
      const skip = window.ddSkip;
      if (skip.has(k) || skip.has(k.replace(/\d?l?$/, '')) || skip.has('all')) return undefined;
      return call.apply(this, a);
    };
  }
  // Leaving the occlusion boxes out must not leave out what they test: without the queries every
  // answer reads "in sight", as if the game asked none.
  const skipsQueries = () => window.ddSkip.has('occlusion') || window.ddSkip.has('all');
  for (const name of ['beginQuery', 'endQuery']) {
    const call = gl[name];
    gl[name] = function (...a) {
      return skipsQueries() ? undefined : call.apply(this, a);
    };
  }
  const getQueryParameter = gl.getQueryParameter;
  gl.getQueryParameter = function (q, pname) {
    if (skipsQueries()) return pname === this.QUERY_RESULT_AVAILABLE ? true : 1;
    return getQueryParameter.call(this, q, pname);
  };
  wrap('drawArrays', (a) => a[2], () => 1);
  wrap('drawElements', (a) => a[1], () => 1);
  wrap('drawArraysInstanced', (a) => a[2] * a[3], (a) => a[3]);
  wrap('drawElementsInstanced', (a) => a[1] * a[4], (a) => a[4]);
}

// The CPU time so far of the browser's processes of one type (gpu-process, renderer), in ms: on a
// shared machine the work a frame costs reads steadier than the time it takes.
function cpuMs(rootPid, type) {
  const ticks = 100;  // USER_HZ
  let total = 0;
  const children = (pid) => {
    try {
      return fs.readFileSync('/proc/' + pid + '/task/' + pid + '/children', 'utf8').trim().split(/\s+/).filter(Boolean);
    } catch (e) {
      return [];
    }
  };
  const walk = (pid) => {
    for (const c of children(pid)) {
      try {
        const cmd = fs.readFileSync('/proc/' + c + '/cmdline', 'utf8');
        if (cmd.includes('--type=' + type)) {
          const f = fs.readFileSync('/proc/' + c + '/stat', 'utf8').split(') ')[1].split(' ');
          total += (Number(f[11]) + Number(f[12])) * 1000 / ticks;
        }
      } catch (e) {
        // gone
      }
      walk(c);
    }
  };
  walk(rootPid);
  return total;
}

async function main() {
  const { server, url } = await serve(pageDir);
  // A switch chromium ignores marks this run's browser process, so its children can be found.
  const marker = '--dd-frame-probe=' + process.pid;
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true,
    args: chromiumArgs.concat([marker]) });
  const pid = fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d)).find((d) => {
    try {
      return fs.readFileSync('/proc/' + d + '/cmdline', 'utf8').split('\0').includes(marker) &&
        !fs.readFileSync('/proc/' + d + '/cmdline', 'utf8').includes('--type=');
    } catch (e) {
      return false;
    }
  });
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    await context.addInitScript(instrument, replace);
    const page = await context.newPage();
    page.on('pageerror', (e) => console.log('pageerror: ' + e.message));
    await page.goto(address(url, testArgs, scenario));
    await waitDump(page, '/tmp/arrived.json', 240);
    await page.waitForTimeout(1000);
    if (opt('shot', '')) await page.screenshot({ path: opt('shot', '') });
    const results = Object.fromEntries(variants.map((v) => [v, { median: [], gpu: [], page: [] }]));
    let counts = null;
    for (let r = 0; r < rounds; r++) {
      for (const v of variants) {
        await page.evaluate((skip) => {
          window.ddSkip = new Set(skip ? skip.split(',') : []);
        }, v);
        await page.waitForTimeout(300);
        await page.evaluate(() => {
          window.ddDraws = {};
        });
        const gpu0 = cpuMs(pid, 'gpu-process'), page0 = cpuMs(pid, 'renderer');
        const f = await frameMedian(page, seconds);
        results[v].gpu.push((cpuMs(pid, 'gpu-process') - gpu0) / f.frames);
        results[v].page.push((cpuMs(pid, 'renderer') - page0) / f.frames);
        if (v === '') {
          const c = await page.evaluate(() => window.ddDraws);
          counts = Object.fromEntries(Object.entries(c).map(([k, d]) =>
            [k, { draws: Math.round(d.draws / f.frames), instances: Math.round(d.instances / f.frames),
              vertices: Math.round(d.vertices / f.frames) }]));
        }
        results[v].median.push(f.median);
      }
    }
    console.log('per frame: ' + JSON.stringify(counts));
    const mid = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)].toFixed(1);
    console.log('frame medians (ms) and CPU time a frame (ms) of the GPU process and of the page, medians of ' +
      rounds + ' rounds');
    for (const v of variants) {
      const r = results[v];
      console.log((v === '' ? 'everything' : 'without ' + v).padEnd(24) + ' frame ' + mid(r.median).padStart(6) +
        '  gpu ' + mid(r.gpu).padStart(6) + '  page ' + mid(r.page).padStart(6) +
        '   (frames: ' + r.median.map((x) => x.toFixed(0)).join(' ') + ')');
    }
  } finally {
    await browser.close();
    server.kill();
  }
}

main().catch((e) => {
  console.error('frame.js: ' + (e.stack || e));
  process.exit(1);
});
