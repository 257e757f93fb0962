// Runs the browser build in headless Chromium (SwiftShader's WebGL 2) through puppeteer-core: starts the
// page server, opens the page with a command line and files for the game, and collects what the game
// prints to the console.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '../..');
const require = createRequire(path.join(repo, 'tools/web/package.json'));
const puppeteer = require('puppeteer-core');
const { startServer } = await import(path.join(repo, 'tools/web/serve.mjs'));

/// The page folder the web build wrote (tools/web.sh), or CITYRUN_WEB_PAGE.
export const pageFolder = process.env.CITYRUN_WEB_PAGE || path.join(repo, 'build/web/page');

function chromiumPath() {
  if (process.env.CITYRUN_CHROMIUM) return process.env.CITYRUN_CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

/// One browser with its own profile (so its storage is its own) and the page server.
export class Browser {
  static async start() {
    const b = new Browser();
    b.server = await startServer(pageFolder);
    b.profile = mkdtempSync(path.join(tmpdir(), 'cityrun-web-'));
    b.browser = await puppeteer.launch({
      executablePath: chromiumPath(),
      headless: true,
      userDataDir: b.profile,
      protocolTimeout: 1800_000,  // a scripted run holds the page until it ends
      args: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
             '--autoplay-policy=no-user-gesture-required', '--disable-gpu-sandbox', '--mute-audio'],
    });
    return b;
  }

  /// Opens the page at `width` x `height` CSS pixels (or as `viewport` says: puppeteer's setViewport,
  /// with a device pixel ratio and touch for a phone) with the game's command line `args` and `files`
  /// ({path: text}) put into its file system; `before` (optional) runs in the page before anything of it.
  async open({ args = [], files = {}, width = 1280, height = 720, viewport, before } = {}) {
    const page = await this.browser.newPage();
    await page.setViewport(viewport || { width, height });
    const game = new Game(page);
    await page.evaluateOnNewDocument((a, f) => {
      window.cityrunTestArgs = a;
      window.cityrunTestFiles = f;
    }, args, files);
    if (before) await page.evaluateOnNewDocument(before);
    game.openedAt = Date.now();
    await page.goto(this.server.url, { waitUntil: 'load' });
    return game;
  }

  async close() {
    await this.browser.close();
    await this.server.close();
    rmSync(this.profile, { recursive: true, force: true });
  }
}

/// The game's page: console lines, waits on them, files of its file system.
export class Game {
  constructor(page) {
    this.page = page;
    this.lines = [];
    this.waiters = [];
    page.on('console', (message) => this.add(message.text()));
    page.on('pageerror', (error) => this.add('page error: ' + error.message));
  }

  add(text) {
    for (const line of String(text).split('\n')) {
      this.lines.push(line);
      if (process.env.CITYRUN_WEB_VERBOSE) console.log('  page: ' + line);
    }
    this.waiters = this.waiters.filter((w) => !w.check());
  }

  /// Resolves with the first console line matching `pattern` (seen already or to come).
  waitForLine(pattern, seconds = 120) {
    return new Promise((resolve, reject) => {
      const waiter = {
        check: () => {
          const line = this.lines.find((l) => pattern.test(l));
          // The game stopped (an abort, an uncaught error): nothing more is coming.
          const crash = line === undefined && this.lines.find((l) => l.startsWith('page error: '));
          if (crash) {
            clearTimeout(waiter.timer);
            reject(new Error(`waiting for ${pattern}: ${crash}; the last lines:\n` + this.lines.slice(-15).join('\n')));
            return true;
          }
          if (line === undefined) return false;
          clearTimeout(waiter.timer);
          resolve(line);
          return true;
        },
      };
      if (waiter.check()) return;
      waiter.timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== waiter);
        reject(new Error(`no console line like ${pattern} within ${seconds} s; the last lines:\n` +
                         this.lines.slice(-15).join('\n')));
      }, seconds * 1000);
      this.waiters.push(waiter);
    });
  }

  count(pattern) { return this.lines.filter((l) => pattern.test(l)).length; }

  /// A file of the game's file system, as bytes.
  async readFile(file) {
    const bytes = await this.page.evaluate((f) => Array.from(Module.FS.readFile(f)), file);
    return Buffer.from(bytes);
  }

  /// Waits until the game's stored folder has been copied to the browser's storage `n` times in all.
  async persisted(n = 1, seconds = 30) {
    await this.page.waitForFunction((k) => (window.cityrunPersisted || 0) >= k, { timeout: seconds * 1000 }, n);
  }
}

/// Statistics of a PNG image, worked out in a page of `browser`: size, the spread of its brightness and
/// how many distinct colours (of a sample) it has; with `other`, the share of pixels that differ by
/// more than 24 of 255 in a channel, overall and inside `region` ({x, y, w, h} in pixels).
export async function imageStats(game, png, other = null, region = null) {
  return game.page.evaluate(async (a, b, r) => {
    const decode = async (base64) => {
      const blob = await (await fetch('data:image/png;base64,' + base64)).blob();
      const bitmap = await createImageBitmap(blob);
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    const first = await decode(a);
    const { width, height, data } = first;
    let sum = 0, sum2 = 0;
    const colours = new Set();
    for (let k = 0; k < data.length; k += 4) {
      const l = 0.299 * data[k] + 0.587 * data[k + 1] + 0.114 * data[k + 2];
      sum += l;
      sum2 += l * l;
      if ((k / 4) % 97 === 0) colours.add((data[k] >> 3) << 10 | (data[k + 1] >> 3) << 5 | (data[k + 2] >> 3));
    }
    const n = data.length / 4;
    const stats = { width, height, spread: Math.sqrt(Math.max(0, sum2 / n - (sum / n) ** 2)), colours: colours.size };
    if (b) {
      const second = await decode(b);
      if (second.width !== width || second.height !== height) return { ...stats, sizeDiffers: true };
      let differ = 0, inside = 0, insideDiffer = 0;
      for (let y = 0; y < height; ++y)
        for (let x = 0; x < width; ++x) {
          const k = 4 * (y * width + x);
          const d = Math.max(Math.abs(data[k] - second.data[k]), Math.abs(data[k + 1] - second.data[k + 1]),
                             Math.abs(data[k + 2] - second.data[k + 2])) > 24;
          if (d) ++differ;
          if (r && x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) {
            ++inside;
            if (d) ++insideDiffer;
          }
        }
      stats.differ = differ / n;
      if (r) stats.regionDiffer = inside ? insideDiffer / inside : 0;
    }
    return stats;
  }, png.toString('base64'), other ? other.toString('base64') : null, region);
}

/// A playtest script of the repository, as text.
export function playtest(name) { return readFileSync(path.join(repo, 'tests/playtests', name), 'utf8'); }

/// Runs `body` with a fresh browser; prints "ok NAME" or the failure and sets the exit code.
export async function check(name, body) {
  const browser = await Browser.start();
  const started = Date.now();
  try {
    await body(browser);
    console.log(`ok ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    console.log(`FAILED ${name}: ${e.stack || e}`);
    process.exitCode = 1;
  } finally {
    await browser.close();
  }
}

export function expect(condition, what) {
  if (!condition) throw new Error('expected ' + what);
}
