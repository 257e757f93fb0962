// The browser build in headless Chromium: node tests/web/web_test.mjs CASE (CTest runs each case as
// web.CASE after web.build). The page is tools/web.sh's build in build/web/page.

import { Browser, check, expect, imageStats, playtest, pageFolder } from './harness.mjs';
import { readdirSync, statSync } from 'node:fs';
import path from 'node:path';

const kStoredPrefs = ['--prefs', '/data/cityrun'];  // the player's folder: XDG_DATA_HOME is /data
const kWarning = /cannot keep the game's progress/;

/// A script for the game's playtest runner, run in a page of `browser`; resolves to its page once the
/// runner's summary line is printed, which must say nothing failed.
async function runScript(browser, name, text, { args = [], width = 1280, height = 720, before } = {}) {
  const file = `/run/${name}`;
  const game = await browser.open({ args: ['--script', file, ...args], files: { [file]: text }, width, height, before });
  const summary = await game.waitForLine(/^\d+ passed, \d+ failed$/, 600);
  const [, passed, failed] = summary.match(/^(\d+) passed, (\d+) failed$/).map(Number);
  expect(failed === 0 && passed > 0, `${name}: ${summary}; the page printed:\n${game.lines.slice(-20).join('\n')}`);
  return game;
}

const cases = {
  // The window walkthrough in the page: the playtest runner runs there, input goes through SDL's event
  // queue and its screenshots land in the page's file system.
  async walkthrough(browser) {
    const game = await runScript(browser, 'walkthrough.play', playtest('window/walkthrough.play'));
    const shot = {};
    for (const name of ['menu', 'levels', 'level3', 'paused', 'resumed']) shot[name] = await game.readFile(`/${name}.png`);
    for (const [name, png] of Object.entries(shot)) {
      const s = await imageStats(game, png);
      expect(s.width === 1280 && s.height === 720, `${name}.png at 1280x720, found ${s.width}x${s.height}`);
      expect(s.spread > 12 && s.colours > 40, `${name}.png to show something (spread ${s.spread.toFixed(1)}, ${s.colours} colours)`);
    }
    // The panels change where they are drawn: the level list replaces the main panel; the pause card
    // covers the middle of the level's view and goes again.
    const levels = await imageStats(game, shot.menu, shot.levels, { x: 330, y: 100, w: 620, h: 300 });
    expect(levels.regionDiffer > 0.25, `the level list to change the menu's middle (${levels.regionDiffer.toFixed(3)})`);
    const card = { x: 480, y: 160, w: 320, h: 400 };
    const paused = await imageStats(game, shot.level3, shot.paused, card);
    expect(paused.regionDiffer > 0.4, `the pause card over the view (${paused.regionDiffer.toFixed(3)} of its area changed)`);
    const resumed = await imageStats(game, shot.level3, shot.resumed, card);
    expect(resumed.regionDiffer < 0.1, `the view back once resumed (${resumed.regionDiffer.toFixed(3)} still differs)`);
  },

  // The window autopilot plays level 3 through key presses and clicks, without the city drawn (no
  // check here reads its pixels) and in a smaller page so a machine with two cores keeps it short; its
  // coins are found again after the page is loaded anew.
  async autoplay(browser) {
    const game = await browser.open({ args: ['--window', '--autoplay', '3', '--no-3d', ...kStoredPrefs], width: 640, height: 360 });
    const ending = await game.waitForLine(/\] level 3 won$|^autopilot: level 3 failed|^cityrun: /, 1500);
    expect(/won$/.test(ending), `level 3 won, found: ${ending}`);
    await game.waitForLine(/^coins 5000 \(\+5000\)$/, 60);
    await game.persisted(1, 60);
    await game.page.close();
    const after = await runScript(browser, 'coins.play', [
      'advance 3.1', 'expect scene MainMenu', 'expect pref Coins 5000', 'expect text MainMenu.Reward1 "5000"', ''].join('\n'),
      { args: kStoredPrefs });
    expect(after.count(kWarning) === 0, 'no storage warning');
  },

  // The player's page: no command line. The advert is closed and the menu worked by a real mouse and a
  // real touch, a level driven by a real key; the window follows the tab's size; a link opens in a new
  // tab.
  async player(browser) {
    const game = await browser.open({ width: 1280, height: 720 });
    const page = game.page;
    const canvas = () => page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    // The splash's advert can be closed after its countdown (5 s).
    await page.waitForFunction(() => document.getElementById('status').style.display === 'none', { timeout: 30_000 });
    await new Promise((r) => setTimeout(r, 9000));
    const sound = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
    await page.mouse.click(1210, 37);
    await new Promise((r) => setTimeout(r, 2500));
    // Web Audio plays once the player has clicked (SDL resumes its context on the first key or click).
    expect(await sound() === 'running', `sound once the player clicked, found ${await sound()}`);
    const menu = await page.screenshot();
    const s = await imageStats(game, menu);
    expect(s.spread > 12 && s.colours > 40, `the menu on screen (spread ${s.spread.toFixed(1)}, ${s.colours} colours)`);
    // The privacy button opens its page in a new tab.
    const opened = new Promise((resolve) => browser.browser.on('targetcreated', (t) => {
      if (/^https?:/.test(t.url())) resolve(t.url());
    }));
    await page.mouse.click(343, 615);  // Privacy
    const url = await Promise.race([opened, new Promise((r) => setTimeout(() => r(null), 10_000))]);
    expect(url && /^https:\/\/www\.example\.com\//.test(url), `a new tab with the privacy page, found ${url}`);
    await page.bringToFront();
    // Play shows the loading panel for 3 s, then the mode panel.
    await page.mouse.click(430, 295);  // Play
    await new Promise((r) => setTimeout(r, 3800));
    const modes = await page.screenshot();
    const m = await imageStats(game, menu, modes, { x: 330, y: 100, w: 620, h: 300 });
    expect(m.regionDiffer > 0.1, `a click on Play to change the panel (${m.regionDiffer.toFixed(3)})`);
    await page.touchscreen.tap(640, 300);  // Story mode
    await new Promise((r) => setTimeout(r, 1500));
    const levels = await page.screenshot();
    const grid = { x: 224, y: 206, w: 846, h: 294 };  // where the ten level buttons are
    const l = await imageStats(game, modes, levels, grid);
    expect(l.regionDiffer > 0.3, `a tap on Story mode to show the level buttons (${l.regionDiffer.toFixed(3)})`);

    // Level 3 starts at the wheel: held, the up arrow drives the car on, and the view moves with it.
    await page.touchscreen.tap(645, 290);  // Level 3
    await page.waitForFunction(() => window.cityrunScene === 'Gamplay', { timeout: 60_000 });
    await new Promise((r) => setTimeout(r, 2000));
    const still = [await page.screenshot()];
    await new Promise((r) => setTimeout(r, 1500));
    still.push(await page.screenshot());
    await page.keyboard.down('ArrowUp');
    await new Promise((r) => setTimeout(r, 1500));
    const driven = await page.screenshot();
    await page.keyboard.up('ArrowUp');
    const view = { x: 200, y: 120, w: 880, h: 400 };  // the road ahead, clear of the controls
    const idle = await imageStats(game, still[0], still[1], view);
    const moved = await imageStats(game, still[1], driven, view);
    expect(moved.regionDiffer > 0.3 && moved.regionDiffer > 3 * idle.regionDiffer,
           `the up arrow to drive the car (the view changed by ${moved.regionDiffer.toFixed(3)}, ` +
           `${idle.regionDiffer.toFixed(3)} standing)`);

    // The tab gets smaller: the window follows. Its drawing buffer is the tab's CSS size times the
    // render scale of the quality step (at most the pixel ratio, 1 here), so it takes the tab's shape
    // to a pixel and may have fewer pixels than the tab; the canvas's CSS box is the tab.
    const [w0, h0] = await canvas();
    expect(w0 <= 1280 && h0 <= 720 && Math.abs(w0 * 720 - h0 * 1280) <= 1280, `a 16:9 buffer, found ${w0}x${h0}`);
    await page.setViewport({ width: 800, height: 600 });
    await page.waitForFunction(() => {
      const c = document.getElementById('canvas');
      return c.clientWidth === 800 && c.clientHeight === 600 && Math.abs(c.width * 600 - c.height * 800) <= 800;
    }, { timeout: 10_000 });
    const [w1, h1] = await canvas();
    const chosen = await page.evaluate(() => window.cityrunCanvas);
    expect(w1 <= 800 && h1 <= 600 && w1 >= 400 && chosen.width === w1 && chosen.height === h1,
           `the canvas's buffer at 800x600 or scaled down with its shape, as the game chose it; found ${w1}x${h1}, ` +
           `the game's ${JSON.stringify(chosen)}`);
    await new Promise((r) => setTimeout(r, 1000));
    const small = await imageStats(game, await page.screenshot());
    expect(small.width === 800 && small.spread > 12, `the game drawn at the new size (spread ${small.spread.toFixed(1)})`);

    expect(!game.lines.some((l) => /page error/.test(l)), 'no page errors:\n' + game.lines.join('\n'));
  },

  // An emulated phone (844x390 CSS pixels at a pixel ratio of 3, touch): the drawing buffer follows the
  // render scale, not the ratio (no more than 1280x720's pixels, against 2532x1170 for the ratio), and
  // taps land on what is drawn under them in the stretched canvas: the advert's Close, then Play.
  async phone(browser) {
    const game = await browser.open({
      viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true },
    });
    const page = game.page;
    await page.waitForFunction(() => window.cityrunScene === 'MainMenu', { timeout: 60_000 });
    const [w, h, cssW, cssH] = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.height, c.clientWidth, c.clientHeight];
    });
    expect(cssW === 844 && cssH === 390, `the canvas over the whole 844x390 tab, found ${cssW}x${cssH}`);
    expect(w * h <= 1280 * 720 && w <= 3 * 844 && Math.abs(w * 390 - h * 844) <= 844 && w >= 400,
           `a buffer of the tab's shape within 1280x720's pixels, found ${w}x${h}`);
    await new Promise((r) => setTimeout(r, 9000));  // the splash's advert can be closed after 5 s
    const advert = await page.screenshot();
    await page.touchscreen.tap(794, 25);  // Close, top right
    await new Promise((r) => setTimeout(r, 2500));
    const menu = await page.screenshot();
    // The screenshots are in device pixels, three to a CSS pixel.
    const region = (x, y, rw, rh) => ({ x: 3 * x, y: 3 * y, w: 3 * rw, h: 3 * rh });
    const s = await imageStats(game, advert, menu, region(200, 50, 200, 200));
    expect(s.regionDiffer > 0.2, `a tap on Close to show the menu (${s.regionDiffer.toFixed(3)} changed)`);
    await page.touchscreen.tap(316, 147);  // Play
    await new Promise((r) => setTimeout(r, 3800));
    const modes = await page.screenshot();
    const m = await imageStats(game, menu, modes, region(200, 60, 220, 200));
    expect(m.regionDiffer > 0.1, `a tap on Play to change the panel (${m.regionDiffer.toFixed(3)})`);
    expect(!game.lines.some((l) => /page error/.test(l)), 'no page errors:\n' + game.lines.join('\n'));
  },

  // Leaving the game from the main menu (Exit, then Yes): the page says the game has ended.
  async leave(browser) {
    const game = await browser.open({ width: 1280, height: 720 });
    const page = game.page;
    await page.waitForFunction(() => document.getElementById('status').style.display === 'none', { timeout: 30_000 });
    await new Promise((r) => setTimeout(r, 9000));
    await page.mouse.click(1210, 37);  // the splash's advert, closed
    await new Promise((r) => setTimeout(r, 2500));
    await page.mouse.click(446, 423);  // Exit
    await new Promise((r) => setTimeout(r, 1500));
    await page.mouse.click(538, 419);  // Yes
    await game.waitForLine(/^cityrun: the game has ended$/, 30);
    const text = await page.evaluate(() => document.body.innerText);
    expect(/You left City Run/.test(text), `the page to say the game has ended, found: ${text}`);
    const frames = await page.evaluate(() => window.cityrunFrames);
    await new Promise((r) => setTimeout(r, 1000));
    expect(await page.evaluate(() => window.cityrunFrames) === frames, 'no frames after leaving');
  },

  // Stored values that are damaged, refused or have no room: as on the desktop, the damaged file is
  // moved aside; storage that cannot be used is warned about once and the values stay in memory.
  async storage(browser) {
    const first = await runScript(browser, 'set.play', 'frames 1\nset pref Coins 15000\nframes 2\nexpect pref Coins 15000\n', { args: kStoredPrefs });
    await first.persisted(1, 30);
    await first.page.evaluate(() => {
      Module.FS.writeFile('/data/cityrun/prefs.json', '{"version": 1, "values": {"Coins": ');
      Module.cityrunPersist();
    });
    await first.persisted(2, 30);
    await first.page.close();
    const damaged = await runScript(browser, 'damaged.play', [
      'frames 1', 'load MainMenu', 'expect text MainMenu.Reward1 "0"', 'expect log "moved it to"', ''].join('\n'),
      { args: kStoredPrefs });
    await damaged.persisted(1, 30);
    const names = await damaged.page.evaluate(() => Module.FS.readdir('/data/cityrun'));
    expect(names.includes('prefs.json.bad'), `the damaged file kept aside as prefs.json.bad, found ${names}`);

    const keep = ['frames 1', 'set pref Coins 700', 'frames 2', 'set pref Coins 800', 'frames 2', 'load MainMenu',
                  'expect text MainMenu.Reward1 "800"', 'expect pref Coins 800', ''].join('\n');
    const refused = await runScript(browser, 'refused.play', keep, {
      args: kStoredPrefs,
      before: () => Object.defineProperty(window, 'indexedDB', {
        get() { throw new DOMException('storage is turned off', 'SecurityError'); },
      }),
    });
    await new Promise((r) => setTimeout(r, 1000));
    expect(refused.count(kWarning) === 1, `one warning when storage is refused, found ${refused.count(kWarning)}`);

    const full = await runScript(browser, 'full.play', keep, {
      args: kStoredPrefs,
      before: () => {
        IDBObjectStore.prototype.put = function () { throw new DOMException('no room', 'QuotaExceededError'); };
      },
    });
    await new Promise((r) => setTimeout(r, 2000));
    expect(full.count(kWarning) === 1, `one warning when storage is full, found ${full.count(kWarning)}`);
    expect(full.lines.some((l) => /QuotaExceededError/.test(l)), 'the warning names the cause');
  },

  // Without WebGL 2 the page says so, and the game is not even downloaded.
  async nowebgl(browser) {
    const game = await browser.open({
      before: () => {
        const original = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
        };
      },
    });
    const text = await game.page.evaluate(() => document.body.innerText);
    expect(/does not offer WebGL 2/.test(text), `the page to say WebGL 2 is missing, found: ${text}`);
    await new Promise((r) => setTimeout(r, 1000));
    const asked = browser.server.served.map((s) => s.path);
    expect(!asked.some((p) => /cityrun\.(js|wasm|data)$/.test(p)), `nothing of the game downloaded, found ${asked}`);
  },

  // What a player downloads, compressed as the server sends it: under 15 MB.
  async download(browser) {
    let total = 0;
    for (const name of readdirSync(pageFolder)) {
      if (!statSync(path.join(pageFolder, name)).isFile()) continue;
      const response = await fetch(browser.server.url + name, { headers: { 'Accept-Encoding': 'gzip' } });
      const bytes = Number(response.headers.get('content-length'));
      await response.arrayBuffer();
      console.log(`  ${name}: ${(bytes / 1e6).toFixed(2)} MB as served (${response.headers.get('content-encoding') || 'identity'})`);
      total += bytes;
    }
    console.log(`  in all: ${(total / 1e6).toFixed(2)} MB`);
    expect(total > 0 && total < 15e6, `under 15 MB, found ${(total / 1e6).toFixed(2)} MB`);
  },
};

const name = process.argv[2];
if (!cases[name]) {
  console.error(`usage: node tests/web/web_test.mjs ${Object.keys(cases).join('|')}`);
  process.exit(2);
}
await check(name, cases[name]);
