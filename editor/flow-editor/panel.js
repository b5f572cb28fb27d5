// The flow panel: opening and closing it (never together with the timeline panel), its splitter, the
// palette and inspector columns shown or hidden together, the toolbar's grid settings, node search,
// node count, focus on select and the alignment buttons' visibility. Opening it the first time loads
// the graph library, creates the editor and draws a loaded project's waiting graph, unless that graph was
// drawn ahead into the hidden panel while the editor idled (then the opening only lays out and paints it).
// Provides: _flowDrawAheadSoon, toggleFlowMode, startFlowResize, toggleFlowChrome, applyFlowSettings,
//   onFlowGridToggle, onFlowGridSizeChange, onFlowFocusOnSelectToggle, initFlowCanvasSearch, updateFlowNodeCount,
//   updateFlowAlignButtonsVisibility, _flowPanelHeightLimits
// Needs: flowState, flowSettings, selectedIds, _flowEditor, _pendingFlowImport, _flowFocusOnSelect,
//   _flowEditorReady, _flowLoadLibrary, _initFlowOnLoad,
//   _flowFrame, _flowSelectedNodes, _flowModuleData, _flowOnZoom, _flowExpectFittedZoom, _syncFlowGridTransform,
//   flowZoomCenter, flowFocusNode, _flowGridSize, _flowRedrawCablesOf, saveHistoryState, showToast, t, tCount, FLOW_HOME_MODULE,
//   _flowGraphHasNodes, _flowRecalculateAllBoxes
// Calls: stopTimeline, timelineState, _ensureSpeechVoices, _flowRegisterNodes, initFlowPalette, _flowCullSoon, I18n, _flowHeaderStamp,
//   renderFlowInspector, _flowRestoreFromData, updateAllFlowNodeTitles, _qlWhenIdle
(function () {
var _flowSearchBound = false;
// The editor holds a graph drawn ahead while the panel was hidden: never shown, so its view is not fitted yet
// and its cables were laid out without sizes (until it is laid out ahead too).
var _flowDrawnAhead = false;
// The graph drawn ahead was also styled, measured and its cables laid out, hidden, for the headers of
// _flowDrawnStamp.
var _flowLaidOutAhead = false;
// A drawing ahead waits for the editor to idle (one at a time).
var _flowDrawAheadAsked = false;
// What the headers of the graph drawn ahead were drawn from (_flowHeaderStamp), and the language the
// palette was built in: an opening draws them again only when these changed meanwhile.
var _flowDrawnStamp = null;
var _flowPaletteLang = null;
var _FLOW_ALIGN_BUTTONS = ['btn-flow-align-top', 'btn-flow-align-left', 'btn-flow-align-right', 'btn-flow-align-bottom',
  'btn-flow-distribute'];

function _flowEl(id) {
  return document.getElementById(id);
}

function _flowSetPressed(el, on) {
  if (!el) return;
  el.classList.toggle('active', Boolean(on));
  el.setAttribute('aria-pressed', on ? 'true' : 'false');
}

// The splitter keeps the panel between 50 px and 85 % of the window.
function _flowPanelHeightLimits() {
  return { min: 50, max: Math.floor(window.innerHeight * 0.85) };
}

// The timeline panel is never open beside this one, and stops playing when this one opens.
function _flowCloseTimeline() {
  if (typeof timelineState !== 'undefined' && timelineState && timelineState.playing) stopTimeline();
  const panel = _flowEl('timeline-panel');
  if (panel && !panel.hidden) {
    panel.hidden = true;
    const splitter = _flowEl('timeline-splitter');
    if (splitter) splitter.hidden = true;
    _flowSetPressed(_flowEl('btn-timeline'), false);
  }
}

function _flowApplyChrome() {
  const visible = flowState.chromeVisible !== false;
  for (const id of ['flow-palette', 'flow-inspector']) {
    const el = _flowEl(id);
    if (el) el.hidden = !visible;
  }
  const button = _flowEl('btn-toggle-palette');
  if (button) {
    button.setAttribute('aria-pressed', visible ? 'true' : 'false');
    const icon = button.querySelector('i');
    if (icon) icon.className = 'ph ' + (visible ? 'ph-list-dashes' : 'ph-list');
  }
}

function toggleFlowChrome() {
  flowState.chromeVisible = flowState.chromeVisible === false;
  _flowApplyChrome();
}

function toggleFlowMode() {
  const panel = _flowEl('flow-panel');
  if (!panel) return;
  const splitter = _flowEl('flow-splitter');
  flowState.active = !flowState.active;
  if (!flowState.active) {
    panel.hidden = true;
    _flowKeepHidden(panel, Boolean(_flowEditor));
    if (splitter) splitter.hidden = true;
    _flowSetPressed(_flowEl('btn-flow-mode'), false);
    return;
  }
  _flowCloseTimeline();
  const limits = _flowPanelHeightLimits();
  const height = flowState.panelHeight || Math.round(window.innerHeight * 0.7);
  panel.style.height = Math.max(limits.min, Math.min(limits.max, height)) + 'px';
  panel.hidden = false;
  _flowShowKept(panel);
  if (splitter) splitter.hidden = false;
  _flowSetPressed(_flowEl('btn-flow-mode'), true);
  _flowApplyChrome();
  const existed = Boolean(_flowEditor);
  if (_flowEditorReady()) {
    _flowAfterOpen(existed);
    return;
  }
  panel.classList.add('ql-flow-loading');
  _flowLoadLibrary().then((ok) => {
    panel.classList.remove('ql-flow-loading');
    if (!ok) {
      showToast(t('flow.libraryMissing'), 'error', 5000);
      return;
    }
    if (flowState.active) _flowAfterOpen(false);
  });
}

// The hidden panel keeps its graph styled and laid out when `kept` (see flow.css), so that a second opening
// costs no more than the first; what it shows is then kept from assistive technologies as the hidden
// attribute would.
function _flowKeepHidden(panel, kept) {
  panel.classList.toggle('ql-flow-kept', kept);
  if (!kept) return;
  panel.setAttribute('aria-hidden', 'true');
  // The graph's area is a stop of Tab (the library gives it tabindex 0), and no style can take it out of
  // the order without styling the whole graph again when it shows.
  const area = _flowEl('flow-editor');
  if (area && area.getAttribute('tabindex') === '0') area.setAttribute('tabindex', '-1');
}

// What a kept panel took from Tab and assistive technologies, given back as it shows.
function _flowShowKept(panel) {
  panel.removeAttribute('aria-hidden');
  const area = _flowEl('flow-editor');
  if (area && area.getAttribute('tabindex') === '-1') area.setAttribute('tabindex', '0');
}

// Draws the waiting graph into the hidden panel once the editor idles (no input for a moment) and the
// library is loaded. A 300-node graph takes about a third of an opening to draw in script, and a third
// more the first time its code runs; done ahead, the opening only lays it out and paints it. Asked for
// when a project brings a graph and when the library has loaded; an opening first draws it itself.
function _flowDrawAheadSoon() {
  if (_flowDrawAheadAsked) return;
  _flowDrawAheadAsked = true;
  _qlWhenIdle().then(() => {
    _flowDrawAheadAsked = false;
    _flowDrawAhead();
  });
}

function _flowDrawAhead() {
  const graph = _pendingFlowImport;
  if (flowState.active || !graph || !_flowGraphHasNodes(graph) || !_flowEditorReady()) return;
  const editor = _initFlowOnLoad();
  if (!editor) return;
  _pendingFlowImport = null;
  _flowLaidOutAhead = false;
  // Drawn unstyled, and styled and laid out in a later free moment: each half alone keeps input waiting.
  const panel = _flowEl('flow-panel');
  if (panel.classList.contains('ql-flow-kept')) {
    _flowKeepHidden(panel, false);
    // Out of the rendering before the graph is drawn into it: a graph drawn into a panel the page still
    // renders made the frame after it 150-220 ms longer at 1,000 nodes.
    getComputedStyle(panel).display;
  }
  _flowExpectFittedZoom(editor, _flowShownData(editor, graph));
  _flowRestoreFromData(graph);
  // A graph the library could not draw waits again, for the opening, which says so.
  _flowDrawnAhead = _pendingFlowImport === null;
  _flowDrawnStamp = _flowDrawnAhead ? _flowHeaderStamp() : null;
  _flowBuildPalette();
  if (!_flowDrawnAhead) return;
  // After a frame at least, so that the two never run as one long task.
  _flowFrame(() => _qlWhenIdle().then(() => {
    // (Once for the graph drawn last: a project opened before an earlier one was laid out asks twice.)
    if (flowState.active || !_flowDrawnAhead || _flowLaidOutAhead || !_flowEditor) return;
    _flowKeepHidden(panel, true);
    // Its cables laid out too, now that the nodes are. (Group boxes, which are part of the graph's record,
    // are measured only when it shows: a project opened and saved keeps its graph as it was.)
    if (_flowDrawnStamp !== _flowHeaderStamp()) updateAllFlowNodeTitles();
    _flowDrawnStamp = _flowHeaderStamp();
    _flowRedrawCablesOf(Object.keys(_flowModuleData(_flowEditor)));
    _flowLaidOutAhead = true;
  }));
}

// The palette, built once per language (a change of language builds it again itself).
function _flowBuildPalette() {
  const lang = typeof I18n !== 'undefined' && I18n ? I18n.lang : '';
  if (_flowPaletteLang === lang && document.querySelector('#flow-palette-items > .flow-palette-item')) return;
  initFlowPalette();
  _flowPaletteLang = lang;
}

// The nodes of the module a drawing of `graph` will show: the editor's own when the graph has it, else
// the main one.
function _flowShownData(editor, graph) {
  const shown = graph.drawflow && (graph.drawflow[editor.module] || graph.drawflow[FLOW_HOME_MODULE]);
  return shown && shown.data;
}

// What was drawn while the panel was hidden, laid out now that it shows: headers brought up to date (unless
// nothing they show changed since they were drawn ahead), then the group boxes (kept while hidden), the view
// fitted to the nodes when `fit`, and the cables (laid out with zero sizes) from the drawn nodes, unless
// `cablesLaidOut` while the hidden panel kept the graph laid out. What is measured is measured before the
// cables are written, so the page is laid out once for all of it.
function _flowLayOutDrawnHidden(editor, stamp, fit, cablesLaidOut) {
  if (!stamp || stamp !== _flowHeaderStamp()) updateAllFlowNodeTitles();
  _flowRecalculateAllBoxes();
  if (fit) flowZoomCenter();
  if (!cablesLaidOut) _flowRedrawCablesOf(Object.keys(_flowModuleData(editor)));
}

// Everything an opening does once the library is there.
function _flowAfterOpen(existed) {
  const editor = _initFlowOnLoad();
  if (!editor) return;
  _ensureSpeechVoices();
  // A new editor registered its node types as it was made.
  if (existed) _flowRegisterNodes();
  _flowBuildPalette();
  initFlowCanvasSearch();
  renderFlowInspector(null);
  const graph = _pendingFlowImport;
  const drawnAhead = _flowDrawnAhead;
  const laidOut = _flowLaidOutAhead && _flowDrawnStamp === _flowHeaderStamp();
  _flowDrawnAhead = false;
  _flowLaidOutAhead = false;
  if (graph) {
    // Drawn in this task, so the panel's first drawing already shows it: nodes, headers and cables
    // laid out together once, at the fitted view (a drawing of the empty panel first would cost a
    // layout and a painting more).
    _pendingFlowImport = null;
    _flowExpectFittedZoom(editor, _flowShownData(editor, graph));
    // Its drawing fills every node's header.
    _flowRestoreFromData(graph);
    // Fitted before the grid settings are applied: they restyle the view for its zoom, which must be the
    // fitted one already (the editor's zoom from before would undo the far view's classes for a moment);
    // and before the cables are written, so the fitting reads the layout its drawing made.
    flowZoomCenter();
    _flowFlushCableQueue();
    applyFlowSettings();
  } else if (drawnAhead) {
    // Shown for the first time: laid out and fitted in this task, as above. The fitted view shows the whole
    // graph, none of which was ever kept out of the layout: the check against it waits for the first frame.
    _flowCullSoon(true, true);
    _flowLayOutDrawnHidden(editor, _flowDrawnStamp, true, laidOut);
    applyFlowSettings();
  } else {
    applyFlowSettings();
    if (existed) {
      _flowFrame(() => {
        _flowLayOutDrawnHidden(editor);
        _syncFlowGridTransform();
      });
    }
  }
  _flowOnZoom();
  updateFlowNodeCount();
  updateFlowAlignButtonsVisibility();
  _flowCullSoon(true);
}

// Splitter drag: height = start height + how far the pointer went up, within the limits; the last height
// is kept for the next opening.
function startFlowResize(event) {
  const panel = _flowEl('flow-panel');
  if (!panel || !event || event.button > 0) return;
  event.preventDefault();
  const startY = event.clientY;
  const startH = panel.offsetHeight;
  document.body.classList.add('ql-dragging');
  const move = (e) => {
    const limits = _flowPanelHeightLimits();
    const h = Math.max(limits.min, Math.min(limits.max, startH + (startY - e.clientY)));
    panel.style.height = h + 'px';
    flowState.panelHeight = h;
  };
  const up = () => {
    document.removeEventListener('mousemove', move, true);
    document.removeEventListener('mouseup', up, true);
    document.body.classList.remove('ql-dragging');
    flowState.panelHeight = panel.offsetHeight || flowState.panelHeight;
    _syncFlowGridTransform();
  };
  document.addEventListener('mousemove', move, true);
  document.addEventListener('mouseup', up, true);
}

// Pushes the grid settings into the toolbar and the grid layer.
function applyFlowSettings() {
  flowSettings.enabled = Boolean(flowSettings.enabled);
  flowSettings.size = _flowGridSize(flowSettings.size);
  const box = _flowEl('flow-grid-enabled');
  if (box) box.checked = flowSettings.enabled;
  const size = _flowEl('flow-grid-size');
  if (size) size.value = String(flowSettings.size);
  if (_flowEditor) _flowOnZoom();
}

// Each change of a grid setting is one undo step; choosing what is set already is none.
function onFlowGridToggle(on) {
  if (Boolean(on) !== Boolean(flowSettings.enabled)) {
    saveHistoryState();
    flowSettings.enabled = Boolean(on);
  }
  applyFlowSettings();
}

// A size other than 8, 16, 32 or 64 becomes 32.
function onFlowGridSizeChange(size) {
  const next = _flowGridSize(Number(size));
  if (next !== flowSettings.size) {
    saveHistoryState();
    flowSettings.size = next;
  }
  applyFlowSettings();
}

function onFlowFocusOnSelectToggle(on) {
  _flowFocusOnSelect = Boolean(on);
  _flowSetPressed(_flowEl('flow-focus-on-select'), _flowFocusOnSelect);
  if (!_flowFocusOnSelect || !flowState.active || !_flowEditor) return;
  const home = _flowEditor.drawflow.drawflow[FLOW_HOME_MODULE];
  const selected = new Set((selectedIds || []).map(String));
  const hit = Object.keys(home ? home.data : {}).find((id) => {
    const d = home.data[id].data;
    return d && d.elementId !== undefined && selected.has(String(d.elementId));
  });
  if (hit !== undefined) flowFocusNode(hit);
}

// Node search: every drawn node whose header tooltip (or header text) holds the query is marked.
function _flowSearch(query) {
  const editor = _flowEditor;
  if (!editor) return;
  const q = String(query || '').trim().toLowerCase();
  for (const el of editor.precanvas.querySelectorAll('.drawflow-node')) {
    const header = el.querySelector('.flow-node-header, .container-header');
    const text = header ? (header.getAttribute('title') || header.textContent || '') : '';
    el.classList.toggle('flow-node-search-match', Boolean(q) && text.toLowerCase().includes(q));
  }
}

function initFlowCanvasSearch() {
  const box = _flowEl('flow-canvas-search');
  if (!box || _flowSearchBound) return;
  _flowSearchBound = true;
  box.addEventListener('input', () => _flowSearch(box.value));
  box.addEventListener('blur', () => {
    if (!box.value.trim()) _flowSearch('');
  });
}

// The number of nodes of the main graph (the editor's, or the graph waiting for it).
function updateFlowNodeCount() {
  const label = _flowEl('flow-node-count');
  if (!label) return;
  const graph = _flowEditor ? _flowEditor.drawflow : _pendingFlowImport;
  const home = graph && graph.drawflow && graph.drawflow[FLOW_HOME_MODULE];
  const count = home && home.data ? Object.keys(home.data).length : 0;
  label.textContent = tCount('flow.nodeCount', count, { count });
}

// The alignment and distribution buttons show for two or more selected nodes.
function updateFlowAlignButtonsVisibility() {
  const show = _flowSelectedNodes.size >= 2;
  for (const id of _FLOW_ALIGN_BUTTONS) {
    const el = _flowEl(id);
    if (el) el.hidden = !show;
  }
}

Object.assign(window, { _flowDrawAheadSoon, toggleFlowMode, startFlowResize, toggleFlowChrome, applyFlowSettings,
  onFlowGridToggle, onFlowGridSizeChange, onFlowFocusOnSelectToggle, initFlowCanvasSearch, updateFlowNodeCount,
  updateFlowAlignButtonsVisibility, _flowPanelHeightLimits });
})();
