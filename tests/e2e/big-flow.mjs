// A saved project whose flow has 300 nodes and 400 cables, made and opened in the real editor: the
// end-to-end flow test and bench/flow-open share it.
//   bigGraph()                 -> the flow document
//   await saveBigFlowProject(ed)   makes the project "Big" and saves it
//   await reopenBigFlowProject(ed) closes it and opens it again through the project picker; its graph waits
//                                  for the panel or has been drawn into the hidden panel already
//   await reopenBigFlowProject(ed, { moving: true }) -> the same with the pointer moving all along (the
//                                  editor is not idle): true when the graph still waits for the panel
//   await timeFlowOpen(ed)     -> ms from opening the flow panel until every node, header and cable is drawn
//   await cablesAsLaidOutAfresh(ed) -> the cables whose drawing differs from a fresh layout of them ([] when none)
//   await groupsAsMeasuredAfresh(ed) -> the groups whose box differs from a fresh measuring of their members ([] when none)
//   flowOfSize(count)          -> a flow document of `count` nodes (even, at least 2) in groups of ten here and there,
//                                  about 4 cables to every 3 nodes (bench/flow-editing)
//   await saveFlowProject(ed, name, graph), await reopenFlowProject(ed, name, count) as the two above, for any graph
import assert from 'node:assert/strict';

// 150 value nodes each feeding an action, the actions chained (449 cables would be too many: 150 + 149
// flow and value cables, and 101 element ids passed from one value node to the next action).
export function bigGraph() {
  const data = {};
  const port = () => ({ connections: [] });
  const link = (a, ap, b, bp) => {
    data[a].outputs[ap].connections.push({ node: String(b), output: bp });
    data[b].inputs[bp].connections.push({ node: String(a), input: ap });
  };
  for (let k = 0; k < 150; k++) {
    const v = 2 * k + 1;
    const a = v + 1;
    const x = (k % 15) * 420;
    const y = Math.floor(k / 15) * 200;
    data[v] = { id: v, name: 'Data_Value', data: { _inputNames: [], _outputNames: ['value'], type: 'string', value: 'v' + k },
      class: '', html: 'Data_Value', typenode: true, inputs: {}, outputs: { output_1: port() }, pos_x: x, pos_y: y };
    data[a] = { id: a, name: 'Action_UI_SetText', data: { _inputNames: ['flow_in', 'elementId', 'text'], _outputNames: ['flow_out', 'elementId'] },
      class: '', html: 'Action_UI_SetText', typenode: true, inputs: { input_1: port(), input_2: port(), input_3: port() },
      outputs: { output_1: port(), output_2: port() }, pos_x: x + 200, pos_y: y + 40 };
  }
  for (let k = 0; k < 150; k++) link(2 * k + 1, 'output_1', 2 * k + 2, 'input_3');
  for (let k = 0; k < 149; k++) link(2 * k + 2, 'output_1', 2 * k + 4, 'input_1');
  for (let k = 0; k < 101; k++) link(2 * k + 1, 'output_1', 2 * k + 4, 'input_2');
  return { drawflow: { Home: { data } }, variables: [], constants: [] };
}

// Pairs of a value node and an action, 15 pairs a row: each value feeds its action's text, each action starts
// the next, and the first two thirds of the values also feed the next action's element id. Every third row
// holds a group around its first five pairs.
export function flowOfSize(count) {
  const data = {};
  const port = () => ({ connections: [] });
  const link = (a, ap, b, bp) => {
    data[a].outputs[ap].connections.push({ node: String(b), output: bp });
    data[b].inputs[bp].connections.push({ node: String(a), input: ap });
  };
  const pairs = Math.max(1, Math.floor(count / 2));
  const perRow = Math.min(15, pairs);
  for (let k = 0; k < pairs; k++) {
    const v = 2 * k + 1;
    const a = v + 1;
    const x = (k % perRow) * 420;
    const y = Math.floor(k / perRow) * 200;
    data[v] = { id: v, name: 'Data_Value', data: { _inputNames: [], _outputNames: ['value'], type: 'string', value: 'v' + k },
      class: '', html: 'Data_Value', typenode: true, inputs: {}, outputs: { output_1: port() }, pos_x: x, pos_y: y };
    data[a] = { id: a, name: 'Action_UI_SetText', data: { _inputNames: ['flow_in', 'elementId', 'text'], _outputNames: ['flow_out', 'elementId'] },
      class: '', html: 'Action_UI_SetText', typenode: true, inputs: { input_1: port(), input_2: port(), input_3: port() },
      outputs: { output_1: port(), output_2: port() }, pos_x: x + 200, pos_y: y + 40 };
  }
  for (let k = 0; k < pairs; k++) link(2 * k + 1, 'output_1', 2 * k + 2, 'input_3');
  for (let k = 0; k + 1 < pairs; k++) link(2 * k + 2, 'output_1', 2 * k + 4, 'input_1');
  for (let k = 0; k + 1 < Math.floor((pairs * 2) / 3); k++) link(2 * k + 1, 'output_1', 2 * k + 4, 'input_2');
  let next = 2 * pairs + 1;
  const inGroup = Math.min(5, Math.ceil(perRow / 2));
  for (let row = 0; row * perRow < pairs; row += 3) {
    const members = [];
    for (let k = row * perRow; k < Math.min(pairs, row * perRow + inGroup); k++) members.push(String(2 * k + 1), String(2 * k + 2));
    const id = next++;
    for (const m of members) data[m].data._groupId = String(id);
    // The box is worked out again when the graph is shown.
    const y = row * 200;
    data[id] = { id, name: 'Container', data: { title: 'Group ' + row, childIds: members }, class: 'container',
      html: 'Container', typenode: false, inputs: {}, outputs: {}, pos_x: -18, pos_y: y - 54,
      width: (inGroup - 1) * 420 + 380 + 36, height: 142 + 72 };
  }
  return { drawflow: { Home: { data } }, variables: [], constants: [] };
}

export async function saveFlowProject(ed, name, graph) {
  assert.equal(await ed.session.executeScript('return _doNewWithName(arguments[0]);', [name]), true);
  const doc = JSON.stringify({ version: 2, elements: [], flow: graph });
  assert.equal(await ed.session.executeScript('return _applyProjectData(arguments[0], arguments[1] + ".qui");', [doc, name]), true);
  assert.equal(await ed.session.executeScript('return saveProject();'), true);
}

export async function reopenFlowProject(ed, name, count) {
  await ed.session.executeScript('closeProject(); return true;');
  await ed.session.executeScript('openProject(); return true;');
  const item = `#_pb_picker_modal ._proj-item[data-project=${JSON.stringify(name)}]`;
  await ed.waitFor(`document.querySelector(${JSON.stringify(item)})`);
  await ed.session.executeScript(`document.querySelector(${JSON.stringify(item + ' .ql-picker-open')}).click(); return true;`);
  await ed.waitFor(`currentProjectName === ${JSON.stringify(name)} && !_isDirty && (Boolean(_pendingFlowImport) || ` +
    `(_flowEditor && Object.keys(_flowModuleData(_flowEditor)).length === ${count}))`);
}

export async function saveBigFlowProject(ed) {
  const graph = bigGraph();
  const cables = Object.values(graph.drawflow.Home.data).reduce((n, node) =>
    n + Object.values(node.outputs).reduce((m, p) => m + p.connections.length, 0), 0);
  assert.equal(cables, 400);
  assert.equal(await ed.session.executeScript('return _doNewWithName(arguments[0]);', ['Big']), true);
  const doc = JSON.stringify({ version: 2, elements: [], flow: graph });
  assert.equal(await ed.session.executeScript('return _applyProjectData(arguments[0], "Big.qui");', [doc]), true);
  assert.equal(await ed.session.executeScript('return saveProject();'), true);
}

export async function reopenBigFlowProject(ed, { moving = false } = {}) {
  if (moving) {
    await ed.session.executeScript(`window.__moving = setInterval(() =>
      document.dispatchEvent(new PointerEvent('pointermove')), 100); return true;`);
  }
  await ed.session.executeScript('closeProject(); return true;');
  await ed.session.executeScript('openProject(); return true;');
  await ed.waitFor('document.querySelector(\'#_pb_picker_modal ._proj-item[data-project="Big"]\')');
  await ed.session.executeScript('document.querySelector(\'._proj-item[data-project="Big"] .ql-picker-open\').click(); return true;');
  // The picker has gone and the project is open; its graph waits for the panel, or has been drawn into the
  // hidden panel already.
  await ed.waitFor('!document.getElementById("_pb_picker_modal") && currentProjectName === "Big" && !_isDirty && (Boolean(_pendingFlowImport) || ' +
    '(_flowEditor && Object.keys(_flowModuleData(_flowEditor)).length === 300))');
  return !moving || ed.session.executeScript('clearInterval(window.__moving); return Boolean(_pendingFlowImport);');
}

// Opening: the library loads (the first time), the graph is repaired and drawn, headers filled, cables laid out.
export async function timeFlowOpen(ed) {
  await ed.session.executeScript(`window.__open = null;
    const t0 = performance.now();
    toggleFlowMode();
    const done = () => {
      const nodes = document.querySelectorAll('#flow-editor .drawflow-node');
      const last = document.querySelector('#node-300 .flow-node-icon');
      const paths = [...document.querySelectorAll('#flow-editor svg.connection path.main-path')];
      if (nodes.length === 300 && last && paths.length === 400 && paths.every((p) => p.getAttribute('d'))) {
        requestAnimationFrame(() => { window.__open = performance.now() - t0; });
      } else requestAnimationFrame(done);
    };
    requestAnimationFrame(done);
    return true;`);
  return ed.waitFor('window.__open', { timeoutMs: 20000 });
}

export async function cablesAsLaidOutAfresh(ed) {
  return ed.session.executeScript(`const paths = () => [...document.querySelectorAll('#flow-editor svg.connection')]
      .map((svg) => [svg.getAttribute('class'), svg.querySelector('path.main-path').getAttribute('d')]);
    const shown = paths();
    _flowRedrawCablesOf(Object.keys(_flowModuleData(_flowEditor)));
    const fresh = new Map(paths());
    // A layout read at a far zoom carries rounding noise: the points agree within half a unit.
    const points = (d) => (d || '').match(/-?[0-9.]+/g) || [];
    const same = (a, b) => points(a).length === points(b).length && points(a).every((n, i) => Math.abs(n - points(b)[i]) < 0.5);
    return shown.filter(([cls, d]) => !same(d, fresh.get(cls))).map(([cls, d]) => [cls, d, fresh.get(cls)]).slice(0, 3);`);
}

export async function groupsAsMeasuredAfresh(ed) {
  return ed.session.executeScript(`const boxes = () => [...document.querySelectorAll('#flow-editor .drawflow-node.container')]
      .map((g) => [g.id, [g.style.left, g.style.top, g.style.width, g.style.height].join(' ')]);
    const shown = boxes();
    _flowRecalculateAllBoxes();
    const fresh = new Map(boxes());
    return shown.filter(([id, box]) => box !== fresh.get(id)).map(([id, box]) => [id, box, fresh.get(id)]);`);
}
