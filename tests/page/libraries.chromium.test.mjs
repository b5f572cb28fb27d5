// The page's libraries in headless Chromium: start-up asks only for what the frame shows; a design loads
// the engine, the chart, table and list libraries and the icon sheets it needs, and looks exactly as it
// did when every library was loaded at start-up (the page with tests/page/fixtures/eager-libs.js, the
// old loader, and without the build's utilities.css: screenshots compared pixel by pixel, kept in
// tests/artifacts/); and the frame's build-time style sheet holds every rule the engine would make for
// the frame's classes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { readRepoFile, repo } from './jsdom-page.mjs';
import { CASE_MS, until, useChromiumAndPageServer } from './browser.mjs';
import { editorShown } from './editor-browser.mjs';
import { defaultBuildDir } from './page-server.mjs';
import { readPng } from '../tools/png.mjs';

const artifacts = path.join(repo, 'tests', 'artifacts');
const chrome = useChromiumAndPageServer();
const utilities = path.join(defaultBuildDir, 'generated', 'editor', 'shell', 'utilities.css');
const skip = chrome.skip ?? (fs.existsSync(utilities) ? null : `${utilities} is missing (build first)`);

// Asked for at start-up (the font) and once the editor is drawn (the whole regular icon sheet), and only
// these of the library folders.
const START = ['/Fonts/phosphor/regular/style.css', '/Fonts/phosphor/regular/Phosphor.woff2'];
// Asked for ahead of need once the editor is drawn and its later scripts have run.
const IDLE = ['/Internal_lib/drawflow/drawflow.min.css', '/Internal_lib/drawflow/drawflow.min.js'];
const ON_FIRST_USE = [
  '/Internal_lib/tailwind.min.js', '/Internal_lib/chartjs/chart.umd.min.js', '/Internal_lib/sortablejs/sortable.min.js',
  '/Internal_lib/gridjs/gridjs.min.js', '/Internal_lib/gridjs/theme/mermaid.min.css',
  ...['bold', 'fill', 'light', 'thin', 'duotone'].map((w) => `/Fonts/phosphor/${w}/style.css`),
  '/Fonts/fontawesome/all.min.css', '/Fonts/bootstrap-icons/bootstrap-icons.min.css', '/Fonts/ionicons/ionicons.min.css',
];

// One of each: chart, table, a sortable list with items, an icon of every family and weight, a button
// and a heading with the catalogue's utility classes.
const ICONS = ['ph ph-star', 'ph-bold ph-star', 'ph-fill ph-star', 'ph-light ph-star', 'ph-thin ph-star',
  'ph-duotone ph-star', 'fa-solid fa-house', 'fa-brands fa-github', 'bi bi-alarm', 'icon ion-md-heart'];
function buildDesign(icons) {
  const row = createElement('container', null);
  row.layout = 'flex-row';
  row.wrap = 'flex-wrap';
  for (const iconClass of icons) {
    const icon = createElement('icon', row.id);
    icon.iconClass = iconClass;
  }
  createElement('heading', null);
  createElement('button', null);
  // The chart is drawn without its growing animation: the two pages make it at different times.
  const chart = createElement('chart', null);
  const data = typeof chart.chartData === 'string' ? JSON.parse(chart.chartData || '{}') : Object.assign({}, chart.chartData);
  chart.chartData = JSON.stringify(Object.assign(data, { animate: false }));
  createElement('table', null);
  const list = createElement('list', null);
  for (let i = 0; i < 3; i++) createElement('text', list.id);
  // Ids are random: they are made the same on both pages, and nothing is selected.
  elements.forEach((el, i) => {
    elements.forEach((other) => { if (other.parentId === el.id) other.parentId = 'el' + i; });
    el.id = 'el' + i;
  });
  selectedIds = [];
  renderCanvas();
  renderProperties();
}

async function openPage({ eager = false } = {}) {
  const { page, context } = await chrome.browser.newPage({ viewport: { width: 1440, height: 900 } });
  const errors = [];
  const asked = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('request', (r) => asked.push(new URL(r.url()).pathname));
  page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()} ${r.url()}`); });
  if (eager) {
    const html = readRepoFile('editor/shell/index.html').replace(/<link rel="stylesheet" href="\/editor\/shell\/utilities.css">\n/, '');
    await page.route(chrome.server.origin + '/', (route) => route.fulfill({ contentType: 'text/html', body: html }));
    await page.route(chrome.server.origin + '/editor/shell/libs.js', (route) =>
      route.fulfill({ contentType: 'text/javascript', body: readRepoFile('tests/page/fixtures/eager-libs.js') }));
  }
  await page.goto(chrome.server.origin + '/');
  await editorShown(page, { welcome: true });
  await page.evaluate(() => {
    document.querySelectorAll('.ql-dialog-backdrop, #splash-overlay').forEach((n) => { n.hidden = true; });
    document.getElementById('toast-container').replaceChildren();
  });
  return { page, context, errors, asked };
}

// Everything the page asked for has arrived and been drawn: scripts, sheets, fonts, and the page is still
// (what it shows is the same from one look to the next, two frames apart: a chart's opening animation is over).
async function settle(page, eager) {
  if (eager) {
    await page.waitForFunction(() => window.Chart && window.Sortable && window.gridjs && window.html2canvas);
  } else {
    await page.waitForFunction(() => _qlDesignStylesReady);
    await page.evaluate(() => Promise.all(Object.values(_qlLibraryPromises)));
  }
  await page.evaluate(() => document.fonts.ready.then(() => true));
  let last = null;
  const still = await until(async () => {
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const shot = await page.screenshot({ animations: 'disabled', caret: 'hide' });
    const same = Boolean(last && shot.equals(last));
    last = shot;
    return same;
  }, Boolean);
  assert.ok(still, 'the page comes to rest');
}

// Pixels that differ by more than the rounding of antialiased edges: with a live chart on the page,
// Chromium rasterises some rounded corners and edges a few shades apart between two loads.
function differentPixels(a, b) {
  const one = readPng(a);
  const two = readPng(b);
  assert.deepEqual([one.width, one.height], [two.width, two.height]);
  let count = 0;
  for (let y = 0; y < one.height; y++) {
    for (let x = 0; x < one.width; x++) {
      const p = one.pixel(x, y);
      const q = two.pixel(x, y);
      if (p.some((v, i) => Math.abs(v - q[i]) > 8)) count++;
    }
  }
  return count;
}

describe('libraries load on first use', { skip: skip || false }, () => {
  test('start-up asks for the frame\'s style sheets and the regular icons only, then the flow\'s library', { timeout: CASE_MS }, async () => {
    const { page, context, errors, asked } = await openPage();
    try {
      await page.evaluate(() => document.fonts.ready);
      await page.waitForFunction(() => _flowEditorReady());
      const libraryFiles = asked.filter((p) => p.startsWith('/Internal_lib/') || p.startsWith('/Fonts/'));
      assert.deepEqual([...new Set(libraryFiles)].sort(), [...START, ...IDLE].sort());
      assert.ok(asked.includes('/editor/shell/utilities.css'));
      // The frame's sheet and the whole icon sheet each declare the font; the frame's icons use the one
      // declared last, so the other need never load.
      assert.equal(await page.evaluate(() => [...document.fonts].some((f) => f.family.replace(/"/g, '') === 'Phosphor' && f.status === 'loaded')),
        true, 'the icon font is in use');
      assert.equal(await page.evaluate(() => typeof window.tailwind), 'undefined', 'no engine for an empty canvas');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('every icon of the frame, its panels and dialogs is drawn by the frame\'s own sheet, without the whole icon sheet',
    { timeout: CASE_MS }, async () => {
    const { page, context } = await chrome.browser.newPage({ viewport: { width: 1440, height: 900 } });
    try {
      let asked = 0;
      await page.route(chrome.server.origin + '/Fonts/phosphor/regular/style.css', (route) => {
        asked++;
        return route.fulfill({ status: 404, body: '' });
      });
      await page.goto(chrome.server.origin + '/');
      await page.waitForFunction(() => window._canvasReady && window._qlLaterLoaded);
      // The page asks for it once the editor is drawn; the request reaches the test on its own time.
      assert.equal(await until(() => asked, (n) => n > 0), 1, 'the whole sheet is still asked for');
      // The frame, with its panels (flow, timeline) and dialogs in their templates put in the page.
      const bare = await page.evaluate(() => {
        for (const template of document.querySelectorAll('template')) document.body.append(template.content.cloneNode(true));
        const icons = [...document.querySelectorAll('i.ph, span.ph')].filter((el) => [...el.classList].some((c) => c.startsWith('ph-')));
        return {
          count: icons.length,
          missing: [...new Set(icons.filter((el) => getComputedStyle(el, '::before').content === 'none').map((el) => el.className))],
        };
      });
      assert.ok(bare.count > 50, `${bare.count} icons`);
      assert.deepEqual(bare.missing, []);
    } finally {
      await context.close();
    }
  });

  test('the flow\'s library that cannot be had ahead of need is not reported then; the panel\'s opening asks again and says so',
    { timeout: CASE_MS }, async () => {
    const { page, context } = await chrome.browser.newPage({ viewport: { width: 1440, height: 900 } });
    try {
      const library = chrome.server.origin + '/Internal_lib/drawflow/drawflow.min.js';
      let served = false;
      let asked = 0;
      await page.route(library, (route) => {
        asked++;
        return served ? route.continue() : route.fulfill({ status: 404, body: '' });
      });
      const said = [];
      page.on('console', (m) => { if (m.type() === 'error') said.push(m.text()); });
      // Outside a debug build the editor quiets its console once the splash has gone, 3.5 s after start-up:
      // on a busy machine that came before the panel's opening. The console's errors are kept here.
      await page.addInitScript(() => {
        const error = console.error;
        Object.defineProperty(console, 'error', { get: () => error, set: () => {}, configurable: true });
      });
      await page.goto(chrome.server.origin + '/');
      await page.waitForFunction(() => window._canvasReady && window._qlLaterLoaded);
      await page.waitForFunction(() => _flowLibraryPromise === null && !_flowEditorReady());
      assert.equal(asked, 1, 'the idle load asked once');
      assert.deepEqual(said.filter((t) => t.includes('graph library')), [], 'nothing is reported at idle');
      await page.evaluate(() => document.querySelectorAll('.ql-dialog-backdrop, #splash-overlay').forEach((n) => { n.hidden = true; }));
      await page.evaluate(() => toggleFlowMode());
      await page.waitForFunction(() => document.getElementById('toast-container').textContent.includes(t('flow.libraryMissing')));
      assert.equal(asked, 2);
      // The console's line reaches the test on its own time.
      const reported = () => said.filter((t) => t.includes('graph library could not be loaded')).length;
      assert.equal(await until(reported, (n) => n > 0), 1);
      // Once it can be had, the next opening loads it and the editor starts.
      served = true;
      await page.evaluate(() => { toggleFlowMode(); toggleFlowMode(); });
      await page.waitForFunction(() => window._flowEditor);
      assert.equal(asked, 3);
    } finally {
      await context.close();
    }
  });

  test('a design with chart, table, list and every icon family loads its libraries and looks as with all of them loaded at start',
    { timeout: CASE_MS }, async () => {
      fs.mkdirSync(artifacts, { recursive: true });
      const shots = {};
      for (const eager of [true, false]) {
        const { page, context, errors, asked } = await openPage({ eager });
        try {
          await page.evaluate(buildDesign, ICONS);
          await settle(page, eager);
          if (!eager) {
            for (const file of ON_FIRST_USE) assert.ok(asked.includes(file), `${file} was asked for`);
            assert.equal(asked.includes('/Internal_lib/html2canvas.min.js'), false, 'no thumbnail was taken');
            assert.equal(await page.evaluate(() => typeof Chart === 'function' && typeof Sortable === 'function' &&
              typeof gridjs.Grid === 'function'), true);
            // The list's items are draggable once SortableJS is there: the hook ran again after the load.
            assert.equal(await page.evaluate(() => !!Sortable.get(document.querySelector('[data-ql-list]'))), true);
            assert.equal(await page.evaluate(() => document.documentElement.classList.contains('ql-design-styles-pending')), false);
          }
          shots[eager ? 'eager' : 'lazy'] = await page.screenshot({ animations: 'disabled', caret: 'hide' });
          fs.writeFileSync(path.join(artifacts, `libraries-${eager ? 'all-at-start' : 'on-first-use'}.png`), shots[eager ? 'eager' : 'lazy']);
          assert.deepEqual(errors, []);
        } finally {
          await context.close();
        }
      }
      assert.equal(differentPixels(shots.eager, shots.lazy), 0, 'the page looks different with libraries loaded on first use');
    });

  // An icon of each Phosphor weight draws in that weight's font: with the sheets in the order the page
  // asks for them, and with the whole regular sheet after the weights' (a design that shows a weight before
  // the editor has asked for the regular sheet).
  test('every Phosphor weight draws in its own font, whatever order its sheet and the regular one come in', { timeout: CASE_MS }, async () => {
    const WEIGHTS = [['ph', 'Phosphor'], ['ph-bold', 'Phosphor-Bold'], ['ph-fill', 'Phosphor-Fill'], ['ph-light', 'Phosphor-Light'],
      ['ph-thin', 'Phosphor-Thin'], ['ph-duotone', 'Phosphor-Duotone']];
    const { page, context, errors } = await openPage();
    try {
      await page.evaluate(buildDesign, WEIGHTS.map(([w]) => (w === 'ph' ? 'ph ph-star' : `ph ph-star ${w}`)));
      await settle(page, false);
      const fonts = () => page.evaluate(() => [...document.querySelectorAll('#canvas-content i.ph.ph-star')].map((i) =>
        getComputedStyle(i).fontFamily.replace(/"/g, '')));
      const expected = WEIGHTS.map(([, family]) => family);
      assert.deepEqual(await fonts(), expected, 'in the order asked for');
      await page.evaluate(() => {
        const sheet = (weight) => document.querySelector(`link[href$="/Fonts/phosphor/${weight}/style.css"]`);
        sheet('duotone').after(sheet('regular'));
      });
      assert.deepEqual(await fonts(), expected, 'with the regular sheet last');
      // Duotone's second tone draws too.
      assert.notEqual(await page.evaluate(() => getComputedStyle(document.querySelector('#canvas-content i.ph-duotone'), '::after').content), 'none');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  // A big flow graph is thousands of elements: defaults that every element or pseudo-element carries
  // cost a third of its style time. Here, with a design drawn (the engine's sheet in too).
  test('the engine\'s defaults reach only the elements that use them, and no pseudo-element of the flow editor', { timeout: CASE_MS }, async () => {
    const { page, context, errors } = await openPage();
    try {
      await page.evaluate(buildDesign, ['ph ph-star']);
      await settle(page, false);
      const seen = await page.evaluate(() => {
        toggleFlowMode();
        const probe = (parent) => {
          const el = parent.appendChild(document.createElement('div'));
          const out = { var: getComputedStyle(el).getPropertyValue('--tw-rotate'), before: getComputedStyle(el, '::before').boxSizing };
          el.remove();
          return out;
        };
        const moved = document.createElement('div');
        moved.className = 'transform';
        document.body.append(moved);
        const transformed = getComputedStyle(moved).getPropertyValue('--tw-rotate').trim();
        moved.remove();
        return { flow: probe(document.getElementById('flow-editor')), canvas: probe(document.getElementById('canvas-content')), transformed };
      });
      assert.deepEqual(seen, { flow: { var: '', before: 'content-box' }, canvas: { var: '', before: 'border-box' }, transformed: '0' });
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  // The engine watches only the classes the page brings, read from its changes: a class that arrives
  // later, however it arrives, is styled as a class there from the start would be.
  test('a class that first arrives later is styled, whether a drawing, a script or the frame brings it', { timeout: CASE_MS }, async () => {
    const { page, context, errors } = await openPage();
    try {
      await page.evaluate(() => { createElement('text', null); _qlFlushChanges(); });
      await page.waitForFunction(() => _qlDesignStylesReady);
      const styled = (selector, property) => page.waitForFunction(([sel, prop, want]) => {
        const node = document.querySelector(sel);
        return node && getComputedStyle(node)[prop] === want;
      }, [selector, ...property]);
      // A drawing: an element added with a class no drawing had.
      await page.evaluate(() => {
        const el = createElement('text', null);
        el.className = 'tracking-[0.31em]';
        el.id = 'late1';
        renderCanvas();
      });
      await styled('#canvas-content .tracking-\\[0\\.31em\\]', ['letterSpacing', /* 0.31em of 16px */ '4.96px']);
      // A script: a class put straight on a drawn node.
      await page.evaluate(() => { document.querySelector('#canvas-content .element-wrapper').classList.add('outline-[3px]'); });
      await styled('#canvas-content .outline-\\[3px\\]', ['outlineWidth', '3px']);
      // The frame: markup put in outside the canvas.
      await page.evaluate(() => { document.body.insertAdjacentHTML('beforeend', '<div id="late-frame"><span class="ml-[13px]">x</span></div>'); });
      await styled('#late-frame span', ['marginLeft', '13px']);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('the frame\'s build-time style sheet holds every rule the engine makes for the frame', { timeout: CASE_MS }, async () => {
    const { page, context, errors } = await openPage();
    try {
      // Markup that scripts put in: both history button states, the autosave switch on and off, the
      // timeline panel open, the language menu open.
      await page.evaluate(() => {
        saveHistoryState();
        updateHistoryButtons();
        toggleAutosave();
        toggleAutosave();
        toggleTimelineMode();
        document.getElementById('lang-dropdown-btn').click();
      });
      const missing = await page.evaluate(async () => {
        const rules = (sheet) => new Set([...sheet.cssRules].map((r) => r.cssText));
        const ownSheet = [...document.styleSheets].find((s) => s.href && s.href.endsWith('/editor/shell/utilities.css'));
        const own = rules(ownSheet);
        await _qlLoadLibrary('tailwind');
        // The engine's element is the one without an id: the page names its own.
        const engineStyle = [...document.head.querySelectorAll('style')].find((s) => !s.id);
        return [...rules(engineStyle.sheet)].filter((rule) => !own.has(rule));
      });
      assert.deepEqual(missing, [], 'rules the frame needs that utilities.css lacks');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});
