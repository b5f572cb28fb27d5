// The pointer and clipboard helper of the end-to-end tests (tests/tools/x11_input.c), built beside the
// program on first use and run on a test display.
//
//   x11Input(display, ['move', '100', '200'])               // its output text
//   x11Input(display, ['clipboard'], { background: true })  // a running child process
//   const stop = await offerClipboard(display, 'text'); ...; await stop.served(); stop()
//   await offerClipboard(display, '<b>markup</b>', { html: 'markup' })   // as a browser offers a copied part of a
//                                                                        // page: markup and its plain text
//   const stop = await showPatch(display, x, y, w, h, 'FF0000'); ...; stop()   // a window of that colour
//   grabScreen(display, file, [x, y, w, h])                  // what the display shows, as a PNG file
//   whereKeysGo(display)   // "focus <what>; pointer <what>": where keys go now and what the pointer is over
//   const s = await inputSession(display)                   // timed input and what the server draws (below)
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { writePng } from './png.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const buildDir = process.env.QUORLIN_BUILD_DIR ?? path.join(repo, 'build');

// Where keys go now and what the pointer is over, as the display says: one line, for a failure's report.
export function whereKeysGo(display) {
  return x11Input(display, ['focus']).trim().replace(/\n/g, '; ');
}

export function x11Input(display, args, options = {}) {
  const tool = ensureTool();
  const env = { ...process.env, DISPLAY: display.display };
  if (options.background) return spawn(tool, args, { env, stdio: ['pipe', 'pipe', 'inherit'] });
  return execFileSync(tool, args, { env, encoding: options.encoding ?? 'utf8', maxBuffer: 64 << 20 });
}

function ensureTool() {
  const tool = path.join(buildDir, 'test_x11_input');
  const source = path.join(repo, 'tests', 'tools', 'x11_input.c');
  if (!fs.existsSync(tool) || fs.statSync(tool).mtimeMs < fs.statSync(source).mtimeMs) {
    // Written aside and renamed into place: tests of another lane may be running the old one meanwhile.
    const fresh = `${tool}.${process.pid}`;
    execFileSync('cc', ['-O1', '-Wall', '-Wextra', '-Werror', source, '-o', fresh, '-lX11', '-lXtst', '-lXfixes', '-lXext', '-lXdamage']);
    fs.renameSync(fresh, tool);
  }
  return tool;
}

// The screen (or the rectangle x, y, w, h of it) as the display shows it, written as a PNG file: a picture
// of the real window that needs nothing of the program (WebKitWebDriver's own screenshot can stay
// unanswered on a loaded machine).
export function grabScreen(display, file, rect = [0, 0, 1920, 1080]) {
  const ppm = x11Input(display, ['grab', ...rect.map(String)], { encoding: 'buffer' });
  const header = /^P6\n(\d+) (\d+)\n255\n/.exec(ppm.toString('latin1', 0, 32));
  if (!header) throw new Error('the screen could not be read');
  const [width, height] = [Number(header[1]), Number(header[2])];
  const at = header[0].length;
  fs.writeFileSync(file, writePng(width, height, (x, y) => {
    const i = at + (y * width + x) * 3;
    return ((ppm[i] << 24) | (ppm[i + 1] << 16) | (ppm[i + 2] << 8) | 0xff) >>> 0;
  }));
}

// Takes the display's clipboard with `text` until the returned stop() is called. await stop.served()
// waits until a program has read the text (false after `timeoutMs` without a reader): a paste under a
// busy machine is taken in later than the key press, and a dialog of a loaded machine took more than 10 s
// (the bound only decides how long a paste that is never read takes to fail).
export async function offerClipboard(display, text, { html = null } = {}) {
  const child = x11Input(display, html === null ? ['clipboard'] : ['clipboard', 'html'], { background: true });
  let served = false;
  const waiting = [];
  const ready = new Promise((resolve, reject) => {
    child.stdout.once('data', resolve);
    child.once('exit', (code) => reject(new Error(`the clipboard helper ended (${code})`)));
  });
  child.stdout.on('data', (chunk) => {
    if (!String(chunk).includes('served')) return;
    served = true;
    for (const resolve of waiting.splice(0)) resolve(true);
  });
  child.stdin.end(html === null ? text : `${text}\0${html}`);
  await ready;
  const stop = () => child.kill();
  stop.served = (timeoutMs = 120000) => served ? Promise.resolve(true) : new Promise((resolve) => {
    const timer = setTimeout(() => resolve(served), timeoutMs);
    waiting.push((value) => { clearTimeout(timer); resolve(value); });
  });
  return stop;
}

// Shows a borderless window of exactly the colour `hex` (RRGGBB) at x, y until the returned stop() is called.
export async function showPatch(display, x, y, width, height, hex) {
  const child = x11Input(display, ['patch', x, y, width, height, hex].map(String), { background: true });
  await new Promise((resolve, reject) => {
    child.stdout.once('data', resolve);
    child.once('exit', (code) => reject(new Error(`the patch helper ended (${code})`)));
  });
  return () => child.kill();
}

// Timed input and what the server draws, on one clock (x11_input session):
//   const s = await inputSession(display);
//   await s.send('move 10 20')      -> ms at which the tool sent it (typed texts and glides: their first step)
//   s.inputs(from, to), s.draws(from, to) -> [{ at, text }] and [{ at, x, y, w, h }] between the two times
//   await s.quiet(ms)               -> waits until nothing was drawn for ms; the time of the last drawing
//   s.stop()
export async function inputSession(display) {
  const child = x11Input(display, ['session'], { background: true });
  const inputs = [];
  const draws = [];
  const waiting = [];
  let last = 0;
  let buffer = '';
  let ready;
  const started = new Promise((resolve, reject) => {
    ready = resolve;
    child.once('exit', (code) => reject(new Error(`the input session ended (${code})`)));
  });
  child.stdout.on('data', (chunk) => {
    buffer += chunk;
    let end;
    while ((end = buffer.indexOf('\n')) !== -1) {
      const line = buffer.slice(0, end);
      buffer = buffer.slice(end + 1);
      if (line === 'ready') { ready(); continue; }
      const [kind, at, ...rest] = line.split(' ');
      last = Number(at);
      if (kind === 'd') {
        const [x, y, w, h] = rest.map(Number);
        draws.push({ at: last, x, y, w, h });
      } else if (kind === 'i') {
        inputs.push({ at: last, text: rest.join(' ') });
        for (const w of waiting.splice(0)) w();
      }
    }
  });
  await started;
  const between = (list, from, to) => list.filter((e) => e.at >= from && e.at <= to);
  return {
    send(command) {
      const count = inputs.length;
      child.stdin.write(command + '\n');
      return new Promise((resolve) => {
        const check = () => (inputs.length > count ? resolve(inputs[count].at) : waiting.push(check));
        check();
      });
    },
    inputs: (from = 0, to = Infinity) => between(inputs, from, to),
    draws: (from = 0, to = Infinity) => between(draws, from, to),
    async quiet(ms) {
      for (;;) {
        const seen = draws.length;
        await new Promise((r) => setTimeout(r, ms));
        if (draws.length === seen) return draws.length ? draws[draws.length - 1].at : 0;
      }
    },
    stop() {
      child.stdin.end('quit\n');
    },
  };
}
