// Flows in exported pages in headless Chromium, driven by the real pointer: the editor page holds a small
// design and a flow graph and builds the page with buildExportHTML, as the preview and the exports do.
// - Two flow signals that raise each other take turns with the page: a timer set 100 ms after the click
//   still fires, and the chain stops at the guard with the flow's error notice.
// - Two console-log nodes whose flows log do not start each other again.
// - Entering and leaving a card runs its enter and leave flows once each, whatever inner elements the
//   pointer crosses.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { openEditorPage, whyNoEditorPage } from '../page/editor-browser.mjs';
import { startExportServer } from '../export/export-server.mjs';
import { openExported } from '../export/export-browser.mjs';
import { closeCompiler, flow, portsOf } from './flow-run.mjs';
import { CASE_MS, aim, settled } from '../page/browser.mjs';

const skip = whyNoEditorPage();
const GUARD = 'Flow cycle guard: abandoned after 1000 runs that started each other';

let editor;
let server;
let url;

const COUNT = (name) => ['Action_MathVariable', { name, op: 'add', value: '1' }];

const GRAPH = () => flow({
  // A click raises "ping"; the receiver of "ping" raises "pong", whose receiver raises "ping" again.
  1: ['Event_OnClick', { elementId: 'go' }],
  2: ['Action_FlowEmit', { eventName: 'ping' }],
  3: ['Event_OnFlowEvent', { eventName: 'ping' }],
  4: COUNT('pings'),
  5: ['Action_FlowEmit', { eventName: 'pong' }],
  6: ['Event_OnFlowEvent', { eventName: 'pong' }],
  7: COUNT('pongs'),
  8: ['Action_FlowEmit', { eventName: 'ping' }],
  // A click logs a line; two console-log nodes count what they hear and log themselves.
  10: ['Event_OnClick', { elementId: 'log' }],
  11: ['Action_ConsoleLog', { text: 'clicked' }],
  12: ['Event_OnConsoleLog', { levels: 'log' }],
  13: COUNT('heardA'),
  14: ['Action_ConsoleLog', { text: 'A heard a line' }],
  15: ['Event_OnConsoleLog', { levels: 'log' }],
  16: COUNT('heardB'),
  17: ['Action_ConsoleLog', { text: 'B heard a line' }],
  // The card's own enter and leave.
  20: ['Element_card', { elementId: 'card', elementType: 'container', _enabledOutputs: ['onMouseEnter', 'onMouseLeave'] },
    { inputs: [], outputs: ['onMouseEnter', 'onMouseLeave', 'elementId'] }],
  21: COUNT('enters'),
  22: COUNT('leaves'),
}, [[1, 'flow_out', 2, 'flow_in'], [3, 'flow_out', 4, 'flow_in'], [4, 'flow_out', 5, 'flow_in'], [6, 'flow_out', 7, 'flow_in'],
  [7, 'flow_out', 8, 'flow_in'], [10, 'flow_out', 11, 'flow_in'], [12, 'flow_out', 13, 'flow_in'], [13, 'flow_out', 14, 'flow_in'],
  [15, 'flow_out', 16, 'flow_in'], [16, 'flow_out', 17, 'flow_in'], [20, 'onMouseEnter', 21, 'flow_in'], [20, 'onMouseLeave', 22, 'flow_in']]);

before(async () => {
  if (skip) return;
  await portsOf('Event_OnClick');
  const graph = GRAPH();
  await closeCompiler();
  editor = await openEditorPage({ viewport: { width: 1400, height: 900 } });
  server = await startExportServer();
  const html = await editor.page.evaluate(async (g) => {
    elements = [];
    Object.assign(canvasSettings, { resolution: '800x600', padding: 'p-4', gap: 'gap-4', layout: 'flex-col' });
    Object.assign(createElement('button', null), { id: 'go', text: 'Ping' });
    Object.assign(createElement('button', null), { id: 'log', text: 'Log' });
    const card = Object.assign(createElement('container', null), { id: 'card', height: '220px', padding: 'p-8', bgColor: '#1d4ed8' });
    Object.assign(createElement('heading', card.id), { id: 'title', text: 'A card with a long title inside it' });
    Object.assign(createElement('text', card.id), { id: 'body', text: 'and a line of text' });
    renderCanvas();
    _pendingFlowImport = g;
    const out = await buildExportHTML('pb', null, false);
    _pendingFlowImport = null;
    return out;
  }, graph);
  url = server.put('page-runs.html', html, { rewrite: true });
});
after(async () => {
  await server?.close();
  await editor?.close();
});

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// What `work` gives, or 'frozen' when the page has not answered within `ms`: a page that yields answers at
// once, one that runs a flow to its end first answers only then; a minute is beyond any slow machine.
async function unlessFrozen(work, ms = 60000) {
  return Promise.race([work, pause(ms).then(() => 'frozen')]);
}

// A pause of the page's own, in which whatever the page still had to run would have run: the window in which
// a case looks for nothing more to happen. Timed by the page's timers, so a slow page gets its time.
const quietFor = (page, ms) => unlessFrozen(page.evaluate((t) => new Promise((resolve) => setTimeout(resolve, t)), ms));

// A timer set right after the click: how late it fired, or 'frozen'.
function timerAfter(page) {
  return unlessFrozen(page.evaluate(() => new Promise((resolve) => {
    const t0 = performance.now();
    setTimeout(() => resolve(Math.round(performance.now() - t0)), 100);
  })));
}

const vars = (page) => unlessFrozen(page.evaluate(() => {
  const all = QuorlinFlow.getAllVars();
  return Object.fromEntries(Object.entries(all).filter(([, v]) => v !== undefined));
}));

// A fresh tab on the exported page for `use` (tab), closed after it.
async function inTab(use) {
  const tab = await openExported(editor.page.context().browser(), url, { width: 900, height: 700 });
  try {
    await use(tab);
  } finally {
    await tab.close();
  }
}

async function centre(page, selector) {
  const b = await page.locator(selector).boundingBox();
  assert.ok(b, selector);
  return { x: b.x + b.width / 2, y: b.y + b.height / 2, box: b };
}

describe('flows in an exported page yield to it', { skip: skip || false, timeout: CASE_MS }, () => {
  test('two signals that raise each other: the page answers a timer 100 ms after the click, the chain stops at the guard', async () => {
    await inTab(async (tab) => {
      const go = await centre(tab.page, '#go');
      await aim(tab.page, go, '#go');
      await unlessFrozen(tab.page.mouse.click(go.x, go.y));
      const late = await timerAfter(tab.page);
      assert.notEqual(late, 'frozen', 'the page still runs its timers');
      assert.ok(late < 2000, `the timer fired ${late} ms after it was set`);
      const ended = await unlessFrozen(tab.page.waitForFunction(() => (window.__QUORLIN_FLOW_DBG || []).some((l) => l.startsWith('[cycle]')))
        .then(() => 'ended'));
      assert.equal(ended, 'ended');
      const got = await vars(tab.page);
      assert.equal(got.pings + got.pongs, 1000, JSON.stringify(got));
      assert.deepEqual(tab.problems, ['console: [flow] ' + GUARD]);
      await quietFor(tab.page, 200);
      assert.deepEqual(await vars(tab.page), got, 'nothing runs after the guard');
    });
  });

  test('two console-log nodes whose flows log hear the click\'s line once and never each other', async () => {
    await inTab(async (tab) => {
      const log = await centre(tab.page, '#log');
      await aim(tab.page, log, '#log');
      await unlessFrozen(tab.page.mouse.click(log.x, log.y));
      const late = await timerAfter(tab.page);
      assert.notEqual(late, 'frozen');
      const heard = { heardA: 1, heardB: 1 };
      assert.deepEqual(await settled(() => vars(tab.page), heard), heard);
      await quietFor(tab.page, 300);
      assert.deepEqual(await vars(tab.page), heard, 'and never each other');
      assert.deepEqual(tab.problems, []);
    });
  });

  test('entering and leaving a card runs its enter and leave flows once each, across its inner text', async () => {
    await inTab(async (tab) => {
      const card = await centre(tab.page, '#card');
      const title = await centre(tab.page, '#title');
      const { box } = card;
      const mouse = tab.page.mouse;
      // From the left of the card straight onto its title, then inside the card below its texts, then out.
      const counted = async (want, message) => assert.deepEqual(await settled(() => vars(tab.page), want), want, message);
      await aim(tab.page, title, '#title');
      await mouse.move(box.x - 40, title.y);
      await mouse.move(title.x, title.y, { steps: 12 });
      await counted({ enters: 1 });
      await mouse.move(title.x, box.y + box.height - 10, { steps: 12 });
      await mouse.move(box.x + 12, box.y + box.height - 10, { steps: 6 });
      await quietFor(tab.page, 100);
      assert.deepEqual(await vars(tab.page), { enters: 1 }, 'moving inside the card off its text leaves nothing');
      await mouse.move(box.x + 12, box.y + box.height + 60, { steps: 6 });
      await counted({ enters: 1, leaves: 1 });
      // In and out again through the text.
      await mouse.move(title.x, title.y, { steps: 12 });
      await mouse.move(box.x + box.width + 60, title.y, { steps: 12 });
      await counted({ enters: 2, leaves: 2 });
      assert.deepEqual(tab.problems, []);
    });
  });
});
