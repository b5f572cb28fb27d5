// The inspector's editors in the real editor under a virtual display, one editor for the file:
// - a real pointer (XTest) drags the width field sideways, the host hides and captures the pointer, the
//   element follows, and afterwards the pointer is back where the drag began with its cursor shown;
// - one drag of a slider is one undo step, whatever order the web view gives its first input and its
//   focus;
// - a custom canvas size of 0 typed in is taken (the canvas is then 1024 x 768), a negative one refused;
// - a property keyed on the timeline shows in its slider the value the canvas shows.
// Screenshots of the window go to tests/artifacts/.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { artifacts, missingTools, painted, pressablePoint, sleep, startEditor, until } from './editor.mjs';

const skip = missingTools();
let display;
let ed;
before(async () => {
  if (skip) return;
  display = await startXvfb();
  ed = await startEditor({ display });
  // The welcome dialog comes after the splash: both are gone before a press, or they would take it.
  await ed.waitFor('window._canvasReady === true && window._welcomeShown', { timeoutMs: 20000 });
  await ed.session.executeScript(`_dismissWelcomeModal();
    for (const id of ['welcome-modal', 'splash-overlay']) document.getElementById(id).hidden = true;
    window.__qlDown = null;
    document.addEventListener('mousedown', (e) => { window.__qlDown = e.target.id; }, true);
    return true;`);
});
after(async () => {
  await ed?.stop();
  await display?.stop();
});

const x11 = (...args) => x11Input(display, args).trim();
const pointer = () => x11('position').split(' ').map(Number);

// A new element of `type` with `fields`, selected alone, with no undo steps; its id.
function freshElement(type, fields) {
  return ed.session.executeScript(`
    elements = [];
    const rec = Object.assign(createElement(arguments[0]), arguments[1]);
    selectElement(rec.id);
    historyStack.length = 0;
    return rec.id;`, [type, fields]);
}

// The screen position of a point of the field `id` (fx, fy: fractions of its box), once the inspector shows
// what was last changed and a user could press the field there (scrolled into view, shown, enabled,
// nothing over it).
async function onScreen(id, fx, fy) {
  await ed.waitFor('!_qlChangesPending()');
  return pressablePoint(ed, display, `#${id}`, { fx, fy });
}
// The field `id` shows `value`.
const shows = (id, value) => ed.waitFor(`document.getElementById(${JSON.stringify(id)})?.value === ${JSON.stringify(value)}`);

test('dragging the width field with the real pointer widens the element; the pointer is given back',
  { skip: skip || false, timeout: 600000 }, async () => {
    try {
      const id = await freshElement('button', { width: '100px', text: 'Drag me' });
      const [x, y] = await onScreen('input-width', 0, 0.5);
      const origin = [x + 12, y];
      x11('warp', String(origin[0]), String(origin[1]));
      x11('press', '1');
      assert.equal(await ed.waitFor('window.__qlDown'), 'input-width', 'the press lands on the width field');
      await until('the capture to hide the cursor', () => x11('cursor') === 'hidden');
      // 50 px to the right in two moves: ten steps of 1 px. The host puts the pointer back past 40 px.
      x11('warp', String(origin[0] + 25), String(origin[1]));
      await shows('input-width', '105px');
      x11('warp', String(origin[0] + 50), String(origin[1]));
      await shows('input-width', '110px');
      await until('the pointer to be put back at the origin', () => pointer().join() === origin.join());
      fs.mkdirSync(artifacts, { recursive: true });
      await painted(ed);
      await ed.session.screenshot(path.join(artifacts, 'inspector-scrub-during.png'));
      x11('release', '1');
      await until('the cursor to be shown again', () => x11('cursor') === 'shown');
      const out = await ed.session.executeScript(`return {
        stored: _findElement(arguments[0]).width,
        drawn: Math.round(document.getElementById('wrap-' + arguments[0]).getBoundingClientRect().width),
        field: document.getElementById('input-width').value,
        steps: historyStack.length };`, [id]);
      assert.deepEqual(out, { stored: '110px', drawn: 110, field: '110px', steps: 1 });
      assert.deepEqual(pointer(), origin, 'the pointer is where the drag began');
      // The pointer is free again: a move stays where it is put. (A capture still held would put it back within
      // its 8 ms tick: the pointer is looked at after a pause longer than many of those.)
      x11('warp', String(origin[0] + 200), String(origin[1] + 30));
      await sleep(100);
      assert.deepEqual(pointer(), [origin[0] + 200, origin[1] + 30]);
      assert.equal(await ed.session.executeScript(`return _findElement(arguments[0]).width;`, [id]), '110px');
      await ed.session.screenshot(path.join(artifacts, 'inspector-scrub-after.png'));
    } catch (e) {
      e.message += `\nhost log:\n${ed.log()}`;
      throw e;
    }
  });

test('one drag of a slider with the real pointer is one undo step, and undo gives the value before it',
  { skip: skip || false, timeout: 600000 }, async () => {
    try {
      const id = await freshElement('button', { text: 'Turn me', rotation: '0' });
      // The rotation slider, pressed off its thumb (it jumps there at once: the web view gives that first
      // input before the focus) and dragged further in small moves.
      const [x, y] = await onScreen('input-rotation', 0.3, 0.5);
      const [end] = await onScreen('input-rotation', 0.6, 0.5);
      x11('warp', String(x), String(y));
      x11('press', '1');
      assert.equal(await ed.waitFor('window.__qlDown'), 'input-rotation', 'the press lands on the slider');
      // A hand's drag: the pointer goes there in steps, over time.
      for (let at = x + 8; at <= end; at += 8) {
        x11('move', String(at), String(y));
        await sleep(30);
      }
      x11('release', '1');
      // The slider shows the new turn, keeps the focus, and Undo is offered.
      await ed.waitFor(`Number(document.getElementById('input-rotation').value) > 90 && document.activeElement?.id === 'input-rotation' &&
        !document.getElementById('btn-undo').disabled && Number(_findElement(${JSON.stringify(id)}).rotation) > 90`);
      const out = await ed.session.executeScript(`return { steps: historyStack.length, focused: document.activeElement.id };`);
      assert.deepEqual(out, { steps: 1, focused: 'input-rotation' });
      await ed.session.executeScript('undo(); return true;');
      assert.equal(await ed.session.executeScript(`return _findElement(arguments[0]).rotation;`, [id]), '0');
    } catch (e) {
      e.message += `\nhost log:\n${ed.log()}`;
      throw e;
    }
  });

// The notices shown since the call, by the page's own toast function.
async function watchNotices() {
  await ed.session.executeScript(`window.__qlNotices = [];
    if (!window.__qlNoticesWatched) {
      window.__qlNoticesWatched = true;
      const show = window.showToast;
      window.showToast = function (message, type) { window.__qlNotices.push([String(message), type]); return show.apply(this, arguments); };
    }
    return true;`);
}

// Clicks the field `id`, selects what it holds and types `text`, then Tab.
// Done once the views show what the field's change made.
async function typeInto(id, text) {
  const [x, y] = await onScreen(id, 0.3, 0.5);
  x11('warp', String(x), String(y));
  x11('button', '1', 'click');
  await ed.waitFor(`document.activeElement && document.activeElement.id === ${JSON.stringify(id)}`);
  x11('key', 'ctrl+a');
  for (const ch of text) x11('key', ch === '-' ? 'minus' : ch);
  x11('key', 'Tab');
  await ed.waitFor(`document.activeElement && document.activeElement.id !== ${JSON.stringify(id)}`);
  await ed.waitFor('!_qlChangesPending()');
  await painted(ed);
}

test('a custom canvas width or height of 0 typed in is taken, and the canvas is 1024 x 768; a negative one is refused with a notice',
  { skip: skip || false, timeout: 600000 }, async () => {
    try {
      await ed.session.executeScript(`elements = []; selectedIds = []; historyStack.length = 0;
        updateCanvasSettings('resolution', 'custom'); _qlFlushChanges(); return true;`);
      await watchNotices();
      await typeInto('input-canvas-custom-w', '0');
      await typeInto('input-canvas-custom-h', '0');
      const size = () => ed.session.executeScript(`const c = document.getElementById('canvas');
        return { w: canvasSettings.customW, h: canvasSettings.customH, drawn: [c.style.width, c.style.height], notices: window.__qlNotices };`);
      assert.deepEqual(await size(), { w: 0, h: 0, drawn: ['1024px', '768px'], notices: [] });
      await typeInto('input-canvas-custom-w', '-5');
      await ed.waitFor('document.querySelector(".ql-toast")');
      const refused = await size();
      assert.deepEqual([refused.w, refused.h, refused.drawn], [0, 0, ['1024px', '768px']], 'a negative width changes nothing');
      assert.equal(refused.notices.length, 1, 'one notice');
      assert.equal(refused.notices[0][1], 'warning');
    } catch (e) {
      e.message += `\nhost log:\n${ed.log()}`;
      throw e;
    }
  });

test('a label\'s transparency keyed at 100 % with K over the timeline: the canvas shows it invisible and the slider shows 100 %',
  { skip: skip || false, timeout: 600000 }, async () => {
    try {
      const id = await freshElement('text', { text: 'Fade me' });
      // The transparency switched on, then the slider taken to its far end.
      const [bx, by] = await onScreen('input-opacityEnabled', 0.5, 0.5);
      x11('warp', String(bx), String(by));
      x11('button', '1', 'click');
      await ed.waitFor(`_findElement(${JSON.stringify(id)}).opacityEnabled === true && !document.getElementById('input-opacity').disabled`);
      // The slider pressed at its middle and dragged past its far end.
      const [sx, sy] = await onScreen('input-opacity', 0.5, 0.5);
      const [ex] = await onScreen('input-opacity', 0.98, 0.5);   // (its far end, within its box)
      x11('warp', String(sx), String(sy));
      x11('press', '1');
      // A hand's drag: the pointer goes there in steps, over time.
      for (let at = sx + 10; at < ex + 40; at += 10) {
        x11('move', String(at), String(sy));
        await sleep(30);
      }
      x11('release', '1');
      await ed.waitFor(`document.getElementById('opacity-value').textContent === '100%' && String(_findElement(${JSON.stringify(id)}).opacity) === '100'`);
      // The timeline opened by its button, and K pressed with the pointer over it.
      const [tx, ty] = await onScreen('btn-timeline', 0.5, 0.5);
      x11('warp', String(tx), String(ty));
      x11('button', '1', 'click');
      await ed.waitFor('!document.getElementById("timeline-panel").hidden && _tlPanelOpen() && !!getActiveAnim()');
      const [px, py] = await onScreen('timeline-panel', 0.5, 0.6);
      x11('warp', String(px), String(py));
      // Keys go to the timeline while the pointer is over it: K once the page has the pointer there.
      await ed.waitFor('document.getElementById("timeline-panel").matches(":hover")');
      x11('key', 'k');
      // The canvas shows the label invisible, and the slider its key.
      await ed.waitFor(`(getActiveAnim().tracks[${JSON.stringify(id)}] || {}).opacity !== undefined &&
        [document.getElementById('wrap-' + ${JSON.stringify(id)})].concat([...document.querySelectorAll('#wrap-' + ${JSON.stringify(id)} + ' *')])
          .some((n) => getComputedStyle(n).opacity === '0')`);
      await painted(ed);
      const out = await ed.session.executeScript(`const w = document.getElementById('wrap-' + arguments[0]);
        return { stored: _findElement(arguments[0]).opacity,
          invisible: [w].concat(Array.from(w.querySelectorAll('*'))).some((n) => getComputedStyle(n).opacity === '0'),
          slider: document.getElementById('input-opacity').value, readout: document.getElementById('opacity-value').textContent };`, [id]);
      assert.deepEqual(out, { stored: '', invisible: true, slider: '100', readout: '100%' });
    } catch (e) {
      e.message += `\nhost log:\n${ed.log()}`;
      throw e;
    }
  });
