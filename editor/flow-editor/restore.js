// Putting a snapshot's graph back into the flow editor (an undo or a redo step): only what differs from the
// graph shown is drawn again. Nodes removed or added, nodes
// whose type, data or ports changed (drawn anew from their type, as a load draws them), nodes moved, and
// cables removed, added or bent otherwise; headers and hidden ports of the nodes whose cables changed; the
// boxes of the groups whose members changed, from the sizes of the members the step left alone. A step
// that changed most of the shown nodes, or shows another module, draws the module afresh, as a load does.
// Drawing 1,000 nodes again took 565 ms, and working out every group's box after it some 400 more.
// Provides: _flowApplyGraph, _flowGraphDiff
// Needs: _flowEditor, _flowLoadGraph, _flowEnsureTemplates, _flowModuleData, _flowNodeElement, _flowCableElement,
//   _flowContainerHtml, _flowIsGroup, _flowChildToContainer, _flowRebuildContainerIndex,
//   _flowRebuildJunctionAttrs, _flowAfterAddNode, _upgradeLegacyNodeHeader, _syncFunctionJSPorts,
//   updateFlowNodeTitle, updateAllFlowNodeTitles, _flowHeaderContext, _flowApplyPortVisibility,
//   _flowClearSelection, _flowQueueCableRedraw, updateFlowNodeCount, _flowHighestNodeId, _flowKnownSize,
//   _FLOW_VARIABLE_PORT_TYPES, FLOW_HOME_MODULE, FLOW_GROUP_KEY
// Calls: _flowCullSoon
(function () {
// A step that draws more than this share of the shown nodes again draws them all.
var FLOW_REDRAW_ALL_SHARE = 0.5;
var FLOW_SVG = 'http://www.w3.org/2000/svg';

function _flowCableKey(out, outPort, inId, inPort) {
  return out + '|' + outPort + '|' + inId + '|' + inPort;
}

// The cables leaving the nodes `ids` of a module's data: key -> the text of its waypoints ('' for none).
function _flowCableTexts(data, ids) {
  const out = new Map();
  for (const id of ids) {
    const node = Object.prototype.hasOwnProperty.call(data, id) ? data[id] : null;
    if (!node) continue;
    for (const [port, p] of Object.entries(node.outputs || {})) {
      for (const c of (p && p.connections) || []) {
        out.set(_flowCableKey(id, port, String(c.node), c.output), Array.isArray(c.points) && c.points.length ? JSON.stringify(c.points) : '');
      }
    }
  }
  return out;
}

// What a node is drawn from, but for its place and its cables. A group's markup is left out: its header
// is drawn from its data.
function _flowNodeLook(node) {
  return JSON.stringify([node.name, node.class, node.typenode, node.data, Object.keys(node.inputs || {}),
    Object.keys(node.outputs || {})]);
}

function _flowSamePlace(a, b) {
  return a.pos_x === b.pos_x && a.pos_y === b.pos_y && a.width === b.width && a.height === b.height;
}

// What differs between the data of the shown module `now` and `next`, from the data alone:
//   {removed, added, redrawn, moved: [node id], cablesGone, cablesNew: [{out, outPort, in, inPort, points}],
//    wired: [node id whose cables changed]}
// `only`: the ids of the nodes that may differ (the others are the same objects in both), else all. A cable
// is kept at both its ends, so one that changed changed its source node too.
function _flowGraphDiff(now, next, only) {
  const d = { removed: [], added: [], redrawn: [], moved: [], cablesGone: [], cablesNew: [], wired: [] };
  const has = (data, id) => Object.prototype.hasOwnProperty.call(data, id);
  const ids = only ? [...only] : [...new Set([...Object.keys(now), ...Object.keys(next)])];
  for (const id of ids) if (has(now, id) && !has(next, id)) d.removed.push(id);
  for (const id of ids) {
    if (!has(next, id)) continue;
    const node = next[id];
    const was = has(now, id) ? now[id] : null;
    if (!was) d.added.push(id);
    else if (_flowNodeLook(was) !== _flowNodeLook(node)) d.redrawn.push(id);
    else if (!_flowSamePlace(was, node)) d.moved.push(id);
  }
  const before = _flowCableTexts(now, ids);
  const after = _flowCableTexts(next, ids);
  const wired = new Set();
  const cable = (key, points) => {
    const [out, outPort, inId, inPort] = key.split('|');
    wired.add(out);
    wired.add(inId);
    return { out, outPort, in: inId, inPort, points };
  };
  for (const [key, points] of before) if (after.get(key) !== points) d.cablesGone.push(cable(key, points));
  for (const [key, points] of after) if (before.get(key) !== points) d.cablesNew.push(cable(key, points));
  d.wired = [...wired];
  return d;
}

// Takes a node's drawing (its wrapper with it) out of the page.
function _flowRemoveNodeDrawing(id) {
  const el = _flowNodeElement(id);
  if (!el) return;
  const wrapper = el.parentElement;
  if (wrapper && wrapper.classList.contains('parent-node')) wrapper.remove();
  else el.remove();
}

// A cable's drawing as the library makes it (its classes in the library's order: the library reads them
// by position), with its waypoints.
function _flowCableDrawing(editor, c) {
  const svg = document.createElementNS(FLOW_SVG, 'svg');
  const path = document.createElementNS(FLOW_SVG, 'path');
  path.classList.add('main-path');
  path.setAttributeNS(null, 'd', '');
  svg.classList.add('connection', 'node_in_node-' + c.in, 'node_out_node-' + c.out, c.outPort, c.inPort);
  svg.appendChild(path);
  for (const p of c.points ? JSON.parse(c.points) : []) {
    const circle = document.createElementNS(FLOW_SVG, 'circle');
    circle.classList.add('point');
    circle.setAttributeNS(null, 'cx', p.pos_x);
    circle.setAttributeNS(null, 'cy', p.pos_y);
    circle.setAttributeNS(null, 'r', editor.reroute_width);
    svg.appendChild(circle);
  }
  return svg;
}

// The wrapper of a drawn node of the active module, or null.
function _flowWrapperOf(id) {
  const el = _flowNodeElement(id);
  return el && el.parentElement && el.parentElement.classList.contains('parent-node') ? el.parentElement : null;
}

// Draws `ids` of the shown module (not drawn now) from their records, each in its place among the drawn
// nodes as a load puts it (in the order of the module's ids); their cables are drawn apart.
function _flowDrawNodes(editor, data, ids) {
  const keys = Object.keys(data);
  const at = new Map(keys.map((k, i) => [k, i]));
  // The last first: each goes before the next one drawn after it.
  const list = ids.slice().sort((a, b) => at.get(b) - at.get(a));
  for (const id of list) {
    const node = data[id];
    const bare = Object.assign({}, node, { inputs: {} });
    for (const port of Object.keys(node.inputs || {})) bare.inputs[port] = { connections: [] };
    // A group's header is drawn from its data, and its record keeps that markup, as a load does.
    if (_flowIsGroup(node)) node.html = bare.html = _flowContainerHtml(node.data && node.data.title, node.data && node.data.titleColor);
    let after = null;
    for (let i = at.get(id) + 1; i < keys.length && !after; i++) after = _flowWrapperOf(keys[i]);
    editor.addNodeImport(bare, editor.precanvas);
    const wrapper = _flowWrapperOf(id);
    if (wrapper && after) after.parentNode.insertBefore(wrapper, after);
  }
}

// The groups whose boxes a change moves: groups drawn again or moved, the groups around the nodes it
// touched (before it, from the index; after it, from the members' marks), and the groups of the waypoints
// it changed.
function _flowGroupsTouched(diff, data) {
  const out = new Set();
  const nodes = [...diff.removed, ...diff.added, ...diff.redrawn, ...diff.moved];
  for (const id of nodes) {
    if (_flowIsGroup(data[id])) out.add(id);
    if (_flowChildToContainer.has(id)) out.add(_flowChildToContainer.get(id));
    const mark = data[id] && data[id].data ? data[id].data[FLOW_GROUP_KEY] : undefined;
    if (mark !== undefined) out.add(String(mark));
  }
  for (const c of [...diff.cablesGone, ...diff.cablesNew]) {
    for (const p of c.points ? JSON.parse(c.points) : []) if (p && p.parentContainerId !== undefined) out.add(String(p.parentContainerId));
  }
  return out;
}

// Draws only what `diff` names; see the file's head.
function _flowApplyDiff(editor, graph, module, diff) {
  const data = graph.drawflow[module].data;
  const groups = _flowGroupsTouched(diff, data);
  // What no longer shows goes first: removed cables, removed nodes and nodes drawn anew.
  for (const c of diff.cablesGone) {
    const svg = _flowCableElement(c);
    if (svg) svg.remove();
  }
  for (const id of [...diff.removed, ...diff.redrawn]) _flowRemoveNodeDrawing(id);
  editor.drawflow = graph;
  const drawn = [...diff.redrawn, ...diff.added];
  _flowDrawNodes(editor, data, drawn);
  for (const c of diff.cablesNew) editor.precanvas.appendChild(_flowCableDrawing(editor, c));
  for (const id of diff.moved) {
    const el = _flowNodeElement(id);
    if (!el) continue;
    el.style.left = data[id].pos_x + 'px';
    el.style.top = data[id].pos_y + 'px';
  }
  // Nodes drawn anew are brought in line as a load brings every node; the others whose cables changed get
  // their header (wired fields) and hidden ports again.
  const ctx = _flowHeaderContext();
  for (const id of drawn) {
    _flowAfterAddNode(id, ctx);
    _upgradeLegacyNodeHeader(id);
    if (_FLOW_VARIABLE_PORT_TYPES.includes(data[id].name)) _syncFunctionJSPorts(id);
  }
  const fresh = new Set(drawn);
  for (const id of diff.wired) {
    if (fresh.has(id) || !data[id]) continue;
    updateFlowNodeTitle(id, ctx);
    _flowApplyPortVisibility(id);
  }
  if (diff.cablesNew.some((c) => c.points)) _flowRebuildJunctionAttrs();
  // Members the step left as they were keep the size they were drawn with; a node whose cables changed may
  // fold or unfold its rows, and is measured like a node drawn anew.
  const wired = new Set(diff.wired);
  const known = (id) => (fresh.has(id) || wired.has(id) ? null : _flowKnownSize(_flowNodeElement(id)));
  _flowRebuildContainerIndex(groups, known);
  _flowQueueCableRedraw([...new Set([...drawn, ...diff.moved, ...diff.wired])].filter((id) => data[id]));
}

// Whether every node `diff` draws anew can be drawn from its type (groups from their data): a step whose
// graph names a type the editor does not know is loaded as a file is, repaired.
function _flowDrawable(editor, data, diff) {
  for (const id of [...diff.added, ...diff.redrawn]) {
    const node = data[id];
    if (!node || typeof node.name !== 'string') return false;
    if (node.name === 'Container' ? node.typenode !== false : node.typenode !== true || node.html !== node.name) return false;
    if (node.name !== 'Container' && !Object.prototype.hasOwnProperty.call(editor.noderegister, node.name)) return false;
  }
  return true;
}

// Shows `flow` (a snapshot's graph, a copy of its own the caller gives away but for the shown nodes it
// keeps) with the module `module` (the main graph when the graph has no such module): see the file's head.
// `headers`: the variables or constants changed, and every header is drawn again (the ones naming what is
// gone say so). `changed`: module -> the ids of the nodes that differ from the shown ones (the others are
// the shown nodes themselves), when the caller knows them.
// A step the editor wrote holds the graph the editor drew (its own, sound): the shown module's nodes are
// compared with it as they are; only a step drawn afresh is repaired first, as a file is.
function _flowApplyGraph(flow, module, headers, changed) {
  const editor = _flowEditor;
  if (!editor || !flow || !flow.drawflow || typeof flow.drawflow !== 'object') return;
  const graph = { drawflow: flow.drawflow };
  const modules = graph.drawflow;
  const shown = module && modules[module] ? module : FLOW_HOME_MODULE;
  const next = modules[shown] && modules[shown].data && typeof modules[shown].data === 'object' ? modules[shown].data : null;
  const now = editor.module === shown && next ? _flowModuleData(editor) : null;
  let diff = now ? _flowGraphDiff(now, next, changed ? changed.get(shown) || new Set() : null) : null;
  const count = Math.max(1, Object.keys(now || {}).length, Object.keys(next || {}).length);
  if (diff && (diff.removed.length + diff.added.length + diff.redrawn.length) / count > FLOW_REDRAW_ALL_SHARE) diff = null;
  if (diff) {
    _flowEnsureTemplates(editor, graph);
    if (!_flowDrawable(editor, next, diff)) diff = null;
  }
  _flowClearSelection();
  if (diff) {
    _flowApplyDiff(editor, graph, shown, diff);
    if (headers) updateAllFlowNodeTitles();
  } else {
    editor.module = shown;
    if (!_flowLoadGraph(flow)) return;
    for (const [id, node] of Object.entries(_flowModuleData(editor))) {
      if (_FLOW_VARIABLE_PORT_TYPES.includes(node.name)) _syncFunctionJSPorts(id);
    }
    _flowRebuildJunctionAttrs();
  }
  editor.nodeId = _flowHighestNodeId(editor.drawflow) + 1;
  updateFlowNodeCount();
  _flowCullSoon();
}

Object.assign(window, { _flowApplyGraph, _flowGraphDiff });
})();
