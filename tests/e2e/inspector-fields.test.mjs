// Inspector fields in the real editor under a virtual display, driven by the X pointer and keyboard, one
// editor for the file:
// - a checkbox, a drop-down or a slider keeps the focus after it is changed, and still Ctrl+Z, Ctrl+Y and
//   Ctrl+S there act on the design; the slider keeps its arrows, and Delete there removes no element;
// - the Width field dragged sideways twice changes the element both times, and Ctrl+Z after a click on the
//   element undoes the second drag; a press that does not move leaves the caret in the field;
// - a padding chosen for a button is drawn on the canvas and in the preview; a button without one keeps its
//   own;
// - "Custom" padding or gap (of the canvas with nothing selected, of a button or a container) shows the length
//   the design has, in pixels; Enter commits it as one undo step, a second Enter takes none: the form shows what
//   the design has;
// - the gradient's angle field and its slider show the stored angle after a refused value and after a
//   value with decimals;
// - with two elements selected, each writer of the gradient (a stop's colour from the picker, its position,
//   its opacity, the type, the angle) writes only its own part on both: the second element keeps its other
//   stop values, type and angle; one undo step brings both whole records back, redo the change.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { inPreviewWindow, missingTools, pressablePoint, settleOn, startEditor, until, WATCH_PAGE_ERRORS } from './editor.mjs';

const skip = missingTools();
let display;
let ed;
// The buttons: one for the keys, one dragged, one with a gradient, one given a padding, one left as it is
// and two whose gradients are edited together.
let ids;
before(async () => {
  if (skip) return;
  display = await startXvfb();
  ed = await startEditor({ display });
  await ed.waitFor('window._splashGone && window._canvasReady && window._welcomeShown', { timeoutMs: 60000 });
  await ed.session.executeScript(`_dismissWelcomeModal(); ${WATCH_PAGE_ERRORS}
    return I18n.setLang('en').then(() => _doNewWithName('InspectorFields'));`);
  await ed.waitFor('currentProjectName === "InspectorFields"');
  ids = await run(`const ids = [1, 2, 3, 4, 5, 6, 7].map(() => createElement('button', null).id);
    selectedIds = [];
    renderCanvas();
    return ids;`);
});
after(async () => {
  await ed?.stop();
  await display?.stop();
});

const x11 = (...args) => x11Input(display, args.map(String)).trim();
const run = (code, args = []) => ed.session.executeScript(code, args);
const idle = () => ed.waitFor('!_qlChangesPending()');
const rec = (id) => run('return JSON.parse(JSON.stringify(_findElement(arguments[0])));', [id]);
const focused = () => run('return document.activeElement ? document.activeElement.id : null;');
const at = async (selector, options) => {
  await idle();
  return pressablePoint(ed, display, selector, options);
};
const click = async (selector, options) => {
  const [x, y] = await at(selector, options);
  x11('move', x, y);
  x11('button', 1, 'click');
};

// Selects element `id` by a click on it, at its centre unless `fx` says elsewhere.
async function select(id, fx = 0.5) {
  await click('#wrap-' + id, { fx });
  await ed.waitFor(`selectedIds.length === 1 && selectedIds[0] === ${JSON.stringify(id)} && !_qlChangesPending()`);
}

// Types `text` into the inspector field `field` (replacing what it holds), then Enter.
async function typeIn(field, text) {
  await click('#' + field, { fx: 0.3 });
  await ed.waitFor(`document.activeElement?.id === ${JSON.stringify(field)}`);
  x11('key', 'ctrl+a');
  x11('type', text);
  x11('key', 'Return');
  await ed.waitFor(`document.activeElement?.id !== ${JSON.stringify(field)} && !_qlChangesPending()`);
}

// A drag of the pointer from (x, y) by dx pixels in `steps` moves, then the release.
async function drag([x, y], dx, steps, how = 'move') {
  x11(how, x, y);
  x11('press', 1);
  for (let i = 1; i <= steps; i++) {
    x11(how, x + Math.round((dx * i) / steps), y);
    await idle();
  }
  x11('release', 1);
}

async function noPageErrors() {
  assert.deepEqual(await run('return window.__qlPageErrors;'), []);
}

test('a checkbox, a drop-down or a slider with the focus leaves Ctrl+Z, Ctrl+Y and Ctrl+S to the editor',
  { skip: skip || false, timeout: 900000 }, async () => {
    const id = ids[0];
    // [field, the property it writes, the change made with the real pointer and keys]
    const CASES = [
      ['input-disabled', 'disabled', () => click('#input-disabled')],
      ['input-borderRadius', 'borderRadius', async () => {
        await click('#input-borderRadius');
        await ed.waitFor('document.activeElement?.id === "input-borderRadius"');
        x11('key', 'Down');
        x11('key', 'Return');
      }],
      ['input-rotation', 'rotation', async () => {
        const from = await at('#input-rotation', { fx: 0.2 });
        const [to] = await at('#input-rotation', { fx: 0.4 });
        await drag(from, to - from[0], 6);
      }],
    ];
    const value = async (prop) => JSON.stringify((await rec(id))[prop]);
    const exists = () => run('return Boolean(_findElement(arguments[0]) && document.getElementById("wrap-" + arguments[0]));', [id]);
    for (const [field, prop, change] of CASES) {
      await select(id);
      const before = await value(prop);
      await change();
      const changed = await settleOn(`${prop} to change`, () => value(prop), (v) => v !== before);
      await settleOn(`the focus in ${field}`, focused, (f) => f === field);
      // Delete there removes no element; Ctrl+S saves (the keys arrive in order: once the save is done,
      // Delete has been heard).
      assert.equal(await run('return _isDirty;'), true);
      x11('key', 'Delete');
      x11('key', 'ctrl+s');
      await settleOn(`Ctrl+S in ${field} to save`, () => run('return _isDirty;'), (dirty) => dirty === false);
      assert.ok(await exists(), `Delete in ${field} removes no element`);
      x11('key', 'ctrl+z');
      await settleOn(`Ctrl+Z in ${field} to undo ${prop}`, () => value(prop), (v) => v === before);
      // An undo step leaves nothing selected: the element chosen again, the field has the focus as after a
      // press that changed nothing.
      await select(id);
      await run('document.getElementById(arguments[0]).focus();', [field]);
      x11('key', 'ctrl+y');
      await settleOn(`Ctrl+Y in ${field} to redo ${prop}`, () => value(prop), (v) => v === changed);
    }
    // The slider keeps its arrows: Right steps it, and does not take the focus to another zone.
    await select(id);
    await click('#input-rotation', { fx: 0.5 });
    await settleOn('the focus in the slider', focused, (f) => f === 'input-rotation');
    const rotation = await value('rotation');
    x11('key', 'Right');
    await settleOn('Right to step the slider', () => value('rotation'), (r) => r !== rotation);
    assert.equal(await focused(), 'input-rotation');
    await noPageErrors();
  });

test('the Width field dragged twice changes the element twice; Ctrl+Z on the canvas undoes the second drag',
  { skip: skip || false, timeout: 900000 }, async () => {
    const id = ids[1];
    await select(id, 0.2);
    await typeIn('input-width', '100px');
    await settleOn('the width typed', async () => (await rec(id)).width, (w) => w === '100px');
    const widths = ['100px'];
    for (let n = 1; n <= 2; n++) {
      // The host hides the pointer for the drag and puts it back: the moves are warps, as in the host's tests.
      await drag(await at('#input-width', { fx: 0.1 }), 30, 6, 'warp');
      await ed.waitFor('!document.body.classList.contains("ql-scrubbing")');
      widths.push(await settleOn(`drag ${n} to change the width`, async () => (await rec(id)).width, (w) => w !== widths[n - 1]));
    }
    // A click on the selected element (at its centre, where its pivot lies), then Ctrl+Z there.
    await select(id);
    x11('key', 'ctrl+z');
    await settleOn('Ctrl+Z to undo the second drag', async () => (await rec(id)).width, (w) => w === widths[1]);
    // A press that does not move puts the caret in the field, and changes nothing.
    await select(id, 0.2);
    await click('#input-width', { fx: 0.3 });
    await settleOn('the caret in the width field', focused, (f) => f === 'input-width');
    assert.equal((await rec(id)).width, widths[1]);
    x11('key', 'Return');
    await ed.waitFor('document.activeElement?.id !== "input-width"');
    await noPageErrors();
  });

test('a padding chosen for a button is drawn on the canvas and in the preview; a button without one keeps its own',
  { skip: skip || false, timeout: 900000 }, async () => {
    const [chosen, plain] = ids.slice(3);
    const padding = (id) => run('return getComputedStyle(document.getElementById(arguments[0])).padding;', [id]);
    const own = await padding(plain);
    assert.equal(own, '10px 20px');
    await select(chosen, 0.2);
    await click('#input-padding');
    await ed.waitFor('document.activeElement?.id === "input-padding"');
    // The open list: from its first option (p-0) down to p-12.
    x11('key', 'Home');
    for (let i = 0; i < 7; i++) x11('key', 'Down');
    x11('key', 'Return');
    await settleOn('the padding p-12 stored', async () => (await rec(chosen)).padding, (p) => p === 'p-12');
    await settleOn('the padding drawn on the canvas', async () => [await padding(chosen), await padding(plain)],
      (p) => p[0] === '48px' && p[1] === own);
    const inPreview = await inPreviewWindow(ed, display, () => run(`const pad = (id) => getComputedStyle(document.getElementById(id)).padding;
      return [pad(arguments[0]), pad(arguments[1])];`, [chosen, plain]));
    assert.deepEqual(inPreview, ['48px', own]);
    await noPageErrors();
  });

test('the gradient angle field and its slider show the stored angle after a refusal and after decimals',
  { skip: skip || false, timeout: 900000 }, async () => {
    const id = ids[2];
    await select(id, 0.2);
    await click('#input-bgGradientEnabled');
    await settleOn('the gradient on', async () => (await rec(id)).bgGradient?.enabled, (on) => on === true);
    const shown = async () => [(await rec(id)).bgGradient.angle, ...await run(`return [document.getElementById('input-bgGradientAngle').value,
      document.getElementById('input-bgGradientAngleRange').value,
      getComputedStyle(document.getElementById(arguments[0])).backgroundImage.includes('(' + _findElement(arguments[0]).bgGradient.angle + 'deg')];`, [id])];
    // [typed, the angle stored and shown after it, whether it is refused]
    const CASES = [['120', 120, false], ['300000', 120, true], ['10.7', 11, false]];
    for (const [typed, angle, refused] of CASES) {
      await typeIn('input-bgGradientAngle', typed);
      await settleOn(`the angle after ${typed}`, shown, (s) => JSON.stringify(s) === JSON.stringify([angle, String(angle), String(angle), true]));
      if (refused) await ed.waitFor(`[...document.querySelectorAll('.ql-toast')].some((n) => n.textContent.includes(${JSON.stringify(typed)}))`);
    }
    await noPageErrors();
  });

test('with two elements selected, a gradient writer writes only its own part on both, in one undo step',
  { skip: skip || false, timeout: 900000 }, async () => {
    const [first, second] = ids.slice(5);
    // The second's gradient differs from the first's in every part but the one written.
    const GRADIENTS = [
      { enabled: true, type: 'linear', angle: 180, stops: [{ color: '#ffffff', position: 0 }, { color: '#000000', position: 100 }] },
      { enabled: true, type: 'radial', angle: 90, stops: [{ color: '#ff0000', position: 0 }, { color: '#0000ff', position: 60, opacity: 30 }] },
    ];
    const openStop2 = () => click('#gradient-stops-list [data-stop-index="1"]');
    // [what, the part of the gradient written, the change made with the real pointer and keys]
    const CASES = [
      ['stop colour', ['stops', 1, 'color'], async () => {
        await openStop2();
        await click('#__cpBtn-bgGradientStopColor');
        await drag(await at('#__cpSquare', { fx: 0.2, fy: 0.2 }), 60, 8);
        x11('key', 'Escape');
        await ed.waitFor('!_qlTopDialog() && !_qlChangesPending()');
      }],
      ['stop position', ['stops', 1, 'position'], async () => {
        await openStop2();
        await typeIn('input-bgGradientStopPosition', '40');
      }],
      ['stop opacity', ['stops', 1, 'opacity'], async () => {
        await openStop2();
        await click('#input-bgGradientStopOpacity', { fx: 0.7 });
      }],
      ['type', ['type'], async () => {
        await click('#input-bgGradientType');
        await ed.waitFor('document.activeElement?.id === "input-bgGradientType"');
        x11('key', 'Down');
        x11('key', 'Return');
      }],
      ['angle', ['angle'], () => typeIn('input-bgGradientAngle', '45')],
    ];
    const both = async () => [await rec(first), await rec(second)];
    // The fields of the two whole records that differ from `want` (key order aside): none when they agree.
    const canon = (v) => JSON.stringify(v, (k, o) => (o && typeof o === 'object' && !Array.isArray(o)
      ? Object.fromEntries(Object.entries(o).sort(([a], [b]) => (a < b ? -1 : 1))) : o));
    const differing = async (want) => (await both()).flatMap((r, i) => Object.keys({ ...r, ...want[i] })
      .filter((k) => canon(r[k]) !== canon(want[i][k])).map((k) => ({ element: i + 1, field: k, seen: r[k], want: want[i][k] })));
    const agree = (what, want) => settleOn(what, () => differing(want), (d) => d.length === 0);
    const part = (record, path) => path.reduce((node, key) => node?.[key], record.bgGradient);
    for (const [what, path, change] of CASES) {
      await run(`saveHistoryState();
        arguments[0].forEach((id, i) => setElementProp(_findElement(id), 'bgGradient', arguments[1][i]));`, [[first, second], GRADIENTS]);
      await select(first, 0.2);
      const [x, y] = await at('#wrap-' + second, { fx: 0.2 });
      x11('move', x, y);
      x11('down', 'Shift_L');
      x11('button', 1, 'click');
      x11('up', 'Shift_L');
      await ed.waitFor(`JSON.stringify(selectedIds) === ${JSON.stringify(JSON.stringify([first, second]))} && !_qlChangesPending()`);
      const before = await both();
      await change();
      const written = part(await settleOn(`the ${what} of the first to change`, () => rec(first),
        (r) => canon(part(r, path)) !== canon(part(before[0], path))), path);
      // Both records as they were, but for that one part, which holds what the first was given.
      const expected = before.map((r) => {
        const copy = JSON.parse(JSON.stringify(r));
        path.slice(0, -1).reduce((node, key) => node[key], copy.bgGradient)[path.at(-1)] = written;
        return copy;
      });
      await agree(`only the ${what} written on both`, expected);
      await select(first, 0.2);
      x11('key', 'ctrl+z');
      await agree(`Ctrl+Z to bring both back after the ${what}`, before);
      await select(first, 0.2);
      x11('key', 'ctrl+y');
      await agree(`Ctrl+Y to write the ${what} again`, expected);
    }
    await noPageErrors();
  });

// [what, the element type (null: the canvas, nothing selected), the drop-down, the preset set before, the
// property, its length in pixels]
const CUSTOM_LENGTHS = [
  ['canvas padding', null, 'input-canvas-padding', 'p-4', 'padding', '16px'],
  ['canvas gap', null, 'input-canvas-gap', 'gap-8', 'gap', '32px'],
  ['button padding', 'button', 'input-padding', 'p-4', 'padding', '16px'],
  ['container gap', 'container', 'input-gap', 'gap-8', 'gap', '32px'],
];

test('"Custom" padding or gap shows the length the design has; Enter commits it as one step, again none',
  { skip: skip || false, timeout: 900000 }, async () => {
    for (const [what, type, selectId, preset, prop, px] of CUSTOM_LENGTHS) {
      const fieldId = selectId + '-custom';
      const prefix = preset.replace(/\d+$/, '');
      let id = null;
      if (type) {
        id = await run(`const el = createElement(arguments[0], null);
          setElementProp(el, arguments[1], arguments[2]); selectedIds = []; renderCanvas(); return el.id;`, [type, prop, preset]);
        await select(id, 0.9);
      } else {
        await run('updateCanvasSettings(arguments[0], arguments[1]); applyCanvasSettings(); return true;', [prop, preset]);
        await click('#canvas-container', { fx: 0.8, fy: 0.95 });   // beside the design: nothing selected
        await ed.waitFor('selectedIds.length === 0 && !_qlChangesPending()');
      }
      const target = type ? `document.getElementById(${JSON.stringify(id)})` : 'document.getElementById("canvas-content")';
      // The design (the whole record, or the canvas settings), its history and what the form shows.
      const state = () => run(`const f = document.getElementById(arguments[1]);
        return { design: JSON.parse(JSON.stringify(${type ? `_findElement(${JSON.stringify(id)})` : 'canvasSettings'})),
          drawn: getComputedStyle(${target})[arguments[2]], undo: historyStack.length,
          select: document.getElementById(arguments[0]).value, field: f.hidden ? null : f.value };`, [selectId, fieldId, prop]);
      const before = await settleOn(`${what}: the form shows ${preset}`, state, (st) => st.select === preset);
      assert.equal(before.drawn, px, `${what}: ${preset} is drawn ${px}`);
      await click('#' + selectId);
      await ed.waitFor(`document.activeElement?.id === ${JSON.stringify(selectId)}`);
      x11('key', 'End');   // the open list's last option: Custom
      x11('key', 'Return');
      await ed.waitFor(`document.activeElement?.id === ${JSON.stringify(fieldId)}`);
      const chosen = await state();
      assert.deepEqual({ select: chosen.select, field: chosen.field }, { select: '__custom__', field: px }, `${what}: the length it has`);
      x11('key', 'Return');
      await ed.waitFor(`document.activeElement?.id !== ${JSON.stringify(fieldId)} && !_qlChangesPending()`);
      const entered = await state();
      assert.deepEqual(entered, { ...before, design: { ...before.design, [prop]: `${prefix}[${px}]` }, undo: before.undo + 1,
        select: '__custom__', field: px }, `${what}: Enter commits the length shown, one step`);
      await click('#' + fieldId, { fx: 0.3 });
      await ed.waitFor(`document.activeElement?.id === ${JSON.stringify(fieldId)}`);
      x11('key', 'Return');
      await ed.waitFor(`document.activeElement?.id !== ${JSON.stringify(fieldId)} && !_qlChangesPending()`);
      assert.deepEqual(await state(), entered, `${what}: Enter again changes nothing`);
    }
    await noPageErrors();
  });
