// Live canvas content in the real editor window under a virtual display (WebKitGTK): a table and a chart
// added to the design load Grid.js and Chart.js from the host on first use and appear on the canvas, the
// table with its designed rows, the chart drawn with a size; a heading edited in place with the real X
// pointer and keyboard stores what was typed (spaces as spaces) as one undo step; a text added by the
// toolbox tile into a box of the design, and taken out by Ctrl+Z, is put in and taken out alone: the box
// and the children already drawn in it stay the nodes they were; so do the children when the box is chosen
// and its width typed. A chart dragged from the toolbox and set horizontal in the inspector stays horizontal
// when it is drawn again (a flag ticked, undo, redo), in the preview and in the exported page opened in
// Chromium; with two charts selected, the orientation, a flag and the options JSON are written on both, each
// keeping the rest of its own data, one undo step for the two, and an orientation they do not share shows no
// choice. Screenshots go to tests/artifacts/.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { spawnSync } from 'node:child_process';

import { chromium } from 'playwright-core';

import { CHROMIUM, CHROMIUM_ARGS, whyNoBrowser } from '../page/browser.mjs';
import { openFromDisk } from '../export/export-browser.mjs';
import { inputSession, x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import {
  artifacts, clickOn, doubleClickOn, dragAnsweredAt, inPreviewWindow, missingTools, painted, pressablePoint, settleOn, sleep,
  startEditor, until, WATCH_PAGE_ERRORS, windowOrigin,
} from './editor.mjs';

const skip = missingTools() ?? (spawnSync('xwininfo', ['-version']).error ? 'xwininfo is not installed (Debian package x11-utils)' : null);
let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

async function openEditor() {
  const ed = await startEditor({ display });
  await ed.waitFor('window._canvasReady === true && window._welcomeShown', { timeoutMs: 20000 });
  await ed.session.executeScript(`_dismissWelcomeModal();
    for (const id of ['welcome-modal', 'splash-overlay']) document.getElementById(id).hidden = true;
    return true;`);
  return ed;
}

test('a table and a chart added to the design appear live on the canvas of the real window', { skip: skip || false, timeout: 600000 }, async () => {
  const ed = await openEditor();
  try {
    assert.equal(await ed.session.executeScript('return typeof gridjs + " " + typeof Chart;'), 'undefined undefined',
      'the libraries are not loaded at start-up');
    await ed.session.executeScript(`
      const table = createElement('table', null);
      Object.assign(table, { id: 'tbl_live', height: '220px', tableData: 'Ana|31\\nBo|25\\nCy|40',
        columns: JSON.stringify([{ name: 'Name', sortable: true }, { name: 'Age', sortable: true }]) });
      const chart = createElement('chart', null);
      Object.assign(chart, { id: 'el_live', height: '220px', chartType: 'bar',
        chartData: JSON.stringify({ labels: ['Mon', 'Tue', 'Wed'], datasets: [{ label: 'Sales', data: [3, 5, 2] }] }) });
      selectedIds = [];
      renderCanvas();
      return true;`);
    await ed.waitFor(`document.querySelectorAll('#tbl_live .gridjs-tbody .gridjs-tr[data-original-idx]').length === 3`, { timeoutMs: 20000 });
    await ed.waitFor(`window.QuorlinChart && QuorlinChart.get('el_live') && QuorlinChart.get('el_live').width > 0`, { timeoutMs: 20000 });
    // Drawn once its animation has run: some hundred pixels of the chart's canvas are painted.
    await ed.waitFor(`(function () {
      const canvas = document.getElementById('el_live');
      const img = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let painted = 0;
      for (let i = 3; i < img.length; i += 4) if (img[i] > 0) painted++;
      return painted > 100;
    })()`, { timeoutMs: 10000 });
    const seen = await ed.session.executeScript(`
      const names = [...document.querySelectorAll('#tbl_live .gridjs-tbody .gridjs-tr .gridjs-td:nth-child(2)')].map((td) => td.textContent);
      const c = QuorlinChart.get('el_live');
      return { names, width: c.width, height: c.height,
        headers: [...document.querySelectorAll('#tbl_live .gridjs-th')].filter((th) => getComputedStyle(th).display !== 'none').map((th) => th.textContent.trim()) };`);
    assert.deepEqual(seen.names, ['Ana', 'Bo', 'Cy']);
    assert.deepEqual(seen.headers, ['Name', 'Age']);
    assert.ok(seen.width > 100 && seen.height > 100, JSON.stringify(seen));
    fs.mkdirSync(artifacts, { recursive: true });
    await painted(ed);
    await ed.session.screenshot(path.join(artifacts, 'canvas-live-webkit.png'));
  } finally {
    await ed.stop();
  }
});

test('a heading double-clicked with the real pointer is edited in place; Enter stores the typed text as one undo step',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await openEditor();
    const x11 = (...args) => x11Input(display, args).trim();
    try {
      const id = await ed.session.executeScript(`
        const rec = createElement('heading', null);
        Object.assign(rec, { text: 'Title', width: '320px' });
        selectedIds = [];
        renderCanvas();
        historyStack.length = 0;
        return rec.id;`);
      // The heading is shown in the design's own styles (the canvas stays hidden until they are in); typed once
      // its text is open for typing and has the keyboard.
      await doubleClickOn(ed, display, `#wrap-${id}`,
        `document.activeElement?.isContentEditable && document.activeElement.closest('#wrap-' + ${JSON.stringify(id)})`);
      x11('type', 'Hello  there');
      x11('key', 'Return');
      await ed.waitFor(`!document.querySelector('#wrap-' + ${JSON.stringify(id)} + ' [contenteditable="true"]')`);
      const out = await ed.session.executeScript(`const el = _findElement(arguments[0]);
        return { text: el.text, richText: !!el.richText, steps: historyStack.length,
          shown: document.getElementById(arguments[0]).textContent };`, [id]);
      assert.deepEqual(out, { text: 'Hello  there', richText: false, steps: 1, shown: 'Hello  there' });
      fs.mkdirSync(artifacts, { recursive: true });
      await painted(ed);
      await ed.session.screenshot(path.join(artifacts, 'canvas-inline-edit-webkit.png'));
    } finally {
      await ed.stop();
    }
  });

test('a text added by the toolbox tile into a box is put in alone, Ctrl+Z takes it out alone, and the box chosen and resized is drawn around its children',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await openEditor();
    try {
      // The toolbox's tiles answer in a project, once the scripts start-up leaves for later are in.
      await ed.waitFor('window._qlLaterLoaded', { timeoutMs: 20000 });
      assert.equal(await ed.session.executeScript('return _doNewWithName("Boxes");'), true);
      await ed.waitFor('currentProjectName === "Boxes"');
      const ids = await ed.session.executeScript(`
        const box = createElement('container', null);
        const kids = ['text', 'button', 'image', 'text'].map((type) => createElement(type, box.id).id);
        const after = createElement('button', null);
        selectedIds = [];
        renderCanvas();
        return { box: box.id, kids, after: after.id };`);
      // What is drawn now is marked; a node drawn again would come without the mark.
      const mark = `[arguments[0].box, ...arguments[0].kids, arguments[0].after].forEach((id) => { document.getElementById('wrap-' + id).__kept = true; }); return true;`;
      const state = `const boxNode = document.getElementById('wrap-' + arguments[0].box);
        const inBox = [...document.querySelectorAll('.element-wrapper')].filter((n) => n.parentElement.closest('.element-wrapper') === boxNode);
        return { kept: [arguments[0].box, ...arguments[0].kids, arguments[0].after].filter((id) => !document.getElementById('wrap-' + id).__kept),
          drawn: inBox.map((n) => n.id.slice(5)), model: _qlChildren(arguments[0].box).map((el) => el.id) };`;
      await ed.session.executeScript(mark, [ids]);
      await clickOn(ed, display, `#wrap-${ids.kids[1]}`, { dx: 12 });
      await ed.waitFor(`selectedIds.length === 1 && selectedIds[0] === ${JSON.stringify(ids.kids[1])}`);
      await clickOn(ed, display, '#toolbox [data-ql-type="text"]');
      await ed.waitFor('elements.length === 7');
      await painted(ed);
      const added = await ed.session.executeScript(state, [ids]);
      const fresh = added.model.find((id) => !ids.kids.includes(id));
      // Redrawn: only the button whose selection went to the new text (it loses its grips).
      assert.deepEqual(added.kept, [ids.kids[1]], 'only the button that lost the selection is drawn again');
      assert.deepEqual(added.drawn, added.model, 'the box shows its children in the design\'s order');
      assert.equal(added.model.length, 5);
      assert.equal(await ed.session.executeScript('return selectedIds[0];'), fresh);
      const shown = await ed.session.executeScript(`const r = document.getElementById('wrap-' + arguments[0]).getBoundingClientRect();
        const last = document.getElementById('wrap-' + arguments[1]).getBoundingClientRect();
        return r.width > 0 && r.height > 0 && r.top >= last.bottom - 1;`, [fresh, ids.kids[3]]);
      assert.ok(shown, 'the new text is drawn below the last child it follows');
      fs.mkdirSync(artifacts, { recursive: true });
      await ed.session.screenshot(path.join(artifacts, 'canvas-box-add-webkit.png'));

      await ed.session.executeScript(mark, [ids]);
      x11Input(display, ['key', 'ctrl+z']);
      await ed.waitFor('elements.length === 6');
      await painted(ed);
      const undone = await ed.session.executeScript(state, [ids]);
      assert.deepEqual(undone.drawn, ids.kids);
      assert.deepEqual(undone.model, ids.kids);
      assert.equal(await ed.session.executeScript('return document.getElementById("wrap-" + arguments[0]);', [fresh]), null);
      assert.ok(undone.kept.every((id) => id === ids.kids[1]), `drawn again by the undo: ${undone.kept}`);

      // The box chosen by a press on its own edge, then its width typed in the inspector: it is drawn again
      // around its children, with its grips.
      await ed.session.executeScript(mark, [ids]);
      await clickOn(ed, display, `#wrap-${ids.box}`, { dx: 6 });
      await ed.waitFor(`selectedIds.length === 1 && selectedIds[0] === ${JSON.stringify(ids.box)}`);
      await clickOn(ed, display, '#input-width');
      x11Input(display, ['key', 'ctrl+a']);
      x11Input(display, ['type', '300']);
      x11Input(display, ['key', 'Return']);
      await ed.waitFor(`/^300/.test(String(_findElement(${JSON.stringify(ids.box)}).width))`);
      await painted(ed);
      const styled = await ed.session.executeScript(state, [ids]);
      assert.ok(styled.kept.every((id) => id === ids.kids[1]), `drawn again with the box: ${styled.kept}`);
      assert.deepEqual(styled.drawn, ids.kids);
      const box = await ed.session.executeScript(`const w = document.getElementById('wrap-' + arguments[0]);
        return { width: Math.round(w.getBoundingClientRect().width), selected: w.classList.contains('selected'),
          grips: [...w.children].some((n) => n.classList.contains('resize-handles-container')) };`, [ids.box]);
      assert.deepEqual(box, { width: 300, selected: true, grips: true });
      await ed.session.screenshot(path.join(artifacts, 'canvas-box-width-webkit.png'));
    } finally {
      await ed.stop();
    }
  });

test('a text dragged round by the rotation slider with the real pointer leaves nothing of the angles it passed on the canvas',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await openEditor();
    const run = (code, args = []) => ed.session.executeScript(code, args);
    const x = (...args) => x11Input(display, args.map(String));
    const session = await inputSession(display);
    try {
      await ed.waitFor('window._qlLaterLoaded && typeof _doNewWithName === "function"', { timeoutMs: 20000 });
      assert.equal(await run('return _doNewWithName("Turning");'), true);
      // Built as a user does: four tiles, then the text's content, alignment and width set in the inspector.
      for (const type of ['container', 'text', 'button', 'heading']) {
        await clickOn(ed, display, `#toolbox [data-ql-type="${type}"]`);
        await ed.waitFor(`elements.some((e) => e.type === ${JSON.stringify(type)})`);
      }
      const text = await run('return elements.find((e) => e.type === "text").id;');
      const chooseText = async () => {
        await clickOn(ed, display, '#wrap-' + text, { fx: 0.1 });
        await ed.waitFor(`selectedIds.length === 1 && selectedIds[0] === ${JSON.stringify(text)} && !_qlChangesPending()`);
      };
      await chooseText();
      await clickOn(ed, display, '#input-text');
      x('key', 'ctrl+a');
      x('type', 'Changed text');
      await chooseText();
      await clickOn(ed, display, '#input-textAlign');
      // The list shown.
      await session.quiet(500);
      for (const key of ['Down', 'Down', 'Return']) x('key', key);
      await ed.waitFor(`Boolean(_findElement(${JSON.stringify(text)}).textAlign)`);
      await chooseText();
      await clickOn(ed, display, '#input-width');
      x('key', 'ctrl+a');
      x('type', '321px');
      x('key', 'Return');
      await ed.waitFor(`_findElement(${JSON.stringify(text)}).width === '321px'`);
      await chooseText();
      // From the slider's start to about 200 degrees, at a hand's pace.
      const [left, y] = await pressablePoint(ed, display, '#input-rotation', { fx: 0.01 });
      const [right] = await pressablePoint(ed, display, '#input-rotation', { fx: 0.3 });
      await session.send(`move ${left} ${y}`);
      await session.quiet(150);
      await session.send('press 1');
      await session.send(`glide ${right} ${y} 12 20`);
      // The glide's last frame drawn.
      await session.quiet(300);
      await session.send('release 1');
      await ed.waitFor(`Number(_findElement(${JSON.stringify(text)}).rotation) > 150`);
      // The pointer away from the page; the canvas as the editor drew it, then as a whole drawing shows it.
      x('move', 5, 5);
      const design = async () => {
        await ed.waitFor('!_qlChangesPending()');
        await painted(ed);
        await session.quiet(300);
        const [ox, oy] = windowOrigin(display);
        const r = await run('const r = document.getElementById("canvas").getBoundingClientRect(); return [r.left, r.top, r.width, r.height].map(Math.round);');
        return x11Input(display, ['grab', ox + r[0], oy + r[1], r[2], r[3]].map(String), { encoding: 'buffer' });
      };
      const drawn = await design();
      await run('_qlForgetCanvas(); _qlNoteViews(["canvas"]); _qlFlushChanges(); return true;');
      const whole = await design();
      assert.equal(drawn.length, whole.length);
      let differ = 0;
      for (let i = 0; i < drawn.length; i += 3) {
        if ([0, 1, 2].some((c) => Math.abs(drawn[i + c] - whole[i + c]) > 24)) differ++;
      }
      assert.equal(differ, 0, 'pixels of the canvas that differ from a whole drawing');
    } finally {
      session.stop();
      await ed.stop();
    }
  });

// A new project in the editor, its charts made as a user makes them: the first by a drag of the Chart tile
// onto the canvas with the X pointer, the others by a click on the tile. Their ids.
async function chartsByTile(ed, project, count) {
  const run = (code, args = []) => ed.session.executeScript(code, args);
  await ed.waitFor('window._qlLaterLoaded && typeof _doNewWithName === "function"', { timeoutMs: 20000 });
  assert.equal(await run(`${WATCH_PAGE_ERRORS} return _doNewWithName(arguments[0]);`, [project]), true);
  await ed.waitFor(`currentProjectName === ${JSON.stringify(project)}`);
  await run(`window.__qlCanvasOvers = 0;
    document.getElementById('canvas-container').addEventListener('dragover', () => { window.__qlCanvasOvers++; });
    return true;`);
  const tile = '#toolbox .ql-tool-tile[data-ql-type="chart"]:not([aria-disabled="true"])';
  const [fx, fy] = await pressablePoint(ed, display, tile);
  const [tx, ty] = await pressablePoint(ed, display, '#canvas');
  const x = (...args) => x11Input(display, args.map(String));
  x('move', fx, fy);
  x('press', 1);
  // A hand's drag: the pointer goes there in steps, over time, as the drag session expects its motion.
  for (let i = 1; i <= 12; i++) {
    x('move', Math.round(fx + ((tx - fx) * i) / 12), Math.round(fy + ((ty - fy) * i) / 12));
    await sleep(50);
  }
  await dragAnsweredAt(ed, display, [tx + 1, ty], 'window.__qlCanvasOvers');
  await dragAnsweredAt(ed, display, [tx, ty], 'window.__qlCanvasOvers');
  x('release', 1);
  await ed.waitFor('elements.length === 1 && selectedIds.length === 1');
  for (let n = 2; n <= count; n++) {
    await clickOn(ed, display, tile);
    await ed.waitFor(`elements.length === ${n}`);
  }
  return run('return elements.map((e) => e.id);');
}

// The charts `ids` as stored and as drawn on the canvas: null until each live chart is the one the last drawing
// made from its record (not one the inspector rebuilt before the drawing caught up).
const CHARTS_DRAWN = `if (_qlChangesPending()) return null;
  const seen = arguments[0].map((id) => {
    const rec = _findElement(id);
    const node = document.getElementById(id);
    const c = QuorlinChart.get(id);
    const text = node && node.getAttribute('data-chart-config');
    if (!c || c.canvas !== node || node._qlChartText !== text || text !== JSON.stringify(_chartConfig(rec))) return null;
    return { data: JSON.parse(rec.chartData), chartOptions: rec.chartOptions, axis: c.options.indexAxis,
      borders: c.data.datasets.map((d) => d.borderWidth), legend: c.options.plugins?.legend?.display };
  });
  return seen.every(Boolean) ? seen : null;`;

// Chooses the option `key` steps from the shown one in the inspector's drop-down `field`.
async function chooseIn(ed, field, key) {
  await clickOn(ed, display, '#' + field);
  await ed.waitFor(`document.activeElement?.id === ${JSON.stringify(field)}`);
  x11Input(display, ['key', key]);
  x11Input(display, ['key', 'Return']);
}

test('a chart set horizontal is drawn horizontal again after a flag is ticked, after undo and redo, in the preview and in the exported page',
  { skip: skip || whyNoBrowser() || false, timeout: 900000 }, async () => {
    const ed = await openEditor();
    const run = (code, args = []) => ed.session.executeScript(code, args);
    let browser;
    try {
      const [id] = await chartsByTile(ed, 'Sideways', 1);
      const drawn = () => run(CHARTS_DRAWN, [[id]]).then((s) => s && s[0]);
      // [what, the input, the stored orientation and borderless flag it leads to, the axis drawn]
      const STEPS = [
        ['Orientation set to Horizontal', () => chooseIn(ed, 'input-chartOrientation', 'Down'), 'horizontal', false, 'y'],
        ['Borderless ticked', () => clickOn(ed, display, '#input-chartBorderless'), 'horizontal', true, 'y'],
        ['Ctrl+Z', () => x11Input(display, ['key', 'ctrl+z']), 'horizontal', false, 'y'],
        ['Ctrl+Z again', () => x11Input(display, ['key', 'ctrl+z']), undefined, false, 'x'],
        ['Ctrl+Y', () => x11Input(display, ['key', 'ctrl+y']), 'horizontal', false, 'y'],
        ['Ctrl+Y again', () => x11Input(display, ['key', 'ctrl+y']), 'horizontal', true, 'y'],
      ];
      for (const [what, input, orientation, borderless, axis] of STEPS) {
        // The keys go to the canvas's side of the editor, not to a field.
        if (what.startsWith('Ctrl')) await clickOn(ed, display, '#canvas-header-title');
        await input();
        const seen = await settleOn(`the chart drawn after ${what}`, drawn,
          (s) => s && s.data.chartOrientation === orientation && !!s.data.borderless === borderless);
        assert.equal(seen.axis, axis, `the axis drawn after ${what}`);
        assert.ok(seen.borders.every((w) => (w === 0) === borderless), `the borders drawn after ${what}: ${seen.borders}`);
      }
      await painted(ed);
      fs.mkdirSync(artifacts, { recursive: true });
      await ed.session.screenshot(path.join(artifacts, 'canvas-chart-horizontal-webkit.png'));

      await clickOn(ed, display, '#canvas-header-title');
      const inPreview = await inPreviewWindow(ed, display, () => until('the chart in the preview',
        () => run('const c = QuorlinChart.get(arguments[0]); return c && [c.options.indexAxis, c.data.datasets[0].borderWidth];', [id])));
      assert.deepEqual(inPreview, ['y', 0], 'the preview draws the chart horizontal and borderless');

      await clickOn(ed, display, '#btn-export-webapp');
      await ed.waitFor('!document.getElementById("export-modal").hidden && document.getElementById("export-code").value.startsWith("<!DOCTYPE html>")',
        { timeoutMs: 20000 });
      await clickOn(ed, display, '#btn-download');
      const folder = path.join(ed.tmp.documents, 'Quorlin', 'Sideways');
      const page = path.join(folder, 'Sideways.html');
      await until('the page and its chart library to be written',
        () => fs.existsSync(page) && fs.existsSync(path.join(folder, 'Libraries', 'chart.umd.min.js')), { timeoutMs: 30000 });
      browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
      const { page: tab, problems } = await openFromDisk(browser, page);
      await tab.waitForFunction((chart) => Boolean(window.QuorlinChart?.get(chart)), id, { timeout: 120000 });
      assert.deepEqual(await tab.evaluate((chart) => { const c = QuorlinChart.get(chart); return [c.options.indexAxis, c.data.datasets[0].borderWidth]; }, id),
        ['y', 0], 'the exported page draws the chart horizontal and borderless');
      assert.deepEqual(problems, []);
      assert.deepEqual(await run('return window.__qlPageErrors;'), []);
    } finally {
      await browser?.close();
      await ed.stop();
    }
  });

test('with two charts selected, the orientation, a flag and the options JSON are written on both, each keeping its own data, one undo step each',
  { skip: skip || false, timeout: 900000 }, async () => {
    const ed = await openEditor();
    const run = (code, args = []) => ed.session.executeScript(code, args);
    try {
      const ids = await chartsByTile(ed, 'Two charts', 2);
      // The second chart's data differs from the first's in everything the inspector does not write here.
      await run(`saveHistoryState();
        setElementProp(_findElement(arguments[0]), 'chartData', JSON.stringify({ labels: ['p', 'q'], lineSmooth: true,
          datasets: [{ label: 'Other', data: [7, 8], borderWidth: 3 }] }));
        return true;`, [ids[1]]);
      const selectBoth = async () => {
        await clickOn(ed, display, '#wrap-' + ids[0], { dx: 20 });
        await ed.waitFor(`selectedIds.length === 1 && selectedIds[0] === ${JSON.stringify(ids[0])} && !_qlChangesPending()`);
        const [x, y] = await pressablePoint(ed, display, '#wrap-' + ids[1], { dx: 20 });
        x11Input(display, ['move', String(x), String(y)]);
        x11Input(display, ['down', 'Shift_L']);
        x11Input(display, ['button', '1', 'click']);
        x11Input(display, ['up', 'Shift_L']);
        await ed.waitFor(`JSON.stringify(selectedIds) === ${JSON.stringify(JSON.stringify(ids))} && !_qlChangesPending()`);
      };
      const drawn = () => run(CHARTS_DRAWN, [ids]);
      const start = await settleOn('both charts drawn', drawn, Boolean);
      const OPTIONS = '{"plugins": {"legend": {"display": false}}}';
      // [what, the input, what it adds to each chart's data, the options JSON, the axis and legend drawn]
      const CASES = [
        ['Orientation set to Horizontal', () => chooseIn(ed, 'input-chartOrientation', 'Down'), { chartOrientation: 'horizontal' }, '', 'y'],
        ['Borderless ticked', () => clickOn(ed, display, '#input-chartBorderless'), { chartOrientation: 'horizontal', borderless: true }, '', 'y'],
        ['the options JSON typed', async () => {
          await clickOn(ed, display, '#input-chartOptions');
          await ed.waitFor('document.activeElement?.id === "input-chartOptions"');
          x11Input(display, ['type', OPTIONS]);
        }, { chartOrientation: 'horizontal', borderless: true }, OPTIONS, 'y'],
      ];
      const expect = (added, options) => ({ data: start.map((s) => ({ ...s.data, ...added })), options });
      // Key order aside.
      const canon = (v) => JSON.stringify(v, (k, o) => (o && typeof o === 'object' && !Array.isArray(o)
        ? Object.fromEntries(Object.entries(o).sort(([a], [b]) => (a < b ? -1 : 1))) : o));
      const shows = (seen, want) => seen && canon(seen.map((s) => s.data)) === canon(want.data)
        && seen.every((s) => (s.chartOptions || '') === want.options);
      const states = [expect({}, '')];
      for (const [what, input, added, options, axis] of CASES) {
        await selectBoth();
        await input();
        const want = expect(added, options);
        const seen = await settleOn(`both charts written and drawn after ${what}`, drawn, (s) => shows(s, want));
        assert.deepEqual(seen.map((s) => [s.axis, s.legend === false]), [[axis, !!options], [axis, !!options]], `drawn after ${what}`);
        states.push(want);
      }
      // Each change is one undo step for both charts, and comes back with redo.
      await clickOn(ed, display, '#canvas-header-title');
      for (let i = CASES.length - 1; i >= 0; i--) {
        x11Input(display, ['key', 'ctrl+z']);
        await settleOn(`Ctrl+Z to take back ${CASES[i][0]} on both`, drawn, (s) => shows(s, states[i]));
      }
      for (let i = 1; i <= CASES.length; i++) {
        x11Input(display, ['key', 'ctrl+y']);
        await settleOn(`Ctrl+Y to write ${CASES[i - 1][0]} on both again`, drawn, (s) => shows(s, states[i]));
      }
      // The second chart alone set vertical: the two together show no orientation.
      await clickOn(ed, display, '#wrap-' + ids[1], { dx: 20 });
      await ed.waitFor(`selectedIds.length === 1 && selectedIds[0] === ${JSON.stringify(ids[1])} && !_qlChangesPending()`);
      await chooseIn(ed, 'input-chartOrientation', 'Up');
      await settleOn('the second chart vertical', drawn, (s) => s && s[1].data.chartOrientation === 'vertical' && s[1].axis === 'x' && s[0].axis === 'y');
      await selectBoth();
      assert.deepEqual(await run(`return ['input-chartOrientation', 'input-chartBorderless'].map((id) => {
        const f = document.getElementById(id); return f.type === 'checkbox' ? f.checked : f.selectedIndex; });`), [-1, true]);
      assert.deepEqual(await run('return window.__qlPageErrors;'), []);
    } finally {
      await ed.stop();
    }
  });
