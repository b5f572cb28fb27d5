// The editor's keys in the real window under a virtual display (WebKitGTK), pressed on the X keyboard:
// a component clicked with the X pointer, Tab selects the next one, Delete removes it, Ctrl+Z brings it
// back, Escape leaves the canvas for the inspector with nothing selected, and Right from the canvas goes
// to the inspector. A screenshot goes to tests/artifacts/. While a dialog covers the design (the shortcuts
// list, About, Help, the close-project question) Ctrl+D, Ctrl+V and Ctrl+Z change nothing behind it; a
// Ctrl+Left or Ctrl+Right that changes no layout takes no undo step and leaves the project saved.
import assert from 'node:assert/strict';
import path from 'node:path';
import fs from 'node:fs';
import { after, before, test } from 'node:test';
import { spawnSync } from 'node:child_process';

import { x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { artifacts, clickOn, missingTools, painted, startEditor } from './editor.mjs';

const skip = missingTools() ?? (spawnSync('xwininfo', ['-version']).error ? 'xwininfo is not installed (Debian package x11-utils)' : null);
// One editor serves every test of this file, in their order.
let display;
let ed;
const x11 = (...args) => x11Input(display, args.map(String)).trim();
const run = (code, args = []) => ed.session.executeScript(code, args);
before(async () => {
  if (skip) return;
  display = await startXvfb();
  ed = await startEditor({ display });
  await ed.waitFor('window._canvasReady === true && window._welcomeShown', { timeoutMs: 20000 });
  await run(`_dismissWelcomeModal();
    for (const id of ['welcome-modal', 'splash-overlay']) document.getElementById(id).hidden = true;
    return true;`);
});
after(async () => {
  await ed?.stop();
  await display?.stop();
});

// What a key may change: the design's whole records, the undo depth and the unsaved mark.
const state = () => run('return { design: JSON.stringify({ elements, canvasSettings }), steps: historyStack.length, unsaved: _isDirty };');
// How `now` differs from `then`, as the tables below expect it.
const change = (then, now) => ({ records: now.design === then.design ? 'same' : 'changed', steps: now.steps - then.steps, unsaved: now.unsaved });

test('keys on the X keyboard: Tab selects the next component, Delete and Ctrl+Z, Escape and Right change zones',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ids = await run(`const ids = ['button', 'button', 'heading'].map((t) => createElement(t, null).id);
      selectedIds = [];
      _canvasFocusRestore = null;
      renderCanvas();
      historyStack.length = 0;
      return ids;`);
    // The first button, once the design shows it.
    await clickOn(ed, display, `#wrap-${ids[0]}`);
    await ed.waitFor(`selectedIds.length === 1 && selectedIds[0] === ${JSON.stringify(ids[0])}`);
    await ed.waitFor(`document.activeElement?.id === 'wrap-' + ${JSON.stringify(ids[0])}`);

    x11('key', 'Tab');
    await ed.waitFor(`selectedIds[0] === ${JSON.stringify(ids[1])} && document.activeElement?.id === 'wrap-' + ${JSON.stringify(ids[1])}`);
    x11('key', 'Delete');
    await ed.waitFor(`!document.getElementById('wrap-' + ${JSON.stringify(ids[1])}) && !_findElement(${JSON.stringify(ids[1])})`);
    assert.equal(await run('return historyStack.length;'), 1, 'one undo step');
    // The pointer stays over the canvas, where Ctrl+Z undoes the design's last change.
    x11('key', 'ctrl+z');
    await ed.waitFor(`Boolean(document.getElementById('wrap-' + ${JSON.stringify(ids[1])}) && _findElement(${JSON.stringify(ids[1])}))`);

    await run(`document.getElementById('wrap-' + arguments[0]).focus(); return true;`, [ids[0]]);
    x11('key', 'Escape');
    await ed.waitFor("Boolean(document.activeElement?.closest('#inspector-aside')) && selectedIds.length === 0");
    x11('key', 'Left');
    await ed.waitFor("Boolean(document.activeElement?.closest('#canvas-container'))");
    x11('key', 'Right');
    await ed.waitFor("Boolean(document.activeElement?.closest('#inspector-aside'))");
    fs.mkdirSync(artifacts, { recursive: true });
    await painted(ed);
    await ed.session.screenshot(path.join(artifacts, 'keys-webkit.png'));
  });

// A project named `name` with a container and a text in it; ids as { box, text }.
async function project(name) {
  assert.equal(await run('return _doNewWithName(arguments[0]);', [name]), true);
  await ed.waitFor(`currentProjectName === ${JSON.stringify(name)} && !_isDirty`);
  return run(`saveHistoryState();
    const box = createElement('container', null).id;
    const text = createElement('text', box).id;
    selectedIds = [];
    renderCanvas();
    return Promise.resolve(saveProject()).then(() => ({ box, text }));`);
}

// The element `id` clicked with the X pointer: it is selected and its wrapper has the focus.
async function select(id) {
  await clickOn(ed, display, `#wrap-${id}`, { fx: 0.15, fy: 0.3 });
  await ed.waitFor(`selectedIds.length === 1 && selectedIds[0] === ${JSON.stringify(id)} && document.activeElement?.id === 'wrap-' + ${JSON.stringify(id)}`);
}

test('with a dialog over the design, Tab stays in it, and Ctrl+D, Ctrl+V and Ctrl+Z change nothing behind it', { skip: skip || false, timeout: 600000 }, async () => {
  const { text } = await project('Behind');
  await select(text);
  x11('key', 'ctrl+c');
  await ed.waitFor('_clipboard.length === 1');
  // A change, so that Ctrl+Z has something to undo and closing the project asks first.
  const saved = await state();
  x11('key', 'ctrl+Up');
  await ed.waitFor(`historyStack.length === ${saved.steps + 1} && _isDirty`);
  // [what opens the dialog, the dialog's id]
  const OPENERS = [
    [() => x11('key', 'F1'), 'shortcuts-overlay'],
    [() => clickOn(ed, display, '#btn-about'), 'about-overlay'],
    [() => clickOn(ed, display, '#btn-help'), 'help-overlay'],
    [() => clickOn(ed, display, '#btn-close-project'), 'confirm-close-project-modal'],
  ];
  const got = [];
  for (const [open, dialog] of OPENERS) {
    for (const key of ['ctrl+d', 'ctrl+v', 'ctrl+z']) {
      await select(text);
      const then = await state();
      await open();
      const inside = `Boolean(document.activeElement?.closest('#' + ${JSON.stringify(dialog)}))`;
      await ed.waitFor(`_qlTopDialog()?.id === ${JSON.stringify(dialog)} && ${inside}`);
      // Tab goes round the dialog's own controls: the frame behind, where Enter would act, is never reached.
      for (const tab of ['Tab', 'Tab', 'Tab', 'shift+Tab']) {
        x11('key', tab);
        await painted(ed);
        assert.equal(await ed.session.executeScript(`return ${inside};`, []), true, `${dialog}: ${tab} keeps the focus in it`);
      }
      x11('key', key);
      // Escape comes after the key: once the dialog is gone, the key has been handled.
      x11('key', 'Escape');
      await ed.waitFor('!_qlTopDialog()');
      got.push([dialog, key, change(then, await state())]);
    }
  }
  const nothing = { records: 'same', steps: 0, unsaved: true };
  assert.deepEqual(got, OPENERS.flatMap(([, dialog]) => ['ctrl+d', 'ctrl+v', 'ctrl+z'].map((key) => [dialog, key, nothing])));
  // With the dialog gone, the same key acts on the design again.
  await select(text);
  const then = await state();
  x11('key', 'ctrl+d');
  await ed.waitFor(`elements.length === ${JSON.parse(then.design).elements.length + 1}`);
  assert.deepEqual(change(then, await state()), { records: 'changed', steps: 1, unsaved: true });
});

test('Ctrl+Left and Ctrl+Right that change no layout take no undo step and leave the project saved',
  { skip: skip || false, timeout: 600000 }, async () => {
    const { box, text } = await project('Empty steps');
    // [what is selected (null: nothing, the canvas's own layout), key, what it changes]
    const none = { records: 'same', steps: 0, unsaved: false };
    const CASES = [
      [text, 'ctrl+Left', none],
      [text, 'ctrl+Right', none],
      [box, 'ctrl+Left', none],
      [null, 'ctrl+Left', none],
      [box, 'ctrl+Right', { records: 'changed', steps: 1, unsaved: true }],
    ];
    const got = [];
    for (const [id, key] of CASES) {
      if (id) await select(id);
      else {
        // A click on the canvas beside the design selects nothing and leaves the focus in the canvas.
        await clickOn(ed, display, '#canvas-container', { fx: 0.5, fy: 0.97 });
        await ed.waitFor('selectedIds.length === 0 && _focusInCanvas()');
      }
      x11('key', 'ctrl+s');
      await ed.waitFor('!_isDirty');
      const then = await state();
      x11('key', key);
      // F1 comes after the key: once the shortcuts list shows, the key has been handled.
      x11('key', 'F1');
      await ed.waitFor('_qlTopDialog()?.id === "shortcuts-overlay"');
      x11('key', 'F1');
      await ed.waitFor('!_qlTopDialog()');
      got.push([id, key, change(then, await state())]);
    }
    assert.deepEqual(got, CASES);
  });

test('a press on the selected element\'s pivot dot gives the canvas the keys, as a press beside it does',
  { skip: skip || false, timeout: 600000 }, async () => {
    const { text } = await project('Pivot press');
    await select(text);
    // The keys go to the inspector column first.
    await clickOn(ed, display, '#btn-tree-collapse-all');
    await ed.waitFor("Boolean(document.activeElement?.closest('#inspector-aside'))");
    // The pivot dot sits at the middle of the selected element: the press lands on it, and nothing moves.
    await clickOn(ed, display, `#wrap-${text} .pivot-handle, #pivot-handle`);
    await ed.waitFor(`document.activeElement?.id === 'wrap-' + ${JSON.stringify(text)}`);
    x11('key', 'Delete');
    await ed.waitFor(`!_findElement(${JSON.stringify(text)})`);
  });
