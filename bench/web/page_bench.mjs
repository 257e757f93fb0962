// Measures the browser build in headless Chromium with SwiftShader (the figures in the README):
//   node bench/web/page_bench.mjs [--no-load] [--desktop|--phone] [--size WxH] [--frames N] [LEVEL...]
// - start-up: from opening the page to the game's first frame, and to the main menu's first frame,
//   over three loads, each in a fresh browser profile (left out with --no-load);
// - frames per second of each level's view (`--bench-frames N --level L`, as on the desktop; N is 600
//   unless --frames), on the desktop page at 1280x720 (or --size), on an emulated phone (844x390 CSS
//   pixels at a device pixel ratio of 3, touch) or, without --desktop or --phone, on both.
// The line of each level names the drawing buffer it was measured at. CITYRUN_WEB_PAGE measures
// another build's page folder. Build first: bash tools/web.sh --build-only.

import { Browser } from '../../tests/web/harness.mjs';

const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  if (at < 0) return null;
  const value = args[at + 1];
  args.splice(at, 2);
  return value;
};
const flag = (name) => {
  const at = args.indexOf(name);
  if (at >= 0) args.splice(at, 1);
  return at >= 0;
};
const load = !flag('--no-load');
const desktopOnly = flag('--desktop'), phoneOnly = flag('--phone');
const size = (option('--size') || '1280x720').split('x').map(Number);
const frames = Number(option('--frames') || 600);
const levels = args.map(Number).filter((n) => n >= 1 && n <= 10);

/// The screens measured: the desktop page and the emulated phone.
const kPhone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
const screens = [];
if (!phoneOnly) screens.push({ name: `desktop ${size[0]}x${size[1]}`, viewport: { width: size[0], height: size[1] } });
if (!desktopOnly) screens.push({ name: 'phone 844x390 at ratio 3', viewport: kPhone });

/// Runs in the page before anything of it: sums the time the animation frames' callbacks take.
function timeAnimationFrames() {
  const raf = window.requestAnimationFrame.bind(window);
  window.cityrunBusy = { ms: 0, calls: 0 };
  window.requestAnimationFrame = (callback) => raf((t) => {
    const started = performance.now();
    try {
      callback(t);
    } finally {
      window.cityrunBusy.ms += performance.now() - started;
      window.cityrunBusy.calls += 1;
    }
  });
}

if (load) {
  for (let run = 1; run <= 3; ++run) {
    const browser = await Browser.start();
    try {
      const game = await browser.open({ width: 1280, height: 720 });
      await game.page.waitForFunction(() => window.cityrunScene === 'MainMenu', { timeout: 60_000, polling: 'raf' });
      const t = await game.page.evaluate(() => ({ first: window.cityrunFirstFrameAt, menu: performance.now() }));
      console.log(`load ${run}: first frame ${(t.first / 1000).toFixed(2)} s, main menu ${(t.menu / 1000).toFixed(2)} s ` +
                  'after the page opened');
    } finally {
      await browser.close();
    }
  }
}

for (const screen of screens) {
  for (const level of levels.length ? levels : [1, 3, 5, 8, 10]) {
    const browser = await Browser.start();
    try {
      // The page's main thread: how long each animation frame's work takes (the game's frame and its
      // WebGL calls), against the time between frames, which also waits on the GPU process.
      const game = await browser.open({ args: ['--bench-frames', String(frames), '--level', String(level)],
                                        viewport: screen.viewport, before: timeAnimationFrames });
      // The frames of the second half, once the quality step has settled.
      await game.page.waitForFunction((n) => (window.cityrunFrames || 0) >= n, { timeout: 900_000, polling: 200 },
                                      Math.floor(frames / 2));
      const half = await game.page.evaluate(() => ({ ...window.cityrunBusy, frames: window.cityrunFrames, at: performance.now() }));
      const fps = await game.waitForLine(/frames per second/, 900);
      const end = await game.page.evaluate(() => ({ ...window.cityrunBusy, frames: window.cityrunFrames, at: performance.now() }));
      const n = end.frames - half.frames;
      const settled = n > 0 ? `; second half ${(n / ((end.at - half.at) / 1000)).toFixed(1)} fps, main thread ` +
                              `${((end.ms - half.ms) / (end.calls - half.calls)).toFixed(1)} ms of each` : '';
      // (The part-by-part line the desktop prints means nothing here: glFinish() does not wait for the
      // browser's GPU process, so every part's time lands in the last fenced one. Its quality step does.)
      const perFrame = await game.waitForLine(/quality step/, 30).catch(() => '');
      const step = perFrame.match(/quality step \d+/);
      console.log(`${screen.name}, level ${level}: ${fps}${step ? `; ${step[0]} at the end` : ''}${settled}`);
    } finally {
      await browser.close();
    }
  }
}
