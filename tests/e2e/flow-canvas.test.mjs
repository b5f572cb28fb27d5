// The flow panel in the real host's web view (WebKitGTK) under a virtual display, with pointer input sent
// through the X server as a user's would be: the graph library is loaded from beside the program, the
// wheel zooms about the pointer, and a cable is drawn from an output to an input.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { FLOW_TEST_HELPERS } from '../flow/canvas-nodes.mjs';
import { readPng } from '../tools/png.mjs';
import { grabScreen } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { artifacts, missingTools, painted, pressablePoint, sleep, startEditor, uncoveredPoint, until } from './editor.mjs';
import { openFlowWindow } from './flow-window.mjs';

const skip = missingTools();
let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

test('in WebKitGTK the flow panel opens, the wheel zooms about the pointer and a drawn cable connects two nodes',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await startEditor({ display });
    try {
      const { x, run } = await openFlowWindow(ed, display);
      await run(`${FLOW_TEST_HELPERS}; return true;`);
      const ids = await run(`
        if (flowState.chromeVisible !== false) toggleFlowChrome();
        __flow.reset();
        _flowApplyView({ x: 0, y: 0, zoom: 1 });
        return { a: __flow.node('Event_OnInit', 60, 60, [], ['flow_out']),
          b: __flow.node('Action_ConsoleLog', 380, 100, ['flow_in', 'text'], ['flow_out']) };`);
      const area = await run('const r = document.getElementById("flow-editor").getBoundingClientRect(); return [r.left, r.top, r.width, r.height];');

      // Wheel: two steps in, one out, about a point of the area; the node under it stays under it.
      const p = [area[0] + 420, area[1] + 130];
      x(['move', ...await uncoveredPoint(ed, display, p, '#flow-editor')]);
      const corner = () => run(`const r = document.getElementById('node-${ids.b}').getBoundingClientRect(); return [r.left, r.top];`);
      const label = () => run('return document.getElementById("flow-zoom-label").textContent;');
      let c0 = await corner();
      for (const button of [4, 4, 5]) {
        const z0 = await run('return _flowEditor.zoom;');
        const shown = await label();
        x(['button', button, 'click']);
        await until('the zoom label to change', async () => (await label()) !== shown);
        const z1 = await run('return _flowEditor.zoom;');
        assert.ok(Math.abs(Math.abs(z1 - z0) - 0.04) < 1e-9, `${z0} -> ${z1}`);
        const c1 = await corner();
        const want = [p[0] + (c0[0] - p[0]) * (z1 / z0), p[1] + (c0[1] - p[1]) * (z1 / z0)];
        assert.ok(Math.abs(c1[0] - want[0]) < 1 && Math.abs(c1[1] - want[1]) < 1, `${c1} ${want}`);
        c0 = c1;
      }
      assert.equal(await run('return document.getElementById("flow-zoom-label").textContent;'), '104%');

      // A cable drawn with the X pointer from A's output to B's input, as one undo step.
      const from = await pressablePoint(ed, display, `#node-${ids.a} .outputs .output_1`);
      const to = await pressablePoint(ed, display, `#node-${ids.b} .inputs .input_1`);
      const depth = await run('return historyStack.length;');
      x(['move', ...from]);
      x(['button', 1, 'press']);
      // A hand's drag: the pointer goes there in steps, over time.
      for (let i = 1; i <= 8; i++) {
        x(['move', Math.round(from[0] + ((to[0] - from[0]) * i) / 8), Math.round(from[1] + ((to[1] - from[1]) * i) / 8)]);
        await sleep(30);
      }
      await until('the ghost to follow the pointer', () => run('return Boolean(document.querySelector("svg.flow-ghost"));'), { timeoutMs: 10000 });
      x(['button', 1, 'release']);
      // The ghost is gone with the release, and the cable is drawn.
      await until('the cable', () => run('return !document.querySelector("svg.flow-ghost") && document.querySelectorAll("svg.connection").length === 1;'));
      assert.equal(await run(`return _flowEditor.drawflow.drawflow.Home.data['${ids.a}'].outputs.output_1.connections.length;`), 1);
      assert.deepEqual(await run(`return _flowEditor.drawflow.drawflow.Home.data['${ids.a}'].outputs.output_1.connections;`),
        [{ node: ids.b, output: 'input_1' }]);
      assert.equal(await run('return historyStack.length;'), depth + 1);
      assert.equal(await run('return document.querySelectorAll("svg.connection").length;'), 1);
      fs.mkdirSync(artifacts, { recursive: true });
      await painted(ed);
      await ed.session.screenshot(path.join(artifacts, 'flow-canvas-webkit.png'));
    } finally {
      await ed.stop();
    }
  });

// What the flow area shows, comparable between two drawings: each node's classes, place and markup in the
// order drawn, each cable's classes and path (to half a unit).
const DRAWING = `const pre = _flowEditor.precanvas;
  const round = (d) => (d || '').replace(/-?\\d+(\\.\\d+)?(e-?\\d+)?/g, (n) => String(Math.round(Number(n) * 2) / 2));
  return JSON.stringify({
    nodes: [...pre.querySelectorAll(':scope > .ql-flow-nodes > .parent-node > .drawflow-node')].map((el) =>
      [el.id, [...el.classList].filter((c) => c !== 'selected').sort().join(' '), el.style.cssText, el.innerHTML]),
    cables: [...pre.querySelectorAll(':scope > svg.connection')].map((svg) =>
      svg.getAttribute('class').split(' ').filter((c) => c !== 'selected' && c !== 'flow-far-off').sort().join(' ') + ' ' +
      round(svg.querySelector('path').getAttribute('d'))).sort() });`;

test('in WebKitGTK a node far out of view is not laid out and comes back with its cables when the right button pans to it; ' +
  'Delete and Ctrl+Z draw again what they changed, as a load would draw it', { skip: skip || false, timeout: 600000 }, async () => {
  const ed = await startEditor({ display });
  try {
    const { x, run } = await openFlowWindow(ed, display);
    await run(`${FLOW_TEST_HELPERS}; return true;`);
    const ids = await run(`
      if (flowState.chromeVisible !== false) toggleFlowChrome();
      __flow.reset();
      const ids = [];
      for (let i = 0; i < 16; i++) ids.push(addFlowNode('Action_ConsoleLog', i * 700, (i % 2) * 120, {}));
      for (let i = 0; i + 1 < ids.length; i++) __flow.cable(ids[i], 'output_1', ids[i + 1], 'input_1');
      _flowApplyView({ x: 60, y: 120, zoom: 1 });
      historyStack = []; redoStack = [];
      return ids;`);
    const far = ids[12];
    await until('the far node to be kept out of the layout', () => run('return _flowIsFarOff(document.getElementById(arguments[0]));', ['node-' + far]));
    const area = await run('const r = document.getElementById("flow-editor").getBoundingClientRect(); return [r.left, r.top, r.width, r.height];');
    const rightDrag = async (dx) => {
      const y = area[1] + area[3] - 60;
      const x0 = dx < 0 ? area[0] + area[2] - 100 : area[0] + 100;
      const from = await uncoveredPoint(ed, display, [x0, y], '#flow-editor');
      const view = await run('return _flowEditor.canvas_x;');
      x(['move', ...from]);
      x(['button', 3, 'press']);
      // A hand's drag: the pointer goes there in steps, over time.
      for (let i = 1; i <= 10; i++) {
        x(['move', Math.round(from[0] + (dx * i) / 10), from[1]]);
        await sleep(30);
      }
      x(['button', 3, 'release']);
      await until('the view to move', async () => (await run('return _flowEditor.canvas_x;')) !== view);
      await painted(ed);
    };
    // Delete and Ctrl+Z on the second node, with the real keys.
    x(['move', ...await pressablePoint(ed, display, `#node-${ids[1]} .flow-node-header`, { dx: 40, dy: 12 })]);
    x(['button', 1, 'click']);
    await until('the node selected', () => run('return _flowSelectedNodes.has(arguments[0]);', [ids[1]]));
    const before = await run(`return ${JSON.stringify('')} + JSON.stringify(_flowGraphForPersistence());`);
    x(['key', 'Delete']);
    await until('the node deleted', () => run('return !_flowNodeRecord(arguments[0]);', [ids[1]]));
    await run('for (const el of _flowEditor.precanvas.querySelectorAll(".drawflow-node")) el.__qlMark = true; return true;');
    x(['key', 'ctrl+z']);
    await until('the node back', () => run('return Boolean(document.getElementById(arguments[0]));', ['node-' + ids[1]]));
    await painted(ed);
    assert.equal(await run('return JSON.stringify(_flowGraphForPersistence());'), before);
    assert.deepEqual(await run('return [..._flowEditor.precanvas.querySelectorAll(".drawflow-node")].filter((el) => !el.__qlMark).map((el) => el.id);'),
      ['node-' + ids[1]], 'the undo drew the node it brought back, and no other');
    const shown = await run(DRAWING);
    await run('_flowRestoreFromData(_flowGraphForPersistence()); return true;');
    // A load may draw over a few frames; once it has, both drawings are alike.
    await until('the load to be drawn', async () => (await run(DRAWING)) === shown, { timeoutMs: 10000 }).catch(() => {});
    assert.equal(await run(DRAWING), shown, 'the undo draws the graph as a load does');

    // Panned there with the right button, half a view at a time.
    for (let i = 0; i < 30 && await run('return _flowNodeRecord(arguments[0]).pos_x + _flowEditor.canvas_x;', [far]) > area[2] / 2; i++) {
      await rightDrag(-Math.round(area[2] / 2));
    }
    await until('the far node to be drawn', () => run('const el = document.getElementById(arguments[0]); return !_flowIsFarOff(el) && el.offsetWidth > 0;', ['node-' + far]));
    await painted(ed);
    assert.deepEqual(await run(`const paths = () => [...document.querySelectorAll('svg.node_in_node-${far}, svg.node_out_node-${far}')]
        .map((svg) => svg.querySelector('path.main-path').getAttribute('d'));
      const shown = paths();
      _flowRedrawCablesOf(Object.keys(_flowModuleData()));
      return shown.length === 2 && JSON.stringify(shown) === JSON.stringify(paths());`), true, 'its two cables are drawn where a fresh layout puts them');
    fs.mkdirSync(artifacts, { recursive: true });
    await ed.session.screenshot(path.join(artifacts, 'flow-far-node-webkit.png'));
  } finally {
    await ed.stop();
  }
});

test('in WebKitGTK each cable lies in a box around its line, its pieces and its waypoints, which follows the line as a dragged ' +
  'node carries it and shows it exactly as the surface\'s corner does; zoomed far out the cables lie in the corner',
{ skip: skip || false, timeout: 600000 }, async () => {
  const ed = await startEditor({ display });
  try {
    const { x, run, screen } = await openFlowWindow(ed, display);
    await run(`${FLOW_TEST_HELPERS}; return true;`);
    const ids = await run(`
      if (flowState.chromeVisible !== false) toggleFlowChrome();
      __flow.reset();
      _flowApplyView({ x: 0, y: 0, zoom: 1 });
      const a = __flow.node('Event_OnInit', 60, 60, [], ['flow_out']);
      const b = __flow.node('Action_ConsoleLog', 380, 140, ['flow_in', 'text'], ['flow_out']);
      const c = __flow.node('Action_ConsoleLog', 720, 40, ['flow_in', 'text'], ['flow_out']);
      __flow.cable(a, 'output_1', b, 'input_1');
      __flow.cable(b, 'output_1', c, 'input_1');
      return { a, b, c };`);
    // The pointer rests on the header while the screen is read: its tooltip would show over the drawing.
    await run(`for (const el of document.querySelectorAll('#node-${ids.b}, #node-${ids.b} [title]')) el.removeAttribute('title'); return true;`);
    const cables = `[...document.querySelectorAll('svg.connection.node_in_node-${ids.b}, svg.connection.node_out_node-${ids.b}')]`;
    // Every cable's box holds all it draws, and is not much bigger.
    const boxesHoldLines = async () => {
      const boxes = await run(`return ${cables}.map((svg) => [svg.classList.contains('flow-cable-boxed'), svg.getBoundingClientRect(),
        ...[...svg.querySelectorAll('path, circle')].map((p) => p.getBoundingClientRect())].map((r) => r.left === undefined ? r : [r.left, r.top, r.right, r.bottom]));`);
      assert.equal(boxes.length, 2);
      for (const [boxed, svg, ...parts] of boxes) {
        assert.ok(boxed, 'the cable has a box of its own');
        const all = parts.reduce((u, r) => [Math.min(u[0], r[0]), Math.min(u[1], r[1]), Math.max(u[2], r[2]), Math.max(u[3], r[3])]);
        assert.ok(svg[0] <= all[0] && svg[1] <= all[1] && svg[2] >= all[2] && svg[3] >= all[3], `${svg} holds ${all}`);
        assert.ok(svg[2] - svg[0] <= all[2] - all[0] + 20 && svg[3] - svg[1] <= all[3] - all[1] + 20, `${svg} is near ${all}`);
      }
    };
    await boxesHoldLines();

    // A waypoint, double-clicked onto the first cable, is in its box with both pieces.
    const mid = await run(`const p = document.querySelector('svg.connection.node_out_node-${ids.a} path.main-path');
      const at = p.getPointAtLength(p.getTotalLength() / 2).matrixTransform(p.getScreenCTM());
      return [at.x, at.y];`);
    x(['move', ...screen(mid[0], mid[1])]);
    x(['button', 1, 'double']);
    await until('the waypoint', () => run(`return document.querySelectorAll('svg.connection.node_out_node-${ids.a} circle.point').length === 1;`));
    await boxesHoldLines();

    const from = await pressablePoint(ed, display, `#node-${ids.b} .flow-node-header`, { dx: 40, dy: 12 });
    x(['move', ...from]);
    x(['button', 1, 'press']);
    for (let i = 1; i <= 10; i++) {
      x(['move', from[0] + 6 * i, from[1] + 4 * i]);
      await sleep(30);
    }
    await until('the node to follow the pointer', () => run('return _flowNodeRecord(arguments[0]).pos_x >= 380 + 55;', [ids.b]));
    await painted(ed);
    await boxesHoldLines();
    // What the screen shows with the cables in their boxes is what it shows with them in the corner.
    const area = await run('const r = document.getElementById("flow-editor").getBoundingClientRect(); return [r.left, r.top, r.width, r.height];');
    const [sx, sy] = screen(area[0], area[1]);
    // The part of the area on the screen (1920 x 1080).
    const rect = [sx, sy, Math.min(Math.round(area[2]), 1920 - sx), Math.min(Math.round(area[3]), 1080 - sy)];
    fs.mkdirSync(artifacts, { recursive: true });
    // Drawn whole each time: what a frame repaints in parts can differ in the last bit of a soft edge.
    const grab = async (name) => {
      await run('document.getElementById("flow-editor").style.visibility = "hidden"; return true;');
      await painted(ed);
      await run('document.getElementById("flow-editor").style.visibility = ""; return true;');
      await painted(ed);
      const file = path.join(artifacts, `flow-cable-${name}.png`);
      grabScreen(display, file, rect);
      return readPng(fs.readFileSync(file));
    };
    const boxed = await grab('boxed');
    await run('_flowBoxCablesForZoom(true); return true;');
    assert.equal(await run('return document.querySelectorAll("svg.flow-cable-boxed").length;'), 0);
    const corner = await grab('corner');
    await run('_flowBoxCablesForZoom(false); return true;');
    let differ = 0;
    for (let py = 0; py < boxed.height; py++) {
      for (let px = 0; px < boxed.width; px++) if (boxed.pixel(px, py).join() !== corner.pixel(px, py).join()) differ++;
    }
    assert.equal(differ, 0, 'pixels that differ between the cables in their boxes and in the corner');

    // The drag goes on; after the drop the boxes hold the lines a fresh layout draws.
    for (let i = 11; i <= 16; i++) {
      x(['move', from[0] + 6 * i, from[1] + 4 * i]);
      await sleep(30);
    }
    x(['button', 1, 'release']);
    await until('the drop', () => run('return !_flowGesture && _flowNodeRecord(arguments[0]).pos_x >= 380 + 90;', [ids.b]));
    await boxesHoldLines();
    assert.equal(await run(`const paths = () => ${cables}.map((svg) => [...svg.querySelectorAll('path')].map((p) => p.getAttribute('d')).join());
      const shown = JSON.stringify(paths());
      _flowEditor.updateConnectionNodes('node-' + arguments[0]);
      _flowRedrawCablesOf(Object.keys(_flowModuleData()));
      return shown === JSON.stringify(paths());`, [ids.b]), true);

    // The node deleted, the view zoomed far out with the wheel: the cables lie in the corner, also those the
    // undo puts back; back in, each is in its box again.
    x(['move', ...await pressablePoint(ed, display, `#node-${ids.b} .flow-node-header`, { dx: 40, dy: 12 })]);
    x(['button', 1, 'click']);
    await until('the node selected', () => run('return _flowSelectedNodes.has(arguments[0]);', [ids.b]));
    x(['key', 'Delete']);
    await until('the node deleted', () => run(`return !_flowNodeRecord(arguments[0]) && ${cables}.length === 0;`, [ids.b]));
    const over = await uncoveredPoint(ed, display, [area[0] + 600, area[1] + 500], '#flow-editor');
    x(['move', ...over]);
    const far = () => run('return document.getElementById("flow-editor").classList.contains("ql-flow-far");');
    for (let i = 0; i < 40 && !await far(); i++) {
      x(['button', 5, 'click']);
      await sleep(20);
    }
    await until('the far zoom', far);
    const inCorner = 'return document.querySelectorAll("svg.flow-cable-boxed, svg.connection[viewBox], svg.connection[style]").length;';
    assert.equal(await run(inCorner), 0);
    x(['key', 'ctrl+z']);
    await until('the node back with its cables', () => run(`return Boolean(_flowNodeRecord(arguments[0])) && ${cables}.length === 2;`, [ids.b]));
    assert.equal(await run(inCorner), 0);
    for (let i = 0; i < 40 && await far(); i++) {
      x(['button', 4, 'click']);
      await sleep(20);
    }
    await until('the near zoom', async () => !await far());
    await boxesHoldLines();
  } finally {
    await ed.stop();
  }
});

test('in WebKitGTK the graph takes no key while a dialog covers it, and takes them again once it is gone',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await startEditor({ display });
    try {
      const { x, run } = await openFlowWindow(ed, display);
      await run(`${FLOW_TEST_HELPERS}; return true;`);
      const ids = await run(`
        if (flowState.chromeVisible !== false) toggleFlowChrome();
        __flow.reset();
        const ids = [addFlowNode('Action_ConsoleLog', 80, 80, {}), addFlowNode('Action_ConsoleLog', 420, 80, {})];
        __flow.cable(ids[0], 'output_1', ids[1], 'input_1');
        _flowApplyView({ x: 60, y: 60, zoom: 1 });
        historyStack = []; redoStack = [];
        return ids;`);
      x(['move', ...await pressablePoint(ed, display, `#node-${ids[0]} .flow-node-header`, { dx: 40, dy: 12 })]);
      x(['button', 1, 'click']);
      await until('the node selected', () => run('return _flowSelectedNodes.has(arguments[0]);', [ids[0]]));
      const graph = () => run('return JSON.stringify([_flowGraphForPersistence(), historyStack.length]);');
      const before = await graph();
      // The pointer stays over the graph, where these keys act.
      for (const key of ['m', 'b', 'Delete', 'ctrl+d', 'ctrl+g']) {
        x(['key', 'F1']);
        await ed.waitFor('_qlTopDialog()?.id === "shortcuts-overlay"');
        x(['key', key]);
        // Escape comes after the key: once the dialog is gone, the key has been handled.
        x(['key', 'Escape']);
        await ed.waitFor('!_qlTopDialog()');
        assert.equal(await graph(), before, `${key} under the dialog`);
      }
      x(['key', 'm']);
      await until('M to mute the node', () => run('return Boolean(_flowNodeRecord(arguments[0]).data._muted);', [ids[0]]));
    } finally {
      await ed.stop();
    }
  });
