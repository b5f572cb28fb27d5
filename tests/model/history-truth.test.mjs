// The undo history against a history of whole snapshots, on the whole page (every script, in jsdom on a
// manual clock). Random sequences of the editor's commands, made through the functions the page's inputs
// call (the inspector's fields and their events, the chart and table editors, drags, paste, duplicate,
// delete, moves in the tree, themes and their colours, the timeline's keys, inline edits, and the values
// the design takes from its layout), with undo and redo among them. Beside the page's history, the test
// keeps the design as a whole snapshot would have held it at each step: every undo and every redo must
// give back exactly that. A second test makes each command once and compares every record's text around
// it: what changed is within what the command noted. The page's write guard is on throughout (a write
// without a note fails where it happens).
// A failure names its seed: QL_HISTORY_SEED=<seed> repeats that sequence alone.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { installClock } from '../page/fake-clock.mjs';
import { loadPage, pageScripts, repoFetch } from '../page/jsdom-page.mjs';
import { seeded } from '../tools/seeded.mjs';

const SCRIPTS = pageScripts().filter((file) => file !== 'editor/shell/libs.js');

// The page with a design of a few of each kind, nothing selected and no history.
async function startPage(seed) {
  let clock;
  const page = await loadPage({
    scripts: SCRIPTS,
    fetch: repoFetch(),
    before(window) {
      clock = installClock(window);
      window.Math.random = seeded(seed ^ 0x2545f491);
      window.localStorage.setItem('quorlin_lang', 'en');
    },
  });
  clock.tick(0);
  for (let i = 0; i < 30; i++) await new Promise((r) => setImmediate(r));
  clock.tick(5000);
  page.clock = clock;
  page.run(`(() => {
    const select = window.selectElement;
    window.selectElement = () => {};
    try {
      elements = [];
      const row = createElement('container', null); row.layout = 'flex-row';
      createElement('button', row.id); createElement('text', row.id);
      const col = createElement('container', null);
      createElement('heading', col.id); createElement('select', col.id); createElement('list', col.id);
      const card = createElement('button', null); Object.assign(card, { floating: true, floatTop: '20px', floatLeft: '30px' });
      createElement('table', null); createElement('chart', null); createElement('accordion', null);
      const a = createElement('text', null); Object.assign(a, { text: 'one', linkGroupId: 'lg_same00001', linkNodeId: 'ln_0' });
      const b = createElement('text', null); Object.assign(b, { text: 'one', linkGroupId: 'lg_same00001', linkNodeId: 'ln_0' });
    } finally {
      window.selectElement = select;
    }
    selectedIds = [];
    window.animations = [{ id: 'anim_1', name: 'A', duration: 2, loop: true, autoRun: true, tracks: {}, muted: {} }];
    window.activeAnimationId = 'anim_1';
    _qlNoteEverything();
    _qlFlushChanges();
    historyStack.length = 0;
    redoStack.length = 0;
  })()`);
  page.run(REFERENCE);
  return page;
}

// The reference: each step pushed onto either stack is mapped to the design as a whole snapshot held it at
// that moment. An undo or a redo must give back exactly the design its step was taken from.
const REFERENCE = `(() => {
  const whole = () => JSON.stringify({ elements, canvasSettings, animations: window.animations || [],
    active: window.activeAnimationId === undefined ? null : window.activeAnimationId });
  const of = new Map();
  const wrap = (name, stack, applied) => {
    const original = window[name];
    window[name] = function () {
      // A drag under way ends first, as the command itself ends it.
      _historyEndDrag();
      const before = whole();
      const top = stack()[stack().length - 1];
      const from = applied ? applied()[applied().length - 1] : null;
      const want = from ? of.get(from) : undefined;
      const result = original.apply(this, arguments);
      const now = stack()[stack().length - 1];
      if (now && now !== top) of.set(now, before);
      if (from && want !== undefined && applied()[applied().length - 1] !== from) {
        const got = whole();
        if (got !== want) window.__qlRefWrong.push({ name, want, got });
      }
      return result;
    };
  };
  window.__qlRefWrong = [];
  wrap('saveHistoryState', () => historyStack, null);
  wrap('undo', () => redoStack, () => historyStack);
  wrap('redo', () => historyStack, () => redoStack);
})()`;

// The commands: each a function of a generator giving the page code of one command with its choices made.
// `el` picks an element, `sel` selects it as a click would, `field` types into an inspector field.
const pickOf = (rnd) => (list) => list[Math.floor(rnd() * list.length)];
const elOf = (rnd) => `elements[${Math.floor(rnd() * 1e6)} % elements.length]`;
const select = (el) => `if (elements.length) selectElement(${el}.id);`;
const withOne = (type, rnd, body) => `(() => { const list = elements.filter((e) => ${JSON.stringify(type)}.split(' ').includes(e.type));
  if (!list.length) return; const el = list[${Math.floor(rnd() * 1e6)} % list.length]; selectElement(el.id); _qlFlushChanges(); ${body} })();`;
// Typing into a bound inspector field: focus (the session's step), then each key's input event, then change.
const type = (id, values) => `(() => { const f = document.getElementById(${JSON.stringify(id)}); if (!f || !selectedIds.length) return;
  f.dispatchEvent(new FocusEvent('focus'));
  for (const v of ${JSON.stringify(values)}) { f.value = v; f.dispatchEvent(new Event('input', { bubbles: true })); }
  f.dispatchEvent(new Event('change', { bubbles: true })); f.dispatchEvent(new FocusEvent('blur')); })();`;

const COMMANDS = {
  'a text typed': (rnd) => select(elOf(rnd)) + type('input-text', ['T', 'Ty', 'Typ' + Math.floor(rnd() * 9)]),
  'a width typed': (rnd) => select(elOf(rnd)) + type('input-width', ['1', '12', '12' + Math.floor(rnd() * 9)]),
  'a colour token chosen': (rnd) => select(elOf(rnd)) + `applyThemeColor('bgColor', ${JSON.stringify(pickOf(rnd)(['accentPrimary', 'surface', '']))});`,
  'a box ticked': (rnd) => select(elOf(rnd)) + `(() => { const b = document.getElementById('input-hidden'); if (!b) return;
    b.checked = !b.checked; b.dispatchEvent(new Event('change', { bubbles: true })); })();`,
  'a preset chosen': (rnd) => select(elOf(rnd)) + `(() => { const s = document.getElementById('input-padding'); if (!s) return;
    s.value = ${JSON.stringify(pickOf(rnd)(['p-2', 'p-4', '__custom__']))}; handleCustomSelect(s, 'input-padding-custom', 'p-'); })();`,
  'a rotation preset': (rnd) => select(elOf(rnd)) + `setRotation(${pickOf(rnd)([0, 90, 180, 270])});`,
  'a slider dragged': (rnd) => select(elOf(rnd)) + `(() => { const s = document.getElementById('input-rotation'); if (!s) return;
    s.dispatchEvent(new Event('pointerdown')); s.dispatchEvent(new FocusEvent('focus'));
    for (const v of [10, 20, ${Math.floor(rnd() * 90)}]) { s.value = String(v); s.dispatchEvent(new Event('input', { bubbles: true })); }
    s.dispatchEvent(new Event('change', { bubbles: true })); })();`,
  'a property cleared': (rnd) => select(elOf(rnd)) + `clearProperty(${JSON.stringify(pickOf(rnd)(['bgColor', 'rotation', 'width', 'textColor']))});`,
  'a gradient switched on, a stop added': (rnd) => select(elOf(rnd)) + `(() => { const b = document.getElementById('input-bgGradientEnabled');
    if (b) { b.checked = true; handleGradientToggle(b); } addGradientStop(); })();`,
  'chart data typed': (rnd) => withOne('chart', rnd, `_updateChartDataset(0, 'data', '${Math.floor(rnd() * 9)}, 4, 5');`),
  'a chart label added': (rnd) => withOne('chart', rnd, '_addChartLabel();'),
  'a table column added': (rnd) => withOne('table', rnd, 'addTableColumn();'),
  'a table column renamed': (rnd) => withOne('table', rnd, `updateTableColumn(0, 'name', 'N${Math.floor(rnd() * 9)}');`),
  'a fitted table height': (rnd) => withOne('table', rnd, `_qlTableHeightChanged(el.id, ${100 + Math.floor(rnd() * 200)});`),
  'a floating element moved': (rnd) => withOne('button', rnd, `if (!el.floating) makeElementFloating(el);
    const at = (x, y) => ({ clientX: x, clientY: y, button: 0, preventDefault() {}, stopPropagation() {} });
    startPositionDrag(at(50, 50), el.id); onPositionDragMove(at(60, 58)); onPositionDragMove(at(${70 + Math.floor(rnd() * 40)}, 66));
    ${rnd() < 0.4 ? 'undo();' : ''} onPositionDragEnd(at(80, 70));`),
  'a resize': (rnd) => select(elOf(rnd)) + `(() => { if (!selectedIds.length) return; const id = selectedIds[0];
    const at = (x, y) => ({ clientX: x, clientY: y, button: 0, preventDefault() {}, stopPropagation() {} });
    startResize(at(50, 50), id, 'se'); onResizeMove(at(60, 56)); onResizeMove(at(${70 + Math.floor(rnd() * 40)}, 70));
    ${rnd() < 0.4 ? 'deleteSelected();' : ''} onResizeEnd(); })();`,
  'a pivot dragged': (rnd) => select(elOf(rnd)) + `(() => { if (!selectedIds.length) return; const id = selectedIds[0];
    const at = (x, y) => ({ clientX: x, clientY: y, button: 0, preventDefault() {}, stopPropagation() {} });
    startPivotDrag(at(50, 50), id); onPivotDragMove(at(${55 + Math.floor(rnd() * 30)}, 60)); onPivotDragEnd(); })();`,
  'copy and paste': (rnd) => select(elOf(rnd)) + 'copySelected(); pasteSelected();',
  'duplicate': (rnd) => select(elOf(rnd)) + 'duplicateSelected();',
  'delete': (rnd) => select(elOf(rnd)) + 'deleteSelected();',
  'moved into another parent': (rnd) => `(() => { if (elements.length < 2) return; const el = ${elOf(rnd)};
    const boxes = elements.filter((e) => e.type === 'container' && e !== el && _ancestorIds(e.id).indexOf(el.id) === -1);
    const target = boxes.length ? boxes[${Math.floor(rnd() * 1e6)} % boxes.length].id : null;
    saveHistoryState(); moveElementTo(el.id, target, null); })();`,
  'moved among its siblings': (rnd) => select(elOf(rnd)) + `moveSelected(${JSON.stringify(pickOf(rnd)(['up', 'down']))});`,
  'the padding stepped': (rnd) => select(elOf(rnd)) + `adjustPadding(${pickOf(rnd)([1, -1])});`,
  'a theme made and renamed': (rnd) => `selectedIds = []; createTheme(); renameTheme('Mine ${Math.floor(rnd() * 9)}');`,
  'another theme chosen': (rnd) => `setActiveTheme(${Math.floor(rnd() * 3)});`,
  'a token recoloured': (rnd) => `updateThemeColorLive('accentPrimary', '#${(Math.floor(rnd() * 0xffffff)).toString(16).padStart(6, '0')}');
    updateThemeColor('accentPrimary', '#${(Math.floor(rnd() * 0xffffff)).toString(16).padStart(6, '0')}');`,
  'the canvas padding stepped': (rnd) => `selectedIds = []; adjustPadding(${pickOf(rnd)([1, -1])});`,
  'a keyframe added': (rnd) => select(elOf(rnd)) + `(() => { if (!selectedIds.length) return; timelineState.t = ${(rnd()).toFixed(2)};
    addKeyframeAtPlayhead('opacity'); })();`,
  'the animation\'s duration': (rnd) => `setAnimationDuration(${1 + Math.floor(rnd() * 4)});`,
  'an inline edit': (rnd) => withOne('text heading', rnd, `startInlineEdit(el.id); const node = document.getElementById(el.id);
    if (node && _isInlineEditing()) { node.textContent = 'Inline ${Math.floor(rnd() * 9)}'; _inlineEditCommit(); }`),
  'a linked instance typed': (rnd) => `(() => { const list = elements.filter((e) => e.linkGroupId); if (!list.length) return;
    selectElement(list[${Math.floor(rnd() * 1e6)} % list.length].id); })();` + type('input-text', ['L', 'Li' + Math.floor(rnd() * 9)]),
  'undo': () => 'undo();',
  'redo': () => 'redo();',
  'a frame': () => '_qlFlushChanges();',
};
const NAMES = Object.keys(COMMANDS);
// Undo and redo come often, so long chains of steps are taken back and given again.
const WEIGHTED = NAMES.concat(['undo', 'undo', 'undo', 'redo', 'redo', 'a frame']);

async function runSequence(seed, steps) {
  const page = await startPage(seed);
  const rnd = seeded(seed);
  const done = [];
  try {
    for (let step = 0; step < steps; step++) {
      const name = WEIGHTED[Math.floor(rnd() * WEIGHTED.length)];
      const code = COMMANDS[name](rnd);
      done.push(name);
      try {
        page.run(code);
        page.clock.tick(40);
      } catch (e) {
        e.message = `seed ${seed}, step ${step} (${name}): ${e.message}\nlast commands: ${done.slice(-6).join(', ')}`;
        throw e;
      }
      const wrong = page.json('window.__qlRefWrong.splice(0)');
      if (wrong.length) {
        const w = wrong[0];
        let i = 0;
        while (w.want[i] === w.got[i]) i++;
        assert.fail(`seed ${seed}, step ${step}: the ${w.name} gave back another design than its step was taken from, at ${i}\n` +
          `want: ...${w.want.slice(Math.max(0, i - 150), i + 150)}\ngot:  ...${w.got.slice(Math.max(0, i - 150), i + 150)}\n` +
          `last commands: ${done.slice(-6).join(', ')}`);
      }
    }
    return page.json('[historyStack.length, redoStack.length]');
  } finally {
    page.close();
  }
}

describe('the undo history and whole snapshots', () => {
  const only = process.env.QL_HISTORY_SEED;
  const seeds = only ? [Number(only)] : Array.from({ length: 6 }, (_, i) => 3001 + i * 7717);
  test(`random command sequences: every undo and redo gives back what a whole snapshot held (${seeds.length} seeds)`,
    { timeout: 600000 }, async () => {
      let deepest = 0;
      for (const seed of seeds) {
        const [undoable] = await runSequence(seed, 120);
        deepest = Math.max(deepest, undoable);
      }
      assert.ok(deepest > 5, 'the sequences build up a history');
    });
});

describe('every command notes what it wrote', () => {
  // Around the command, each record's text before and after: a record that changed, came or went must have
  // been noted (its fields, or as any field, or in the tree), and so must the canvas settings and the
  // animations.
  const WATCH = `(() => {
    const texts = () => new Map(elements.map((el) => [el.id, JSON.stringify(el)]));
    const noted = window.__qlNoted = { fields: new Map(), tree: new Set(), canvas: false, animations: false };
    const noteRecords = window._qlNoteRecords;
    window._qlNoteRecords = function (ids, fields) {
      (Array.isArray(ids) ? ids : [ids]).forEach((id) => {
        const names = fields === undefined || fields === null ? null : [].concat(fields);
        const had = noted.fields.get(id);
        noted.fields.set(id, had === null || names === null ? null : (had || []).concat(names));
      });
      return noteRecords.apply(this, arguments);
    };
    const noteTree = window._qlNoteTree;
    window._qlNoteTree = function (kind, ids) { [].concat(ids).forEach((id) => noted.tree.add(id)); return noteTree.apply(this, arguments); };
    _qlWatchNotes((kind) => { if (kind === 'canvas') noted.canvas = true; if (kind === 'animations') noted.animations = true; });
    window.__qlAround = (code) => {
      noted.fields.clear(); noted.tree.clear(); noted.canvas = false; noted.animations = false;
      const before = texts();
      const canvas = JSON.stringify(canvasSettings);
      const anims = JSON.stringify([window.animations, window.activeAnimationId]);
      (0, eval)(code);
      const after = texts();
      const unnoted = [];
      new Set([...before.keys(), ...after.keys()]).forEach((id) => {
        const a = before.get(id);
        const b = after.get(id);
        if (a === b) return;
        if (noted.tree.has(id) || noted.fields.get(id) === null) return;
        if (a === undefined || b === undefined) { unnoted.push(id + ' (came or went)'); return; }
        const x = JSON.parse(a);
        const y = JSON.parse(b);
        const fields = noted.fields.get(id) || [];
        Object.keys(Object.assign({}, x, y)).forEach((k) => {
          if (JSON.stringify(x[k]) !== JSON.stringify(y[k]) && fields.indexOf(k) === -1) unnoted.push(id + '.' + k);
        });
      });
      if (JSON.stringify(canvasSettings) !== canvas && !noted.canvas) unnoted.push('the canvas settings');
      if (JSON.stringify([window.animations, window.activeAnimationId]) !== anims && !noted.animations) unnoted.push('the animations');
      return unnoted;
    };
  })()`;

  test('a table of the editor\'s commands: what changed around each is within what it noted', { timeout: 300000 }, async () => {
    const page = await startPage(11);
    page.run(WATCH);
    const rnd = seeded(11);
    for (const name of NAMES) {
      // Each command twice, on different choices; an undo and a redo after it.
      for (const code of [COMMANDS[name](rnd), COMMANDS[name](rnd), 'undo();', 'redo();']) {
        const unnoted = page.json(`__qlAround(${JSON.stringify(code)})`);
        assert.deepEqual(unnoted, [], `${name}: ${code.slice(0, 120)}`);
        page.clock.tick(40);
      }
    }
    page.close();
  });
});
