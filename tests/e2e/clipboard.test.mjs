// Copy, paste and duplicate of elements in the real window, with the X pointer and keys: an animated element
// pasted after its source was deleted, or into another project, brings its tracks and mutes (into the
// animation of the same name, else as an animation of its own), and one Ctrl+Z takes exactly that back; a
// copy pasted or duplicated inside a linked instance is no record of the instance's group, so a text typed
// into the instance afterwards stays and reaches every other instance; and a canvas command given right after
// a paste in the flow graph is an undo step of its own. One editor serves all.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { desktop } from './desktop.mjs';
import { missingTools, pressablePoint, startEditor, until, WATCH_PAGE_ERRORS, WATCH_TOASTS } from './editor.mjs';

const skip = missingTools();
let display;
let ed;
let desk;

const x11 = (...args) => x11Input(display, args.map(String)).trim();
const run = (code, args = []) => ed.session.executeScript(code, args);

before(async () => {
  if (skip) return;
  display = await startXvfb();
  ed = await startEditor({ display });
  await ed.waitFor('window._splashGone && window._canvasReady && typeof _doNewWithName === "function"', { timeoutMs: 30000 });
  await run(`_dismissWelcomeModal(); ${WATCH_PAGE_ERRORS} ${WATCH_TOASTS}
    // What reached the inspector's Text field.
    window.__typed = 0; document.getElementById('input-text').addEventListener('input', () => { window.__typed++; });
    return I18n.setLang('en').then(() => true);`);
  desk = desktop(display);
});
after(async () => {
  await ed?.stop();
  await display?.stop();
});

async function click(selector, options) {
  x11('move', ...await pressablePoint(ed, display, selector, options));
  x11('button', 1, 'click');
}
// A click that selects `id`, done once the page shows it selected and has drawn what follows (the
// inspector's fields are then the element's own).
async function select(selector, id) {
  await click(selector);
  await until(`${id} selected`, () => run('return selectedIds.length === 1 && selectedIds[0] === arguments[0] && !_qlChangesPending();', [id]));
}
const clickElement = (id) => select(`#wrap-${id}`, id);
const clickTreeRow = (id) => select(`#tree-content .tree-node[data-tree-id="${id}"]`, id);
// A press on the canvas's empty top-left corner: nothing stays selected.
async function clickEmptyCanvas() {
  await click('#canvas-container', { dx: 8, dy: 8 });
  await until('nothing selected', () => run('return selectedIds.length === 0;'));
}
// A key, once the page has drawn what came before (so it goes where the pointer and selection say).
async function key(k) {
  await until('the page drawn', () => run('return !_qlChangesPending();'));
  x11('key', k);
}

async function newProject(name) {
  if (await run('return _isDirty;')) {
    await click('#btn-save-project');
    await ed.waitFor('!_isDirty', { timeoutMs: 15000 });
  }
  await click('#btn-new-project');
  await desk.answerDialog('New project', [['key', 'ctrl+a'], ['paste', name], ['key', 'Return']]);
  await ed.waitFor(`currentProjectName === ${JSON.stringify(name)} && _toolboxEnabled && !_newProjectRunning`, { timeoutMs: 30000 });
}

async function add(type) {
  const count = await run('return elements.length;');
  await click(`#toolbox .ql-tool-tile[data-ql-type="${type}"]`);
  await until(`a ${type} added`, () => run('return elements.length > arguments[0];', [count]));
  return run('return selectedIds[0];');
}

// The whole design: elements, animations and the flow graph.
const state = () => run(`_qlFlushChanges(); const graph = _quorlFlowReadGraph();
  return JSON.stringify({ elements, animations, flow: graph && graph.drawflow });`).then(JSON.parse);
const count = (n) => until(`${n} elements`, () => run('return elements.length === arguments[0];', [n]));
// `records` with the ids renamed by `ids` (old -> new), as a copy under the new ids would be.
const renamed = (value, ids) => JSON.parse(Object.entries(ids).reduce((text, [from, to]) => text.split(from).join(to), JSON.stringify(value)));

test('an element pasted after its source is gone, or into another project, brings its tracks; one undo takes them back',
  { skip: skip || false, timeout: 600000 }, async () => {
    await newProject('AnimPaste');
    const button = await add('button');
    // A track and a mute of the button in the project's one animation.
    await run(`_qlChangeAnimations(() => {
        animations = [{ id: 'anim_1', name: 'Fade', duration: 3, loop: false, autoRun: true, muted: { [arguments[0] + '::opacity']: true },
          tracks: { [arguments[0]]: { opacity: [{ t: 0, v: 0, ease: 'linear' }, { t: 1, v: 100, ease: 'linear' }] } } }];
        activeAnimationId = 'anim_1';
      }); return true;`, [button]);
    const source = await state();
    await clickElement(button);
    await key('ctrl+c');
    await until('copied', () => run('return _clipboard.length === 1;'));
    await key('Delete');
    await count(0);
    const deleted = await state();
    await clickEmptyCanvas();
    await key('ctrl+v');
    await count(1);
    const pasted = await state();
    const copy = pasted.elements[0].id;
    assert.notEqual(copy, button);
    assert.deepEqual(pasted.elements, renamed(source.elements, { [button]: copy }), 'the copy is the source under a new id');
    assert.deepEqual(pasted.animations, renamed(source.animations, { [button]: copy }), 'its track and mute, in the animation of the same name');
    await key('ctrl+z');
    await count(0);
    assert.deepEqual(await state(), deleted, 'Ctrl+Z gives back the design before the paste');
    await key('ctrl+y');
    await count(1);
    assert.deepEqual(await state(), pasted, 'Ctrl+Y pastes it again');

    // Into a project whose one animation has another name: the copy's animation comes with it.
    await newProject('AnimElsewhere');
    const empty = await state();
    await clickEmptyCanvas();
    await key('ctrl+v');
    await count(1);
    const there = await state();
    const other = there.elements[0].id;
    assert.deepEqual(there.elements, renamed(source.elements, { [button]: other }));
    const own = there.animations.find((a) => a.name === 'Fade');
    assert.ok(own && own.id !== empty.animations[0].id, 'an animation of its own');
    assert.deepEqual(there.animations, [...empty.animations, renamed({ ...source.animations[0], id: own.id }, { [button]: other })]);
    assert.equal(await run('return activeAnimationId;'), empty.animations[0].id, 'the animation shown stays');
    await key('ctrl+z');
    await count(0);
    assert.deepEqual(await state(), empty, 'Ctrl+Z takes the animation away too');
    assert.deepEqual(await run('return __qlPageErrors;'), []);
  });

// How a copy comes into the first of two instances of a linked container holding a text.
const INTO_INSTANCE = [
  // The container selected, copied and pasted: the copy lands inside it.
  ['a linked container pasted into itself', async (box) => {
    await clickTreeRow(box);
    await key('ctrl+c');
    await until('copied', () => run('return _clipboard.length === 1;'));
    await key('ctrl+v');
    await count(6);
  }],
  ['the text of an instance duplicated', async (box, text) => {
    await clickTreeRow(text);
    await key('ctrl+d');
    await count(5);
  }],
];

for (const [i, [name, bringCopy]] of INTO_INSTANCE.entries()) {
  test(`${name}: a text typed into the instance afterwards stays and reaches every instance`,
    { skip: skip || false, timeout: 600000 }, async () => {
      await newProject(`Linked${i}`);
      const box = await add('container');
      const loose = await add('text');
      // The text moved into the container (copied into it, the original deleted), then the container linked.
      await clickElement(loose);
      await key('ctrl+c');
      await until('copied', () => run('return _clipboard.length === 1;'));
      await clickTreeRow(box);
      await key('ctrl+v');
      await count(3);
      const text = await run('return selectedIds[0];');
      await clickTreeRow(loose);
      await key('Delete');
      await count(2);
      await clickTreeRow(box);
      await click('#input-linked');
      await until('linked', () => run('return elements.every((e) => e.linkGroupId);'));
      await key('ctrl+d');
      await count(4);
      await bringCopy(box, text);

      await clickTreeRow(text);
      await until('the text in the inspector', () => run('return document.getElementById("input-text").value === "Body text.";'));
      const typed = await state();
      await run('window.__typed = 0; return true;');
      await click('#input-text');
      await until('the caret in the field', () => run('return document.activeElement.id === "input-text" && !_qlChangesPending();'));
      await key('ctrl+a');
      x11('type', 'Hello');
      await until('five letters typed', () => run('return window.__typed === 5;'));
      await clickTreeRow(box);
      await until('the field left', () => run('return document.activeElement.id !== "input-text" && !_qlChangesPending();'));
      const edited = await state();
      const source = typed.elements.find((e) => e.id === text);
      const expected = typed.elements.map((e) => (e.id === text || (e.linkGroupId === source.linkGroupId && e.linkNodeId === source.linkNodeId)
        ? { ...e, text: 'Hello' } : e));
      assert.deepEqual(edited.elements, expected, 'the text and its node in every instance say Hello; the copy keeps its own');
      assert.equal(expected.filter((e) => e.text === 'Hello').length, 2, 'the node is in the two instances only');
      await key('ctrl+z');
      await until('undone', () => run('return !elements.some((e) => e.text === "Hello");'));
      assert.deepEqual(await state(), typed, 'Ctrl+Z gives back the design before the edit');
      assert.deepEqual(await run('return __qlPageErrors;'), []);
    });
}

// A canvas command given right after a paste in the flow graph: Ctrl+Z takes back that command only.
for (const [i, command] of ['ctrl+d', 'Delete'].entries()) {
  test(`a canvas ${command} right after a flow paste is an undo step of its own`, { skip: skip || false, timeout: 600000 }, async () => {
    await newProject(`AfterFlowPaste${i}`);
    const first = await add('button');
    const second = await add('button');
    if (!await run('return !document.getElementById("flow-panel").hidden;')) await click('#btn-flow-mode');
    await until('the flow panel', () => run('return Boolean(window._flowEditor) && !document.getElementById("flow-panel").hidden;'));
    const node = await run('return String(addFlowNode("Action_ConsoleLog", 300, 60, {}));');
    await click(`#node-${node} .flow-node-header`);
    await until('the node selected', () => run('return _getFlowSelectedIds().map(String).join() === arguments[0];', [node]));
    await key('ctrl+c');
    await until('the node copied', () => run('return !!_flowClipboard && _flowClipboard.nodes.length === 1;'));
    await clickElement(first);
    await until('the button selected', () => run('return selectedIds.join() === arguments[0];', [first]));
    const before = await state();
    // An empty place of the graph, between the palette and the inspector.
    const [dx, dy] = await run(`const a = document.getElementById('flow-editor').getBoundingClientRect();
      const p = document.getElementById('flow-palette').getBoundingClientRect();
      const i = document.getElementById('flow-inspector').getBoundingClientRect();
      const left = p.width ? p.right : a.left;
      const right = i.width ? i.left : a.right;
      return [Math.round((left + right) / 2 - a.left), Math.round(a.height * 0.7)];`);
    const graph = await pressablePoint(ed, display, '#flow-editor', { dx, dy });
    const canvas = await pressablePoint(ed, display, `#wrap-${second}`);
    const nodes = () => run('return Object.keys(_flowModuleData(_flowEditor)).length;');
    const n = await nodes();
    // The paste over the graph, then at once the pointer over the canvas and the command.
    x11('move', ...graph);
    await until('the pointer over the graph', () => run('return document.elementFromPoint(_lastMouseX, _lastMouseY)?.closest("#flow-editor") !== null;'));
    x11('key', 'ctrl+v');
    await until('the node pasted', async () => (await nodes()) === n + 1, { everyMs: 10 });
    x11('move', ...canvas);
    x11('key', command);
    await until(`${command} done`, () => run('return elements.length !== arguments[0];', [before.elements.length]), { everyMs: 10 });
    const done = await state();
    await key('ctrl+z');
    await count(before.elements.length);
    assert.deepEqual(await state(), { ...before, flow: done.flow }, 'the command undone, the pasted node kept');
    await key('ctrl+y');
    await count(done.elements.length);
    assert.deepEqual(await state(), done);
    assert.deepEqual(await run('return __qlPageErrors;'), []);
  });
}
