// A saved design of many mixed elements, made and opened in the real editor: bench/editing and the
// end-to-end typing test share it.
//   await saveBigDesign(ed, name, count) makes the project `name` of `count` elements (count >= 1), saves it
//                                        and leaves it open with nothing selected; its ids in design order:
//                                        { ids, texts, floating } (texts: the text elements, floating: the one
//                                        floating button, null below 2 elements)
//   await screenBox(ed, display, selector) -> [x, y, w, h] of the node's box on the screen, once every view
//                                        has caught up with the changes
//   await onScreen(ed, display, selector, fx = 0.5, fy = 0.5) -> [x, y] of that point of the node's box on
//                                        the screen (fx, fy: fractions of its width and height), rounded
import assert from 'node:assert/strict';

import { windowOrigin } from './editor.mjs';

// Built in the page with the page's own createElement, so every record has the defaults a user's has. The
// design is a row of cards that wraps: each card a container of twelve elements in all (itself; a container
// holding a text, an input, a drop-down and a button; a list of two texts; an image, a text and a button),
// repeated until the count is reached; from 2 elements on the design's first element is a floating button.
const BUILD = `
  const count = arguments[0];
  // Each creation would select its element and draw the design again: held back until the design is whole.
  const select = window.selectElement;
  window.selectElement = () => {};
  const ids = [];
  const texts = [];
  let floating = null;
  try {
    elements = [];
    selectedIds = [];
    const add = (type, parentId, fields) => {
      if (ids.length >= count) return null;
      const rec = createElement(type, parentId);
      // Only what is asked for: items a type starts with (a list's, in some languages) go.
      elements = elements.filter((el) => el.parentId !== rec.id);
      Object.assign(rec, fields || {});
      ids.push(rec.id);
      if (type === 'text') texts.push(rec.id);
      return rec;
    };
    if (count === 1) add('text', null, { text: 'Text 1' });
    else floating = add('button', null, { text: 'Drag me', floating: true, floatTop: '560px', floatLeft: '1060px', width: '110px' }).id;
    for (let g = 0; ids.length < count; g++) {
      const card = add('container', null, { width: '270px', padding: 'p-2', flexChild: 'flex-none' });
      if (!card) break;
      const box = add('container', card.id, { padding: 'p-2' });
      if (box) {
        add('text', box.id, { text: 'Label ' + g });
        add('input', box.id, { placeholder: 'Field ' + g });
        add('select', box.id, { listItems: 'One\\nTwo\\nThree' });
        add('button', box.id, { text: 'Go ' + g });
      }
      const list = add('list', card.id);
      if (list) {
        add('text', list.id, { text: 'Item A' + g });
        add('text', list.id, { text: 'Item B' + g });
      }
      add('image', card.id, { width: '64px', height: '48px' });
      add('text', card.id, { text: 'Paragraph ' + g });
      add('button', card.id, { text: 'Button ' + g });
    }
  } finally {
    window.selectElement = select;
  }
  selectedIds = [];
  Object.assign(canvasSettings, { resolution: 'custom', customW: 1200, customH: 800, layout: 'flex-row', wrap: 'flex-wrap',
    items: 'items-start', gap: 'gap-4' });
  return { ids: elements.map((el) => el.id), texts, floating, doc: JSON.stringify({ version: 2, elements, canvasSettings }) };`;

export async function saveBigDesign(ed, name, count) {
  const built = await ed.session.executeScript(BUILD, [count]);
  assert.equal(built.ids.length, count, 'the design has as many elements as asked');
  assert.equal(await ed.session.executeScript('return _doNewWithName(arguments[0]);', [name]), true);
  assert.equal(await ed.session.executeScript('return _applyProjectData(arguments[0], arguments[1] + ".qui");', [built.doc, name]), true);
  assert.equal(await ed.session.executeScript('return saveProject();'), true);
  // Saved, and the save's working overlay no longer busy.
  await ed.waitFor(`!document.querySelector('.ql-working-overlay[aria-busy="true"]') && currentProjectName === ${JSON.stringify(name)} &&
    !_isDirty && elements.length === ${count}`);
  // The design is looked at from its top, as it opens.
  await ed.session.executeAsyncScript(`const done = arguments[arguments.length - 1];
    _canvasFocusRestore = null;
    requestAnimationFrame(() => { document.getElementById('canvas-container').scrollTop = 0; requestAnimationFrame(() => done(true)); });`);
  return { ids: built.ids, texts: built.texts, floating: built.floating };
}

export async function screenBox(ed, display, selector) {
  const [dx, dy] = windowOrigin(display);
  // Where the node is once every view shows what was last changed.
  await ed.waitFor('!_qlChangesPending()');
  const r = await ed.session.executeScript(`const n = document.querySelector(arguments[0]);
    if (!n) return null;
    const r = n.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];`, [selector]);
  assert.ok(r, `${selector} is on the page`);
  return [dx + r[0], dy + r[1], r[2], r[3]];
}

export async function onScreen(ed, display, selector, fx = 0.5, fy = 0.5) {
  const [x, y, w, h] = await screenBox(ed, display, selector);
  return [Math.round(x + w * fx), Math.round(y + h * fy)];
}
