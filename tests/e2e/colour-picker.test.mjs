// The floating colour picker in the real editor window under a virtual display, with the X pointer and keys:
// its edit is one undo step that ends before an undo or redo is applied (Ctrl+Z takes back the picker's colour
// and nothing before it, Ctrl+Y gives it back), and the picker closes, writing nothing more, when what it edits
// is no longer what it was opened for: the selection moved by the keyboard, an undo, a dialog shown over it.
// Its hex field takes the short forms and refuses other texts aloud. Opened with Alt+C on the words of a text
// being edited on the canvas, closed with Escape and no colour chosen, it leaves the text as it was (following
// the theme) and takes no step; a colour typed there colours them. One editor serves every case; each
// compares whole element and theme records.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { after, before, test } from 'node:test';

import { x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import {
  WATCH_PAGE_ERRORS, WATCH_TOASTS, clickOn, doubleClickOn, missingTools, painted, pressablePoint, startEditor, uncoveredPoint,
} from './editor.mjs';

const skip = missingTools() ?? (spawnSync('xwininfo', ['-version']).error ? 'xwininfo is not installed (Debian package x11-utils)' : null);
let display;
let ed;
let ids;
before(async () => {
  if (skip) return;
  display = await startXvfb();
  ed = await startEditor({ display });
  await ed.waitFor('window._canvasReady === true && window._welcomeShown', { timeoutMs: 30000 });
  await run(`_dismissWelcomeModal();
    for (const id of ['welcome-modal', 'splash-overlay']) { const n = document.getElementById(id); if (n) n.hidden = true; }
    ${WATCH_PAGE_ERRORS} ${WATCH_TOASTS} return true;`);
  await ed.waitFor('window._qlLaterLoaded && typeof _doNewWithName === "function"', { timeoutMs: 30000 });
  await run('return _doNewWithName("PickerCases");');
  await ed.waitFor('!_qlChangesPending() && document.querySelector(\'[data-ql-type="button"]:not([disabled])\')');
  for (const [type, n] of [['button', 1], ['icon', 2]]) {
    await clickOn(ed, display, `[data-ql-type="${type}"]`);
    await ed.waitFor(`elements.length === ${n}`);
  }
  ids = await run('return Object.fromEntries(elements.map((e) => [e.type, e.id]));');
});
after(async () => {
  await ed?.stop();
  await display?.stop();
});

const run = (code, args = []) => ed.session.executeScript(code, args);
const x = (...args) => x11Input(display, args.map(String));

// What a case compares: the whole records, the active theme, the history's depths, whether the picker shows.
const state = () => run(`return { elements: JSON.parse(JSON.stringify(elements)), theme: JSON.parse(JSON.stringify(getActiveTheme())),
  undo: historyStack.length, redo: redoStack.length, picker: document.getElementById('__cpPicker')?.hidden === false,
  hex: document.getElementById('__cpHex')?.value, selected: selectedIds.slice() };`);
const pickerShown = () => run('return document.getElementById("__cpPicker")?.hidden === false;');

// Each case starts with no picker and no dialog, whatever the case before it left.
async function atRest() {
  await run(`if (document.getElementById('__cpPicker')?.hidden === false) closeCP();
    if (_qlOverlayOpen('shortcuts-overlay')) closeShortcuts();
    return true;`);
  await painted(ed);
}

async function select(id) {
  await clickOn(ed, display, `#wrap-${id}`);
  await ed.waitFor(`selectedIds.join() === ${JSON.stringify(id)} && document.getElementById('__cpBtn-bgColor')`);
}

async function openOn(selector) {
  await clickOn(ed, display, selector);
  await ed.waitFor('document.getElementById("__cpPicker")?.hidden === false');
  await painted(ed);
}

async function emptyCanvas() {
  const at = await uncoveredPoint(ed, display, [900, 650], '#canvas-container');
  x('move', ...at);
  x('button', 1, 'click');
  await ed.waitFor('selectedIds.length === 0 && document.getElementById("theme-color-btn-accentPrimary")');
}

// A drag in the picker's square from one fraction of it to another, in steps, as a hand moves.
async function dragSquare(from, to) {
  const a = await pressablePoint(ed, display, '#__cpSquare', { fx: from[0], fy: from[1] });
  const b = await pressablePoint(ed, display, '#__cpSquare', { fx: to[0], fy: to[1] });
  x('move', ...a);
  x('button', 1, 'press');
  for (let i = 1; i <= 8; i++) x('move', Math.round(a[0] + (b[0] - a[0]) * i / 8), Math.round(a[1] + (b[1] - a[1]) * i / 8));
  x('button', 1, 'release');
  // The last move is taken once the square's handle stands there (or the picker is gone).
  await ed.waitFor(`document.getElementById('__cpPicker').hidden ||
    Math.abs(parseFloat(document.getElementById('__cpHandle').style.left) - ${to[0] * 216}) < 3`);
  await painted(ed);
}

async function typeHex(text) {
  await clickOn(ed, display, '#__cpHex');
  await ed.waitFor('document.activeElement?.id === "__cpHex"');
  x('key', 'ctrl+a');
  x('type', text);
}

test('Ctrl+Z with the picker open on a theme colour takes back that colour alone; Ctrl+Y gives it back',
  { skip: skip || false, timeout: 900000 }, async () => {
    // The built-in theme becomes the user's own copy, then an unrelated edit: the button's background.
    await atRest();
    await emptyCanvas();
    await openOn('#theme-color-btn-accentPrimary');
    await typeHex('0A2E67');
    await ed.waitFor('getActiveTheme().accentPrimary === "#0A2E67"');
    x('key', 'Escape');
    await ed.waitFor('document.getElementById("__cpPicker").hidden');
    await select(ids.button);
    await openOn('#__cpBtn-bgColor');
    await typeHex('445566');
    await ed.waitFor(`_findElement(${JSON.stringify(ids.button)}).bgColor === '#445566'`);
    x('key', 'Escape');
    await ed.waitFor('document.getElementById("__cpPicker").hidden');
    const before = await state();

    await emptyCanvas();
    await openOn('#theme-color-btn-accentPrimary');
    await dragSquare([0.2, 0.2], [0.9, 0.9]);
    const dragged = await state();
    assert.notEqual(dragged.theme.accentPrimary, before.theme.accentPrimary, 'the drag recoloured the accent');
    x('key', 'ctrl+z');
    await ed.waitFor(`getActiveTheme().accentPrimary === ${JSON.stringify(before.theme.accentPrimary)}`);
    await painted(ed);
    const undone = await state();
    assert.deepEqual(undone.elements, before.elements, 'the button keeps its background');
    assert.deepEqual(undone.theme, before.theme);
    assert.equal(undone.picker, false, 'the picker closed with its edit');
    assert.deepEqual([undone.undo, undone.redo], [before.undo, 1], 'the picker\'s edit was one step, now to redo');
    x('key', 'Escape');
    await painted(ed);
    assert.deepEqual((await state()).theme, before.theme, 'Escape writes no colour again');
    x('key', 'ctrl+y');
    await ed.waitFor(`getActiveTheme().accentPrimary === ${JSON.stringify(dragged.theme.accentPrimary)}`);
    const redone = await state();
    assert.deepEqual(redone.elements, before.elements);
    assert.deepEqual(redone.theme, dragged.theme);
    assert.deepEqual([redone.undo, redone.redo], [before.undo + 1, 0]);
  });

test('the picker closes when the keyboard selects another element, and paints no other element',
  { skip: skip || false, timeout: 900000 }, async () => {
    await atRest();
    await select(ids.button);
    await openOn('#__cpBtn-bgColor');
    const before = await state();
    x('key', 'Left');
    x('key', 'Tab');
    await ed.waitFor(`selectedIds.join() === ${JSON.stringify(ids.icon)}`);
    await painted(ed);
    // Where the picker still shows, a hand would drag in it.
    if (await pickerShown()) await dragSquare([0.1, 0.1], [0.9, 0.5]);
    const after = await state();
    assert.deepEqual(after.elements, before.elements, 'no element changed');
    assert.equal(after.undo, before.undo);
    assert.equal(after.picker, false, 'the picker closed');
  });

test('a dialog shown over the picker closes it: the design behind is not edited, Escape closes the dialog',
  { skip: skip || false, timeout: 900000 }, async () => {
    await atRest();
    await select(ids.button);
    await openOn('#__cpBtn-bgColor');
    const before = await state();
    x('key', 'F1');
    await ed.waitFor('_qlOverlayOpen("shortcuts-overlay")');
    await painted(ed);
    if (await pickerShown()) await dragSquare([0.1, 0.1], [0.9, 0.5]);
    const over = await state();
    assert.deepEqual(over.elements, before.elements, 'no element changed under the dialog');
    assert.equal(over.picker, false, 'the picker closed when the dialog came');
    x('key', 'Escape');
    await ed.waitFor('!_qlOverlayOpen("shortcuts-overlay")');
  });

test('Ctrl+Z with the picker open on an element takes back its colour and closes it; Ctrl+Y gives it back',
  { skip: skip || false, timeout: 900000 }, async () => {
    await atRest();
    await select(ids.button);
    await openOn('#__cpBtn-bgColor');
    const before = await state();
    await dragSquare([0.1, 0.1], [0.8, 0.4]);
    const dragged = await state();
    assert.notDeepEqual(dragged.elements, before.elements, 'the drag recoloured the button');
    x('key', 'ctrl+z');
    await ed.waitFor(`historyStack.length === ${before.undo}`);
    await painted(ed);
    // Where the picker still shows, a hand would try it again.
    if (await pickerShown()) await dragSquare([0.9, 0.9], [0.2, 0.3]);
    const undone = await state();
    assert.equal(undone.picker, false, 'the picker closed');
    assert.deepEqual(undone.elements, before.elements);
    assert.deepEqual([undone.undo, undone.redo], [before.undo, 1]);
    x('key', 'ctrl+y');
    await ed.waitFor(`historyStack.length === ${before.undo + 1}`);
    assert.deepEqual((await state()).elements, dragged.elements);
  });

// [typed and entered, the button's background after, refused with a notice]
const ENTERED = [
  ['F00', '#FF0000', false],
  ['0F08', '#00FF0088', false],
  ['rgb(0,128,255)', '#00FF0088', true],
  ['12345', '#00FF0088', true],
];

test('the hex field: short forms are expanded as in CSS, other texts refused aloud', { skip: skip || false, timeout: 900000 }, async () => {
  await atRest();
  await select(ids.button);
  await openOn('#__cpBtn-bgColor');
  for (const [typed, want, refused] of ENTERED) {
    const toasts = await run('return __qlToastsSeen.length;');
    const before = await state();
    await typeHex(typed);
    x('key', 'Return');
    if (refused) await ed.waitFor(`__qlToastsSeen.length > ${toasts}`);
    else await ed.waitFor(`_findElement(${JSON.stringify(ids.button)}).bgColor === ${JSON.stringify(want)}`);
    await painted(ed);
    const now = await state();
    const button = now.elements.find((e) => e.id === ids.button);
    assert.deepEqual(button, { ...before.elements.find((e) => e.id === ids.button), bgColor: want }, typed);
    assert.equal(now.hex, want.slice(1), `${typed}: the field shows the colour held`);
    if (refused) assert.match((await run('return __qlToastsSeen.at(-1);')), /not a colour/, typed);
  }
  x('key', 'Escape');
  await ed.waitFor('document.getElementById("__cpPicker").hidden');
  assert.deepEqual(await run('return __qlPageErrors;'), []);
});

// [element type, the colour typed in the picker before Escape (null: none chosen)]
const INLINE = [
  ['text', null],
  ['heading', null],
  ['text', 'FF0000'],
];

test('Alt+C on words being edited, then Escape with no colour chosen, leaves the text as it was; a typed colour colours them',
  { skip: skip || false, timeout: 900000 }, async () => {
    for (const [type, typed] of INLINE) {
      await atRest();
      if (!ids[type]) {
        const n = await run('return elements.length;');
        await clickOn(ed, display, `#toolbox [data-ql-type="${type}"]`);
        await ed.waitFor(`elements.length === ${n + 1}`);
        ids[type] = await run('return elements[elements.length - 1].id;');
      }
      const id = ids[type];
      await doubleClickOn(ed, display, `#wrap-${id}`, '_isInlineEditing() && String(getSelection()).length > 0');
      const before = await state();
      x('key', 'alt+c');
      await ed.waitFor('window._cpProp === "__inlineText__" && document.getElementById("__cpPicker").hidden === false');
      await painted(ed);
      if (typed) {
        await typeHex(typed);
        x('key', 'Return');
        await ed.waitFor(`document.querySelector('#wrap-${id} span[style*="color"]')`);
      }
      x('key', 'Escape');
      await ed.waitFor('document.getElementById("__cpPicker").hidden && !_isInlineEditing()');
      await painted(ed);
      const after = await state();
      const was = before.elements.find((e) => e.id === id);
      const now = after.elements.find((e) => e.id === id);
      const what = `${type}, ${typed ?? 'no colour'}`;
      assert.deepEqual(after.elements.filter((e) => e.id !== id), before.elements.filter((e) => e.id !== id), what);
      if (!typed) {
        assert.deepEqual(now, was, `${what}: the text is as it was`);
        assert.equal(after.undo, before.undo, `${what}: no undo step`);
        assert.equal(await run(`return document.querySelector('#wrap-${id} span[style*="color"]');`), null, what);
      } else {
        assert.deepEqual({ ...now, text: was.text, richText: was.richText }, was, what);
        assert.equal(now.richText, true, what);
        assert.match(now.text, /^<span style="color: ?(rgb\(255, 0, 0\)|#FF0000);?">/i, what);
        assert.equal(now.text.replace(/<[^>]*>/g, ''), was.text, `${what}: the same words`);
        assert.equal(after.undo, before.undo + 1, `${what}: one undo step`);
      }
    }
    assert.deepEqual(await run('return __qlPageErrors;'), []);
  });
