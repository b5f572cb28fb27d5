// An exported page in a fresh Chromium tab: other hosts are blocked, pb_event records what reaches the host
// (tab.messages), and console errors, page errors, failed requests and error answers are collected
// (tab.problems). The tab is returned once the page said it is ready, has loaded and its fonts and pictures are in.
//
//   const tab = await openExported(browser, url, { width: 1200, height: 900 }, { scale: 2 });   // scale: device pixel ratio
//   tab.page, tab.messages, tab.problems, await tab.close()
//   await tab.until((messages) => ...)       // what reaches the host arrives on its own time: waits for it
//   const tab = await openFromDisk(browser, file, viewport)   // a page written to disk, as its user opens it: no
//                                                            // host, nothing from the network; tab.page, tab.problems
//   withEditorAndExportServer(skip, (editor, server) => { ... })   // one editor page and one export server
//                                                                 // for a test file, closed after it
import { after, before } from 'node:test';
import { pathToFileURL } from 'node:url';

import { patient, settled } from '../page/browser.mjs';
import { openEditorPage } from '../page/editor-browser.mjs';
import { startExportServer } from './export-server.mjs';

export function withEditorAndExportServer(skip, set) {
  let editor;
  let server;
  before(async () => {
    if (skip) return;
    editor = await openEditorPage({ viewport: { width: 1600, height: 1000 } });
    server = await startExportServer();
    set(editor, server);
  });
  after(async () => {
    await server?.close();
    await editor?.close();
  });
}

export async function openExported(browser, url, viewport = { width: 1200, height: 900 }, { init, scale = 1 } = {}) {
  const context = patient(await browser.newContext({ viewport, deviceScaleFactor: scale }));
  await context.route((u) => u.hostname !== '127.0.0.1', (route) => route.abort('blockedbyclient'));
  const messages = [];
  await context.exposeFunction('pb_event', (...args) => {
    const m = Array.isArray(args[0]) ? args[0][0] : args[0];
    messages.push({ id: m?.id, type: m?.type, value: m?.value });
    return '';
  });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('console', (m) => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
  page.on('requestfailed', (r) => problems.push('failed: ' + r.url()));
  page.on('response', (r) => { if (r.status() >= 400) problems.push(r.status() + ': ' + r.url()); });
  await page.goto(url);
  await page.waitForFunction(() => window._quorlinPageReadyFired === true);
  await page.waitForFunction(() => document.readyState === 'complete');
  await page.evaluate(() => document.fonts.ready.then(() => true));
  await page.waitForFunction(() => [...document.images].every((i) => i.complete));
  const until = async (check, ms) => settled(() => Boolean(check(messages)), true, ms);
  return { page, messages, problems, until, close: () => context.close() };
}

// A written page opened from disk. Nothing may leave the machine; the page's own files are read from disk.
export async function openFromDisk(browser, file, viewport = { width: 1200, height: 800 }) {
  const context = patient(await browser.newContext({ viewport }));
  await context.route((u) => /^https?:$/.test(u.protocol), (route) => route.abort('blockedbyclient'));
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('console', (m) => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
  page.on('requestfailed', (r) => problems.push('failed: ' + r.url()));
  await page.goto(pathToFileURL(file).href);
  await page.waitForFunction(() => window._quorlinPageReadyFired === true && document.readyState === 'complete');
  return { page, problems, close: () => context.close() };
}
