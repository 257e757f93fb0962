// Measures the browser build in headless Chromium with SwiftShader (the figures in the README):
//   node bench/web/page_bench.mjs [LEVEL...]
// - start-up: from opening the page to the game's first frame, and to the main menu's first frame,
//   over three loads, each in a fresh browser profile;
// - frames per second of each level's view drawn at 1280x720 (`--bench-frames 600 --level L`, as on
//   the desktop).
// Build first: bash tools/web.sh --build-only.

import { Browser } from '../../tests/web/harness.mjs';

const levels = process.argv.slice(2).map(Number).filter((n) => n >= 1 && n <= 10);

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

for (const level of levels.length ? levels : [1, 3, 5, 8, 10]) {
  const browser = await Browser.start();
  try {
    const game = await browser.open({ args: ['--bench-frames', '600', '--level', String(level)], width: 1280, height: 720 });
    const fps = await game.waitForLine(/frames per second/, 900);
    // (The part-by-part line the desktop prints means nothing here: glFinish() does not wait for the
    // browser's GPU process, so every part's time lands in the last fenced one.)
    console.log(`level ${level}: ${fps}`);
  } finally {
    await browser.close();
  }
}
