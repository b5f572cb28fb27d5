// The component tree with real pointer drags in headless Chromium, in the real editor page: drops into,
// before and after a row (each one undo step), a drop onto a descendant refused without an indicator, three
// selected siblings dropped after the first staying together; folded inspector sections surviving a reload,
// and the inspector's scroll shadows.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { aim, settled } from '../page/browser.mjs';
import { editorShown, openEditorPage, whyNoEditorPage } from '../page/editor-browser.mjs';

const skip = whyNoEditorPage() ?? false;

let editor;
let page;
before(async () => {
  if (skip) return;
  editor = await openEditorPage({ viewport: { width: 1400, height: 1000 } });
  page = editor.page;
  await page.evaluate(() => {
    const tree = document.getElementById('component-tree-panel');
    tree.style.height = '420px';
  });
});
after(async () => {
  await editor?.close();
});

// box > a b c d e, other (a container), free.
async function fresh() {
  await page.evaluate(() => {
    document.getElementById('toast-container').replaceChildren();
    const make = (id, type, parentId) => {
      const entry = TOOLBOX_ITEMS.find((i) => i.type === type);
      return Object.assign({}, _deepCopy(entry.defaultProps), { id, type, parentId: parentId || null });
    };
    elements = [make('box', 'container'), ...['a', 'b', 'c', 'd', 'e'].map((id) => make(id, 'text', 'box')),
      make('other', 'container'), make('free', 'text')];
    selectedIds = []; lastTreeAnchorId = null; collapsedTreeNodes.clear(); historyStack = []; redoStack = [];
    renderCanvas(); renderComponentTree();
  });
}

const row = (id) => page.locator(`#tree-content .tree-node[data-tree-id="${id}"]`);
const order = () => page.evaluate(() => elements.map((el) => `${el.id}<${el.parentId || ''}`));
const children = (id) => page.evaluate((p) => elements.filter((el) => (el.parentId || null) === p).map((el) => el.id), id);

// Drags row `from` to the given height (0..1) of row `to`; `during` runs while the pointer is over it.
async function drag(from, to, fraction, during) {
  const a = await row(from).boundingBox();
  const b = await row(to).boundingBox();
  await aim(page, { x: a.x + 40, y: a.y + a.height / 2 }, `#tree-content .tree-node[data-tree-id="${from}"]`);
  await page.mouse.move(a.x + 40, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(a.x + 44, a.y + a.height / 2 + 4, { steps: 3 });
  await page.mouse.move(b.x + 40, b.y + b.height * fraction, { steps: 6 });
  await page.mouse.move(b.x + 42, b.y + b.height * fraction, { steps: 2 });
  const seen = during ? await during() : null;
  await page.mouse.up();
  return seen;
}

const indicator = () => page.evaluate(() => {
  const r = document.querySelector('.tree-drop-into, .tree-drop-before, .tree-drop-after');
  return r ? [r.getAttribute('data-tree-id'), [...r.classList].find((c) => c.startsWith('tree-drop-'))] : null;
});

test('drops into, before and after a row, each one undo step', { skip }, async () => {
  await fresh();
  // The indicator as it shows under the pointer.
  const shows = (want) => () => settled(indicator, want);
  assert.deepEqual(await drag('free', 'other', 0.5, shows(['other', 'tree-drop-into'])), ['other', 'tree-drop-into']);
  assert.deepEqual(await children('other'), ['free']);
  assert.equal(await page.evaluate(() => historyStack.length), 1);

  assert.deepEqual(await drag('free', 'c', 0.1, shows(['c', 'tree-drop-before'])), ['c', 'tree-drop-before']);
  assert.deepEqual(await children('box'), ['a', 'b', 'free', 'c', 'd', 'e']);

  // A text row has no "into": its middle below the half is "after".
  assert.deepEqual(await drag('a', 'd', 0.6, shows(['d', 'tree-drop-after'])), ['d', 'tree-drop-after']);
  assert.deepEqual(await children('box'), ['b', 'free', 'c', 'd', 'a', 'e']);
  assert.equal(await page.evaluate(() => historyStack.length), 3);
  await page.evaluate(() => undo());
  assert.deepEqual(await children('box'), ['a', 'b', 'free', 'c', 'd', 'e'], 'one drop is one undo step');
  assert.equal(await indicator(), null, 'the drag end clears the indicator');
  assert.deepEqual(editor.errors, []);
});

test('a drop onto its own descendant is refused and shows nothing', { skip }, async () => {
  await fresh();
  const before = await order();
  for (const fraction of [0.1, 0.5, 0.9]) {
    assert.equal(await drag('box', 'c', fraction, indicator), null);
  }
  assert.equal(await drag('box', 'box', 0.5, indicator), null, 'nor onto itself');
  assert.deepEqual(await order(), before);
  assert.equal(await page.evaluate(() => historyStack.length), 0);
});

test('three selected siblings dropped after the first of the others stay together, in order', { skip }, async () => {
  await fresh();
  await row('b').click();
  await row('d').click({ modifiers: ['Control'] });
  await row('e').click({ modifiers: ['Control'] });
  assert.deepEqual(await page.evaluate(() => selectedIds), ['b', 'd', 'e']);
  await drag('d', 'a', 0.8);
  assert.deepEqual(await children('box'), ['a', 'b', 'd', 'e', 'c']);
  // And dropped back after c, which is the only one not dragged that follows a.
  await drag('e', 'c', 0.8);
  assert.deepEqual(await children('box'), ['a', 'c', 'b', 'd', 'e']);
  assert.equal(await page.evaluate(() => historyStack.length), 2);
});

// Selected on the canvas, an element whose row lies outside the tree's view brings its row into view, down
// and back up.
test('a click on the canvas scrolls the tree to the selected element\'s row', { skip }, async () => {
  await page.evaluate(() => {
    elements = Array.from({ length: 40 }, (_, i) => Object.assign({}, _deepCopy(TOOLBOX_ITEMS.find((e) => e.type === 'text').defaultProps),
      { id: 't' + i, type: 'text', text: 'Row ' + i, parentId: null }));
    selectedIds = []; lastTreeAnchorId = null; collapsedTreeNodes.clear(); historyStack = []; redoStack = [];
    renderCanvas(); renderComponentTree(); _qlFlushChanges();
    document.getElementById('tree-content').scrollTop = 0;
  });
  const inView = (id) => page.evaluate((i) => {
    const box = document.getElementById('tree-content').getBoundingClientRect();
    const r = document.querySelector(`#tree-content .tree-node[data-tree-id="${i}"]`).getBoundingClientRect();
    return r.top >= box.top - 1 && r.bottom <= box.bottom + 1;
  }, id);
  assert.equal(await inView('t39'), false, 'the last row starts out of view');
  for (const id of ['t39', 't0']) {
    const wrapper = page.locator('#wrap-' + id);
    await wrapper.scrollIntoViewIfNeeded();
    const b = await wrapper.boundingBox();
    const at = await aim(page, { x: b.x + Math.min(b.width / 3, 24), y: b.y + b.height / 2 }, '#wrap-' + id);
    await page.mouse.click(at.x, at.y);
    // The tree shows the row selected, once it has drawn all that changed.
    await page.waitForSelector(`#tree-content .tree-node.tree-selected[data-tree-id="${id}"]`);
    await page.waitForFunction(() => !_qlChangesPending());
    assert.equal(await inView(id), true, `the row of ${id} is in view`);
  }
  assert.deepEqual(editor.errors, []);
});

// The arrows in the tree move the selection; the canvas then draws the grips on the element now selected
// and takes them from the one before.
test('the arrows in the tree move the grips on the canvas with the selection', { skip }, async () => {
  await fresh();
  await row('box').click();
  const grips = () => page.evaluate(() => [...document.querySelectorAll('#canvas-content .resize-handles-container')]
    .map((n) => n.closest('.element-wrapper').id));
  assert.deepEqual(await settled(grips, ['wrap-box']), ['wrap-box']);
  await page.keyboard.press('ArrowDown');
  assert.deepEqual(await settled(grips, ['wrap-a']), ['wrap-a']);
  await page.keyboard.press('ArrowDown');
  assert.deepEqual(await settled(grips, ['wrap-b']), ['wrap-b']);
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('data-tree-id')), 'b', 'the focus stays in the tree');
  assert.deepEqual(editor.errors, []);
});

test('folded inspector sections stay folded after a reload', { skip }, async () => {
  await fresh();
  await row('a').click();
  const head = page.locator('#section-typography > .ql-insp-head');
  await head.click();
  const folded = () => page.evaluate(() => {
    const s = document.getElementById('section-typography');
    return [s.classList.contains('collapsed'), s.querySelector('.ql-insp-body').getBoundingClientRect().height];
  });
  // The section as shown once it has folded.
  assert.deepEqual(await settled(folded, [true, 0]), [true, 0]);
  assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('quorlin_inspector_collapsed'))), ['section-typography']);

  await page.reload();
  await editorShown(page, { welcome: true });
  await page.evaluate(() => { document.querySelectorAll('.ql-dialog-backdrop, #splash-overlay').forEach((n) => { n.hidden = true; }); });
  await fresh();
  await row('a').click();
  assert.deepEqual(await folded(), [true, 0]);
  await head.click();
  const open = await settled(() => page.evaluate(() => {
    const s = document.getElementById('section-typography');
    const body = s.querySelector('.ql-insp-body');
    return [s.classList.contains('collapsed'), body.style.height, body.getBoundingClientRect().height > 50];
  }), [false, '', true]);
  assert.deepEqual(open, [false, '', true]);
  assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('quorlin_inspector_collapsed'))), []);

  // The scroll shadows: the top one while scrolled down, the bottom one while more lies below.
  // The shadows follow the scroll once its event has come.
  const shadows = async (top, want) => {
    await page.evaluate((y) => { document.getElementById('properties-panel').scrollTop = y; }, top);
    return settled(() => page.evaluate(() => ['insp-shadow-top', 'insp-shadow-bottom']
      .map((id) => document.getElementById(id).classList.contains('ql-shadow-on'))), want);
  };
  assert.deepEqual(await shadows(0, [false, true]), [false, true]);
  assert.deepEqual(await shadows(200, [true, true]), [true, true]);
  assert.deepEqual(await shadows(1e6, [true, false]), [true, false]);
});
