// What the browser scripts share: the page served on 127.0.0.1, Debian's chromium, the game's dump
// files read from the page's memory file system, and the frame times of the running page.
'use strict';
const { spawn, execFileSync } = require('child_process');
const path = require('path');

const here = __dirname;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', 'command -v ' + name]).toString().trim();
    } catch (e) {
      // next
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

// The software GPU the CI draws with; the rest keeps chromium from fetching anything of its own.
const chromiumArgs = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
  '--disable-component-update', '--no-first-run', '--disable-sync', '--autoplay-policy=no-user-gesture-required'];

function serve(pageDir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(here, '..', 'serve.py'), pageDir, '--port', '0', '--also',
      path.join(here, 'scenarios')], { env: { ...process.env, DIGDEEP_SERVE_QUIET: '1' } });
    server.stderr.on('data', (d) => process.stderr.write(d));
    server.stdout.on('data', (d) => {
      const m = /on (http:\/\/[^ ]+\/)/.exec(d.toString());
      if (m) resolve({ server, url: m[1] });
    });
    server.on('exit', (code) => reject(new Error('the server stopped (' + code + ')')));
  });
}

// A file the game wrote into the page's memory file system, parsed; null while it is not there.
async function readDump(page, file) {
  const text = await page.evaluate((f) => {
    try {
      return window.Module.FS.readFile(f, { encoding: 'utf8' });
    } catch (e) {
      return null;
    }
  }, file);
  return text ? JSON.parse(text) : null;
}

// Waits up to `seconds` for the game to write a dump file, and returns it parsed.
async function waitDump(page, file, seconds) {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    const d = await readDump(page, file).catch(() => null);
    if (d) return d;
    await page.waitForTimeout(250);
  }
  throw new Error('the game never wrote ' + file);
}

// Frame times while the game runs: the main loop runs once per animation frame, so the intervals
// between animation frames are the game's frame times.
async function frameMedian(page, seconds) {
  return page.evaluate((s) => new Promise((resolve) => {
    const times = [];
    let last = 0;
    const end = performance.now() + s * 1000;
    function tick(t) {
      if (last) times.push(t - last);
      last = t;
      if (t < end) requestAnimationFrame(tick);
      else {
        times.sort((a, b) => a - b);
        resolve({ median: times[Math.floor(times.length / 2)], p99: times[Math.floor(times.length * 0.99)],
          frames: times.length });
      }
    }
    requestAnimationFrame(tick);
  }), seconds);
}

const testArgs = '--consent not-required --ads fill=0';
function address(url, args, script) {
  return url + '?args=' + encodeURIComponent(args) + (script ? '&script=' + script : '');
}

module.exports = { findChromium, chromiumArgs, serve, readDump, waitDump, frameMedian, testArgs, address };
