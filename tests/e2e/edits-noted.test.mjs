// Undo, redo and every view tell the truth, in the real editor under a virtual display with real X input:
// each edit below is made as a user makes it, and then the records, what the window shows and the undo
// history are compared with what they must be. Beside the history the page keeps, the test keeps a
// reference of whole snapshots, taken at the same moments: every step must hold what such a snapshot holds.
// - typed chart data and an added label survive the undo of a later edit;
// - the height a fixed-header table fits to its box is held by the next undo step;
// - Ctrl+Z, Ctrl+Y, Delete and Ctrl+D pressed during a drag act on the drag as it stood: it ends first;
// - selecting two drop-downs together changes neither;
// - the size fields follow the rotation slider's quarter turn, the Auto/Fixed label a typed width;
// - an edit of a linked instance reaches its other instances whatever else is selected, and selecting them
//   loses nothing;
// - a press on the canvas's resize handle without a move changes nothing; a drag changes the size and shows it;
// - undoing a theme's rename shows the old name in the drop-down and the name field;
// - while a key repeats on a slider faster than frames are drawn, the undo button and the unsaved mark show
//   the step.
// Every test runs with the page's write guard on (tests/e2e/editor.mjs): a write without a note fails it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { inputSession, x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { artifacts, missingTools, pressablePoint, sleep, startEditor, until, windowOrigin } from './editor.mjs';

const skip = missingTools();
let display;
let ed;
before(async () => {
  if (skip) return;
  display = await startXvfb();
  ed = await startEditor({ display });
  await ed.waitFor('window._canvasReady === true && window._welcomeShown && window._qlLaterLoaded', { timeoutMs: 60000 });
  await ed.session.executeScript(`_dismissWelcomeModal();
    for (const id of ['welcome-modal', 'splash-overlay']) document.getElementById(id).hidden = true;
    return true;`);
  assert.equal(await ed.session.executeScript('return _doNewWithName("Truth");'), true);
  await ed.waitFor('currentProjectName === "Truth"');
  await ed.session.executeScript(REFERENCE);
});
after(async () => {
  await ed?.stop();
  await display?.stop();
});

const x11 = (...args) => x11Input(display, args).trim();
const key = (combo) => x11('key', combo);

// A reference history beside the page's: whenever a step is pushed (by a command, an undo or a redo), the
// design as a whole snapshot would hold it at that moment. check() lists every step of both stacks whose
// records, canvas settings or animations differ from their reference.
const REFERENCE = `
  if (window.__qlRef) return true;
  const whole = () => JSON.stringify({ elements, canvasSettings, animations: window.animations || [] });
  const ref = window.__qlRef = { of: new Map() };
  const wrap = (name, stack) => {
    const original = window[name];
    window[name] = function () {
      // A drag under way ends first, as the command itself ends it (an older page has no such end).
      if (typeof _historyEndDrag === 'function') _historyEndDrag();
      const before = whole();
      const top = stack()[stack().length - 1];
      const result = original.apply(this, arguments);
      const now = stack()[stack().length - 1];
      if (now && now !== top) ref.of.set(now, before);
      return result;
    };
  };
  wrap('saveHistoryState', () => historyStack);
  wrap('undo', () => redoStack);
  wrap('redo', () => historyStack);
  ref.check = () => {
    const wrong = [];
    [['undo', historyStack], ['redo', redoStack]].forEach(([name, stack]) => stack.forEach((step, i) => {
      const want = ref.of.get(step);
      if (!want) return;
      const state = _historySnapshotState(step);
      const got = JSON.stringify({ elements: state.elements, canvasSettings: state.canvasSettings, animations: state.animations });
      if (got !== JSON.stringify(JSON.parse(want))) wrong.push(name + ' step ' + i);
    }));
    return wrong;
  };
  return true;`;

async function referenceAgrees(what) {
  assert.deepEqual(await ed.session.executeScript('return window.__qlRef.check();'), [], `${what}: every undo step holds what a whole snapshot held`);
}

// A design of the records made by `make` (a page function body that calls add(type, fields, parentId) -> id),
// saved, with nothing selected and no undo steps; the ids `make` returned.
async function design(make) {
  const ids = await ed.session.executeScript(`
    const select = window.selectElement;
    window.selectElement = () => {};
    let out;
    try {
      elements = [];
      const add = (type, fields, parentId) => { const rec = createElement(type, parentId || null); Object.assign(rec, fields || {}); return rec.id; };
      out = (function (add) { ${make} })(add);
    } finally {
      window.selectElement = select;
    }
    selectedIds = [];
    _qlNoteEverything();
    _qlFlushChanges();
    historyStack.length = 0;
    redoStack.length = 0;
    updateHistoryButtons();
    return out;`);
  assert.equal(await ed.session.executeScript('return saveProject();'), true);
  await ed.waitFor('!_isDirty && !_qlChangesPending()');
  return ids;
}

// [x, y] on the screen of a point of the node (fx, fy: fractions of its box), once every view has caught up.
async function onScreen(selector, fx = 0.5, fy = 0.5, { scroll = true } = {}) {
  await ed.waitFor('!_qlChangesPending()');
  const [dx, dy] = windowOrigin(display);
  const r = await ed.session.executeScript(`const n = document.querySelector(arguments[0]);
    if (!n) return null;
    if (arguments[1]) n.scrollIntoView({ block: 'center', inline: 'center' });
    const r = n.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];`, [selector, scroll]);
  assert.ok(r, `${selector} is on the page`);
  return [Math.round(dx + r[0] + r[2] * fx), Math.round(dy + r[1] + r[3] * fy)];
}

// A click at the point (fx, fy of its box) of the element `selector` names, once a user could press it there.
async function click(selector, fx = 0.5, fy = 0.5) {
  await ed.waitFor('!_qlChangesPending()');
  const [x, y] = await pressablePoint(ed, display, selector, { fx, fy });
  x11('warp', String(x), String(y));
  x11('button', '1', 'click');
}

// Selects the element by its row in the component tree (with `modifier` held: "shift", "ctrl").
async function selectInTree(id, modifier) {
  await ed.waitFor('!_qlChangesPending()');
  const [x, y] = await pressablePoint(ed, display, `#tree-content [data-tree-id="${id}"] .tree-id`, { fx: 0.3 });
  x11('warp', String(x), String(y));
  if (modifier) x11('down', modifier === 'shift' ? 'Shift_L' : 'Control_L');
  x11('button', '1', 'click');
  if (modifier) x11('up', modifier === 'shift' ? 'Shift_L' : 'Control_L');
}

// Clicks the field, selects what it holds, types `text` and leaves it with `leave` (Enter, which leaves an
// inspector field for the page; Tab for a text area).
async function typeInto(selector, text, leave = 'Return') {
  await click(selector, 0.3, 0.5);
  await ed.waitFor(`document.activeElement === document.querySelector(${JSON.stringify(selector)})`);
  key('ctrl+a');
  for (const ch of text) key(ch === ',' ? 'comma' : ch === ' ' ? 'space' : ch);
  key(leave);
  await ed.waitFor(`document.activeElement !== document.querySelector(${JSON.stringify(selector)})`);
}

const record = (id) => ed.session.executeScript('return JSON.parse(JSON.stringify(_findElement(arguments[0]) || null));', [id]);

function failWithLog(e) {
  e.message += `\nhost log:\n${ed.log()}`;
  throw e;
}

test('typed chart data and an added label survive the undo of an edit made after them',
  { skip: skip || false, timeout: 600000 }, async () => {
    try {
      const [chart] = await design(`return [add('chart', { width: '320px', chartData: JSON.stringify({
        labels: ['Label 1', 'Label 2', 'Label 3'], datasets: [{ label: 'Series 1', data: [1, 2, 3] }] }) })];`);
      await selectInTree(chart);
      await ed.waitFor(`selectedIds[0] === ${JSON.stringify(chart)} && !!document.querySelector('#chart-series-editor .ql-chart-values')`);
      // The values typed into the series, then a pause; then the width, an edit of its own.
      await click('#chart-series-editor .ql-chart-values', 0.5, 0.5);
      await ed.waitFor(`document.activeElement === document.querySelector('#chart-series-editor .ql-chart-values')`);
      key('ctrl+a');
      for (const ch of '7,8,9') key(ch === ',' ? 'comma' : ch);
      await ed.waitFor(`JSON.parse(_findElement(${JSON.stringify(chart)}).chartData).datasets[0].data.join() === '7,8,9'`);
      await sleep(1500);
      await typeInto('#input-width', '400');
      await ed.waitFor(`_findElement(${JSON.stringify(chart)}).width === '400px'`);
      key('ctrl+z');
      await ed.waitFor(`_findElement(${JSON.stringify(chart)}).width === '320px'`);
      await ed.waitFor('!_qlChangesPending()');
      const values = await ed.session.executeScript(`const el = _findElement(arguments[0]);
        const drawn = JSON.parse(document.querySelector('[id="wrap-' + el.id + '"] [data-chart-config]').getAttribute('data-chart-config'));
        return { stored: JSON.parse(el.chartData).datasets[0].data, drawn: drawn.data.datasets[0].data };`, [chart]);
      assert.deepEqual(values, { stored: [7, 8, 9], drawn: [7, 8, 9] }, 'the typed values stay, in the record and on the canvas');
      await referenceAgrees('after the values');

      // Within a second: + label, then a width, then Ctrl+Z (the undo left nothing selected).
      await selectInTree(chart);
      await ed.waitFor(`selectedIds[0] === ${JSON.stringify(chart)} && !!document.querySelector('#chart-series-editor .ql-chart-values')`);
      await click('#btn-add-chart-label');
      await ed.waitFor(`JSON.parse(_findElement(${JSON.stringify(chart)}).chartData).labels.length === 4`);
      await ed.waitFor('!_qlChangesPending()');
      const shown = await ed.session.executeScript(`return JSON.parse(document.querySelector('[id="wrap-' + arguments[0] + '"] [data-chart-config]')
        .getAttribute('data-chart-config')).data.labels;`, [chart]);
      assert.deepEqual(shown, ['Label 1', 'Label 2', 'Label 3', 'Label 4'], 'the canvas\'s chart shows the new label');
      await typeInto('#input-width', '380');
      await ed.waitFor(`_findElement(${JSON.stringify(chart)}).width === '380px'`);
      key('ctrl+z');
      await ed.waitFor(`_findElement(${JSON.stringify(chart)}).width === '320px'`);
      assert.deepEqual(JSON.parse((await record(chart)).chartData).labels, ['Label 1', 'Label 2', 'Label 3', 'Label 4']);
      await referenceAgrees('after the label');
    } catch (e) { failWithLog(e); }
  });

test('the height a fixed-header table fits to its box is held by the undo steps taken after it',
  { skip: skip || false, timeout: 600000 }, async () => {
    try {
      const [box, table] = await design(`const box = add('container', { height: '250px', width: '420px', flexChild: 'flex-none' });
        const table = add('table', { height: '100%', tableFeatures: JSON.stringify({ sort: true, filter: true, search: false,
          pagination: { enabled: false, pageSize: 10 }, rowHeight: '', fixedHeader: true, tableHeight: '', nowrap: false }) }, box);
        return [box, table];`);
      const fitted = () => ed.session.executeScript(`const f = JSON.parse(_findElement(arguments[0]).tableFeatures);
        return String(f.tableHeight);`, [table]);
      await until('the table to fit its box', async () => /^\d+$/.test(await fitted()), { timeoutMs: 30000 });
      const first = await fitted();
      // The box made higher: the table fits the new height, an edit of nobody's; at once Ctrl+Z, whose step
      // for the redo holds the design as it is then.
      await selectInTree(box);
      await ed.waitFor(`selectedIds[0] === ${JSON.stringify(box)}`);
      await typeInto('#input-height', '400');
      await until('the table to fit the higher box', async () => (await fitted()) !== first, { timeoutMs: 30000, everyMs: 20 });
      const second = await fitted();
      key('ctrl+z');
      await ed.waitFor(`_findElement(${JSON.stringify(box)}).height === '250px'`);
      await referenceAgrees('the undo');
      await until('the table to fit the lower box again', async () => (await fitted()) === first, { timeoutMs: 30000 });
      key('ctrl+y');
      await ed.waitFor(`_findElement(${JSON.stringify(box)}).height === '400px'`);
      await until('the table to fit the higher box again', async () => (await fitted()) === second, { timeoutMs: 30000 });
      await referenceAgrees('the redo');
    } catch (e) { failWithLog(e); }
  });

// Presses the grip `selector`, moves by (dx, dy) in small steps, runs `during` with the button held, then
// moves on and releases.
async function dragWith(selector, dx, dy, during) {
  const [x, y] = await onScreen(selector, 0.5, 0.5);
  const s = await inputSession(display);
  try {
    await s.send(`move ${x} ${y}`);
    await sleep(150);
    await s.send('press 1');
    await s.send(`glide ${x + dx} ${y + dy} 10 20`);
    await sleep(600);
    await during();
    await s.send(`glide ${x + dx + 40} ${y + dy + 20} 5 20`);
    await sleep(300);
    await s.send('release 1');
    await sleep(300);
  } finally {
    s.stop();
  }
}

test('Ctrl+Z, Ctrl+Y, Delete and Ctrl+D pressed during a drag act on the drag as it stood: the drag ends first',
  { skip: skip || false, timeout: 600000 }, async () => {
    try {
      const [floating, box] = await design(`return [add('button', { text: 'Drag me', floating: true, floatTop: '40px', floatLeft: '60px', width: '110px' }),
        add('container', { width: '200px', height: '120px' })];`);
      const place = async () => {
        const r = await record(floating);
        const w = await ed.session.executeScript(`const w = document.getElementById('wrap-' + arguments[0]);
          return w ? [w.style.left, w.style.top] : null;`, [floating]);
        return { left: r.floatLeft, top: r.floatTop, drawn: w };
      };
      // A move and Ctrl+Z in the middle of it: the element goes back to where the drag began and stays there.
      await selectInTree(floating);
      await ed.waitFor(`selectedIds[0] === ${JSON.stringify(floating)}`);
      await dragWith('#drag-handle', 100, 50, async () => {
        await ed.waitFor(`_findElement(${JSON.stringify(floating)}).floatLeft !== '60px' || document.getElementById('wrap-${floating}').style.left !== '60px'`);
        key('ctrl+z');
        await ed.waitFor('!document.getElementById("btn-redo").disabled');
      });
      await ed.waitFor('!_qlChangesPending()');
      assert.deepEqual(await place(), { left: '60px', top: '40px', drawn: ['60px', '40px'] }, 'undone: where the drag began');
      assert.equal(await ed.session.executeScript('return historyStack.length;'), 0, 'the drag\'s step was the one undone');
      key('ctrl+y');
      await ed.waitFor(`_findElement(${JSON.stringify(floating)}).floatLeft !== '60px'`);
      const redone = await place();
      assert.equal(redone.left, '160px', 'redone: where the drag was when Ctrl+Z ended it');
      assert.equal(redone.top, '90px');
      assert.deepEqual(redone.drawn, ['160px', '90px']);
      await referenceAgrees('the move');

      // Delete during a move: the element goes with the place it was dragged to; Ctrl+Z brings it back there.
      await selectInTree(floating);
      await ed.waitFor(`selectedIds[0] === ${JSON.stringify(floating)}`);
      await dragWith('#drag-handle', -50, 20, async () => {
        await ed.waitFor(`document.getElementById('wrap-${floating}').style.left !== '160px'`);
        key('Delete');
        await ed.waitFor(`!_findElement(${JSON.stringify(floating)})`);
      });
      key('ctrl+z');
      await ed.waitFor(`!!_findElement(${JSON.stringify(floating)})`);
      assert.deepEqual(await place(), { left: '110px', top: '110px', drawn: ['110px', '110px'] }, 'given back where it was dragged');
      await referenceAgrees('the delete');

      // Ctrl+D during a move: the copy and the element both at the dragged place (the copy 5 px off).
      await selectInTree(floating);
      await ed.waitFor(`selectedIds[0] === ${JSON.stringify(floating)}`);
      const before = await ed.session.executeScript('return elements.length;');
      await dragWith('#drag-handle', 30, 30, async () => {
        await ed.waitFor(`document.getElementById('wrap-${floating}').style.left !== '110px'`);
        key('ctrl+d');
        await ed.waitFor(`elements.length === ${before + 1}`);
      });
      assert.deepEqual((await place()).left, '140px', 'the drag ended where it stood when Ctrl+D was pressed');
      key('ctrl+z');
      await ed.waitFor(`elements.length === ${before}`);
      assert.deepEqual((await place()).left, '140px', 'the copy undone, the drag stays');
      key('ctrl+z');
      await ed.waitFor(`_findElement(${JSON.stringify(floating)}).floatLeft === '110px'`);
      await referenceAgrees('the duplicate');

      // A resize and Ctrl+Z in the middle of it: the box keeps its size.
      await selectInTree(box);
      await ed.waitFor(`selectedIds[0] === ${JSON.stringify(box)}`);
      const size = () => ed.session.executeScript(`const el = _findElement(arguments[0]); const w = document.getElementById('wrap-' + arguments[0]);
        return [el.width, el.height, el.flexChild, Math.round(w.getBoundingClientRect().width), Math.round(w.getBoundingClientRect().height)];`, [box]);
      await ed.waitFor('!_qlChangesPending()');
      const unsized = await size();
      await dragWith(`[id="wrap-${box}"] .resize-handle.handle-se`, 60, 40, async () => {
        await ed.waitFor(`document.getElementById('wrap-${box}').style.width !== '200px'`);
        key('ctrl+z');
        await ed.waitFor('!document.getElementById("btn-redo").disabled');
      });
      await ed.waitFor('!_qlChangesPending()');
      assert.deepEqual(await size(), unsized, 'undone: the size before the resize, on the canvas too');
      await referenceAgrees('the resize');
    } catch (e) { failWithLog(e); }
  });

test('selecting two drop-downs together changes neither',
  { skip: skip || false, timeout: 600000 }, async () => {
    try {
      const [a, b] = await design(`return [add('select', { listItems: 'One\\nTwo\\nThree', selectedIndex: 2 }),
        add('select', { listItems: 'One\\nTwo\\nThree', selectedIndex: 1 })];`);
      await selectInTree(b);
      await ed.waitFor(`selectedIds.length === 1 && selectedIds[0] === ${JSON.stringify(b)}`);
      await selectInTree(a, 'shift');
      await ed.waitFor('selectedIds.length === 2');
      await ed.waitFor('!_qlChangesPending()');
      const out = await ed.session.executeScript(`return { a: _findElement(arguments[0]).selectedIndex, b: _findElement(arguments[1]).selectedIndex,
        steps: historyStack.length, dirty: _isDirty };`, [a, b]);
      assert.deepEqual(out, { a: 2, b: 1, steps: 0, dirty: false });
    } catch (e) { failWithLog(e); }
  });

test('the size fields follow the rotation slider\'s quarter turn; a typed width shows Fixed',
  { skip: skip || false, timeout: 600000 }, async () => {
    try {
      const [id] = await design(`return [add('button', { text: 'Turn me', width: '180px', height: '40px' }),
        add('text', { text: 'Auto' })];`);
      await selectInTree(id);
      await ed.waitFor(`selectedIds[0] === ${JSON.stringify(id)}`);
      await click('#input-rotation', 0.02, 0.5);
      await ed.waitFor(`document.activeElement === document.getElementById('input-rotation')`);
      key('Home');
      const s = await inputSession(display);
      try {
        for (let i = 0; i < 90; i++) await s.send('key Right');
      } finally {
        s.stop();
      }
      await ed.waitFor(`_findElement(${JSON.stringify(id)}).rotation === '90'`);
      await ed.waitFor('!_qlChangesPending()');
      const fields = await ed.session.executeScript(`return [document.getElementById('input-width').value, document.getElementById('input-height').value];`);
      assert.deepEqual(fields, ['40px', '180px'], 'the size fields show the turned size, as a whole refill would');

      const [text] = await ed.session.executeScript('return elements.filter((el) => el.type === "text").map((el) => el.id);');
      await selectInTree(text);
      await ed.waitFor(`selectedIds[0] === ${JSON.stringify(text)}`);
      assert.equal(await ed.session.executeScript(`return document.getElementById('label-width-percent').textContent;`), 'Auto');
      await typeInto('#input-width', '150');
      await ed.waitFor(`_findElement(${JSON.stringify(text)}).width === '150px'`);
      await ed.waitFor('!_qlChangesPending()');
      assert.equal(await ed.session.executeScript(`return document.getElementById('label-width-percent').textContent;`), 'Fixed');
    } catch (e) { failWithLog(e); }
  });

test('an edit of a linked instance reaches its other instances whatever else is selected, and selecting them loses nothing',
  { skip: skip || false, timeout: 600000 }, async () => {
    try {
      const [a, b, other] = await design(`
        const a = add('text', { text: 'one', linkGroupId: 'lg_test00001', linkNodeId: 'ln_0' });
        const b = add('text', { text: 'one', linkGroupId: 'lg_test00001', linkNodeId: 'ln_0' });
        return [a, b, add('text', { text: 'other' })];`);
      // The unlinked text first, the instance added to the selection: the form writes both.
      await selectInTree(other);
      await ed.waitFor(`selectedIds[0] === ${JSON.stringify(other)}`);
      await selectInTree(a, 'ctrl');
      await ed.waitFor('selectedIds.length === 2');
      await typeInto('#input-text', 'two', 'Tab');
      await ed.waitFor(`_findElement(${JSON.stringify(a)}).text === 'two'`);
      await ed.waitFor('!_qlChangesPending()');
      const texts = () => ed.session.executeScript(`return arguments[0].map((id) => [_findElement(id).text,
        document.getElementById('wrap-' + id).textContent.trim()]);`, [[a, b]]);
      assert.deepEqual(await texts(), [['two', 'two'], ['two', 'two']], 'both instances hold and show the edit');
      await selectInTree(b);
      await ed.waitFor(`selectedIds.length === 1 && selectedIds[0] === ${JSON.stringify(b)}`);
      await ed.waitFor('!_qlChangesPending()');
      assert.deepEqual(await texts(), [['two', 'two'], ['two', 'two']], 'selecting the other instance loses nothing');
      await referenceAgrees('the linked edit');
    } catch (e) { failWithLog(e); }
  });

test('a press on the canvas\'s resize handle without a move changes nothing; a drag changes the size and shows it',
  { skip: skip || false, timeout: 600000 }, async () => {
    try {
      await design('return [];');
      await ed.session.executeScript(`updateCanvasSettings('resolution', '800x600'); historyStack.length = 0; updateHistoryButtons(); return true;`);
      await ed.waitFor('!_qlChangesPending()');
      assert.equal(await ed.session.executeScript('return saveProject();'), true);
      await ed.waitFor('!_isDirty');
      const state = () => ed.session.executeScript(`const c = document.getElementById('canvas');
        return { resolution: canvasSettings.resolution, size: [canvasSettings.customW, canvasSettings.customH],
          shown: document.getElementById('input-canvas-resolution').value, drawn: [c.style.width, c.style.height],
          steps: historyStack.length, dirty: _isDirty };`);
      const start = await state();
      const [x, y] = await onScreen('#canvas-resize-handle', 0.5, 0.5);
      x11('warp', String(x), String(y));
      await sleep(100);
      x11('press', '1');
      await sleep(200);
      x11('release', '1');
      await sleep(500);
      await ed.waitFor('!_qlChangesPending()');
      assert.deepEqual(await state(), start, 'a press alone changes nothing');
      assert.equal(start.resolution, '800x600');

      const s = await inputSession(display);
      try {
        await s.send(`move ${x} ${y}`);
        await sleep(100);
        await s.send('press 1');
        await s.send(`glide ${x + 60} ${y + 40} 10 20`);
        await sleep(500);
        await s.send('release 1');
      } finally {
        s.stop();
      }
      await ed.waitFor('canvasSettings.resolution === "custom"');
      await ed.waitFor('!_qlChangesPending()');
      assert.deepEqual(await state(), { resolution: 'custom', size: [860, 640], shown: 'custom', drawn: ['860px', '640px'], steps: 1, dirty: true },
        'a drag changes the size and shows it');
      key('ctrl+z');
      await ed.waitFor('canvasSettings.resolution === "800x600"');
      await ed.waitFor('!_qlChangesPending()');
      const undone = await state();
      assert.deepEqual([undone.shown, undone.drawn], ['800x600', ['800px', '600px']]);
    } catch (e) { failWithLog(e); }
  });

test('undoing a theme\'s rename shows the old name in the drop-down and the name field',
  { skip: skip || false, timeout: 600000 }, async () => {
    try {
      await design('return [];');
      await click('#btn-theme-new');
      await ed.waitFor('!_qlChangesPending()');
      const made = await ed.session.executeScript('return getActiveTheme().name;');
      await typeInto('#input-theme-name', 'Mine');
      await ed.waitFor('getActiveTheme().name === "Mine"');
      key('ctrl+z');
      await ed.waitFor(`getActiveTheme().name === ${JSON.stringify(made)}`);
      await ed.waitFor('!_qlChangesPending()');
      const shown = await ed.session.executeScript(`const select = document.getElementById('input-active-theme');
        return [select.options[select.selectedIndex].textContent, document.getElementById('input-theme-name').value];`);
      assert.deepEqual(shown, [made, made]);
      fs.mkdirSync(artifacts, { recursive: true });
      await ed.session.screenshot(path.join(artifacts, 'edits-noted-theme.png'));
    } catch (e) { failWithLog(e); }
  });

test('while a key repeats on a slider faster than frames are drawn, the undo button and the unsaved mark show the step',
  { skip: skip || false, timeout: 600000 }, async () => {
    try {
      const [id] = await design(`return [add('button', { text: 'Turn me', rotation: '0' })];`);
      await selectInTree(id);
      await ed.waitFor(`selectedIds[0] === ${JSON.stringify(id)}`);
      // The slider takes the keyboard; its edit starts afresh, with no step taken and nothing unsaved.
      await click('#input-rotation', 0.01, 0.5);
      await ed.waitFor(`document.activeElement === document.getElementById('input-rotation')`);
      await ed.session.executeScript(`const slider = document.getElementById('input-rotation');
        if (historyStack.length) undo();
        historyStack.length = 0;
        redoStack.length = 0;
        updateHistoryButtons();
        _clearDirty();
        slider.blur();
        slider.focus();
        return true;`);
      await ed.waitFor(`!_qlChangesPending() && document.getElementById('btn-undo').disabled && _findElement(${JSON.stringify(id)}).rotation === '0'`);
      const rotation = async () => Number((await record(id)).rotation);
      // A held key repeats every 10 ms from its first 30: every frame has a change to show.
      x11('repeat', '30', '10');
      x11('down', 'Right');
      let shown;
      try {
        // The header shows the step while the key goes on turning the element, before the slider's end.
        shown = await ed.waitFor(`(() => {
          const undo = document.getElementById('btn-undo');
          const save = document.getElementById('btn-save-project');
          return !undo.disabled && save.classList.contains(_DIRTY_CLASSES[0]) ? Number(_findElement(${JSON.stringify(id)}).rotation) + 1 : null;
        })()`, { timeoutMs: 30000 }) - 1;
        assert.ok(shown < 700, `the step showed while the key still turned the element (at ${shown}º)`);
        await until('the key to go on turning the element', async () => (await rotation()) > shown + 3, { timeoutMs: 10000 });
      } finally {
        x11('up', 'Right');
        x11('repeat', '660', '40');
      }
    } catch (e) { failWithLog(e); }
  });
