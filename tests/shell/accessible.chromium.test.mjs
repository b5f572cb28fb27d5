// The frame's fields and buttons have accessible names, in Chromium (the real window repeats the main
// states in tests/e2e/shell-input.test.mjs): axe-core's critical rules find nothing on the idle editor,
// with each component type selected, with the flow panel (and a node's fields), the timeline and the
// export dialog open; with every hidden part of the frame shown, every field, select and button is named;
// the component tree is a tree only while it has rows, and its fold buttons say what they do.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { AXE_CRITICAL, AXE_NAMES_EVERYWHERE, axeSource } from '../page/axe.mjs';
import { openEditorPage, whyNoEditorPage } from '../page/editor-browser.mjs';
import { CASE_MS, pointOn } from '../page/browser.mjs';

const skip = whyNoEditorPage();
const opts = { skip: skip || false, timeout: CASE_MS };
let ed;
let page;

before(async () => {
  if (skip) return;
  ed = await openEditorPage();
  page = ed.page;
  await page.addScriptTag({ content: axeSource() });
});
after(async () => { await ed?.close(); });

const critical = () => page.evaluate(AXE_CRITICAL);

test('the component tree: no tree role without rows, fold buttons named in the editor\'s language', opts, async () => {
  assert.equal(await page.evaluate(() => [elements.length, document.getElementById('tree-content').getAttribute('role')].join()), '0,');
  const tree = await page.evaluate(() => {
    const box = createElement('container');
    createElement('button', box.id);
    selectElement(null);
    renderComponentTree();
    const fold = document.querySelector(`#tree-content .tree-node[data-tree-id="${box.id}"] .tree-fold`);
    const named = [document.getElementById('tree-content').getAttribute('role'), fold.getAttribute('aria-label')];
    fold.click();
    const folded = document.querySelector(`#tree-content .tree-node[data-tree-id="${box.id}"] .tree-fold`).getAttribute('aria-label');
    document.getElementById('tree-filter').value = 'no such id';
    renderComponentTree();
    const filteredOut = document.getElementById('tree-content').getAttribute('role');
    document.getElementById('tree-filter').value = '';
    collapsedTreeNodes.clear();
    renderComponentTree();
    return [...named, folded, filteredOut, t('inspector.tree.fold'), t('inspector.tree.unfold')];
  });
  assert.deepEqual(tree.slice(0, 4), ['tree', tree[4], tree[5], null]);
  assert.deepEqual(await critical(), []);
  assert.deepEqual(ed.errors, []);
});

test('axe-core\'s critical rules find nothing on the idle editor and with each component type selected', opts, async () => {
  await page.evaluate(() => { elements.length = 0; selectElement(null); renderCanvas(); renderComponentTree(); });
  assert.deepEqual(await critical(), [], 'the idle editor');
  const types = await page.evaluate(() => TOOLBOX_ITEMS.map((i) => i.type));
  assert.equal(types.length, 26);
  const found = {};
  for (const type of types) {
    const id = await page.evaluate((t) => { const rec = createElement(t); selectElement(rec.id); return rec.id; }, type);
    // The form as it shows the element.
    await page.waitForFunction((i) => document.getElementById('input-element-id').value === i, id);
    const violations = await critical();
    if (violations.length) found[type] = violations;
  }
  assert.deepEqual(found, {});
  assert.deepEqual(ed.errors, []);
});

test('axe-core\'s critical rules find nothing with the flow panel and a node\'s fields, the timeline, the export dialog', opts, async () => {
  await page.evaluate(() => { if (!flowState.active) toggleFlowMode(); });
  await page.waitForFunction(() => typeof _flowEditor !== 'undefined' && _flowEditor);
  await page.locator('#flow-editor').waitFor();
  assert.deepEqual(await critical(), [], 'the flow panel');
  const id = await page.evaluate(() => {
    _flowApplyView({ x: 0, y: 0, zoom: 1 });
    return addFlowNode('Action_UI_SetText', 320, 80, { elementId: 'title', text: 'Hello' });
  });
  const at = await pointOn(page, `#node-${id} .flow-node-header`);
  await page.mouse.click(at.x, at.y);
  await page.locator('#flow-inspector [data-flow-key="text"]').waitFor();
  assert.deepEqual(await critical(), [], 'the flow panel with a node selected');
  await page.evaluate(() => toggleFlowMode());

  await page.evaluate(() => toggleTimelineMode());
  await page.locator('#tl-duration').waitFor();
  assert.deepEqual(await critical(), [], 'the timeline');
  await page.evaluate(() => toggleTimelineMode());

  await page.evaluate(() => openExportModal('html'));
  await page.locator('#export-code').waitFor();
  assert.deepEqual(await critical(), [], 'the export dialog');
  await page.evaluate(() => closeExportModal());
  assert.deepEqual(ed.errors, []);
});

test('with every hidden part of the frame shown, every field, select and button has a name', opts, async () => {
  assert.deepEqual(await page.evaluate(AXE_NAMES_EVERYWHERE), []);
});
