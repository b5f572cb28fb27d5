// Starts the real quorlin_app under a virtual display and drives its web view through WebKitWebDriver.
//
//   const display = await startXvfb();
//   const ed = await startEditor({ display, args: [file], env: {...}, before(tmp) {...}, guard = true,
//                                  reducedMotion = true });   // false: GTK's default of animations on
//   ed.session (WebDriver session), ed.tmp (temporary home), ed.port, ed.logPath, ed.settingsPath
//   await ed.waitFor('window._canvasReady')      // polls a page expression until it is truthy
//   await ed.exitCode()                           // waits for the program to end; its exit code
//   await ed.stop()
//   windowOrigin(display) -> [x, y] of the editor window on the display, for the X pointer
//   await pressablePoint(ed, display, selector) -> [x, y] on the screen of an element the user can press
//                   (shown, enabled, nothing over it); await clickOn(ed, display, selector) presses it there;
//                   pressablePointOf(ed, display, expression) the same for the element a page expression gives;
//                   await doubleClickOn(ed, display, selector, done) double-clicks it until `done` holds
//   await uncoveredPoint(ed, display, [x, y], selector) -> the screen point of that page point once nothing
//                   lies over the element there (a point of the canvas or the flow graph, a drop target)
//   await painted(ed)                             // the page has painted what it was given (two frames)
//   await settled(ed, selector)                   // no transition runs in that part of the page any more
//   await dragAnsweredAt(ed, display, [x, y], overs) // in a drag: the pointer put there, the page has answered
//   await inPreviewWindow(ed, display, work)     // F5: work() runs in the preview's page, then Escape closes it
//   softwareGl() -> whether the programs judge GL to be drawn in software here (then they paint without
//                   compositing layers)
//   editorPid(ed) -> the process id of the quorlin_app the editor runs (to kill it like a crash)
// The editor page runs with its write guard on (editor/model/write-guard.js): a change of the design that no
// note named is reported by the page, and the next script the test runs (ed.session.executeScript or
// executeAsyncScript) throws it, and so does ed.stop(). `guard: false` leaves it off (benchmarks).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { makeTempEnv } from '../tools/tmpenv.mjs';
import { findWebDriver, startDriver } from '../tools/webdriver.mjs';
import { x11Input } from '../tools/x11-input.mjs';
import { findXvfb } from '../tools/xvfb.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '..', '..');
export const buildDir = process.env.QUORLIN_BUILD_DIR ?? path.join(repo, 'build');
export const appBinary = path.join(buildDir, 'quorlin_app');
export const artifacts = path.join(repo, 'tests', 'artifacts');

// Why the end-to-end tests cannot run here, or null.
export function missingTools() {
  if (!findXvfb()) return 'Xvfb is not installed';
  if (!findWebDriver()) return 'WebKitWebDriver is not installed';
  if (!fs.existsSync(appBinary)) return `${appBinary} is not built`;
  return null;
}

// As the programs judge it: software asked for, or no GPU device this user may open.
export function softwareGl() {
  if (/^(?!0$|false$)./.test(process.env.LIBGL_ALWAYS_SOFTWARE ?? '')) return true;
  if (/^(llvmpipe|softpipe)$/.test(process.env.GALLIUM_DRIVER ?? '')) return true;
  const usable = (file) => { try { fs.accessSync(file, fs.constants.R_OK | fs.constants.W_OK); return true; } catch { return false; } };
  if (usable('/dev/nvidiactl')) return false;
  let nodes = [];
  try { nodes = fs.readdirSync('/dev/dri').filter((n) => n.startsWith('renderD')); } catch { /* no dri folder */ }
  return !nodes.some((n) => usable(path.join('/dev/dri', n)));
}

// Holds a loopback port open, as another program would; close() releases it.
export async function holdPort(port) {
  const server = net.createServer();
  await new Promise((resolve, reject) => server.once('error', reject).listen(port, '127.0.0.1', resolve));
  return server;
}

// The first port from `port` on that nobody holds.
export async function firstFreePortFrom(port) {
  for (;; port++) {
    try {
      const s = await holdPort(port);
      await new Promise((r) => s.close(r));
      return port;
    } catch { /* taken */ }
  }
}

// Page code that gathers the page's uncaught errors and rejections into window.__qlPageErrors, which a
// test finds empty at its end (a page error fails a test): put inside the script a test runs at its start.
export const WATCH_PAGE_ERRORS = `window.__qlPageErrors = [];
  window.addEventListener('error', (e) => __qlPageErrors.push(String(e.message)));
  window.addEventListener('unhandledrejection', (e) => __qlPageErrors.push(String(e.reason)));`;

// Keeps every notice shown from now on in window.__qlToastsSeen, in order (one may be gone again before a look at
// the screen would find it).
export const WATCH_TOASTS = `window.__qlToastsSeen = [];
  new MutationObserver((records) => records.forEach((r) => r.addedNodes.forEach((n) => {
    if (n.nodeType === 1) for (const t of [n, ...n.querySelectorAll('.ql-toast')]) if (t.matches('.ql-toast')) __qlToastsSeen.push(t.textContent.trim());
  }))).observe(document.body, { childList: true, subtree: true });`;

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A bound only decides how long a failing case takes, never whether a loaded machine passes: no wait gives
// up before MIN_BOUND_MS, whatever bound its caller names (that names the time it usually takes). Only a
// probe its caller tries again (`retried: true`) keeps its own short bound.
const MIN_BOUND_MS = 120000;

// How long a first look waits for what an input should bring before the input is given once more (and said).
export const FIRST_TRY_MS = 20000;

export async function until(what, test, { timeoutMs = MIN_BOUND_MS, everyMs = 50, retried = false } = {}) {
  const deadline = Date.now() + (retried ? timeoutMs : Math.max(timeoutMs, MIN_BOUND_MS));
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(everyMs);
  }
}

// Waits until `ok(read())` holds and returns what was read; on a time-out the error says what was last read.
export async function settleOn(what, read, ok) {
  let last;
  try {
    await until(what, async () => ok(last = await read()));
  } catch (e) {
    throw new Error(`${e.message}; last seen ${JSON.stringify(last)}`);
  }
  return last;
}

// Where the window titled `title` is on the display: [x, y] of its top-left corner (xwininfo).
export function windowOrigin(display, title = 'Quorlin') {
  const out = execFileSync('xwininfo', ['-name', title], { env: { ...process.env, DISPLAY: display.display }, encoding: 'utf8' });
  return [Number(/Absolute upper-left X:\s+(-?\d+)/.exec(out)[1]), Number(/Absolute upper-left Y:\s+(-?\d+)/.exec(out)[1])];
}

// The screen point (at the fractions fx, fy of its box) of the element `selector` names in the page the
// session drives, once a user could press it there: scrolled into view, shown, not disabled, and the
// topmost thing at that point (no dialog, notice or working overlay over it that takes the press).
// `dx`, `dy`: a point that many pixels from the box's left and top edges instead of the fractions.
export async function pressablePoint(ed, display, selector, options = {}) {
  return pointOfElement(ed, display, 'document.querySelector(arguments[0])', selector, options);
}

// The same for the element the page expression `expression` gives (e.g. the first shown one of several):
// null or undefined while there is none.
export async function pressablePointOf(ed, display, expression, options = {}) {
  return pointOfElement(ed, display, `(() => (${expression}))()`, expression, options);
}

async function pointOfElement(ed, display, find, what, { fx = 0.5, fy = 0.5, dx = null, dy = null, title = 'Quorlin', timeoutMs = 15000 } = {}) {
  let seen = 'nothing yet';
  const at = await until(`${what} to be shown, enabled and uncovered`, async () => {
    const found = await ed.session.executeScript(`
      const el = ${find};
      if (!el) return { why: 'no such element' };
      if (el.disabled || el.closest('[hidden], [inert]')) return { why: 'disabled, hidden or inert' };
      el.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) return { why: 'no size' };
      const x = r.left + (arguments[3] === null ? r.width * arguments[1] : arguments[3]);
      const y = r.top + (arguments[4] === null ? r.height * arguments[2] : arguments[4]);
      const top = document.elementFromPoint(x, y);
      // Hit testing passes over what takes no pointer input, as the press will.
      if (!top || !(el === top || el.contains(top))) {
        const name = (n) => n ? n.nodeName.toLowerCase() + (n.id ? '#' + n.id : '') + (typeof n.className === 'string' && n.className ? '.' + n.className.trim().split(/\\s+/).join('.') : '') : 'nothing';
        return { why: 'at ' + Math.round(x) + ', ' + Math.round(y) + ' lies ' + name(top) + ' in ' + name(top && top.parentElement) };
      }
      return { at: [x, y] };`, [what, fx, fy, dx, dy]);
    seen = found.why ?? seen;
    return found.at ?? null;
  }, { timeoutMs }).catch((e) => { throw new Error(`${e.message} (${seen})`); });
  const origin = windowOrigin(display, title);
  return [Math.round(origin[0] + at[0]), Math.round(origin[1] + at[1])];
}

// The screen point of the page point (x, y) (CSS pixels of the view) once what lies topmost there is the
// element `selector` names or inside it (an empty part of the canvas, a place in the flow graph, a drop
// target): nothing else is over that point that would take the press or the drop.
export async function uncoveredPoint(ed, display, [x, y], selector, { title = 'Quorlin', timeoutMs = 15000 } = {}) {
  await until(`the point ${Math.round(x)}, ${Math.round(y)} of ${selector} to be uncovered`, () => ed.session.executeScript(`
    const el = document.querySelector(arguments[0]);
    const top = document.elementFromPoint(arguments[1], arguments[2]);
    return Boolean(el && top && !el.closest('[hidden], [inert]') && (el === top || el.contains(top)));`, [selector, x, y]), { timeoutMs });
  const origin = windowOrigin(display, title);
  return [Math.round(origin[0] + x), Math.round(origin[1] + y)];
}

// Resolves once nothing in the element `selector` names (or the whole page) moves any more: no transition
// or animation of it is running (a panel that eases to its height has reached it), and a frame is painted.
export async function settled(ed, selector = null, { timeoutMs = 15000 } = {}) {
  await until(`${selector ?? 'the page'} to come to rest`, () => ed.session.executeScript(`
    const root = arguments[0] ? document.querySelector(arguments[0]) : document;
    const running = root ? (root.getAnimations ? root.getAnimations({ subtree: true }) : document.getAnimations())
      .filter((a) => a.playState === 'running' && (!a.effect || !a.effect.getComputedTiming || a.effect.getComputedTiming().iterations !== Infinity)) : [];
    return running.length === 0;`, [selector]), { timeoutMs });
  await painted(ed);
}

// Resolves once the page has painted what it has been given so far (two of its animation frames), e.g.
// before a picture of the screen is taken.
export function painted(ed) {
  return ed.session.executeAsyncScript('const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));');
}

// Resolves once the page has answered a dragover since the pointer was put at the screen point (x, y) in a
// drag, as a drag session needs before it takes a drop there; the pointer goes a pixel to and fro meanwhile
// (a busy machine delivers a drag's motion late). `overs`: a page expression counting the target's dragovers.
export async function dragAnsweredAt(ed, display, [x, y], overs, { timeoutMs = 15000 } = {}) {
  const count = () => ed.session.executeScript(`return ${overs};`);
  const seen = (await count()) ?? 0;
  let nudge = 0;
  x11Input(display, ['move', String(x), String(y)]);
  await until(`a dragover at ${x}, ${y}`, async () => {
    if ((await count()) > seen) return true;
    x11Input(display, ['move', String(x + (nudge++ % 2)), String(y)]);
    return false;
  }, { timeoutMs });
}

// A press and release of the X pointer's first button on the element `selector` names, once a user could press it.
export async function clickOn(ed, display, selector, options) {
  const [x, y] = await pressablePoint(ed, display, selector, options);
  x11Input(display, ['move', String(x), String(y)]);
  x11Input(display, ['button', '1', 'click']);
}

// A double click of the X pointer's first button on the element `selector` names, once a user could press it,
// until the page expression `done` holds (what the double click opens). When it does not within 20 s, the
// page is asked where its last presses went and the double click is given once more, as a user whose double
// click read as two clicks would; that is said in the test's output.
export async function doubleClickOn(ed, display, selector, done) {
  await ed.session.executeScript(`if (!window.__qlPresses) {
    window.__qlPresses = [];
    for (const type of ['mousedown', 'mouseup', 'click', 'dblclick']) document.addEventListener(type, (e) => {
      const t = e.target;
      __qlPresses.push(type + ' ' + e.detail + ' ' + (t.id || t.nodeName) + ' ' + Math.round(e.timeStamp));
      __qlPresses.splice(0, __qlPresses.length - 12);
    }, true);
  }`);
  const press = async () => {
    const [x, y] = await pressablePoint(ed, display, selector);
    x11Input(display, ['move', String(x), String(y)]);
    x11Input(display, ['button', '1', 'double']);
  };
  const opened = () => ed.session.executeScript(`return Boolean(${done});`);
  await press();
  if (await until(done, opened, { timeoutMs: FIRST_TRY_MS, retried: true }).catch(() => false)) return;
  const presses = await ed.session.executeScript('return window.__qlPresses.join("; ");');
  process.stderr.write(`the double click on ${selector} opened nothing in 20 s (the page saw: ${presses}); given once more\n`);
  await press();
  await until(done, opened);
}

// F5 in the editor whose canvas has the keyboard: the preview window opens; `work` runs with WebDriver in its
// page once that is ready, then Escape closes it and the session drives the editor again. What work gives.
export async function inPreviewWindow(ed, display, work) {
  const editorWindow = await ed.session.command('GET', '/window');
  x11Input(display, ['key', 'F5']);
  const preview = await until('the preview window', async () => (await ed.session.command('GET', '/window/handles')).find((h) => h !== editorWindow),
    { timeoutMs: 30000 });
  let result;
  try {
    await ed.session.command('POST', '/window', { handle: preview });
    await until('the preview page', () => ed.session.executeScript('return window._quorlinPageReadyFired === true;'), { timeoutMs: 20000 });
    result = await work();
  } finally {
    x11Input(display, ['key', 'Escape']);
    await ed.session.command('POST', '/window', { handle: editorWindow });
  }
  await until('the preview to close', async () => (await ed.session.command('GET', '/window/handles')).length === 1, { timeoutMs: 15000 });
  return result;
}

// Presses the close button of the window titled `title` (a WM_DELETE_WINDOW request).
export function pressCloseButton(display, title) {
  const tool = path.join(buildDir, 'test_x11_close');
  const source = path.join(repo, 'tests', 'tools', 'x11_close.c');
  if (!fs.existsSync(tool) || fs.statSync(tool).mtimeMs < fs.statSync(source).mtimeMs)
    execFileSync('cc', ['-O1', '-Wall', '-Wextra', '-Werror', source, '-o', tool, '-lX11']);
  execFileSync(tool, [title], { env: { ...process.env, DISPLAY: display.display } });
}

// The process id of the quorlin_app an editor of startEditor runs (found by its exit-file variable), or null.
export function editorPid(ed) {
  const marker = 'QUORLIN_EXIT_FILE=' + ed.env.QUORLIN_EXIT_FILE;
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (fs.readFileSync(`/proc/${entry}/comm`, 'utf8').trim() !== 'quorlin_app') continue;
      if (fs.readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0').includes(marker)) return Number(entry);
    } catch { /* gone or not ours */ }
  }
  return null;
}

// The page's write guard: switched on once the editor's page has it, and its faults read after every script.
// (A page built without the guard, an older build's, is run without it.)
const GUARD_ON = `if (typeof window._qlGuardWrites === 'function') return window._qlGuardWrites(true);
  return typeof window.saveHistoryState === 'function' ? 'absent' : false;`;
const GUARD_FAULTS = 'const f = Array.isArray(window.__qlWriteFaults) ? window.__qlWriteFaults : []; window.__qlWriteFaults = []; return f;';

function guardSession(session) {
  const run = session.executeScript.bind(session);
  const runAsync = session.executeAsyncScript.bind(session);
  const faults = async () => {
    let found = [];
    try {
      found = await run(GUARD_FAULTS);
    } catch { /* a window that is not the editor's (a preview that closed meanwhile) */ }
    if (Array.isArray(found) && found.length) throw new Error(`the editor changed its design without a note: ${found.join('; ')}`);
  };
  session.executeScript = async (...args) => {
    const out = await run(...args);
    await faults();
    return out;
  };
  session.executeAsyncScript = async (...args) => {
    const out = await runAsync(...args);
    await faults();
    return out;
  };
  return { faults, on: () => run(GUARD_ON) };
}

export async function startEditor({ display, args = [], env = {}, before, guard = true, reducedMotion = true } = {}) {
  const tmp = makeTempEnv({ prefix: 'quorlin-e2e-' });
  const exitFile = path.join(tmp.root, 'exit-code');
  const settingsPath = path.join(tmp.env.XDG_CONFIG_HOME, 'quorlin', 'settings.txt');
  if (reducedMotion) {
    // As a user who asked for less motion (the page sees prefers-reduced-motion): the start buttons' pulse,
    // 13 s of frames after every start-up, kept half a processor busy.
    const gtk = path.join(tmp.env.XDG_CONFIG_HOME, 'gtk-3.0');
    fs.mkdirSync(gtk, { recursive: true });
    fs.writeFileSync(path.join(gtk, 'settings.ini'), '[Settings]\ngtk-enable-animations=false\n');
  }
  const logPath = path.join(tmp.env.XDG_RUNTIME_DIR, 'quorlin', 'quorlin_host.log');
  const extraEnv = { ...env };
  if (before) await before({ tmp, settingsPath, env: extraEnv });
  const programEnv = { ...tmp.env, DISPLAY: display.display, QUORLIN_APP: appBinary, QUORLIN_EXIT_FILE: exitFile, ...extraEnv };
  const driver = await startDriver({ env: programEnv });
  let session;
  try {
    session = await driver.newSession({ binary: path.join(here, 'record-exit.sh'), args: ['--automation', ...args] });
  } catch (e) {
    await driver.stop();
    tmp.cleanup();
    throw e;
  }
  const guarded = guard ? guardSession(session) : null;
  const ed = {
    session, driver, tmp, settingsPath, logPath, env: programEnv,
    async waitFor(expression, options) {
      return until(expression, () => session.executeScript(`return (${expression}) || null`), options);
    },
    log: () => (fs.existsSync(logPath) ? fs.readFileSync(logPath, 'utf8') : ''),
    async exitCode(timeoutMs = 15000) {
      await until('the editor to end', () => fs.existsSync(exitFile) && fs.readFileSync(exitFile, 'utf8').trim() !== '',
        { timeoutMs });
      return Number(fs.readFileSync(exitFile, 'utf8').trim());
    },
    async stop() {
      let fault = null;
      if (guarded) await guarded.faults().catch((e) => { fault = e; });
      await driver.stop();
      tmp.cleanup();
      if (fault) throw fault;
    },
  };
  // A script run while the view is still between its first blank page and the editor's can fail with
  // WebDriver's "unknown error" on a busy machine: asked again.
  try {
    ed.port = Number(await until('location.port', async () => {
      try {
        return await session.executeScript('return location.port || null');
      } catch (e) {
        if (/unknown error/.test(String(e?.message))) return null;
        throw e;
      }
    }));
    // The guard goes on as soon as the editor's page has its scripts (before anything a test does).
    if (guarded) await until('the page\'s write guard', () => guarded.on().catch(() => false), { timeoutMs: 60000 });
  } catch (e) {
    // Nothing is left running to keep the test file from ending.
    await ed.stop().catch(() => {});
    throw e;
  }
  return ed;
}

// The bridge message that asks the program for a command appending `n` to the marker file: what a page
// sends for it, and what foreign content tries to send (tests/e2e/own-page.test.mjs, slip.test.mjs).
export function commandMessage(marker, n) {
  return { id: '_native', type: 'native_run_command', value: JSON.stringify({ cbId: `cb_${n}_a`,
    data: JSON.stringify({ command: `echo ${n} >> '${marker}'`, waitForResult: 'false' }) }) };
}
