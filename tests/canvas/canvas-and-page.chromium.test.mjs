// One design on the design canvas and in its exported page, in headless Chromium under the real pointer,
// judged by the pixels a person sees:
// - hover and press colours show on containers, accordions, content scrolls and nine-slices, and leaving
//   gives the box its own colour back;
// - a toggle's custom images show as its thumb, the checked one while it is on;
// - a closed accordion is its header's height and its 1 + 1 px border, with the header at the same place on
//   both, from the start of the page (it does not close itself while the page opens).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { whyNoEditorPage } from '../page/editor-browser.mjs';
import { readPng } from '../tools/png.mjs';
import { openExported, withEditorAndExportServer } from '../export/export-browser.mjs';
import { CASE_MS, aim, drawn, until } from '../page/browser.mjs';

const skip = whyNoEditorPage();

let editor;
let server;
withEditorAndExportServer(skip, (e, s) => { editor = e; server = s; });

const BASE = [0x11, 0x22, 0x33];
const HOVER = [0xcc, 0x22, 0x22];
const PRESS = [0x22, 0xcc, 0x22];
const BOXES = ['container', 'accordion', 'contentscroll', 'nineslice'];

const svg = (colour) => 'data:image/svg+xml,' + encodeURIComponent(
  `<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><rect width="24" height="24" fill="${colour}"/></svg>`);
const RED = [255, 0, 0];
const GREEN = [0, 128, 0];

// A design built in the editor page from `build`, drawn on the canvas; what `build` returns.
async function design(build) {
  const page = editor.page;
  const out = await page.evaluate(`(function () {
    elements = []; selectedIds = []; historyStack.length = 0;
    Object.assign(canvasSettings, { resolution: '900x700', padding: 'p-4', gap: 'gap-4', layout: 'flex-col' });
    applyCanvasSettings();
    const out = (${build})();
    selectedIds = [];
    renderCanvas();
    return out;
  })()`);
  await page.waitForFunction(() => _qlDesignStylesReady);
  await page.evaluate(() => { _qlForgetCanvas(); renderCanvas(); });
  // The canvas as its next frame shows it, its pictures in.
  await drawn(page);
  await page.waitForFunction(() => [...document.querySelectorAll('#canvas-content img')].every((i) => i.complete));
  return out;
}

// The design's exported page in a fresh tab for `use` (page), closed after it; the page raises no problem.
async function inPage(name, use, init) {
  const html = await editor.page.evaluate(() => buildExportHTML('pb', null, false));
  const tab = await openExported(editor.page.context().browser(), server.put(name, html, { rewrite: true }), { width: 1000, height: 800 }, { init });
  try {
    await use(tab.page);
    assert.deepEqual(tab.problems, []);
  } finally {
    await tab.close();
  }
}

// In the page from its first frame: the heights its accordions' wrappers take, frame by frame, for a second
// (window.__watched once it is over).
function watchAccordionHeights() {
  window.__heights = [];
  document.addEventListener('DOMContentLoaded', () => {
    const until = performance.now() + 1000;
    const look = () => {
      document.querySelectorAll('.acc-header').forEach((h) => {
        const wrap = h.closest('[id^="wrap-"]');
        if (wrap) window.__heights.push(Math.round(wrap.getBoundingClientRect().height));
      });
      if (performance.now() < until) requestAnimationFrame(look);
      else window.__watched = true;
    };
    requestAnimationFrame(look);
  });
}

// The colour a person sees at (x, y) of the page.
async function seen(page, x, y) {
  const png = readPng(await page.screenshot({ clip: { x: Math.round(x), y: Math.round(y), width: 1, height: 1 } }));
  return png.pixel(0, 0).slice(0, 3);
}

function near(actual, expected, what) {
  assert.ok(actual.every((v, i) => Math.abs(v - expected[i]) <= 6), `${what}: saw rgb(${actual}) for rgb(${expected})`);
}

// A point inside each box's own colour: its padding beside the middle (for an accordion, of its body).
function spots(page, ids) {
  return page.evaluate((ids) => Object.fromEntries(Object.entries(ids).map(([type, id]) => {
    const node = document.getElementById(id);
    const area = (node.querySelector('.acc-body') || node).getBoundingClientRect();
    return [type, { x: area.left + 10, y: area.top + area.height / 2 }];
  })), ids);
}

const BUILD_BOXES = `function () {
  const ids = {};
  const row = createElement('container', null);
  Object.assign(row, { layout: 'flex-row', gap: 'gap-4', padding: 'p-2', height: '200px', bgColor: '#ffffff' });
  ${JSON.stringify(BOXES)}.forEach(function (type) {
    const box = createElement(type, row.id);
    Object.assign(box, { width: '180px', height: '160px', padding: 'p-6', bgColor: '#112233', hoverBgColor: '#cc2222',
      activeBgColor: '#22cc22', checked: true, bodyHeight: '110', headerBgColor: '#333333', borderWidth: '', className: '' });
    ids[type] = box.id;
  });
  return ids;
}`;

describe('the canvas and the exported page show what the design says', { skip: skip || false, timeout: CASE_MS }, () => {
  test('hover and press colours show on boxes of every kind; leaving gives the box its colour back', async () => {
    const ids = await design(BUILD_BOXES);
    const check = async (page, where, pressAndLook) => {
      const at = await spots(page, ids);
      for (const type of BOXES) {
        const { x, y } = await aim(page, at[type], `[id="${ids[type]}"]`);
        await page.mouse.move(x, y - 300 < 0 ? 1 : y - 300);
        near(await seen(page, x, y), BASE, `${where} ${type} at rest`);
        await page.mouse.move(x, y, { steps: 4 });
        near(await seen(page, x, y), HOVER, `${where} ${type} under the pointer`);
        await page.mouse.down();
        near(await seen(page, x, y), PRESS, `${where} ${type} pressed`);
        await page.mouse.up();
        // The canvas draws again after the click (it selects the box): the pointer's next move finds it.
        await page.mouse.move(x + 1, y);
        near(await seen(page, x, y), HOVER, `${where} ${type} released`);
        await page.mouse.move(x, y - 300 < 0 ? 1 : y - 300, { steps: 4 });
        near(await seen(page, x, y), BASE, `${where} ${type} left`);
        if (pressAndLook) await pressAndLook();
      }
    };
    await check(editor.page, 'canvas', () => editor.page.evaluate(() => { selectedIds = []; renderCanvas(); }));
    await inPage('hover-boxes.html', (page) => check(page, 'page'));
  });

  test('a toggle\'s custom images are its thumb: the unchecked one while off, the checked one while on', async () => {
    const ids = await design(`function () {
      const off = createElement('toggle', null);
      Object.assign(off, { text: 'Off', uncheckedImage: ${JSON.stringify(svg('red'))}, checkedImage: ${JSON.stringify(svg('green'))}, checked: false });
      const on = createElement('toggle', null);
      Object.assign(on, { text: 'On', uncheckedImage: ${JSON.stringify(svg('red'))}, checkedImage: ${JSON.stringify(svg('green'))}, checked: true });
      return { off: off.id, on: on.id };
    }`);
    const thumb = (page, id) => page.evaluate((id) => {
      const r = document.querySelector(`[id="${id}"] .tog-thumb`).getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    }, id);
    const look = async (page, where) => {
      const off = await thumb(page, ids.off);
      near(await seen(page, off.x, off.y), RED, `${where}: the unchecked image`);
      const on = await thumb(page, ids.on);
      near(await seen(page, on.x, on.y), GREEN, `${where}: the checked image`);
    };
    await look(editor.page, 'canvas');
    await inPage('toggle-images.html', async (page) => {
      await look(page, 'page');
      // Switching it on shows the checked image in the thumb's new place.
      await page.click(`[id="${ids.off}"]`);
      // The thumb slides over: what shows at its place once it is there.
      const green = (c) => c.every((v, i) => Math.abs(v - GREEN[i]) <= 6);
      const moved = await until(async () => seen(page, ...Object.values(await thumb(page, ids.off))), green);
      near(moved, GREEN, 'page: switched on');
    });
  });

  test('a closed accordion is as tall as its header and its border and places it alike on the canvas and in the page, from the page\'s start', async () => {
    const id = await design(`function () {
      const acc = createElement('accordion', null);
      Object.assign(acc, { checked: false, width: '300px' });
      return acc.id;
    }`);
    const place = (page) => page.evaluate((id) => {
      const wrap = document.getElementById('wrap-' + id).getBoundingClientRect();
      const header = document.querySelector(`[id="${id}"] .acc-header`).getBoundingClientRect();
      return { top: Math.round(header.top - wrap.top), header: Math.round(header.height), wrapper: Math.round(wrap.height) };
    }, id);
    const canvas = await place(editor.page);
    await inPage('accordion-closed.html', async (page) => {
      await page.waitForFunction(() => window.__watched);
      const heights = [...new Set(await page.evaluate(() => window.__heights))];
      assert.deepEqual(heights, [canvas.wrapper], 'the page shows it closed from its start');
      assert.deepEqual(await place(page), canvas, 'the canvas and the page place the header alike');
      assert.deepEqual(canvas, { top: 1, header: canvas.header, wrapper: canvas.header + 2 }, 'below the top border, the wrapper the header\'s height and the border');
    }, watchAccordionHeights);
  });
});
