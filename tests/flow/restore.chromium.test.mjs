// Undo and redo in the flow editor, and what a big graph keeps out of the layout, in headless Chromium on the
// real editor page: after each kind of change (a node added, deleted, moved by the pointer, a cable drawn by
// the pointer and removed, groups made, renamed and ungrouped, a change inside a sub-flow and back in the main
// graph) an undo and a redo give the graph as it was and the same drawing as loading that graph afresh, and
// draw again only the nodes the step changed; a node far out of view is not laid out, and comes back with its
// cables laid out where they belong, also after it was dragged while away; a group's box is the same whether
// its members are drawn or away.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { aim } from '../page/browser.mjs';
import { repo } from '../page/jsdom-page.mjs';
import { openFlowBrowser, whyNoFlowBrowser } from './flow-browser.mjs';

const skip = whyNoFlowBrowser();
const SOUND = fs.readFileSync(path.join(repo, 'tests', 'flow', 'fixtures', 'graph-sound.json'), 'utf8');

let flow;
let page;
before(async () => {
  if (skip) return;
  flow = await openFlowBrowser();
  page = flow.page;
});
after(async () => { await flow?.close(); });

const settle = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 20)))));

// What the flow area shows: each node drawn (in the order drawn) with its classes, place and markup; each
// cable with its classes, path (to half a unit) and waypoints; the group index.
const DRAWING = () => {
  const pre = _flowEditor.precanvas;
  const round = (d) => (d || '').replace(/-?\d+(\.\d+)?(e-?\d+)?/g, (n) => String(Math.round(Number(n) * 2) / 2));
  const nodes = [...pre.querySelectorAll(':scope > .ql-flow-nodes > .parent-node > .drawflow-node')].map((el) =>
    [el.id, [...el.classList].filter((c) => c !== 'selected').sort().join(' '), el.style.cssText, el.innerHTML]);
  const cables = [...pre.querySelectorAll(':scope > svg.connection')].map((svg) => JSON.stringify([
    [...svg.classList].filter((c) => c !== 'selected').sort().join(' '),
    [...svg.querySelectorAll('path')].map((p) => round(p.getAttribute('d'))),
    [...svg.querySelectorAll('.point')].map((c) => [c.getAttribute('cx'), c.getAttribute('cy'), c.getAttribute('data-jid')]),
  ])).sort();
  const groups = [..._flowContainers].map(([g, m]) => [g, [...m].sort()]).sort();
  return JSON.stringify({ module: _flowEditor.module, nodes, cables, groups });
};

// The graph and the drawing now, and the same graph loaded afresh (the nodes marked beforehand are marked no
// more), as {graph, drawing, fresh}; the graph is given back as it was shown.
async function shownAndFresh() {
  await settle();
  const shown = await page.evaluate((drawing) => ({ graph: JSON.stringify(_flowGraphForPersistence()), drawing: eval(drawing)() }), `(${DRAWING})`);
  await page.evaluate(() => {
    const graph = _flowGraphForPersistence();
    _flowRestoreFromData(graph);
  });
  await settle();
  const fresh = await page.evaluate((drawing) => eval(drawing)(), `(${DRAWING})`);
  return { ...shown, fresh };
}

const graphNow = () => page.evaluate(() => JSON.stringify(_flowGraphForPersistence()));

// The nodes of the main graph whose own record differs between two graph texts (its type, data or ports; not
// its place or cables): the only ones a step between them may draw again.
function changedNodes(a, b) {
  const look = (n) => (n ? JSON.stringify([n.name, n.class, n.data, Object.keys(n.inputs), Object.keys(n.outputs)]) : null);
  const [x, y] = [a, b].map((t) => JSON.parse(t).drawflow.Home.data);
  return [...new Set([...Object.keys(x), ...Object.keys(y)])].filter((id) => look(x[id]) !== look(y[id])).sort();
}

// Marks every node element drawn; after a step, the ids of those drawn again (not marked).
const markDrawn = () => page.evaluate(() => {
  for (const el of _flowEditor.precanvas.querySelectorAll('.drawflow-node')) el.__qlMark = true;
});
const drawnAgain = () => page.evaluate(() => [..._flowEditor.precanvas.querySelectorAll('.drawflow-node')]
  .filter((el) => !el.__qlMark).map((el) => el.id.slice(5)).sort());

async function loadSound() {
  await page.evaluate((text) => {
    __flow.reset();
    if (flowState.chromeVisible !== false) toggleFlowChrome();
    _flowRestoreFromData(JSON.parse(text));
    if (_flowEditor.module !== 'Home') _flowEditor.changeModule('Home');
    _flowApplyView({ x: 60, y: 0, zoom: 1 });
    historyStack = []; redoStack = [];
  }, SOUND);
  await settle();
}

async function box(selector) {
  const b = await page.locator(selector).first().boundingBox();
  assert.ok(b, selector);
  return { ...b, cx: b.x + b.width / 2, cy: b.y + b.height / 2 };
}

// A press at `from` (which must land on `target` when one is given), a drag in steps to `to`, the release.
async function drag(from, to, { button = 'left', target = null } = {}) {
  if (target) await aim(page, from, target, { exact: true });
  await page.mouse.move(from.x, from.y);
  await page.mouse.down({ button });
  await page.mouse.move(from.x + 3, from.y + 3, { steps: 2 });
  await page.mouse.move(to.x, to.y, { steps: 10 });
  await page.mouse.up({ button });
  await settle();
}

// [what the change is, how it is made (in the test, with the page)]
const CHANGES = [
  ['a node added', () => page.evaluate(() => { addFlowNode('Data_Value', 700, 300, { value: 'x' }); })],
  ['a node deleted', () => page.evaluate(() => { _flowApplyMultiSelect(['3']); _flowDeleteSelection(); })],
  ['a node moved by the pointer', async () => {
    const h = await box('#node-10 .flow-node-header');
    await drag({ x: h.cx, y: h.cy }, { x: h.cx + 120, y: h.cy + 60 });
  }],
  ['a cable drawn by the pointer', async () => {
    const from = await box('#node-3 .outputs .output_1');
    const to = await box('#node-7 .inputs .input_2');
    await drag({ x: from.cx, y: from.cy }, { x: to.cx, y: to.cy });
  }],
  ['a cable removed', () => page.evaluate(() => { _flowApplyCableSelect({ out: '3', outPort: 'output_1', in: '2', inPort: 'input_3' }); _flowDeleteSelection(); })],
  ['a group made', () => page.evaluate(() => { createFlowContainer(['8', '10'], { title: 'Made' }); })],
  ['a group renamed', () => page.evaluate(() => { _flowRunCommand(() => { _flowNodeRecord('6').data.title = 'Renamed'; }); _flowRefreshContainerHeader('6'); })],
  ['a group ungrouped', () => page.evaluate(() => { ungroupFlowContainer('6'); })],
];

describe('undo and redo draw what the step changed, as a load would draw it', () => {
  for (const [what, change] of CHANGES) {
    test(what, { skip: skip || false }, async () => {
      await loadSound();
      const before = await graphNow();
      await change();
      await settle();
      assert.equal(await page.evaluate(() => historyStack.length), 1, 'one undo step');
      const after = await graphNow();
      assert.notEqual(after, before, 'the change changed the graph');
      const changed = changedNodes(before, after);

      await markDrawn();
      await page.evaluate(() => undo());
      await settle();
      const again = await drawnAgain();
      assert.deepEqual(again.filter((id) => !changed.includes(id)), [], `the undo drew only what the step changed (${changed})`);
      let r = await shownAndFresh();
      assert.equal(r.graph, before, 'undo gives the graph back');
      assert.equal(r.drawing, r.fresh, 'undo draws the graph as a load does');

      await markDrawn();
      await page.evaluate(() => redo());
      await settle();
      assert.deepEqual((await drawnAgain()).filter((id) => !changed.includes(id)), [], 'so does the redo');
      r = await shownAndFresh();
      assert.equal(r.graph, after, 'redo gives the change back');
      assert.equal(r.drawing, r.fresh, 'redo draws the graph as a load does');
      assert.deepEqual(flow.errors, []);
    });
  }

  test('a change inside a sub-flow, then one in the main graph: each undo shows the module it was made in', { skip: skip || false }, async () => {
    await loadSound();
    await page.evaluate(() => {
      addFlowNode('Data_Value', 200, 400, { value: 'home' });
      _flowEnterSuperNode('4');
    });
    await settle();
    const inside = await graphNow();
    await page.evaluate(() => { addFlowNode('Data_Value', 300, 300, { value: 'inside' }); });
    await settle();
    await markDrawn();
    await page.evaluate(() => undo());
    let r = await shownAndFresh();
    assert.equal(await page.evaluate(() => _flowEditor.module), 'supernode-4');
    assert.equal(r.graph, inside);
    assert.equal(r.drawing, r.fresh);
    // The step before was taken in the main graph: it is shown again, drawn whole.
    await page.evaluate(() => undo());
    r = await shownAndFresh();
    assert.equal(await page.evaluate(() => _flowEditor.module), 'Home');
    assert.equal(r.drawing, r.fresh);
    assert.equal(await page.evaluate(() => Object.keys(_flowModuleData()).length), 9);
    await page.evaluate(() => { redo(); redo(); });
    r = await shownAndFresh();
    assert.equal(await page.evaluate(() => _flowEditor.module), 'supernode-4');
    assert.equal(r.drawing, r.fresh);
    await page.evaluate(() => _flowEditor.changeModule('Home'));
    assert.deepEqual(flow.errors, []);
  });
});

// A row of nodes far wider than the view, each feeding the next, and a group around the first and the last.
const WIDE = () => {
  __flow.reset();
  if (flowState.chromeVisible !== false) toggleFlowChrome();
  const ids = [];
  for (let i = 0; i < 24; i++) ids.push(addFlowNode('Action_ConsoleLog', i * 400, (i % 3) * 90, {}));
  for (let i = 0; i + 1 < ids.length; i++) _flowCommitConnect(ids[i], 'output_1', ids[i + 1], 'input_1');
  const group = createFlowContainer([ids[0], ids[23]], { title: 'Wide' });
  _flowApplyView({ x: 40, y: 120, zoom: 1 });
  historyStack = []; redoStack = [];
  return { ids, group };
};

// Cables whose drawing differs from laying them out afresh: [class, shown, fresh].
const CABLES_AFRESH = () => {
  const paths = () => [...document.querySelectorAll('#flow-editor svg.connection')].filter((s) => !_flowIsFarOff(s))
    .map((svg) => [svg.getAttribute('class'), svg.querySelector('path.main-path').getAttribute('d')]);
  const shown = paths();
  _flowRedrawCablesOf(Object.keys(_flowModuleData()));
  const fresh = new Map(paths());
  const nums = (d) => (d || '').match(/-?[0-9.]+/g) || [];
  const same = (a, b) => nums(a).length === nums(b).length && nums(a).every((n, i) => Math.abs(n - nums(b)[i]) < 0.5);
  return shown.filter(([c, d]) => !same(d, fresh.get(c))).map(([c, d]) => [c, d, fresh.get(c)]);
};

describe('nodes and cables far out of view', () => {
  test('are kept out of the layout, and come back drawn with their cables, also after a drag moved them while away', { skip: skip || false }, async () => {
    const { ids } = await page.evaluate(WIDE);
    await settle();
    const laidOut = (id) => page.evaluate((i) => {
      const el = document.getElementById('node-' + i);
      return el.offsetWidth > 0 && !_flowIsFarOff(el);
    }, id);
    assert.equal(await laidOut(ids[0]), true);
    assert.equal(await laidOut(ids[20]), false, 'a node 8,000 px away is not laid out');
    assert.deepEqual(await page.evaluate((i) => {
      const svg = document.querySelector('svg.node_out_node-' + i);
      return [_flowIsFarOff(svg), getComputedStyle(svg).display];
    }, ids[20]), [true, 'none'], 'nor are its cables');
    // The first and a far node selected, the first dragged: the far one moves with it while away.
    await page.evaluate((sel) => _flowApplyMultiSelect(sel), [ids[0], ids[20]]);
    const far0 = await page.evaluate((i) => _flowNodeRecord(i).pos_y, ids[20]);
    const h = await box(`#node-${ids[0]} .flow-node-header`);
    await drag({ x: h.cx, y: h.cy }, { x: h.cx + 40, y: h.cy + 150 });
    assert.equal(await page.evaluate((i) => _flowNodeRecord(i).pos_y, ids[20]), far0 + 150);
    // Panned there by the right button, 800 px at a time.
    const area = await box('#flow-editor');
    const shownAt = () => page.evaluate((i) => _flowNodeRecord(i).pos_x + _flowEditor.canvas_x, ids[20]);
    for (let i = 0; i < 30 && await shownAt() > area.width / 2; i++) {
      // Pressed below the group, whose box spans the row.
      await drag({ x: area.x + area.width - 100, y: area.y + area.height - 30 }, { x: area.x + area.width - 900, y: area.y + area.height - 30 },
        { button: 'right', target: '#flow-editor, #flow-editor .drawflow' });
    }
    assert.ok(await shownAt() <= area.width / 2, `the right button panned to it (${await shownAt()})`);
    await settle();
    assert.equal(await laidOut(ids[20]), true, 'it is drawn again once near the view');
    const node = await box(`#node-${ids[20]}`);
    assert.ok(node.x > area.x && node.x + node.width < area.x + area.width, 'and it is in view');
    assert.deepEqual(await page.evaluate(CABLES_AFRESH), [], 'its cables are where a fresh layout puts them');
    assert.deepEqual(flow.errors, []);
  });

  test('an edit that brings a far node near the view draws it with its cables, one that adds a far node keeps it out, the view left where it is', { skip: skip || false }, async () => {
    const { ids } = await page.evaluate(WIDE);
    await settle();
    const farOff = (i) => page.evaluate((id) => _flowIsFarOff(document.getElementById('node-' + id)), i);
    const cablesFromFirst = () => page.evaluate(([a, b]) => document.querySelectorAll(`svg.node_out_node-${a}.node_in_node-${b}`).length, [ids[0], ids[20]]);
    // [what the edit is, the far node it brings near (null: none), how it is made (given the ids)]
    const edits = [
      ['a cable drawn from a node in view to a far one', ids[20], (i) => { _flowCommitConnect(i[0], 'output_1', i[20], 'input_1'); }],
      ['the cable taken back by an undo', null, () => { undo(); }],
      ['a far node moved into view by a command', ids[22], (i) => {
        _flowRunCommand(() => {
          const n = _flowNodeRecord(i[22]);
          n.pos_x = 300;
          n.pos_y = 200;
          const el = document.getElementById('node-' + i[22]);
          el.style.left = n.pos_x + 'px';
          el.style.top = n.pos_y + 'px';
          _flowEditor.updateConnectionNodes('node-' + i[22]);
        });
      }],
      ['the move taken back, then done again by a redo', ids[22], () => { undo(); redo(); }],
    ];
    assert.equal(await farOff(ids[20]), true);
    assert.equal(await farOff(ids[22]), true);
    const added = await page.evaluate(() => addFlowNode('Action_ConsoleLog', 20000, 0, {}));
    await settle();
    assert.equal(await farOff(added), true, 'a node added far from the view is kept out of the layout, the view left where it is');
    for (const [what, near, edit] of edits) {
      const view = await page.evaluate(() => [_flowEditor.canvas_x, _flowEditor.canvas_y]);
      await page.evaluate(`(${edit})(${JSON.stringify(ids)})`);
      await settle();
      assert.deepEqual(await page.evaluate(() => [_flowEditor.canvas_x, _flowEditor.canvas_y]), view, `${what}: the view stays`);
      if (near) assert.equal(await farOff(near), false, `${what}: the far node is drawn`);
      assert.deepEqual(await page.evaluate(CABLES_AFRESH), [], `${what}: the cables shown are where a fresh layout puts them`);
    }
    assert.equal(await cablesFromFirst(), 0, 'the undone cable is gone');
    assert.deepEqual(flow.errors, []);
  });

  test('a group\'s box is the same whether its members are drawn or away', { skip: skip || false }, async () => {
    const { ids, group } = await page.evaluate(WIDE);
    await settle();
    const boxOf = () => page.evaluate((g) => { const n = _flowNodeRecord(g); return [n.pos_x, n.pos_y, n.width, n.height]; }, group);
    assert.equal(await page.evaluate((i) => _flowIsFarOff(document.getElementById('node-' + i)), ids[23]), true);
    // The near member dragged down: the box follows, the far member measured as it was drawn.
    const h = await box(`#node-${ids[0]} .flow-node-header`);
    await drag({ x: h.cx, y: h.cy }, { x: h.cx, y: h.cy + 200 });
    const away = await boxOf();
    await page.evaluate(() => flowZoomCenter());
    await settle();
    await page.evaluate(() => _flowRecalculateAllBoxes());
    assert.deepEqual(await boxOf(), away);
    assert.deepEqual(flow.errors, []);
  });
});
