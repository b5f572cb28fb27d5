// Headless Chromium (Debian's /usr/bin/chromium, never a downloaded browser) through playwright-core, for
// browser tests of the editor page. pb_event is a recorder: every message the page sends is kept. The page
// runs strict (window._qlStrict): a failing hook call or start-up step throws, a page error.
//
//   const b = await openBrowser();               // null when Chromium is missing (see whyNoBrowser())
//   const { page, messages, requests } = await b.newPage();  // messages: [{id, type, value}], requests: URLs;
//                                                // as a user who asked for less motion (reducedMotion)
//   await b.close();
//
//   const chrome = useChromiumAndPageServer();   // in a test file: starts both before its tests, ends them after
//   chrome.skip (why the tests cannot run, or null), chrome.server, chrome.browser
//   patient(context)                             // a context of one's own with the waits' bounds of newPage()
//
//   const value = await settled(read, want);     // what follows real input (pointer moves, messages to the
//                                                // host) lands on the browser's own time: read() is polled
//                                                // until it deep-equals want (2 minutes at most); its last value
//   const value = await until(read, ok);         // the same until ok(value) holds
//   await aim(page, point, target);              // page.mouse presses wherever it is told, on whatever lies
//   const p = await pointOn(page, selector);     // there: before a press at computed coordinates the point
//                                                // must hit the target (a selector; an element it matches
//                                                // or inside one, {exact: true} that element itself: shown
//                                                // and uncovered), as page.click(selector) checks
//                                                // for itself. Polled like settled(); throws saying what lies
//                                                // there instead. pointOn: the point at fractions {fx, fy}
//                                                // of the selector's box (its centre by default) once it hits.
//   await drawn(page);                           // the editor's views brought up to date with the model at
//                                                // once: the screen as its next frame shows it
import fs from 'node:fs';
import { after, before } from 'node:test';
import { isDeepStrictEqual } from 'node:util';

import { chromium } from 'playwright-core';

import { buildHasLibraries, defaultBuildDir, startPageServer } from './page-server.mjs';

export const CHROMIUM = '/usr/bin/chromium';
// Bounds that no slow machine reaches, so that a case that hangs still ends: a wait of Playwright's (loading a
// page, a selector, a function), and a whole case or group of cases. A start-up of the editor page took more
// than two minutes on a machine loaded tenfold over its cores.
export const WAIT_MS = 600000;
export const CASE_MS = 3600000;
// How long the polls below look for a state to show before they give up and let the case fail.
const SHOW_MS = 120000;
// Every test browser starts with these. Each context opens a window of its own, and the window's address bar
// popups, each drawn as a web page in a process of its own, took a third of the processor time of every editor
// page loaded: nothing here types into them. Nor does any test want the spare process kept ready for the next
// site. Chromium takes only the last --disable-features, so Playwright's own list (what the launcher of the
// pinned playwright-core 1.65 passes; to be read again when the pin moves) is repeated before ours.
const PLAYWRIGHT_DISABLED = ['AvoidUnnecessaryBeforeUnloadCheckSync', 'DestroyProfileOnBrowserClose', 'HttpsUpgrades',
  'HttpsFirstBalancedModeAutoEnable', 'LensOverlay', 'MediaRouter', 'PaintHolding', 'ThirdPartyStoragePartitioning',
  'AvoidCorsURLLoaderRestartOnRedirect', 'OptimizationHints', 'NetworkTimeServiceQuerying', 'AimEnabled',
  'PreconnectToSearch'];
export const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--no-first-run', '--disable-sync',
  `--disable-features=${[...PLAYWRIGHT_DISABLED, 'WebUIOmniboxPopup', 'WebUIOmniboxAimPopup', 'SpareRendererForSitePerProcess'].join(',')}`];

// A browser context whose waits end when what they wait for shows, bounded by WAIT_MS only.
export function patient(context) {
  context.setDefaultTimeout(WAIT_MS);
  context.setDefaultNavigationTimeout(WAIT_MS);
  return context;
}

export function whyNoBrowser() {
  return fs.existsSync(CHROMIUM) ? null : `${CHROMIUM} is not installed (Debian package chromium)`;
}

export async function openBrowser() {
  if (whyNoBrowser()) return null;
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
  return {
    browser,
    async newPage({ viewport = { width: 1440, height: 900 }, reducedMotion = 'reduce' } = {}) {
      // As a user who asked for less motion: the start buttons' pulse, 13 s of frames after every start-up,
      // took a seventh of a processor.
      const context = patient(await browser.newContext({ viewport, reducedMotion }));
      const messages = [];
      const requests = [];
      context.on('request', (r) => requests.push(r.url()));
      // Nothing may leave the machine: anything not addressed to 127.0.0.1 is refused (and stays listed).
      await context.route((url) => url.hostname !== '127.0.0.1', (route) => route.abort('blockedbyclient'));
      await context.exposeFunction('pb_event', (...args) => {
        const message = Array.isArray(args[0]) ? args[0][0] : args[0];
        messages.push({ id: message?.id, type: message?.type, value: message?.value });
        return '';
      });
      await context.addInitScript(() => { window._qlStrict = true; });
      const page = await context.newPage();
      return { context, page, messages, requests };
    },
    close: () => browser.close(),
  };
}

export function useChromiumAndPageServer() {
  const chrome = {
    skip: whyNoBrowser() ?? (buildHasLibraries() ? null : `${defaultBuildDir} has no Internal_lib/ (build first)`),
    server: null,
    browser: null,
  };
  before(async () => {
    if (chrome.skip) return;
    chrome.server = await startPageServer();
    chrome.browser = await openBrowser();
  });
  after(async () => {
    await chrome.browser?.close();
    await chrome.server?.close();
  });
  return chrome;
}

// A generous bound: it only decides how long a failing case takes, never whether a slow machine passes.
export async function until(read, ok, ms = SHOW_MS) {
  let value = await read();
  for (const end = Date.now() + ms; !ok(value) && Date.now() < end; value = await read()) {
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return value;
}

export const settled = (read, want, ms) => until(read, (value) => isDeepStrictEqual(value, want), ms);

// What lies at a point, for aim() and pointOn(): the element a press there reaches, and whether it is the
// target or inside it. Without a point, the point is taken at fractions of the target's box as it is now.
// It looks after the page's next frame, once what the frame does (a scroll's followers) has moved things.
async function lookAt([x, y, target, fx, fy, exact]) {
  await new Promise((resolve) => requestAnimationFrame(resolve));
  const all = [...document.querySelectorAll(target)];
  const want = all[0];
  if (want && x === null) {
    const r = want.getBoundingClientRect();
    x = r.left + r.width * fx;
    y = r.top + r.height * fy;
  }
  const at = x === null ? null : document.elementFromPoint(x, y);
  const classes = (el) => (el.getAttribute('class') || '').trim();
  const name = (el) => {
    if (!el) return 'nothing';
    const own = el.tagName.toLowerCase() + (el.id ? '#' + el.id : '') + (classes(el) ? '.' + classes(el).split(/\s+/).join('.') : '');
    const holder = el.id ? null : el.parentElement && el.parentElement.closest('[id]');
    return holder ? `${own} in #${holder.id}` : own;
  };
  const hit = Boolean(at) && all.some((el) => (exact ? el === at : el.contains(at)));
  return { x, y, hit, at: name(at), target: name(want) };
}

// A point taken from the target's box must also be where it was at the look before: the target has stopped
// moving.
async function look(page, args, ms) {
  let last = null;
  let seen = await page.evaluate(lookAt, args);
  const still = () => args[0] !== null || (last && Math.abs(last.x - seen.x) < 0.5 && Math.abs(last.y - seen.y) < 0.5);
  for (const end = Date.now() + ms; !(seen.hit && still()) && Date.now() < end;) {
    last = seen;
    await new Promise((resolve) => setTimeout(resolve, 20));
    seen = await page.evaluate(lookAt, args);
  }
  if (!seen.hit) {
    const where = seen.x === null ? 'nowhere' : `${Math.round(seen.x)},${Math.round(seen.y)}`;
    throw new Error(`a press at ${where} meant for ${args[2]} (${seen.target}) would land on ${seen.at}`);
  }
  return seen;
}

export async function aim(page, point, target, { exact = false, ms = SHOW_MS } = {}) {
  await look(page, [point.x, point.y, target, 0, 0, exact], ms);
  return point;
}

export async function pointOn(page, selector, { fx = 0.5, fy = 0.5, ms = SHOW_MS } = {}) {
  const { x, y } = await look(page, [null, null, selector, fx, fy, false], ms);
  return { x, y };
}

export const drawn = (page) => page.evaluate(() => _qlFlushChanges());
