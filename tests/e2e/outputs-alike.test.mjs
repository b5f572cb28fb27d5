// One design on the canvas of the real editor window and in what it becomes, compared like with like: the
// preview (F5, the exported page in the host's second WebKitGTK window) and the standalone program that the
// editor's builder makes of the same records, run by the real loader. Each fixture case names a place of the
// design; in every output the element drawn there and the screen's pixel there must be the canvas's, and the
// measured box must be the canvas's:
// - a picture turned 12 degrees and zoomed 130 % over the picture after it is drawn under it, as the canvas
//   stacks siblings (a later one over an earlier one), in every output;
// - a closed accordion is its header's height plus its own border, so its header is not scrolled out by the
//   border's 2 px (the header sits at the same place everywhere).
// Screenshots of the three go to tests/artifacts/alike-*.png.
// Components dragged from the toolbox into the default window take the same room (each one's top and height)
// on the canvas, in the preview and in the exported Web page opened in Chromium: an open accordion keeps its
// height when the design is taller than the window (the others shrink alike), and a media player without a
// source is as high as its width gives in all three.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { chromium } from 'playwright-core';

import { openFromDisk } from '../export/export-browser.mjs';
import { CHROMIUM, CHROMIUM_ARGS, whyNoBrowser } from '../page/browser.mjs';
import { readPng } from '../tools/png.mjs';
import { grabScreen, x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import {
  artifacts, clickOn, dragAnsweredAt, inPreviewWindow, missingTools, pressablePoint, sleep, startEditor, uncoveredPoint, until,
  WATCH_PAGE_ERRORS, windowOrigin,
} from './editor.mjs';
import { buildWithEditor, loaderBinary, startStandalone, windowPlace } from './standalone.mjs';

const skip = missingTools() ?? whyNoBrowser() ?? (fs.existsSync(loaderBinary) ? null : `${loaderBinary} is not built`);
const PROGRAM = 'Alike';
let display;
let ed;

const x11 = (...args) => x11Input(display, args.map(String)).trim();

const square = (colour) => 'data:image/svg+xml,' + encodeURIComponent(
  `<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="100" height="100" fill="${colour}"/></svg>`);
const GREEN = [0, 160, 0];

// The design, built in the editor page: two pictures side by side in a row, the first turned and zoomed so it
// reaches over the second, and an open accordion under them (the pointer closes it).
function design(under, over) {
  saveHistoryState();
  _qlChangeCanvas((cs) => Object.assign(cs, { resolution: '600x400', padding: 'p-4', gap: 'gap-4', layout: 'flex-col', justify: 'justify-start',
    items: 'items-start' }));
  const row = createElement('container');
  Object.assign(row, { id: 'pictures', layout: 'flex-row', height: '160px', width: '400px', gap: 'gap-0', items: 'items-center',
    justify: 'justify-start', flexChild: '' });
  Object.assign(createElement('image', row.id), { id: 'under', src: under, width: '100px', height: '100px', rotation: '12', scale: '1.3' });
  Object.assign(createElement('image', row.id), { id: 'over', src: over, width: '100px', height: '100px' });
  Object.assign(createElement('accordion'), { id: 'closed', text: 'Closed', checked: true, bodyHeight: '80', width: '300px' });
  selectedIds = [];
  applyCanvasSettings();
  renderCanvas();
  return JSON.stringify({ elements, canvasSettings });
}

// What a page shows of the design, measured in the page whose design root `rootSelector` names (viewport
// pixels; the canvas's root may be zoomed, so boxes are also given in design pixels):
// - picked: the wrapper drawn at a point 6 px inside the second picture's left edge, and that point;
// - accordion: the header's offset from the accordion's top, the accordion's scroll, its border and heights.
const MEASURE = `
  const root = document.querySelector(arguments[0]);
  const r0 = root.getBoundingClientRect();
  const zoom = r0.width / root.offsetWidth || 1;
  const box = (id) => document.getElementById(id).getBoundingClientRect();
  const over = box('wrap-over');
  const point = [over.left + 6 * zoom, over.top + over.height / 2];
  const hit = document.elementFromPoint(point[0], point[1]);
  const acc = document.getElementById('closed');
  const header = acc.querySelector('.acc-header');
  const cs = getComputedStyle(acc);
  return {
    picked: hit && hit.closest('[id^="wrap-"]') ? hit.closest('[id^="wrap-"]').id : null,
    point: point.map(Math.round),
    accordion: {
      headerOffset: Math.round((header.getBoundingClientRect().top - acc.getBoundingClientRect().top) / zoom),
      scrolled: acc.scrollTop,
      border: parseFloat(cs.borderTopWidth) + parseFloat(cs.borderBottomWidth),
      height: Math.round(document.getElementById('wrap-closed').getBoundingClientRect().height / zoom),
      header: header.offsetHeight,
    },
    headerTop: Math.round((header.getBoundingClientRect().top - r0.top) / zoom),
  };`;

// The colour the screen shows at (x, y), as [r, g, b]; the strip around it is kept as a picture.
function screenColour(name, x, y) {
  const file = path.join(artifacts, `alike-${name}-point.png`);
  grabScreen(display, file, [x, y, 1, 1]);
  return readPng(fs.readFileSync(file)).pixel(0, 0).slice(0, 3);
}

// A page drawn and still: loaded, its pictures in, nothing moving (an accordion's height runs 0.35 s), two
// frames painted.
const SETTLED = `return document.readyState === 'complete' && [...document.images].every((i) => i.complete) &&
  !document.getAnimations().some((a) => a.playState === 'running') &&
  new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));`;

const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) < 60);

// What an output (or the canvas) shows otherwise than the canvas does: one line per fault.
function differences(where, shown, colour, canvas) {
  const a = shown.accordion;
  return [
    [shown.picked === 'wrap-over', `the picture under the point is ${shown.picked}, not the later one`],
    [near(colour, GREEN), `the screen shows ${colour} where the later picture lies over the turned one`],
    [a.scrolled === 0, `the closed accordion is scrolled by ${a.scrolled} px`],
    [a.headerOffset === a.border / 2, `the header sits ${a.headerOffset} px under the accordion's top`],
    [a.height === a.header + a.border, `the closed accordion is ${a.height} px high for a header of ${a.header} and a border of ${a.border}`],
    [!canvas || shown.headerTop === canvas.headerTop, `the header is at ${shown.headerTop} px, on the canvas at ${canvas && canvas.headerTop}`],
  ].filter(([ok]) => !ok).map(([, what]) => `${where}: ${what}`);
}

before(async () => {
  if (skip) return;
  display = await startXvfb();
  ed = await startEditor({ display });
  await ed.waitFor('window._splashGone && window._canvasReady && typeof _doNewWithName === "function"', { timeoutMs: 30000 });
  await ed.session.executeScript(`_dismissWelcomeModal();
    ${WATCH_PAGE_ERRORS}
    return I18n.setLang('en').then(() => true);`);
});
after(async () => {
  await ed?.stop();
  await display?.stop();
});

test('overlapping pictures and a closed accordion are drawn alike on the canvas, in the preview and in the program',
  { skip: skip || false, timeout: 600000 }, async () => {
    const run = (code, args = []) => ed.session.executeScript(code, args);
    assert.equal(await run('return _doNewWithName(arguments[0]);', [PROGRAM]), true);
    await ed.waitFor(`currentProjectName === ${JSON.stringify(PROGRAM)}`);
    let records = await run(`return (${design})(arguments[0], arguments[1]);`, [square('#ff0000'), square('#00a000')]);
    // The design shows (the canvas is hidden until its styles are in), its pictures in it.
    await ed.waitFor('document.querySelector("#wrap-over img") && !document.documentElement.classList.contains("ql-design-styles-pending")',
      { timeoutMs: 20000 });
    const origin = windowOrigin(display);
    fs.mkdirSync(artifacts, { recursive: true });
    // The user closes the accordion with a click on its header, then leaves it unselected.
    x11('click', ...await pressablePoint(ed, display, '#closed .acc-header', { dx: 20 }));
    await ed.waitFor('_findElement("closed").checked === false');
    await run('selectElement(null); return true;');
    await until('the canvas to settle', () => run(SETTLED));
    records = await run('return JSON.stringify({ elements, canvasSettings });');

    // The canvas in the real window.
    const canvas = await run(MEASURE, ['#canvas-content']);
    grabScreen(display, path.join(artifacts, 'alike-canvas.png'), [origin[0], origin[1], ...await run('return [innerWidth, innerHeight];')]);
    const canvasColour = screenColour('canvas', origin[0] + canvas.point[0], origin[1] + canvas.point[1]);
    const failures = [];
    const check = (where, shown, colour, reference) => failures.push(...differences(where, shown, colour, reference));
    check('canvas', canvas, canvasColour, null);

    // The preview: F5 from the canvas, measured in its page and on the screen.
    const corner = await run('const r = document.getElementById("canvas-container").getBoundingClientRect(); return [r.right - 8, r.bottom - 8];');
    x11('click', ...await uncoveredPoint(ed, display, corner, '#canvas-container'));
    await run('selectElement(null); return true;');
    await inPreviewWindow(ed, display, async () => {
      await until('the preview to settle', () => run(SETTLED));
      const shown = await run(MEASURE, ['main']);
      const [w, h] = await run('return [innerWidth, innerHeight];');
      const at = await until('the preview window on the screen', () => {
        try { return windowOrigin(display, `Preview ${w} x ${h}`); } catch { return null; }
      });
      grabScreen(display, path.join(artifacts, 'alike-preview.png'), [at[0], at[1], w, h]);
      check('preview', shown, screenColour('preview', at[0] + shown.point[0], at[1] + shown.point[1]), canvas);
      assert.deepEqual(await run('return (window.__QUORLIN_DBG_RING || []).filter((e) => e.lvl === "error");'), [], 'the preview logs no error');
    });
    assert.deepEqual(await run('return window.__qlPageErrors;'), []);

    // The standalone program the builder makes of the same records.
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorlin-alike-'));
    try {
      const exe = await buildWithEditor({ dir, name: PROGRAM, design: (exporter) => {
        exporter.window.__records = records;
        exporter.run('(function (d) { elements = d.elements; Object.assign(canvasSettings, d.canvasSettings); _qlNoteEverything(); _qlNoteCanvas(); })(JSON.parse(window.__records));');
      } });
      const app = await startStandalone({ display, exe });
      try {
        await until('the program to settle', () => app.session.executeScript(SETTLED), { timeoutMs: 30000 });
        const shown = await app.session.executeScript(MEASURE, ['main']);
        const place = await until('the program window', () => windowPlace(display, PROGRAM), { timeoutMs: 15000 });
        grabScreen(display, path.join(artifacts, 'alike-program.png'), [place.x, place.y, place.width, place.height]);
        check('program', shown, screenColour('program', place.x + shown.point[0], place.y + shown.point[1]), canvas);
      } finally {
        await app.stop();
      }
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
    assert.deepEqual(failures, []);
  });

// A toolbox tile dragged with the X pointer to the canvas's bottom edge, under the design, where a drop puts the
// new component last; the pointer is moved in steps and rests where it ends until the page has answered a
// dragover there, as the web view's drag session needs. The new component's id.
async function dragTile(type) {
  const run = (code, args = []) => ed.session.executeScript(code, args);
  const before = await run('return elements.map((e) => e.id);');
  await run(`if (!window.__qlCanvasOvers) {
      window.__qlCanvasOvers = 0;
      document.getElementById('canvas-container').addEventListener('dragover', () => { window.__qlCanvasOvers++; });
    }
    return true;`);
  const [fx, fy] = await pressablePoint(ed, display, `#toolbox [data-ql-type="${type}"]`);
  const bottom = await run('const r = document.getElementById("canvas").getBoundingClientRect(); return [r.left + r.width / 2, r.bottom - 3];');
  const [tx, ty] = await uncoveredPoint(ed, display, bottom, '#canvas');
  x11('move', fx, fy);
  x11('button', 1, 'press');
  for (let i = 1; i <= 16; i++) {
    x11('move', Math.round(fx + ((tx - fx) * i) / 16), Math.round(fy + ((ty - fy) * i) / 16));
    await sleep(30);
  }
  await dragAnsweredAt(ed, display, [tx + 1, ty], 'window.__qlCanvasOvers');
  await dragAnsweredAt(ed, display, [tx, ty], 'window.__qlCanvasOvers');
  x11('button', 1, 'release');
  return until(`the ${type} dropped`, () => run('const el = elements.find((e) => !arguments[0].includes(e.id)); return el ? el.id : null;', [before]));
}

// The top and height of each wrapper the ids name, in design pixels from the top of the design's root.
const ROOM = `
  const root = document.getElementById('wrap-' + arguments[0][0]).parentElement;
  const r0 = root.getBoundingClientRect();
  const zoom = r0.width / root.offsetWidth || 1;
  return arguments[0].map((id) => {
    const r = document.getElementById('wrap-' + id).getBoundingClientRect();
    return [Math.round((r.top - r0.top) / zoom), Math.round(r.height / zoom)];
  });`;

// An output drawn and still, its media players made.
const OUTPUT_SETTLED = SETTLED.replace('return ', `return [...document.querySelectorAll('video.plyr-video')].every((v) => v.closest('.plyr')) && `);

// A drop-down of the inspector set to `value` with the X pointer and keys, as a user picks from its open list.
async function choose(id, value) {
  const run = (code, args = []) => ed.session.executeScript(code, args);
  const steps = await run(`const s = document.getElementById(arguments[0]);
    return [...s.options].findIndex((o) => o.value === arguments[1]) - s.selectedIndex;`, [id, value]);
  await clickOn(ed, display, '#' + id);
  await ed.waitFor(`document.activeElement?.id === ${JSON.stringify(id)}`);
  for (let i = 0; i < Math.abs(steps); i++) x11('key', steps > 0 ? 'Down' : 'Up');
  x11('key', 'Return');
  await ed.waitFor(`document.getElementById(${JSON.stringify(id)}).value === ${JSON.stringify(value)}`);
}

// Tiles dragged in, in this order, into the default 680 x 480 window; then the canvas's settings chosen in
// the inspector (a button's id, or a drop-down's id and value).
const ROOM_CASES = [
  ['an open accordion keeps its height above a chart and a drop-down that shrink', ['accordion', 'chart', 'select']],
  ['an open accordion keeps its height under a text and a chart that shrink', ['text', 'chart', 'accordion']],
  ['a media player without a source takes the room its width gives', ['avplayer', 'text']],
  ['wrapped lines of a row sit where the line alignment puts them', ['button', 'button', 'button', 'button', 'button', 'button'],
    ['btn-canvas-layout-row', ['input-canvas-items', 'items-start'], ['input-canvas-wrap', 'flex-wrap'],
      ['input-canvas-alignContent', 'content-end']]],
];

for (const [what, tiles, settings = []] of ROOM_CASES) {
  test(`dragged-in components take the same room on the canvas, in the preview and in the Web page: ${what}`,
    { skip: skip || false, timeout: 600000 }, async () => {
      const run = (code, args = []) => ed.session.executeScript(code, args);
      const name = 'Room ' + tiles.join(' ');
      await run('executeCloseProject(); return true;');
      await ed.waitFor('!currentProjectName');
      assert.equal(await run('return _doNewWithName(arguments[0]);', [name]), true);
      await ed.waitFor(`currentProjectName === ${JSON.stringify(name)} && elements.length === 0`);
      // The window a fresh editor starts with (a closed project leaves the canvas fitted to the editor).
      await run('_qlChangeCanvas((cs) => Object.assign(cs, { resolution: "680x480", customW: 680, customH: 480 })); applyCanvasSettings(); return true;');
      const ids = [];
      for (const type of tiles) {
        await run('selectElement(null); return true;');
        ids.push(await dragTile(type));
      }
      await run('selectElement(null); return true;');
      const corner = await run('const r = document.getElementById("canvas-container").getBoundingClientRect(); return [r.right - 8, r.bottom - 8];');
      if (settings.length) {
        // Beside the design: the inspector shows the canvas's settings.
        x11('click', ...await uncoveredPoint(ed, display, corner, '#canvas-container'));
        await ed.waitFor('selectedIds.length === 0 && !document.getElementById("input-canvas-wrap").closest("[hidden]")');
        for (const setting of settings) {
          if (typeof setting === 'string') await clickOn(ed, display, '#' + setting);
          else await choose(...setting);
        }
      }
      await until('the canvas to settle', () => run(SETTLED));
      const shown = { canvas: await run(ROOM, [ids]) };

      x11('click', ...await uncoveredPoint(ed, display, corner, '#canvas-container'));
      shown.preview = await inPreviewWindow(ed, display, async () => {
        await until('the preview to settle', () => run(OUTPUT_SETTLED));
        return run(ROOM, [ids]);
      });

      await clickOn(ed, display, '#btn-export-webapp');
      await ed.waitFor('!document.getElementById("export-modal").hidden && document.getElementById("export-code").value.startsWith("<!DOCTYPE html>")',
        { timeoutMs: 20000 });
      await clickOn(ed, display, '#btn-download');
      const page = path.join(ed.tmp.documents, 'Quorlin', name, name + '.html');
      await until('the page to be written', () => fs.existsSync(page) && fs.statSync(page).size > 0, { timeoutMs: 30000 });
      x11('key', 'Escape');
      await ed.waitFor('document.getElementById("export-modal").hidden');
      const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
      try {
        const { page: tab } = await openFromDisk(browser, page, { width: 1000, height: 700 });
        await until('the page to settle', () => tab.evaluate(`(function () { ${OUTPUT_SETTLED} })()`));
        shown.page = await tab.evaluate(`(function () { ${ROOM} })(${JSON.stringify(ids)})`);
      } finally {
        await browser.close();
      }
      // The page keeps a pixel more at its right and bottom edges than the canvas does: a box may differ by it.
      const failures = [];
      ids.forEach((id, i) => {
        for (const where of ['preview', 'page']) {
          const [a, b] = [shown.canvas[i], shown[where][i]];
          if (Math.abs(a[0] - b[0]) > 1 || Math.abs(a[1] - b[1]) > 1) {
            failures.push(`${tiles[i]}: top ${a[0]}, height ${a[1]} on the canvas; top ${b[0]}, height ${b[1]} in the ${where}`);
          }
        }
      });
      assert.deepEqual(failures, []);
    });
}
