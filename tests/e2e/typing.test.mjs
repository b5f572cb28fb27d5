// Typing into the inspector of a big design in the real editor under a virtual display, by real X keys: 40
// keys at 50 a second into a text's content, then at once a press on another element of the canvas. Every
// key reaches the element's record, and none the element pressed. When each key cost a drawing of the whole
// canvas, a queue of keys formed, the press was handled ahead of it and moved the focus to the canvas, and
// the keys behind it were lost; a key still costs more than 20 ms on a busy machine, so the keys typed before
// the press are also given back to their field. A pointer over an element and a press on it repaint only around
// it (XDamage), not the whole canvas column; a drag of a floating element too, also when the magnet's centre
// guide shows and hides or the element goes past the canvas's edge, and the inspector shows where it rests while
// the button is still down. The first edit of a session repaints no more than what it changed; Delete and Ctrl+Z
// repaint around the element, never the whole canvas column.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { inputSession } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { onScreen, saveBigDesign, screenBox } from './big-design.mjs';
import { missingTools, pressablePoint, startEditor, until } from './editor.mjs';

const skip = missingTools();
let display;
let ed;
let session;
let design;
before(async () => {
  if (skip) return;
  display = await startXvfb();
  ed = await startEditor({ display });
  await ed.waitFor('window._canvasReady && window._welcomeShown && window._qlLaterLoaded && typeof _doNewWithName === "function"',
    { timeoutMs: 60000 });
  await ed.session.executeScript(`_dismissWelcomeModal();
    for (const id of ['welcome-modal', 'splash-overlay']) document.getElementById(id).hidden = true;
    window.__qlErrors = [];
    window.addEventListener('error', (e) => window.__qlErrors.push(String(e.message)));
    return true;`);
  session = await inputSession(display);
});
after(async () => {
  session?.stop();
  await ed?.stop();
  await display?.stop();
});

// The screen point of an element (fx, fy: fractions of its box) once every view shows what was last changed
// and a user could press it there: shown, enabled, nothing over it.
async function pressable(selector, fx = 0.5, fy = 0.5) {
  await ed.waitFor('!_qlChangesPending()');
  return pressablePoint(ed, display, selector, { fx, fy });
}

// The element `id` is selected alone, and its selection box shows it.
const selectedAlone = (id) => `selectedIds.length === 1 && selectedIds[0] === ${JSON.stringify(id)} &&
  document.getElementById('selection-box')?.dataset.targetId === ${JSON.stringify(id)}`;

// A press on the left part of an element: a selected element's marker and grips lie at its centre and edges.
async function press(selector) {
  const [x, y] = await pressable(selector, 0.15, 0.5);
  await session.send(`move ${x} ${y}`);
  await session.quiet(200);
  await session.send('press 1');
  await session.send('release 1');
}

test('the first edit of a session repaints what it changed, not the whole window', { skip: skip || false, timeout: 600000 }, async () => {
  design = await saveBigDesign(ed, 'Typing', 300);
  const id = design.texts[3];
  await press('#wrap-' + id);
  await ed.waitFor(selectedAlone(id));
  await session.quiet(400);
  // The undo button's colours for a step to take back were first shown then, and the utility-class engine
  // wrote its sheet again for them: the whole page was styled and painted again (450 ms at 1,000 elements).
  const at = await session.send('key Delete');
  await ed.waitFor(`!_findElement(${JSON.stringify(id)}) && !document.getElementById('btn-undo').disabled`);
  await session.quiet(500);
  const whole = session.draws(at).filter((d) => d.x <= 0 && d.w >= 1900 && d.h >= 1000).map((d) => `${d.x},${d.y} ${d.w}x${d.h}`);
  await session.send('key ctrl+z');
  await ed.waitFor(`!!_findElement(${JSON.stringify(id)}) && !!document.getElementById('wrap-' + ${JSON.stringify(id)})`);
  assert.deepEqual(whole, []);
});

test('40 keys typed at 50 a second into a text\'s content of a 300-element design, then a press on another element: all 40 reach the record',
  { skip: skip || false, timeout: 600000 }, async () => {
    try {
      if (!design) design = await saveBigDesign(ed, 'Typing', 300);
      // The other element is in the next card, which the text growing over a second line does not move.
      const [text, , , , other] = design.texts;
      await press('#wrap-' + text);
      await ed.waitFor(selectedAlone(text));
      const [fx, fy] = await pressable('#input-text');
      await session.send(`move ${fx} ${fy}`);
      await session.send('press 1');
      await session.send('release 1');
      await ed.waitFor('document.activeElement === document.getElementById("input-text")');
      await session.send('key ctrl+End');
      await session.quiet(300);
      const before = await ed.session.executeScript('return _findElement(arguments[0]).text;', [text]);
      const otherBefore = await ed.session.executeScript('return _findElement(arguments[0]).text;', [other]);
      // The pointer waits over the other element, so the press follows the last key at once.
      const [ox, oy] = await pressable('#wrap-' + other, 0.15, 0.5);
      await session.send(`move ${ox} ${oy}`);
      const typed = 'abcdefghijklmnopqrstuvwxyzabcdefghijklmn';
      const start = await session.send(`type ${typed} 20`);
      while (session.inputs(start).filter((e) => e.text.startsWith('key')).length < typed.length) await new Promise((r) => setTimeout(r, 2));
      await session.send('press 1');
      await session.send('release 1');
      await ed.waitFor(`selectedIds.length === 1 && selectedIds[0] === ${JSON.stringify(other)}`);
      // On a busy machine the keys behind the press land one by one for seconds, with pauses between their
      // drawings: the canvas shows the whole text once the last has landed (if one never does, the record tells).
      await ed.waitFor(`document.getElementById('wrap-' + ${JSON.stringify(text)}).textContent.includes(${JSON.stringify(typed)})`)
        .catch(() => {});
      await session.quiet(500);
      const out = await ed.session.executeScript(`return { text: _findElement(arguments[0]).text, other: _findElement(arguments[1]).text,
        errors: window.__qlErrors };`, [text, other]);
      // Every typed key is in the record, in order; the element pressed gets none of them.
      assert.deepEqual({ text: out.text, other: out.other }, { text: before + typed, other: otherBefore });
      assert.deepEqual(out.errors, []);
      // The canvas shows what the record holds.
      assert.equal(await ed.session.executeScript('return document.getElementById("wrap-" + arguments[0]).textContent.includes(arguments[1]);',
        [text, typed]), true);
    } catch (e) {
      e.message += `\nhost log:\n${ed.log()}`;
      throw e;
    }
  });

// What the server draws from `from` until nothing more is drawn, as rectangles of the screen.
async function drawnAfter(from) {
  await session.quiet(400);
  return session.draws(from);
}

// A filter of drawings down to those that cover the whole canvas column, as "x,y wxh".
async function wholeCanvasColumn() {
  const [left, top] = await onScreen(ed, display, '#canvas-container', 0, 0);
  const [right, bottom] = await onScreen(ed, display, '#canvas-container', 1, 1);
  return (draws) => draws.filter((d) => d.h >= (bottom - top) * 0.9 && d.x <= left && d.x + d.w >= right)
    .map((d) => `${d.x},${d.y} ${d.w}x${d.h}`);
}

test('a pointer over an element and a press on it repaint around it, never the whole canvas column',
  { skip: skip || false, timeout: 600000 }, async () => {
    if (!design) design = await saveBigDesign(ed, 'Typing', 300);
    const [, , first, second] = design.texts;
    await press('#wrap-' + first);
    await ed.waitFor(selectedAlone(first));
    await session.quiet(400);
    // Showing the hover outline or the selection's boxes once took the overlay out of the layout or put it
    // back, and the whole canvas column was painted again for it (a frame of 100 ms at 1,000 elements).
    const tall = await wholeCanvasColumn();
    const [x, y] = await pressable('#wrap-' + second, 0.15, 0.5);
    const moved = await session.send(`move ${x} ${y}`);
    await ed.waitFor(`document.getElementById('hover-box').dataset.targetId === ${JSON.stringify(second)}`);
    assert.deepEqual(tall(await drawnAfter(moved)), [], 'the hover outline is drawn in place');
    const pressed = await session.send('press 1');
    await session.send('release 1');
    await ed.waitFor(selectedAlone(second));
    assert.deepEqual(tall(await drawnAfter(pressed)), [], 'the new selection is drawn in place');
    assert.equal(await ed.session.executeScript(`return getComputedStyle(document.getElementById('selection-box')).visibility;`),
      'visible', 'the selection box shows');
  });

test('a press on an element only focuses it; its hover outline leaves with the pointer, also after the press drew it again',
  { skip: skip || false, timeout: 600000 }, async () => {
    if (!design) design = await saveBigDesign(ed, 'Typing', 300);
    const [, , , , , first] = design.texts;
    await ed.session.executeScript(`window.__presses = [];
      document.addEventListener('mousedown', (e) => { window.__presses.push(e.defaultPrevented); });
      return true;`);
    await press('#wrap-' + first);
    await ed.waitFor(selectedAlone(first));
    await session.quiet(300);
    // The browser's own handling of the press held its release back by 10-15 ms at 1,000 elements.
    assert.deepEqual(await ed.session.executeScript('return [window.__presses, document.activeElement.id, String(getSelection().type)];'),
      [[true], 'wrap-' + first, 'None']);
    // The press drew the element again under the pointer: leaving the canvas for the toolbox put no end to
    // its hover, and once a tile had added an element, the outline showed on it with the pointer far away.
    const [tx, ty] = await pressable('#toolbox [data-ql-type="text"]');
    await session.send(`move ${tx} ${ty}`);
    await session.quiet(300);
    await session.send('press 1');
    await session.send('release 1');
    await ed.waitFor(`selectedIds.length === 1 && selectedIds[0] !== ${JSON.stringify(first)}`);
    await session.quiet(300);
    const seen = await ed.session.executeScript(`return [window._hoveredElId, document.getElementById('hover-box').classList.contains('visible')];`);
    await session.send('key ctrl+z');
    await ed.waitFor(`elements.length === ${design.ids.length}`);
    assert.deepEqual(seen, [null, false]);
  });

test('dragging a floating element by its handle is drawn in place, and the inspector\'s position fields follow while the button is down',
  { skip: skip || false, timeout: 600000 }, async () => {
    if (!design) design = await saveBigDesign(ed, 'Typing', 300);
    const id = design.floating;
    await ed.session.executeScript('selectElement(arguments[0]); _qlFlushChanges(); return true;', [id]);
    await ed.waitFor(`document.getElementById('drag-handle').classList.contains('visible')`);
    const tall = await wholeCanvasColumn();
    const [x, y] = await pressable('#drag-handle');
    await session.send(`move ${x} ${y}`);
    await session.quiet(300);
    const before = await ed.session.executeScript('return _findElement(arguments[0]).floatLeft;', [id]);
    await session.send('press 1');
    // A frame that showed the moved wrapper and the inspector's new position fields together was painted
    // as both whole columns (about 100 ms a frame at 1,000 elements).
    const start = await session.send(`glide ${x - 124} ${y} 60 8`);
    while (session.inputs(start).filter((e) => e.text.startsWith('move')).length < 60) await new Promise((r) => setTimeout(r, 5));
    await session.quiet(300);
    const during = tall(session.draws(start));
    // The drag's place is a draft the design takes when the drag ends: the wrapper and the inspector show it.
    const resting = await ed.session.executeScript(`return [document.getElementById('wrap-' + arguments[0]).style.left,
      document.getElementById('input-floatLeft').value, _findElement(arguments[0]).floatLeft];`, [id]);
    await session.send('release 1');
    await session.quiet(300);
    assert.deepEqual(during, [], 'the drag is drawn in place');
    assert.notEqual(resting[0], before, 'the element moved');
    assert.equal(resting[1], resting[0], 'the inspector shows where the element rests while the button is still down');
    assert.equal(resting[2], before, 'the design takes the place when the drag ends, not before');
    await ed.waitFor(`_findElement(${JSON.stringify(id)}).floatLeft === ${JSON.stringify(resting[0])}`);
    assert.equal(await ed.session.executeScript(`return document.getElementById('wrap-' + arguments[0]).style.left;`, [id]), resting[0]);
  });

test('dragging an element past the canvas\'s right edge is drawn in place, and back',
  { skip: skip || false, timeout: 600000 }, async () => {
    if (!design) design = await saveBigDesign(ed, 'Typing', 300);
    const id = design.floating;
    await press('#wrap-' + id);
    await ed.waitFor(`selectedIds[0] === ${JSON.stringify(id)} && document.getElementById('drag-handle').classList.contains('visible')`);
    const tall = await wholeCanvasColumn();
    const [x, y] = await pressable('#drag-handle');
    // Far enough that the element's right edge passes the edge of the area the canvas scrolls over.
    const past = await ed.session.executeScript(`const w = document.getElementById('wrap-' + arguments[0]).getBoundingClientRect();
      const c = document.getElementById('canvas-container').getBoundingClientRect();
      return Math.round(c.right - w.right + 80);`, [id]);
    const glide = async (to) => {
      const at = await session.send(`glide ${to} ${y} 40 8`);
      while (session.inputs(at).filter((e) => e.text.startsWith('move')).length < 40) await new Promise((r) => setTimeout(r, 5));
      await session.quiet(300);
    };
    await session.send(`move ${x} ${y}`);
    await session.quiet(300);
    await session.send('press 1');
    const start = await session.send(`move ${x + 4} ${y}`);
    await glide(x + past);
    const out = await ed.session.executeScript(`const c = document.getElementById('canvas-container'); return c.scrollWidth > c.clientWidth;`);
    await glide(x);
    const during = tall(session.draws(start));
    await session.send('release 1');
    await session.quiet(300);
    assert.equal(out, true, 'the element went past the edge');
    // A scroll bar that came and went with it laid the canvas out again and painted the whole column.
    assert.deepEqual(during, [], 'the drag is drawn in place');
  });

test('with the magnet on, a drag across the canvas centre shows and hides the centre guide in place',
  { skip: skip || false, timeout: 600000 }, async () => {
    if (!design) design = await saveBigDesign(ed, 'Typing', 300);
    const id = design.floating;
    await press('#btn-inspector-snap');
    await ed.waitFor('document.getElementById("btn-inspector-snap").getAttribute("aria-pressed") === "true" && _snapEnabled === true');
    // The pointer goes back over the canvas: the selection's handle hides while it is over the inspector.
    const [wx, wy] = await pressable('#wrap-' + id);
    await session.send(`move ${wx} ${wy}`);
    await ed.waitFor(`!document.getElementById('canvas-container').classList.contains('inspector-focus')`);
    await ed.session.executeScript('selectElement(arguments[0]); _qlFlushChanges(); return true;', [id]);
    await ed.waitFor(`document.getElementById('drag-handle').classList.contains('visible')`);
    const tall = await wholeCanvasColumn();
    const [x, y] = await pressable('#drag-handle');
    // Where the element's centre meets the canvas's: the glide goes well past it.
    const across = await ed.session.executeScript(`const w = document.getElementById('wrap-' + arguments[0]).getBoundingClientRect();
      const c = document.getElementById('canvas').getBoundingClientRect();
      return Math.round((w.left + w.width / 2) - (c.left + c.width / 2));`, [id]);
    const guide = 'const g = document.getElementById("pos-drag-guide-v"); return !!g && g.offsetParent !== null && getComputedStyle(g).visibility === "visible";';
    await session.send(`move ${x} ${y}`);
    await session.quiet(300);
    await session.send('press 1');
    // To the centre, where the guide shows, and on past it, where it hides. A busy machine hands the page
    // fewer, further moves, so the glide rests on the centre rather than only crossing it.
    const start = await session.send(`glide ${x - across} ${y} 40 8`);
    while (session.inputs(start).filter((e) => e.text.startsWith('move')).length < 40) await new Promise((r) => setTimeout(r, 5));
    await session.quiet(300);
    const atCentre = await ed.session.executeScript(guide);
    const past = await session.send(`glide ${x - across - 120} ${y} 40 8`);
    while (session.inputs(past).filter((e) => e.text.startsWith('move')).length < 40) await new Promise((r) => setTimeout(r, 5));
    await session.quiet(300);
    const pastCentre = await ed.session.executeScript(guide);
    const during = tall(session.draws(start));
    await session.send('release 1');
    await session.quiet(300);
    await press('#btn-inspector-snap');
    await ed.waitFor('document.getElementById("btn-inspector-snap").getAttribute("aria-pressed") === "false" && _snapEnabled === false');
    assert.equal(atCentre, true, 'the centre guide shows at the centre');
    assert.equal(pastCentre, false, 'the centre guide hides past it');
    // A guide taken out of the layout and put back made the web view paint the whole canvas column again.
    assert.deepEqual(during, [], 'the guide is drawn in place');
  });

test('Delete by its key and Ctrl+Z repaint around the element, never the whole canvas column, from the first edit of a session on',
  { skip: skip || false, timeout: 600000 }, async () => {
    if (!design) design = await saveBigDesign(ed, 'Typing', 300);
    const id = design.texts[5];
    const whole = await wholeCanvasColumn();
    const [x, y, w, h] = await screenBox(ed, display, '#wrap-' + id);
    const overElement = (d) => d.x < x + w && d.x + d.w > x && d.y < y + h && d.y + d.h > y;
    // The element's card keeps its size, so nothing beyond it moves. The undo buttons, the unsaved mark and
    // the undo notice, drawn with the canvas's frame, once made it repaint the box around them all.
    const key = async (name, done) => {
      const at = await session.send(`key ${name}`);
      await ed.waitFor(done);
      // A busy machine can paint later than a quiet spell: the element's repaint is waited for first.
      await until(`the repaint after ${name}`, () => session.draws(at).some(overElement), { timeoutMs: 20000 });
      await session.quiet(500);
      return whole(session.draws(at));
    };
    for (const round of ['first', 'second']) {
      await press('#wrap-' + id);
      await ed.waitFor(`selectedIds[0] === ${JSON.stringify(id)}`);
      await session.quiet(400);
      assert.deepEqual(await key('Delete', `!_findElement(${JSON.stringify(id)})`), [], `the ${round} Delete`);
      assert.deepEqual(await key('ctrl+z', `!!_findElement(${JSON.stringify(id)})`), [], `the ${round} Ctrl+Z`);
    }
  });
