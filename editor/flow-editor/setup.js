// Creating the flow editor on the node graph library (Drawflow, staged in Internal_lib/drawflow/ and
// loaded the first time the flow panel opens, so start-up stays light), the program's changes to the
// library's defaults and behaviour, loading a graph into it, and the one way flow commands change the graph.
//
// A command (`_flowRunCommand`) records the state before it changes anything, so one undo reverts exactly
// it, and runs with the batch flag set, so change listeners take no steps of their own. When the library
// throws part-way, the graph is put back as it was (from the texts of the step just taken, or of its own
// when it takes none) and the recorded step is dropped.
//
// Until the node catalogue registers real templates, every known node type gets a plain one (its name and a
// row per port), so a loaded graph shows, keeps and saves every node.
// Provides: _flowEditorReady, _flowLoadLibrary, _flowPreloadLibrary, _initFlowOnLoad, initDrawFlow, _flowBatchOp, _flowPasteCooldownUntil, _flowRestoreFromData,
//   _flowSavedElementOutputs, _flowFocusOnSelect, _flowDeferCableRedraw,
//   _FLOW_SUPER_NODES_ENABLED, _FLOW_DRAG_FIX_ENABLED, _flowRunCommand, _flowModuleData, _flowNodeRecord,
//   _flowNodeElement, _flowEnsureTemplates,
//   _flowApplyMutedClass, _flowApplyBreakpointClass, _flowLoadGraph, _flowAfterGraphChange, _flowFrame,
//   _flowFallbackTemplate, _flowLibraryPromise, _flowCablesLaidOutLater, _flowNodeLayer, _flowPaintedInPlace
// Needs: _flowNodeTypeKnown, _flowRepairGraph, _flowGraphTexts, _flowGraphFromTexts, _flowGraphHasNodes,
//   _restoringFlow, historyStack, saveHistoryState, updateHistoryButtons, _flowEditor,
//   _historyVersion, _pendingFlowImport, FLOW_ZOOM_MIN, FLOW_ZOOM_MAX, FLOW_ZOOM_STEP, _flowRebuildContainerIndex,
//   _FLOW_VARIABLE_PORT_TYPES
// Calls: _flowQueueCableRedraw, _flowRegisterElementType, _syncFunctionJSPorts, _flowRebuildJunctionAttrs,
//   _flowRegisterNodes, _flowPrepareNodeTemplates, _flowInstallViewport, _flowInstallSelection,
//   _flowInstallCables, _flowInstallKeys, _flowInstallSubflows, _flowInstallWaypoints, _wireFlowInspectorEvents, _flowApplyPortVisibility, _flowClearSelection, updateFlowNodeCount,
//   _syncFlowGridTransform, _flowOnZoom, _flowDrawAheadSoon, _flowInstallCull, _flowCullSoon, _qlChangedInPlace
(function () {
var _flowBatchOp = false;
// Until then (a time in ms) snapshots are refused: what a paste leaves settling adds no steps of its own.
var _flowPasteCooldownUntil = 0;
var _flowFocusOnSelect = false;
var _FLOW_SUPER_NODES_ENABLED = true;
var _FLOW_DRAG_FIX_ENABLED = true;
// Set by a drag of several nodes during one pointer move: their cables are redrawn together afterwards.
var _flowDeferCableRedraw = false;
var _flowLibraryPromise = null;
// Whether the load under way is the one ahead of need, whose failure nobody is told of.
var _flowLibraryQuietly = false;
var _flowLibraryFailed = false;
// Where the library and its style sheet are served (beside the program).
var _FLOW_LIBRARY_SCRIPT = '/Internal_lib/drawflow/drawflow.min.js';
var _FLOW_LIBRARY_STYLE = '/Internal_lib/drawflow/drawflow.min.css';

// The library's constructor, wherever its loader put it: the global object, the module export object
// that the page keeps for another library (exports.Drawflow), or the "default" member of either.
function _flowLibraryConstructor() {
  const found = [window.Drawflow, window.exports && window.exports.Drawflow];
  for (const c of found) {
    if (typeof c === 'function') return c;
    if (c && typeof c.default === 'function') return c.default;
  }
  return null;
}

function _flowEditorReady() {
  return Boolean(_flowLibraryConstructor());
}

// Loads the library once: resolves true when its constructor is there, false when it cannot be had.
// The library's style sheet goes before the flow editor's own, which overrides it. `quietly` (the load
// ahead of need): a failure is not reported nor remembered, so the panel's opening asks again and says so.
function _flowLoadLibrary(quietly) {
  if (_flowLibraryConstructor()) return Promise.resolve(true);
  // An opening during the load ahead of need waits for it, and when it failed asks again, aloud.
  if (_flowLibraryPromise) {
    return quietly || !_flowLibraryQuietly ? _flowLibraryPromise : _flowLibraryPromise.then((ok) => ok || _flowLoadLibrary());
  }
  const promise = new Promise((resolve) => {
    const own = document.querySelector('link[href$="/editor/flow-editor/flow.css"]');
    const style = document.createElement('link');
    style.rel = 'stylesheet';
    style.href = _FLOW_LIBRARY_STYLE;
    if (own && own.parentNode) own.parentNode.insertBefore(style, own);
    else document.head.appendChild(style);
    const script = document.createElement('script');
    script.src = _FLOW_LIBRARY_SCRIPT;
    script.async = false;
    script.addEventListener('load', () => resolve(Boolean(_flowLibraryConstructor())));
    script.addEventListener('error', () => resolve(false));
    document.head.appendChild(script);
  }).then((ok) => {
    if (!ok) {
      if (_flowLibraryPromise === promise) _flowLibraryPromise = null;
      if (!quietly) {
        _flowLibraryFailed = true;
        console.error('[flow] the graph library could not be loaded from ' + _FLOW_LIBRARY_SCRIPT);
      }
    }
    return ok;
  });
  _flowLibraryPromise = promise;
  _flowLibraryQuietly = Boolean(quietly);
  return promise;
}

// Loads the library while the editor idles after start-up, so the panel's first opening does not wait
// for it (a large saved flow then opens in one go).
function _flowPreloadLibrary() {
  if (_flowLibraryFailed) return;
  // The node templates too, in a task of their own after the library's; then a waiting graph is drawn
  // ahead of the panel's opening.
  _flowLoadLibrary(true).then((ok) => {
    if (!ok) return;
    if (typeof _flowPrepareNodeTemplates === 'function') setTimeout(_flowPrepareNodeTemplates, 0);
    _flowDrawAheadSoon();
  });
}

// Runs fn on the next animation frame (at once where there are no frames).
function _flowFrame(fn) {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(fn);
  else setTimeout(fn, 0);
}

// The node dragging of the library moves a node by whole pixels of its last rendered place, so at zoom
// above 1 the node creeps ahead of the pointer. Its own routine still runs (pans, waypoints, its move
// event) with node dragging off; the node then moves by the pointer's movement over the zoom, from its
// stored position, which keeps its fractions. Installed once on the library.
function _flowInstallDragFix(Library) {
  const proto = Library && Library.prototype;
  if (!proto || proto._qlDragFixInstalled || typeof proto.position !== 'function') return;
  const position = proto.position;
  proto.position = function (e) {
    if (!_FLOW_DRAG_FIX_ENABLED || !this.drag || !this.ele_selected || e.type === 'touchmove') return position.call(this, e);
    const lastX = this.pos_x;
    const lastY = this.pos_y;
    this.drag = false;
    try {
      position.call(this, e);
    } finally {
      this.drag = true;
    }
    e.preventDefault();
    const id = this.ele_selected.id.slice(5);
    const node = this.drawflow.drawflow[this.module].data[id];
    if (!node) return;
    const zoom = this.zoom || 1;
    node.pos_x -= (lastX - e.clientX) / zoom;
    node.pos_y -= (lastY - e.clientY) / zoom;
    this.pos_x = e.clientX;
    this.pos_y = e.clientY;
    this.ele_selected.style.left = node.pos_x + 'px';
    this.ele_selected.style.top = node.pos_y + 'px';
    if (!_flowDeferCableRedraw) this.updateConnectionNodes(this.ele_selected.id);
  };
  proto._qlDragFixInstalled = true;
}

// A plain template: the type's name over an empty body; the rows are filled per node.
function _flowFallbackTemplate(type) {
  const root = document.createElement('div');
  root.className = 'flow-node flow-node-plain';
  const header = document.createElement('div');
  header.className = 'flow-node-header';
  header.textContent = type;
  header.title = type;
  const rows = document.createElement('div');
  rows.className = 'flow-node-rows';
  root.append(header, rows);
  return root;
}

// Before a graph is drawn: element nodes ("Element_" + id) and known types that have no template yet
// get a plain one, so the library can draw them.
function _flowEnsureTemplates(editor, graph) {
  const modules = graph && graph.drawflow && typeof graph.drawflow === 'object' ? graph.drawflow : {};
  for (const name of Object.keys(modules)) {
    const data = modules[name] && modules[name].data;
    for (const node of Object.values(data && typeof data === 'object' ? data : {})) {
      if (!node || node.typenode !== true || typeof node.html !== 'string') continue;
      if (Object.prototype.hasOwnProperty.call(editor.noderegister, node.html)) continue;
      if (node.html.startsWith('Element_')) {
        editor.registerNode(node.html, _flowFallbackTemplate(node.html));
        _flowRegisterElementType(editor, node.html, node.data, _flowSavedElementOutputs(node));
      } else if (_flowNodeTypeKnown(node.html)) {
        editor.registerNode(node.html, _flowFallbackTemplate(node.html));
      }
    }
  }
}

// The outputs a saved element node is drawn with: its own names, else the first of the usual ones.
var _FLOW_ELEMENT_DEFAULT_OUTPUTS = ['onClick', 'onInput', 'onChange', 'onFocus', 'onBlur', 'onCellClick', 'elementId'];

function _flowSavedElementOutputs(node) {
  const d = node.data && typeof node.data === 'object' ? node.data : {};
  if (Array.isArray(d._outputNames)) return d._outputNames.map((n) => String(n));
  const count = node.outputs && typeof node.outputs === 'object' ? Object.keys(node.outputs).length : 0;
  return _FLOW_ELEMENT_DEFAULT_OUTPUTS.slice(0, count);
}

function _flowModuleData(editor) {
  const e = editor || _flowEditor;
  const module = e && e.drawflow && e.drawflow.drawflow && e.drawflow.drawflow[e.module];
  return module && module.data ? module.data : {};
}

// The record of a node of the active module (the library's own object, not a copy), or null.
function _flowNodeRecord(id) {
  const data = _flowModuleData();
  return Object.prototype.hasOwnProperty.call(data, String(id)) ? data[String(id)] : null;
}

function _flowNodeElement(id) {
  const editor = _flowEditor;
  const el = editor && editor.precanvas ? document.getElementById('node-' + id) : null;
  return el && editor.precanvas.contains(el) ? el : null;
}

function _flowApplyMutedClass(id) {
  const node = _flowNodeRecord(id);
  const el = _flowNodeElement(id);
  if (node && el) el.classList.toggle('muted', Boolean(node.data && node.data._muted));
}

function _flowApplyBreakpointClass(id) {
  const node = _flowNodeRecord(id);
  const el = _flowNodeElement(id);
  if (node && el) el.classList.toggle('breakpoint', Boolean(node.data && node.data._breakpoint));
}

// After nodes were added or a graph drawn: rows (plain templates), muted, breakpoint and hidden-port
// looks from the node data, the group index and boxes, the node count; the cables once laid out.
function _flowAfterGraphChange(ids) {
  const editor = _flowEditor;
  if (!editor) return;
  const list = ids || Object.keys(_flowModuleData(editor));
  // A whole graph drawn: the node catalogue brings every node in line itself once its rows are laid out,
  // so the looks are not set twice over.
  for (const id of ids || []) {
    _flowApplyMutedClass(id);
    _flowApplyBreakpointClass(id);
    _flowApplyPortVisibility(id);
  }
  if (!ids) _flowRebuildContainerIndex();
  updateFlowNodeCount();
  _flowQueueCableRedraw(list);
}

// Draws a saved graph in the editor: repaired first (unknown types dropped, cables at both ends, one per
// data input), then imported with snapshots held back. When the library fails, the graph goes back to
// the waiting slot, so a later save still writes it. True when drawn.
function _flowLoadGraph(graph) {
  const editor = _flowEditor;
  if (!editor || !graph) return false;
  const repaired = _flowRepairGraph(graph).graph;
  if (!repaired) return false;
  delete repaired.variables;
  delete repaired.constants;
  if (!repaired.drawflow[editor.module]) editor.module = 'Home';
  // An undo step draws its graph inside its own restore: the flag is given back as it was.
  const restoring = _restoringFlow;
  _restoringFlow = true;
  try {
    // The library's import, without its own deep copy: the repaired graph is a copy already, and no one
    // else holds it.
    editor.clear();
    editor.drawflow = repaired;
    editor.load();
    editor.dispatch('import', 'import');
    return true;
  } catch (e) {
    console.error('[flow] the graph could not be drawn; it is kept for saving:', e);
    editor.clear();
    _pendingFlowImport = graph;
    return false;
  } finally {
    _restoringFlow = restoring;
  }
}

// Loads a saved graph (a project opening, the first opening of the panel with a waiting graph): repaired
// and drawn, the rows of variable-port nodes rebuilt, junction marks and the group index restored.
function _flowRestoreFromData(graph) {
  const editor = _flowEditor;
  if (!editor || !graph) return;
  try {
    if (!_flowLoadGraph(graph)) return;
    for (const [id, node] of Object.entries(_flowModuleData(editor))) {
      if (_FLOW_VARIABLE_PORT_TYPES.includes(node.name)) _syncFunctionJSPorts(id);
    }
    _flowRebuildJunctionAttrs();
    _flowRebuildContainerIndex();
    updateFlowNodeCount();
  } catch (e) {
    console.error('[flow] restore:', e);
  }
}

// Runs fn() with the library's laying out of cables (which reads the page's layout right after changing it)
// left out, then lays out the cables of the nodes ids() names in the next frame, once. Returns fn's result.
function _flowCablesLaidOutLater(editor, fn, ids) {
  const update = editor.updateConnectionNodes;
  editor.updateConnectionNodes = function () {};
  try {
    return fn();
  } finally {
    editor.updateConnectionNodes = update;
    _flowQueueCableRedraw(ids());
  }
}

// Runs fn(editor) as one flow command; see the file's head. Returns fn's result, or undefined when it
// failed. Inside another command fn just runs. `options.record === false`: the gesture that runs the
// command recorded its step already.
function _flowRunCommand(fn, options) {
  const editor = _flowEditor;
  if (!editor) return undefined;
  if (_flowBatchOp) return fn(editor);
  const version = _historyVersion;
  if (!(options && options.record === false)) {
    // A command is a step of its own, also right after a paste.
    _flowPasteCooldownUntil = 0;
    saveHistoryState();
  }
  // The step just taken holds the graph as it is (one pass over it, not two); an empty graph is kept as it is.
  const before = !_flowGraphHasNodes(editor.drawflow) ? JSON.stringify(editor.drawflow)
    : _historyVersion !== version ? historyStack[historyStack.length - 1].flow : _flowGraphTexts();
  _flowBatchOp = true;
  try {
    return fn(editor);
  } catch (e) {
    console.error('[flow] a command failed; the graph is put back as it was:', e);
    _restoringFlow = true;
    try {
      const graph = typeof before === 'string' ? JSON.parse(before) : _flowGraphFromTexts(before).graph;
      delete graph.variables;
      delete graph.constants;
      editor.import(graph);
    } finally {
      _restoringFlow = false;
    }
    if (_historyVersion !== version) {
      historyStack.pop();
      _historyVersion = version;
      updateHistoryButtons();
    }
    return undefined;
  } finally {
    _flowBatchOp = false;
    _flowPaintedInPlace();
    // What the command moved or drew may come into the view: the check follows its drawing's changes.
    _flowCullSoon();
  }
}

// A change of the graph drawn in the shown panel is painted in a frame of its own (see _qlChangedInPlace); a
// graph kept in the hidden panel paints nothing, and the canvas's frame is not put off for it.
function _flowPaintedInPlace() {
  if (flowState.active) _qlChangedInPlace();
}

// The nodes' wrappers lie in a box of no size in the drawing surface's corner ("ql-flow-nodes", its first
// child), which places them: a node taken out then repaints its own place. Placed by the surface itself, one
// node taken out repainted the whole flow area (50-60 ms at 1,000 nodes, against 20 for the node alone). The
// box makes no stacking context, so nodes, groups and cables are painted in the same order as before. Every
// wrapper the library adds to the surface goes into the box, made again after the library empties the
// surface (a load, a sub-flow).
function _flowNodeLayer(editor) {
  const pre = (editor || _flowEditor).precanvas;
  const first = pre.firstElementChild;
  if (first && first.classList.contains('ql-flow-nodes')) return first;
  const layer = document.createElement('div');
  layer.className = 'ql-flow-nodes';
  Node.prototype.insertBefore.call(pre, layer, pre.firstChild);
  return layer;
}

function _flowGatherNodes(editor) {
  const pre = editor.precanvas;
  pre.appendChild = function (child) {
    if (child && child.classList && child.classList.contains('parent-node')) return _flowNodeLayer(editor).appendChild(child);
    return Node.prototype.appendChild.call(this, child);
  };
}

// Starts the flow editor: the graph editor on "flow-editor", then its node types. The flow editor's
// scripts and library come after the page's first frame, so it starts when it is first needed (the
// panel's first opening, a flow change made for a canvas element, an undo that brings a graph back, a
// loaded project's graph drawn ahead while the editor idles), not when the page has loaded. A second call
// returns the editor; null while the library is not loaded.
function _initFlowOnLoad() {
  if (_flowEditor) return _flowEditor;
  const editor = initDrawFlow();
  if (!editor) return null;
  _flowRegisterNodes();
  return editor;
}

// Creates the graph editor once on "flow-editor" with the program's settings and handlers (a second call
// returns it); its node types come from _initFlowOnLoad. Null while the library is not loaded; an error
// is logged only when loading it failed.
function initDrawFlow() {
  if (_flowEditor) return _flowEditor;
  const container = document.getElementById('flow-editor');
  if (!container) return null;
  const Library = _flowLibraryConstructor();
  if (!Library) {
    if (_flowLibraryFailed) console.error('[flow] the graph library is missing: the flow editor cannot start');
    return null;
  }
  _flowInstallDragFix(Library);
  const editor = new Library(container);
  // The library's own defaults differ (zoom 0.5 to 1.6, step 0.1).
  editor.zoom_min = FLOW_ZOOM_MIN;
  editor.zoom_max = FLOW_ZOOM_MAX;
  editor.zoom_value = FLOW_ZOOM_STEP;
  // Cable waypoints.
  editor.reroute = true;
  editor.reroute_fix_curvature = false;
  editor.curvature = 0.5;
  editor.reroute_curvature_start_end = 0.5;
  editor.reroute_curvature = 0.5;
  editor.reroute_width = 6;
  // The library binds these in start(). Two fingers do not zoom (the wheel does); keys never delete
  // (the flow's key table decides, by where the pointer is); its right-click delete button is removed.
  editor.pointermove_handler = function (e) {
    for (let i = 0; i < this.evCache.length; i++) {
      if (this.evCache[i].pointerId === e.pointerId) {
        this.evCache[i] = e;
        break;
      }
    }
  };
  editor.key = function (e) {
    this.dispatch('keydown', e);
  };
  const contextmenu = editor.contextmenu;
  editor.contextmenu = function (e) {
    contextmenu.call(this, e);
    for (const button of this.precanvas.querySelectorAll('.drawflow-delete')) button.remove();
  };
  // The library's drawing of a node searches its markup for a "df-" field per data entry (and per item
  // of every list in it); no template of ours has such fields, so nodes are drawn with their data set
  // aside (some 3,000 searches for a graph of 300 nodes).
  const addNodeImport = editor.addNodeImport;
  editor.addNodeImport = function (node, precanvas) {
    const data = node.data;
    node.data = {};
    try {
      return addNodeImport.call(this, node, precanvas);
    } finally {
      node.data = data;
    }
  };
  // The library draws each node inside a wrapper of its own and takes out only the node: whoever removes a
  // node (a key, a group's or a sub-flow's tools, an element's delete), its wrapper goes with it.
  const removeNodeId = editor.removeNodeId;
  editor.removeNodeId = function (id) {
    const node = this.container.querySelector('#' + id);
    const wrapper = node && node.parentElement && node.parentElement.classList.contains('parent-node') ? node.parentElement : null;
    try {
      return removeNodeId.call(this, id);
    } finally {
      if (wrapper && !wrapper.firstElementChild) wrapper.remove();
    }
  };
  // The library finds a node's module by going through every node of every module, three times for each
  // cable made: a module's nodes are keyed by their ids. The last module holding the id, as the library's.
  editor.getModuleFromNodeId = function (id) {
    const modules = this.drawflow.drawflow;
    let found;
    for (const name of Object.keys(modules)) {
      const data = modules[name] && modules[name].data;
      if (data && Object.prototype.hasOwnProperty.call(data, String(id))) found = name;
    }
    return found;
  };
  // Every drawing of a graph (import, module change) finds a template for each node.
  // The library lays out each node's cables as it draws the node, reading the page's layout once per
  // node after changing it: with hundreds of nodes that alone takes seconds. The cables are drawn
  // together once every node is there instead.
  const load = editor.load;
  editor.load = function () {
    _flowEnsureTemplates(this, this.drawflow);
    return _flowCablesLaidOutLater(this, () => load.call(this), () => Object.keys(_flowModuleData(this)));
  };
  const grid = document.createElement('div');
  grid.id = 'flow-grid-layer';
  grid.className = 'flow-grid-layer';
  container.appendChild(grid);
  editor.start();
  _flowGatherNodes(editor);
  _flowEditor = editor;
  editor.on('import', () => {
    _flowClearSelection();
    _flowAfterGraphChange();
  });
  editor.on('nodeCreated', (id) => _flowAfterGraphChange([String(id)]));
  editor.on('nodeRemoved', () => updateFlowNodeCount());
  editor.on('moduleChanged', () => {
    _flowClearSelection();
    _flowFrame(() => _syncFlowGridTransform());
  });
  editor.on('zoom', () => _flowOnZoom());
  _flowInstallViewport(editor);
  _flowInstallSelection(editor);
  _flowInstallCables(editor);
  _flowInstallKeys();
  _flowInstallSubflows(editor);
  _flowInstallWaypoints(editor);
  _flowInstallCull(editor);
  _wireFlowInspectorEvents(editor);
  // The zoom label, classes and grid follow when the panel shows (its opening ends with them): set here,
  // the grid would lay the page out before the graph is drawn.
  return editor;
}

Object.assign(window, { _flowEditorReady, _flowLoadLibrary, _flowPreloadLibrary, _initFlowOnLoad, initDrawFlow,
  _flowRestoreFromData, _flowSavedElementOutputs, _FLOW_DRAG_FIX_ENABLED, _flowRunCommand, _flowModuleData,
  _flowNodeRecord, _flowNodeElement, _flowEnsureTemplates,
  _flowApplyMutedClass, _flowApplyBreakpointClass, _flowLoadGraph, _flowAfterGraphChange, _flowFrame,
  _flowFallbackTemplate, _flowCablesLaidOutLater, _flowNodeLayer, _flowPaintedInPlace });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  _flowBatchOp: { get: () => _flowBatchOp, set: (v) => { _flowBatchOp = v; }, enumerable: true, configurable: true },
  _flowPasteCooldownUntil: { get: () => _flowPasteCooldownUntil, set: (v) => { _flowPasteCooldownUntil = v; }, enumerable: true, configurable: true },
  _flowFocusOnSelect: { get: () => _flowFocusOnSelect, set: (v) => { _flowFocusOnSelect = v; }, enumerable: true, configurable: true },
  _flowDeferCableRedraw: { get: () => _flowDeferCableRedraw, set: (v) => { _flowDeferCableRedraw = v; }, enumerable: true, configurable: true },
  _FLOW_SUPER_NODES_ENABLED: { get: () => _FLOW_SUPER_NODES_ENABLED, set: (v) => { _FLOW_SUPER_NODES_ENABLED = v; }, enumerable: true, configurable: true },
  _flowLibraryPromise: { get: () => _flowLibraryPromise, set: (v) => { _flowLibraryPromise = v; }, enumerable: true, configurable: true },
});
})();
