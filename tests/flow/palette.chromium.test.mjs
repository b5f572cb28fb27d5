// The flow palette in headless Chromium with real drag and drop: a palette item dropped inside two nested
// groups becomes a member of the inner one, as one undo step; two double-clicks on an item put two nodes
// near the middle of the view, not on top of each other; inside a sub-flow a sub-flow node is refused
// from the palette and from a paste, with the notice Ctrl+N gives. A screenshot of the palette is kept.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repo } from '../page/jsdom-page.mjs';
import { settled, until } from '../page/browser.mjs';
import { flowShown, openFlowBrowser, whyNoFlowBrowser } from './flow-browser.mjs';

const artifacts = path.join(repo, 'tests', 'artifacts');
const skip = whyNoFlowBrowser();

let flow;
let page;
let errors = [];

before(async () => {
  if (skip) return;
  flow = await openFlowBrowser();
  ({ page, errors } = flow);
  await page.waitForFunction(() => document.querySelector('#flow-palette .flow-palette-item'));
});
after(async () => { await flow?.close(); });

// The graph as drawn: every node where its record is, every cable on its dots.
const shown = () => flowShown(page);
// The nodes the flow area shows, and the notices.
const nodesShown = () => page.evaluate(() => document.querySelectorAll('#flow-editor .drawflow-node').length);
const toastsShown = () => page.evaluate(() => [...document.querySelectorAll('#toast-container > *')].map((t) => t.textContent.trim()));

async function fresh() {
  await page.evaluate(() => {
    __flow.reset();
    _flowApplyView({ x: 0, y: 0, zoom: 1 });
    if (flowState.chromeVisible === false) toggleFlowChrome();
    const input = document.getElementById('flow-palette-filter');
    input.value = '';
    input.dispatchEvent(new Event('input'));
  });
  await shown();
}

test('a palette item dragged into the inner of two nested groups joins it, as one undo step', { skip: skip || false }, async () => {
  await fresh();
  const ids = await page.evaluate(() => {
    // Around the middle of the area between the palette and the inspector.
    const r = document.getElementById('flow-editor').getBoundingClientRect();
    const m = _flowClientToInternal(r.left + r.width / 2, r.top + r.height / 2);
    const a = __flow.node('Event_OnInit', m.x - 160, m.y - 200, [], ['flow_out']);
    const b = __flow.node('Action_ConsoleLog', m.x - 120, m.y - 60, ['flow_in', 'text'], ['flow_out']);
    const inner = __flow.group('Inner', [b]);
    const outer = __flow.group('Outer', [a, inner]);
    _flowRecalculateAllBoxes();
    historyStack = []; redoStack = []; saveHistoryState();
    return { a, b, inner, outer };
  });
  await shown();
  const box = async (sel) => page.locator(sel).first().boundingBox();
  const inner = await box(`#node-${ids.inner}`);
  const outer = await box(`#node-${ids.outer}`);
  assert.ok(inner && outer && outer.width > inner.width, 'nested groups are drawn');
  // A point inside the inner group's body, below its member.
  const target = { x: inner.x + inner.width - 12, y: inner.y + inner.height - 10 };
  const item = page.locator('.flow-palette-item[data-type="Control_Branch"]');
  await item.scrollIntoViewIfNeeded();
  const before = await page.evaluate(() => JSON.stringify(_flowEditor.export()));
  const count = await nodesShown();
  await item.dragTo(page.locator('#flow-editor'), { targetPosition: { x: target.x - (await box('#flow-editor')).x, y: target.y - (await box('#flow-editor')).y } });
  assert.equal(await settled(nodesShown, count + 1), count + 1, 'the new node shows');
  await shown();
  const made = await page.evaluate(() => Object.values(_flowEditor.drawflow.drawflow.Home.data).filter((n) => n.name === 'Control_Branch').map((n) => n.id));
  assert.equal(made.length, 1, 'one node made');
  const id = String(made[0]);
  assert.equal(await page.evaluate((i) => _flowChildToContainer.get(i), id), String(ids.inner), 'member of the inner group');
  const where = await page.evaluate((i) => { const n = _flowEditor.drawflow.drawflow.Home.data[i]; return [n.pos_x, n.pos_y]; }, id);
  const expected = await page.evaluate(([x, y]) => _flowClientToInternal(x, y), [target.x, target.y]);
  assert.ok(Math.abs(where[0] - expected.x) < 2 && Math.abs(where[1] - expected.y) < 2, `${where} at the drop point ${JSON.stringify(expected)}`);
  assert.ok(await page.evaluate(() => historyStack.length) <= 2, 'one step');
  await page.evaluate(() => undo());
  await shown();
  assert.equal(await page.evaluate(() => JSON.stringify(_flowEditor.export())), before, 'one undo takes node and membership back');
  assert.deepEqual(errors, []);
});

test('two double-clicks on a palette item place two nodes near the middle of the view, not on top of each other', { skip: skip || false }, async () => {
  await fresh();
  await page.evaluate(() => _flowApplyView({ x: -300, y: 120, zoom: 1.5 }));
  await shown();
  const item = page.locator('.flow-palette-item[data-type="Data_Math"]');
  await item.scrollIntoViewIfNeeded();
  await item.dblclick();
  await item.dblclick();
  assert.equal(await settled(nodesShown, 2), 2, 'two nodes show');
  await shown();
  const nodes = await page.evaluate(() => Object.values(_flowEditor.drawflow.drawflow.Home.data).map((n) => [n.pos_x, n.pos_y]));
  assert.equal(nodes.length, 2);
  assert.notDeepEqual(nodes[0], nodes[1]);
  const area = await page.locator('#flow-editor').boundingBox();
  const middle = await page.evaluate(([x, y]) => _flowClientToInternal(x, y), [area.x + area.width / 2, area.y + area.height / 2]);
  for (const [x, y] of nodes) {
    assert.ok(Math.abs(x + 80 - middle.x) <= 21 && Math.abs(y + 30 - middle.y) <= 21, `${x},${y} near ${JSON.stringify(middle)}`);
  }
  // Both show in the view.
  for (const id of await page.evaluate(() => Object.keys(_flowEditor.drawflow.drawflow.Home.data))) {
    const b = await page.locator(`#node-${id}`).boundingBox();
    assert.ok(b.x > area.x && b.y > area.y && b.x + b.width < area.x + area.width && b.y + b.height < area.y + area.height, 'inside the view');
  }
  assert.deepEqual(errors, []);
});

test('the palette reads: headers, labels not clipped, badges; filtering by typing', { skip: skip || false }, async () => {
  await fresh();
  const clipped = await page.evaluate(() => [...document.querySelectorAll('.flow-palette-label')]
    .filter((l) => l.offsetParent && (l.scrollWidth > l.clientWidth + 1)).map((l) => l.textContent));
  assert.deepEqual(clipped, []);
  await page.click('#flow-palette-filter');
  await page.keyboard.type('websocket');
  const shown = await page.evaluate(() => [...document.querySelectorAll('#flow-palette-items > *')].filter((e) => !e.hidden && e.offsetParent).map((e) => e.textContent));
  const [events, network] = await page.evaluate(() => [t('flow.section.events'), t('flow.section.network')].map((s) => s.toUpperCase()));
  assert.ok(shown.includes(events) && shown.includes(network) && shown.includes('WebSocket Server Start'), shown.join('|'));
  assert.ok(!shown.includes(await page.evaluate(() => t('flow.section.control').toUpperCase())), 'other sections hide');
  await page.keyboard.press('Enter');
  assert.notEqual(await page.evaluate(() => document.activeElement && document.activeElement.id), 'flow-palette-filter', 'Enter leaves the filter');
  await page.fill('#flow-palette-filter', '');
  await page.dispatchEvent('#flow-palette-filter', 'input');
  fs.mkdirSync(artifacts, { recursive: true });
  await page.locator('#flow-panel').screenshot({ path: path.join(artifacts, 'flow-palette-chromium.png') });
  assert.deepEqual(errors, []);
});

test('the list is one Tab stop: the arrows, Home and End move among the shown items, Enter adds one as a double click does',
  { skip: skip || false }, async () => {
    await fresh();
    const focused = () => page.evaluate(() => {
      const a = document.activeElement;
      return a && a.classList.contains('flow-palette-item') ? a.dataset.type : a && a.id;
    });
    const stops = () => page.evaluate(() => [...document.querySelectorAll('#flow-palette-items [tabindex="0"]')].map((e) => e.dataset.type));
    await page.click('#flow-palette-filter');
    await page.keyboard.type('timer');
    const shown = await page.evaluate(() => [...document.querySelectorAll('.flow-palette-item')].filter((e) => !e.hidden).map((e) => e.dataset.type));
    assert.ok(shown.length >= 3, shown.join(' '));
    assert.deepEqual(await stops(), [shown[0]], 'one stop, on the first shown item');
    await page.keyboard.press('Tab');   // the clear button
    await page.keyboard.press('Tab');
    const keys = [['', shown[0]], ['ArrowDown', shown[1]], ['ArrowDown', shown[2]], ['ArrowUp', shown[1]], ['End', shown.at(-1)],
      ['ArrowDown', shown.at(-1)], ['Home', shown[0]], ['ArrowUp', shown[0]], ['ArrowDown', shown[1]]];
    for (const [key, type] of keys) {
      if (key) await page.keyboard.press(key);
      assert.equal(await focused(), type, `after ${key || 'Tab'}`);
    }
    assert.deepEqual(await stops(), [shown[1]]);
    assert.equal(await page.evaluate(() => document.querySelector('#flow-palette-items').getAttribute('role')), 'listbox');
    await page.keyboard.press('Enter');
    assert.equal(await settled(nodesShown, 1), 1, 'the node shows');
    await flowShown(page);
    assert.deepEqual(await page.evaluate(() => Object.values(_flowEditor.drawflow.drawflow.Home.data).map((n) => n.name)), [shown[1]]);
    // The filter changes: the stop stays on its item while it shows, else the first shown item takes it.
    await page.fill('#flow-palette-filter', '');
    await page.dispatchEvent('#flow-palette-filter', 'input');
    assert.deepEqual(await stops(), [shown[1]]);
    await page.fill('#flow-palette-filter', 'branch');
    await page.dispatchEvent('#flow-palette-filter', 'input');
    assert.deepEqual(await stops(), ['Control_Branch']);
    await page.fill('#flow-palette-filter', 'zzz');
    await page.dispatchEvent('#flow-palette-filter', 'input');
    assert.deepEqual(await stops(), []);
    assert.deepEqual(errors, []);
  });

test('inside a sub-flow no sub-flow node comes in: not from the palette (double-click or drop), not by paste; each says why', { skip: skip || false }, async () => {
  await fresh();
  const ids = await page.evaluate(() => {
    const a = __flow.node('Action_ConsoleLog', 300, 200, ['flow_in', 'text'], ['flow_out']);
    const b = __flow.node('Action_ConsoleLog', 300, 400, ['flow_in', 'text'], ['flow_out']);
    _flowApplyMultiSelect([a]);
    const sn = _createSuperNodeFromSelection();
    return { b, sn };
  });
  await shown();
  const area = await page.locator('#flow-editor').boundingBox();
  const over = { x: area.x + area.width / 2, y: area.y + area.height - 40 };
  // Ctrl+C on the sub-flow node and the other action, with the pointer over the panel (no text field
  // holding the keys).
  await page.evaluate((i) => { document.activeElement?.blur(); _flowApplyMultiSelect([i.sn, i.b]); }, ids);
  await page.mouse.move(over.x, over.y);
  await page.keyboard.press('Control+c');
  await page.evaluate((i) => _flowEnterSuperNode(i.sn), ids);
  await page.waitForFunction(() => String(_flowEditor.module).startsWith('supernode-'));
  await shown();
  const inside = () => page.evaluate(() => ({
    supers: Object.values(_flowModuleData()).filter((n) => n.name === 'SuperNode').length,
    nodes: Object.keys(_flowModuleData()).length,
    toasts: [...document.querySelectorAll('#toast-container > *')].map((t) => t.textContent.trim()),
    steps: historyStack.length,
  }));
  const refused = await page.evaluate(() => t('flow.subflow.insideRefused'));
  await page.evaluate(() => document.getElementById('toast-container').replaceChildren());
  const start = await inside();
  const item = page.locator('.flow-palette-item[data-type="SuperNode"]');
  await item.scrollIntoViewIfNeeded();
  await item.dblclick();
  // Each refusal shows as its notice.
  await until(toastsShown, (list) => list.length > 0);
  assert.deepEqual(await inside(), { ...start, toasts: [refused] }, 'a double-click on the palette item');
  await page.evaluate(() => document.getElementById('toast-container').replaceChildren());
  await item.dragTo(page.locator('#flow-editor'), { targetPosition: { x: area.width / 2, y: area.height / 2 } });
  await until(toastsShown, (list) => list.length > 0);
  assert.deepEqual(await inside(), { ...start, toasts: [refused] }, 'a drop of the palette item');
  await page.evaluate(() => document.getElementById('toast-container').replaceChildren());
  await page.mouse.move(over.x, over.y);
  await page.keyboard.press('Control+v');
  await until(toastsShown, (list) => list.length > 0);
  await settled(nodesShown, start.nodes + 1);
  await shown();
  const pasted = await inside();
  assert.equal(pasted.supers, 0, 'the sub-flow node stays behind');
  assert.equal(pasted.nodes, start.nodes + 1, 'the action is pasted');
  assert.equal(pasted.toasts[0], refused);
  assert.equal(pasted.steps, start.steps + 1, 'one undo step, for the paste');
  assert.deepEqual(errors, []);
});
