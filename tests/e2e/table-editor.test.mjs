// The inspector's table data editor in the real editor under a virtual display, one editor for the file,
// tables placed from the toolbox and edited with the real X pointer and keys:
// - a width typed into a column's field key by key keeps the focus (the form is filled again while it is
//   typed), is stored whole as one undo step, and the field shows the width that undo and redo give;
// - with two tables selected, the rows and the column fields show what both share, and empty where they
//   differ; an edit then writes what was typed to both (never the first table's data over the second's),
//   and undo gives both tables back exactly.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { missingTools, pressablePoint, startEditor, WATCH_PAGE_ERRORS } from './editor.mjs';

const skip = missingTools();
let display;
let ed;
before(async () => {
  if (skip) return;
  display = await startXvfb();
  ed = await startEditor({ display });
  await ed.waitFor('window._canvasReady && window._welcomeShown && window._qlLaterLoaded && typeof _doNewWithName === "function"',
    { timeoutMs: 60000 });
  await ed.session.executeScript(`_dismissWelcomeModal();
    for (const id of ['welcome-modal', 'splash-overlay']) document.getElementById(id).hidden = true;
    ${WATCH_PAGE_ERRORS}
    return I18n.setLang('en').then(() => true);`);
  assert.equal(await ed.session.executeScript('return _doNewWithName("Tables");'), true);
});
after(async () => {
  await ed?.stop();
  await display?.stop();
});

const x11 = (...args) => x11Input(display, args.map(String)).trim();
const run = (code, args = []) => ed.session.executeScript(code, args);
const idle = () => ed.waitFor('!_qlChangesPending()');
const record = (id) => run('const e = _findElement(arguments[0]); return { columns: JSON.parse(e.columns), rows: e.tableData };', [id]);
const steps = () => run('return historyStack.length;');

async function clickAt(selector, options) {
  await idle();
  const [x, y] = await pressablePoint(ed, display, selector, options);
  x11('move', x, y);
  x11('button', 1, 'click');
}

// A table from the toolbox, placed with nothing selected (so it is not put inside one); its id.
async function placeTable() {
  const before = await run('return elements.filter((e) => e.type === "table").length;');
  await clickAt('#canvas-container', { fx: 0.97, fy: 0.97 });
  await ed.waitFor('selectedIds.length === 0');
  await clickAt('#toolbox .ql-tool-tile[data-ql-type="table"]:not([aria-disabled="true"])');
  return ed.waitFor(`(() => { const t = elements.filter((e) => e.type === "table");
    return t.length === ${before + 1} && selectedIds.length === 1 && selectedIds[0] === t.at(-1).id ? t.at(-1).id : null; })()`);
}

// A click on the table `id` on the canvas, with Ctrl held to add it to the selection.
async function pick(id, ctrl = false) {
  const [x, y] = await pressablePoint(ed, display, '#wrap-' + id, { fx: 0.5, fy: 0.6 });
  x11('move', x, y);
  if (ctrl) x11('down', 'Control_L');
  x11('button', 1, 'click');
  if (ctrl) x11('up', 'Control_L');
}

async function selectTables(...ids) {
  await idle();
  for (const [i, id] of ids.entries()) await pick(id, i > 0);
  await ed.waitFor(`JSON.stringify(selectedIds.slice().sort()) === ${JSON.stringify(JSON.stringify(ids.slice().sort()))}`);
  await idle();
}

// The field of the column editor: `prop` of column `col`.
const colField = (col, prop) => `#table-columns-editor .ql-table-col[data-col="${col}"] [data-col-prop="${prop}"]`;
const shows = (selector) => run('return document.querySelector(arguments[0]).value;', [selector]);

// Clicks the field, goes to its end (or selects all of it) and types `text` key by key, then `end`. After each
// key the form has caught up with what the key wrote, and the field that was clicked still has the keys.
async function typeInto(selector, text, { end = 'Return', replace = true } = {}) {
  await clickAt(selector, { fx: 0.5, fy: 0.5 });
  await ed.waitFor(`(window.__typed = document.querySelector(${JSON.stringify(selector)})) === document.activeElement`);
  x11('key', replace ? 'ctrl+a' : 'ctrl+End');
  const start = replace ? '' : await run('return __typed.value;');
  for (let i = 1; i <= text.length; i++) {
    x11('type', text[i - 1]);
    const want = start + text.slice(0, i);
    await ed.waitFor(`__typed.value === ${JSON.stringify(want)} || document.activeElement !== __typed`);
    await idle();
    const where = await run('return document.activeElement === __typed ? "the field" : document.activeElement.id || document.activeElement.className;');
    assert.equal(where, 'the field', `the focus after typing ${JSON.stringify(want)} into ${selector}`);
  }
  if (end) {
    x11('key', end);
    // Enter and Tab both leave the field, and its change is written then.
    await ed.waitFor('document.activeElement !== __typed');
  }
  await idle();
}

test('a width typed into a column\'s field keeps the focus, is stored whole as one undo step, and shows what undo and redo give',
  { skip: skip || false, timeout: 600000 }, async () => {
    const id = await placeTable();
    const width = colField(0, 'width');
    const before = await steps();
    await typeInto(width, '150px');
    await ed.waitFor(`JSON.parse(_findElement(${JSON.stringify(id)}).columns)[0].width === "150px"`);
    assert.equal(await shows(width), '150px');
    assert.equal(await steps(), before + 1, 'one undo step for the typing');
    // A step taken back or done again leaves nothing selected: the table is selected again to look.
    for (const [button, want] of [['#btn-undo', ''], ['#btn-redo', '150px']]) {
      await clickAt(button);
      await ed.waitFor(`JSON.parse(_findElement(${JSON.stringify(id)}).columns)[0].width === ${JSON.stringify(want)}`);
      await selectTables(id);
      assert.equal(await shows(width), want, `the field after ${button}`);
    }
    assert.deepEqual(await run('return __qlPageErrors;'), []);
  });

test('two tables selected: fields show what both share, empty where they differ; an edit writes what was typed, undo gives both back',
  { skip: skip || false, timeout: 600000 }, async () => {
    const a = await placeTable();
    const same = await placeTable();
    const other = await placeTable();
    const defaults = await record(a);
    // The third table's rows and first column's name are its own.
    await typeInto('#input-tableData', 'Only|in|this', { end: 'Tab' });
    await typeInto(colField(0, 'name'), 'Code', { end: 'Tab' });
    await ed.waitFor(`JSON.parse(_findElement(${JSON.stringify(other)}).columns)[0].name === "Code"`);
    const cases = [
      // [what, the second table, what Rows and the first column's name show with both selected]
      ['different data', other, { rows: '', name: '' }],
      ['the same data', same, { rows: defaults.rows, name: defaults.columns[0].name }],
    ];
    for (const [what, b, shown] of cases) {
      const was = [await record(a), await record(b)];
      const stepsBefore = await steps();
      await selectTables(a, b);
      assert.deepEqual({ rows: await shows('#input-tableData'), name: await shows(colField(0, 'name')) }, shown, `${what}: shown`);
      assert.equal(await shows(colField(1, 'name')), defaults.columns[1].name, `${what}: a column name both share`);

      await typeInto('#input-tableData', 'X', { end: 'Tab', replace: false });
      const rows = shown.rows + 'X';
      assert.deepEqual([(await record(a)).rows, (await record(b)).rows], [rows, rows], `${what}: the rows typed`);
      await typeInto(colField(0, 'width'), '90px');
      await ed.waitFor(`[${JSON.stringify(a)}, ${JSON.stringify(b)}].every((id) => JSON.parse(_findElement(id).columns)[0].width === "90px")`);
      const now = [await record(a), await record(b)];
      assert.deepEqual(now.map((r) => r.columns[0].name), was.map((r) => r.columns[0].name), `${what}: the names are kept`);
      assert.equal(await steps(), stepsBefore + 2, `${what}: one undo step per field`);

      await clickAt('#btn-undo');
      await clickAt('#btn-undo');
      await ed.waitFor(`historyStack.length === ${stepsBefore}`);
      await idle();
      assert.deepEqual([await record(a), await record(b)], was, `${what}: undo gives both tables back`);
      await selectTables(a, b);
      assert.equal(await shows('#input-tableData'), shown.rows, `${what}: and the Rows field shows it`);
    }
    assert.deepEqual(await run('return __qlPageErrors;'), []);
  });
