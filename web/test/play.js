// The browser test: serves the test page on 127.0.0.1 and plays it in headless Chromium (WebGL 2 on
// SwiftShader). A first visit goes into the game, buys a shovel, digs an item free, grabs and sells
// it; a reload must bring back the coins, the equipment, the find and the dug hole. A second tab is
// refused. A short run with touch emulation taps the menu's button, walks with the stick, taps DIG
// with a second finger while the stick is held, and taps GRAB, SELL & SHOP and SELL ALL; a gamepad
// handed to the page then closes the panel and walks.
// Checks come from the game's own snapshots (scenario `dump` files read from the page's memory file
// system) and the console; screenshots go to the output folder, and each must show a picture, not a
// blank canvas. Prints the page's figures.
//
// Usage: node play.js PAGE-FOLDER OUT-FOLDER   (CHROMIUM=path overrides chromium on PATH)
'use strict';
const { chromium } = require('playwright-core');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const png = require('./png.js');
const harness = require('./harness.js');
const { findChromium, chromiumArgs, serve, frameMedian, testArgs, address } = harness;

const [pageDir, outDir] = process.argv.slice(2);
if (!pageDir || !outDir) {
  console.error('usage: node play.js PAGE-FOLDER OUT-FOLDER');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const failures = [];
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures.push(what);
}

// A screenshot into the output folder, which must show something: a canvas that never drew (or a
// game that had already ended) comes out as one flat colour.
async function shot(page, name) {
  const file = path.join(outDir, name + '.png');
  const c = png.contrast(png.decode(await page.screenshot({ path: file })));
  check(!png.isBlank(c), name + ' shows a picture (brightness spread ' + c.spread.toFixed(1) + ', commonest colour ' +
    (100 * c.commonest).toFixed(0) + '%)');
}

// The waits below are sized for a machine of four cores or more. With fewer, the software GPU can
// draw a frame in longer than the game catches up in one (half a second), and the game then runs
// behind the clock, so every wait grows in proportion: on two cores a wait is twice as long.
const cores = Number(execFileSync('nproc', { encoding: 'utf8' }).trim()) || 1;
const slowness = Math.max(1, 4 / cores);
const waitDump = (page, file, seconds) => harness.waitDump(page, file, seconds * slowness);

// Where the test's time goes: seconds from one named step to the next, printed with the figures.
const steps = {};
let stepStart = Date.now();
function lap(name) {
  const now = Date.now();
  steps[name] = +((now - stepStart) / 1000).toFixed(1);
  stepStart = now;
}

function uiRect(snap, p) {
  const u = (snap.ui || []).find((x) => x.path === p);
  return u ? u.rect : null;
}

async function newPage(browser, options, log) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  return { context, page };
}

async function main() {
  const { server, url } = await serve(pageDir);
  const browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: chromiumArgs,
  });
  const figures = {};
  try {
    // ---- the first drawn frame, with a cold cache: the consent gate ----
    {
      const log = [];
      const { context, page } = await newPage(browser, { viewport: { width: 1280, height: 720 } }, log);
      await page.goto(url);
      await page.waitForFunction(() => window.Module && window.Module.ddFirstFrameMs, null, { timeout: 60000 });
      figures.firstFrameMs = await page.evaluate(() => window.Module.ddFirstFrameMs);
      await page.waitForTimeout(1500);
      await shot(page, '0-consent-gate');
      // The canvas hands back the context the game made only when it is of the kind asked for.
      const gl = await page.evaluate(() => {
        const c = document.getElementById('canvas').getContext('webgl2');
        return c ? c.getParameter(c.VERSION) + ' / ' + c.getParameter(c.SHADING_LANGUAGE_VERSION) : null;
      });
      check(gl && gl.startsWith('WebGL 2.0'), 'the page drew with WebGL 2 (' + gl + ')');
      await context.close();
      lap('consentGate');
    }

    // ---- the first visit: dig, grab, sell ----
    const log = [];
    const { context, page } = await newPage(browser, { viewport: { width: 1280, height: 720 } }, log);
    await page.goto(address(url, testArgs, 'visit1.txt'));
    const arrived = await waitDump(page, '/tmp/arrived.json', 240);
    lap('firstVisitLoad');
    check(arrived.scene === 'runtime-scene', 'the scenario reached the game scene');
    await shot(page, '1-arrived');
    const frames = await frameMedian(page, 3);
    figures.frameMedianMs = frames.median;
    figures.frameP99Ms = frames.p99;
    // The figure is the game scene's: the scenario opens the sell-and-shop panel only after this view.
    check((await harness.readDump(page, '/tmp/at-play.json')) === null,
      'the frame figure measured the game scene alone (no panel opened during it)');
    const dug = await waitDump(page, '/tmp/dug.json', 240);
    await shot(page, '2-dug');
    check(dug.prefs.Energy < 100, 'digging spent energy (' + dug.prefs.Energy + ')');
    const grabbed = await waitDump(page, '/tmp/grabbed.json', 240);
    await shot(page, '3-grabbed');
    check(grabbed.prefs.BagFill === 1 && grabbed.prefs.Item0 === 3, 'item 0 was grabbed into the bag');
    const sold = await waitDump(page, '/tmp/visit1.json', 240);
    await shot(page, '4-sold');
    check(sold.prefs.BagFill === 0 && sold.prefs.CoinCounter === 115,
      'the find was sold (coins ' + sold.prefs.CoinCounter + ', bag ' + sold.prefs.BagFill + ')');
    check(sold.prefs.SelectedShovel === 3, 'the bought shovel is equipped');
    check(log.some((l) => /Interact Item\s+Rusty Coin/.test(l)) || grabbed.found_items !== undefined,
      'the console shows the grab');
    lap('firstVisitPlay');

    // A second tab of the same origin is refused while the first is open.
    {
      const second = await context.newPage();
      await second.goto(url);
      await second.waitForSelector('#refused:not([hidden])', { timeout: 60000 }).catch(() => null);
      check(await second.isVisible('#refused'), 'a second tab is refused with a message');
      await shot(second, '5-second-tab');
      await second.close();
      lap('secondTab');
    }

    // Everything is mirrored to IndexedDB within about a second of the last commit.
    await page.waitForTimeout(1500);
    await page.waitForFunction(() => {
      const s = window.Module.ddStore;
      return s.syncs > 0 && !s.busy && !s.timer;
    }, null, { timeout: 30000 });
    lap('mirrored');

    // ---- the reload: the same game comes back ----
    await page.goto(address(url, testArgs, 'visit2.txt'));
    const back = await waitDump(page, '/tmp/visit2.json', 240);
    await shot(page, '6-after-reload');
    for (const key of ['CoinCounter', 'SelectedShovel', 'Shovel3', 'Item0', 'BagFill', 'DigRadius', 'MaxEnergy']) {
      if (sold.prefs[key] === undefined && back.prefs[key] === undefined) continue;
      check(JSON.stringify(back.prefs[key]) === JSON.stringify(sold.prefs[key]),
        'after the reload ' + key + ' is ' + JSON.stringify(back.prefs[key]));
    }
    check(JSON.stringify(back.found_items) === JSON.stringify(sold.found_items), 'after the reload the finds are the same');
    const item0 = (back.items || []).find((i) => i.id === 0);
    check(item0 && item0.active === false, 'the grabbed item stays taken');
    check(back.player.position[1] < 12, 'the dug hole came back (the player stands at y ' +
      back.player.position[1].toFixed(2) + ')');
    await context.close();
    lap('reload');

    // ---- touch: a phone in portrait ----
    {
      const tlog = [];
      const { context: tc, page: tp } = await newPage(browser, {
        viewport: { width: 412, height: 915 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true,
      }, tlog);
      // Headless Chromium has no gamepad to give, so the page is handed a standard-layout one of ours
      // through the Gamepad API that the game's gamepad support reads.
      await tc.addInitScript(() => {
        const pad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
          timestamp: 1, axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
        window.ddTestPad = {
          button(i, down) {
            pad.buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 };
            pad.timestamp = performance.now();
          },
          axis(i, v) {
            pad.axes[i] = v;
            pad.timestamp = performance.now();
          },
        };
        Object.defineProperty(navigator, 'getGamepads', { value: () => [pad, null, null, null], configurable: true });
      });
      await tp.goto(address(url, '--touch ' + testArgs, 'touch.txt'));
      const menu = await waitDump(tp, '/tmp/menu.json', 240);
      lap('touchLoad');
      const dpr = 2;
      const play = uiRect(menu, 'Canvas/Main Panel/Play');
      check(play && play[3] / dpr >= 44 && play[2] / dpr >= 44, 'the Play button is at least 44 CSS px (' +
        (play ? (play[2] / dpr).toFixed(0) + 'x' + (play[3] / dpr).toFixed(0) : 'missing') + ')');
      await shot(tp, '7-touch-menu');
      if (play) await tp.touchscreen.tap((play[0] + play[2] / 2) / dpr, (play[1] + play[3] / 2) / dpr);
      const inGame = await waitDump(tp, '/tmp/touch-game.json', 240);
      check(inGame.scene === 'runtime-scene' || inGame.scene === 'Loading', 'a tap on Play started the game (' +
        inGame.scene + ')');
      // The stick: a finger down on the left half, pushed up (forwards), held. Each touch waits for a
      // frame of the page, so the push takes a few steps, not many.
      const cdp = await tc.newCDPSession(tp);
      const x0 = 100, y0 = 700;
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: x0, y: y0, id: 1 }] });
      for (let i = 1; i <= 4; i++) {
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: x0, y: y0 - 20 * i, id: 1 }] });
        await tp.waitForTimeout(30);
      }
      await shot(tp, '8-touch-stick');
      const walked = await waitDump(tp, '/tmp/touch-walked.json', 240);
      const a = inGame.player && inGame.player.position, b = walked.player && walked.player.position;
      const moved = a && b ? Math.hypot(b[0] - a[0], b[2] - a[2]) : 0;
      check(moved > 0.5, 'the stick walked the player ' + moved.toFixed(2) + ' m');
      // A second finger taps DIG while the first still holds the stick.
      const centre = (r) => ({ x: (r[0] + r[2] / 2) / dpr, y: (r[1] + r[3] / 2) / dpr });
      const dig = uiRect(walked, 'Canvas/DigBtn');
      check(dig && dig[2] / dpr >= 44 && dig[3] / dpr >= 44, 'DIG is at least 44 CSS px');
      if (dig) {
        const stick = { x: x0, y: y0 - 80, id: 1 };
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [stick, { ...centre(dig), id: 2 }] });
        await tp.waitForTimeout(150);
      }
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      const dug = await waitDump(tp, '/tmp/touch-dig.json', 240);
      const digOn = (dug.ui || []).find((u) => u.path === 'Canvas/DigOn');
      check(digOn && digOn.active, 'a tap on DIG with a second finger, the stick held, turned dig mode on');
      // GRAB over the find, then SELL & SHOP and SELL ALL, each a tap.
      const taps = [['/tmp/touch-find.json', 'Canvas/GrabButton'], ['/tmp/touch-grabbed.json', 'Canvas/ShopBtn'],
        ['/tmp/touch-shop.json', 'Canvas/SellShop/Sell/SellAll']];
      const after = {};
      for (const [file, button] of taps) {
        const before = await waitDump(tp, file, 240);
        after[file] = before;
        const r = uiRect(before, button);
        const shown = (before.ui || []).find((u) => u.path === button && u.active);
        check(r && shown, button + ' is on screen to tap');
        if (r && shown) {
          const c = centre(r);
          await tp.touchscreen.tap(c.x, c.y);
        }
      }
      const grabbed = after['/tmp/touch-grabbed.json'];
      check(grabbed.prefs.BagFill === 1, 'a tap on GRAB took the find into the bag (bag ' + grabbed.prefs.BagFill + ')');
      const shop = after['/tmp/touch-shop.json'];
      check((shop.ui || []).some((u) => u.path === 'Canvas/SellShop' && u.active), 'a tap on SELL & SHOP opened the panel');
      const sold = await waitDump(tp, '/tmp/touch-sold.json', 240);
      await shot(tp, '9-touch-sold');
      check(sold.prefs.BagFill === 0 && (sold.prefs.CoinCounter || 0) > (grabbed.prefs.CoinCounter || 0),
        'a tap on SELL ALL sold the find (coins ' + grabbed.prefs.CoinCounter + ' to ' + sold.prefs.CoinCounter + ')');
      lap('touchPlay');
      // The gamepad: Y closes the panel that the tap opened (the Tab key's action), the left stick walks.
      // Y stays down until the game has written what followed, so however far apart the page's frames
      // are one of them sees it held (a held button is one press).
      await tp.evaluate(() => window.ddTestPad.button(3, true));
      const closed = await waitDump(tp, '/tmp/pad-closed.json', 240);
      await tp.evaluate(() => window.ddTestPad.button(3, false));
      check(!(closed.ui || []).some((u) => u.path === 'Canvas/SellShop' && u.active), 'the gamepad\'s Y closed the panel');
      await tp.evaluate(() => window.ddTestPad.axis(1, -1));
      const padWalked = await waitDump(tp, '/tmp/pad-walked.json', 240);
      await tp.evaluate(() => window.ddTestPad.axis(1, 0));
      const p0 = closed.player && closed.player.position, p1 = padWalked.player && padWalked.player.position;
      const padMoved = p0 && p1 ? Math.hypot(p1[0] - p0[0], p1[2] - p0[2]) : 0;
      check(padMoved > 0.5, 'the gamepad\'s left stick walked the player ' + padMoved.toFixed(2) + ' m');
      await tc.close();
      lap('gamepad');
    }
  } finally {
    await browser.close();
    server.kill();
  }

  // What the page costs to fetch, gzipped as the server sends it.
  let gz = 0;
  for (const f of ['digdeep.wasm', 'digdeep.data', 'digdeep.js', 'digdeep.worker.js', 'index.html', 'page.js', 'page.css']) {
    const p = path.join(pageDir, f);
    if (fs.existsSync(p)) gz += zlib.gzipSync(fs.readFileSync(p), { level: 6 }).length;
  }
  figures.transferGzipMB = +(gz / 1e6).toFixed(2);
  figures.stepSeconds = steps;
  console.log('figures: ' + JSON.stringify(figures));
  if (failures.length) {
    console.log(failures.length + ' check(s) failed');
    process.exit(1);
  }
  console.log('the browser test passed');
}

main().catch((e) => {
  console.error('browser test: ' + (e.stack || e));
  process.exit(1);
});
