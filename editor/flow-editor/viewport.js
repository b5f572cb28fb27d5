// The flow editor's view: wheel zoom about the pointer, panning with the right button (and reading the
// view back when the button is released outside), zoom reset, fitting all nodes, focusing one, the grid
// drawn for the visible cells, the one conversion from client to graph coordinates, and grid snapping of
// moved nodes (a drag's preview and stepping; the commit at the end of a move, run once, with the drag's
// target or, without one, of every node of the module).
// Provides: flowZoomReset, flowZoomCenter, flowFocusNode, _syncFlowGridTransform, _flowClientToInternal,
//   _flowClientToGraphAnywhere,
//   _flowApplyView, _flowView, _flowSideWidths, _flowOnZoom, _flowExpectFittedZoom, _flowInstallViewport,
//   _flowPanState, _flowAreaSize,
//   _flowSnapBegin, _flowSnapMove, _flowSnapCommit, _flowSnapClear, _flowSnapState, _flowSnapOffset, _flowGridCommit,
//   _flowGridMark
// Needs: FLOW_GRID_MIN_ZOOM, _flowClientToGraph, _flowFitView, _flowFocusView, _flowGridLines, _flowGridSize, _flowSnapAxis,
//   _flowRoundToGrid, _flowGridSnapMoves, _flowWheelView, _flowEditor, flowSettings, FLOW_HOME_MODULE, _flowFindNode,
//   _flowModuleData, _flowNodeElement, _flowRenderedSize, _flowContainers, _flowGroupMembersDeep, _flowIsGroup,
//   _flowChildToContainer, _flowFrame, _flowRunCommand
// Calls: _flowRecalculateContainerBbox, _flowRecalculateAllBoxes, _flowCullSoon, _flowNodeLayer
(function () {
// A right-button pan in progress: {x, y} of the press, or null.
var _flowPanState = null;
// Snapping of one node drag: the primary, the moved ids, the cell per axis, the last previewed target.
var _flowSnapState = null;
// The flow area's size as its resize observer last reported it, {w, h}, or null before that (or while
// hidden): a pan's grid and the check of what is in view read no layout.
var _flowAreaKept = null;
// Below this zoom nodes drop no shadow, below the next their words are not drawn, and below the last, where
// their rounding is under a pixel, they and their dots are drawn square (see flow.css).
var FLOW_FAR_ZOOM = 0.5;
var FLOW_TINY_ZOOM = 0.35;
var FLOW_DOTS_ZOOM = 0.125;

// While the library pans, the view is the one its "translate" signal last carried: it writes its own
// position only on the release.
var _flowPanView = null;

function _flowView(editor) {
  const e = editor || _flowEditor;
  if (_flowPanView && e === _flowEditor && e.editor_selected) return { x: _flowPanView.x, y: _flowPanView.y, zoom: e.zoom };
  return { x: e.canvas_x, y: e.canvas_y, zoom: e.zoom };
}

// Shows a view: position, zoom (with the library's last zoom, so its own zoom steps continue from it),
// the transform of the drawing surface, the zoom label and the grid.
function _flowApplyView(view, editor) {
  const e = editor || _flowEditor;
  if (!e || !view || !isFinite(view.x) || !isFinite(view.y) || !(view.zoom > 0)) return;
  const zoomChanged = view.zoom !== e.zoom;
  e.canvas_x = view.x;
  e.canvas_y = view.y;
  e.zoom = view.zoom;
  e.zoom_last_value = view.zoom;
  e.precanvas.style.transform = 'translate(' + view.x + 'px, ' + view.y + 'px) scale(' + view.zoom + ')';
  if (zoomChanged) e.dispatch('zoom', view.zoom);
  _syncFlowGridTransform();
  _flowCullSoon();
}

// The flow area's size {w, h}: the one kept, else measured.
function _flowAreaSize(editor) {
  const e = editor || _flowEditor;
  if (_flowAreaKept) return _flowAreaKept;
  return e && e.container ? { w: e.container.clientWidth, h: e.container.clientHeight } : { w: 0, h: 0 };
}

// Widths of the palette and inspector columns while they show over the flow area.
function _flowSideWidths() {
  const width = (id) => {
    const el = document.getElementById(id);
    return el && !el.hidden && el.offsetParent !== null ? el.offsetWidth : 0;
  };
  return { palette: width('flow-palette'), inspector: width('flow-inspector') };
}

// The zoom label and the grid's cell size follow every zoom change.
function _flowOnZoom() {
  const e = _flowEditor;
  if (!e) return;
  const label = document.getElementById('flow-zoom-label');
  if (label) label.textContent = Math.round(e.zoom * 100) + '%';
  if (e.container) _flowZoomClasses(e.container, e.zoom);
  _syncFlowGridTransform();
}

function _flowZoomClasses(container, zoom) {
  const far = zoom < FLOW_FAR_ZOOM;
  if (container.classList.contains('ql-flow-far') !== far) {
    container.classList.toggle('ql-flow-far', far);
    if (_flowEditor && container === _flowEditor.container) _flowBoxCablesForZoom(far);
  }
  container.classList.toggle('ql-flow-tiny', zoom < FLOW_TINY_ZOOM);
  container.classList.toggle('ql-flow-dots', zoom < FLOW_DOTS_ZOOM);
}

// Before a graph is drawn and then fitted into the view: where the fitted view will be far out for sure (the
// graph's smallest extent against the room the area can have), its zoom classes are set first, so that the first layout
// of the nodes is already the far one. The fitting sets them again from the zoom it chose.
function _flowExpectFittedZoom(editor, data) {
  if (!editor || !editor.container || !data) return;
  // The smallest a node can be: a group's stored size, else a header and one row.
  const least = (v, fallback) => (Number(v) > 0 ? Number(v) : fallback);
  const box = _flowNodesBox(data, (id, n) => ({ w: least(n.width, 180), h: least(n.height, 56) }));
  if (!box) return;
  // The area is at most as wide as the column the panel lies in, less the side columns, and as high as the
  // panel: their styles where the panel is not laid out yet (the column is, whether the panel shows or not).
  const panel = editor.container.closest('.ql-flow-panel');
  let room = (panel && panel.parentElement && panel.parentElement.clientWidth) || window.innerWidth;
  for (const id of ['flow-palette', 'flow-inspector']) {
    const el = document.getElementById(id);
    if (el && !el.hidden) room -= parseFloat(getComputedStyle(el).width) || 0;
  }
  const high = (panel && !panel.classList.contains('ql-flow-kept') && parseFloat(getComputedStyle(panel).height)) || window.innerHeight;
  const most = Math.min((Math.max(1, room) * 0.9) / box.w, (high * 0.9) / box.h);
  if (most < FLOW_FAR_ZOOM) _flowZoomClasses(editor.container, most);
}

// The box {x, y, w, h} around the nodes of a module's data, each node `size(id, node)` -> {w, h} big; null
// without a placed node.
function _flowNodesBox(data, size) {
  let box = null;
  for (const [id, n] of Object.entries(data)) {
    if (!n || !isFinite(n.pos_x) || !isFinite(n.pos_y)) continue;
    const s = size(id, n);
    const x1 = n.pos_x + s.w;
    const y1 = n.pos_y + s.h;
    box = box
      ? { x0: Math.min(box.x0, n.pos_x), y0: Math.min(box.y0, n.pos_y), x1: Math.max(box.x1, x1), y1: Math.max(box.y1, y1) }
      : { x0: n.pos_x, y0: n.pos_y, x1, y1 };
  }
  return box && { x: box.x0, y: box.y0, w: box.x1 - box.x0, h: box.y1 - box.y0 };
}

// A client point in graph units, or null when the editor is missing, hidden or the point lies outside it.
function _flowClientToInternal(cx, cy) {
  const e = _flowEditor;
  if (!e || !e.container) return null;
  const r = e.container.getBoundingClientRect();
  if (!(r.width > 0) || !(r.height > 0) || cx < r.left || cx > r.right || cy < r.top || cy > r.bottom) return null;
  return _flowClientToGraphAnywhere(cx, cy);
}

// The same without the bounds (a drag that has left the area); null without an editor.
function _flowClientToGraphAnywhere(cx, cy) {
  const e = _flowEditor;
  if (!e || !e.container) return null;
  const r = e.container.getBoundingClientRect();
  return _flowClientToGraph(_flowView(e), cx - r.left, cy - r.top, e.precanvas.clientWidth / 2, e.precanvas.clientHeight / 2);
}

function flowZoomReset() {
  const e = _flowEditor;
  if (!e) return;
  e.zoom_reset();
  _flowOnZoom();
}

// Fits every node of the active module between the side columns.
function flowZoomCenter() {
  const e = _flowEditor;
  if (!e) return;
  const box = _flowNodesBox(_flowModuleData(e), (id) => _flowRenderedSize(id, { w: 160, h: 40 }));
  if (!box) return;
  const sides = _flowSideWidths();
  const view = _flowFitView(box, e.precanvas.clientWidth, e.precanvas.clientHeight, sides.palette, sides.inspector, e.zoom);
  _flowApplyView(view, e);
}

// Centres one node, switching to its module first.
function flowFocusNode(id) {
  const e = _flowEditor;
  if (!e) return;
  const found = _flowFindNode(id, e.drawflow);
  if (!found) return;
  if (found.module !== e.module) e.changeModule(found.module);
  const node = e.drawflow.drawflow[e.module].data[String(id)];
  if (!node) return;
  const size = _flowRenderedSize(id, { w: 180, h: 60 });
  const sides = _flowSideWidths();
  _flowApplyView(_flowFocusView({ x: node.pos_x, y: node.pos_y, w: size.w, h: size.h },
    e.precanvas.clientWidth, e.precanvas.clientHeight, sides.palette, sides.inspector), e);
}

// The grid: lines of the visible cells, stroked into a canvas that reaches FLOW_GRID_MARGIN beyond the
// flow area on every side, at the places the view puts them, a thin and a bold stroke that keep their width
// at every zoom; hidden below the smallest zoom that shows it. A pan by whole pixels within the margin moves
// the picture instead of drawing it again. Stroked anew every frame (as an SVG path or into the canvas) the
// lines took a third of a pan frame's time in software painting. Its colours are the layer's
// "--flow-grid-thin" and "--flow-grid-bold" (the editor's theme sets them), read again when the theme changes.
var FLOW_GRID_MARGIN = 160;
var _flowGridColours = null;
var _flowGridThemeWatched = false;
// The view, area and cell the canvas was last drawn for.
var _flowGridDrawn = null;
function _syncFlowGridTransform() {
  const e = _flowEditor;
  const layer = document.getElementById('flow-grid-layer');
  if (!e || !layer) return;
  const view = _flowView(e);
  // Below the grid's smallest zoom nothing is drawn: the view's size, which lays the page out, is not read.
  if (!(view.zoom >= FLOW_GRID_MIN_ZOOM)) {
    layer.hidden = true;
    return;
  }
  // A panel just shown has not been laid out yet: its resize observer draws the grid once it is.
  if (!_flowAreaKept && typeof ResizeObserver === 'function') return;
  const area = _flowAreaSize(e);
  const W = area.w;
  const H = area.h;
  const M = FLOW_GRID_MARGIN;
  const grid = _flowGridLines(view, W, H, flowSettings.size, M);
  layer.hidden = grid.hidden;
  if (grid.hidden) return;
  let canvas = layer.firstElementChild;
  if (!canvas) {
    canvas = document.createElement('canvas');
    canvas.className = 'flow-grid-canvas';
    canvas.setAttribute('aria-hidden', 'true');
    layer.appendChild(canvas);
    _flowGridDrawn = null;
  }
  const ratio = window.devicePixelRatio || 1;
  const cell = _flowGridSize(flowSettings.size);
  const was = _flowGridDrawn;
  if (was && _flowGridColours && was.zoom === view.zoom && was.W === W && was.H === H && was.cell === cell && was.ratio === ratio) {
    const dx = view.x - was.x;
    const dy = view.y - was.y;
    const whole = (v) => Math.abs(v * ratio - Math.round(v * ratio)) < 1e-6;
    if (Math.abs(dx) <= M && Math.abs(dy) <= M && whole(dx) && whole(dy)) {
      canvas.style.transform = dx || dy ? 'translate(' + dx + 'px, ' + dy + 'px)' : '';
      return;
    }
  }
  const g = canvas.getContext('2d');
  if (!g) return;
  const cw = Math.round((W + 2 * M) * ratio);
  const ch = Math.round((H + 2 * M) * ratio);
  if (canvas.width !== cw || canvas.height !== ch) {
    canvas.width = cw;
    canvas.height = ch;
    canvas.style.width = W + 2 * M + 'px';
    canvas.style.height = H + 2 * M + 'px';
  }
  canvas.style.left = -M + 'px';
  canvas.style.top = -M + 'px';
  canvas.style.transform = '';
  if (!_flowGridColours) {
    const style = getComputedStyle(layer);
    _flowGridColours = { thin: style.getPropertyValue('--flow-grid-thin').trim(), bold: style.getPropertyValue('--flow-grid-bold').trim() };
  }
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  g.clearRect(0, 0, W + 2 * M, H + 2 * M);
  // Canvas pixels from graph units: the drawing surface is scaled about the area's centre, and the canvas
  // starts M before the area.
  const cx = (x) => M + W / 2 + view.x + (x - W / 2) * view.zoom;
  const cy = (y) => M + H / 2 + view.y + (y - H / 2) * view.zoom;
  for (const [bold, colour, width] of [[false, _flowGridColours.thin, 1], [true, _flowGridColours.bold, 2]]) {
    g.beginPath();
    for (const l of grid.lines) {
      if (l.bold !== bold) continue;
      g.moveTo(cx(l.x1), cy(l.y1));
      g.lineTo(cx(l.x2), cy(l.y2));
    }
    g.strokeStyle = colour || 'transparent';
    g.lineWidth = width;
    g.stroke();
  }
  _flowGridDrawn = { x: view.x, y: view.y, zoom: view.zoom, W, H, cell, ratio };
}

// The theme's grid colours are read again, and the grid drawn with them.
function _flowWatchGridTheme() {
  if (_flowGridThemeWatched) return;
  _flowGridThemeWatched = true;
  new MutationObserver(() => {
    _flowGridColours = null;
    _syncFlowGridTransform();
  }).observe(document.documentElement, { attributes: true, attributeFilter: ['class'] });
}

// The view of a pan, read back from the drawing surface's transform.
function _flowReadViewFromTransform(e) {
  const m = /translate\(\s*(-?[\d.e+-]+)px\s*,\s*(-?[\d.e+-]+)px\s*\)/.exec(e.precanvas.style.transform || '');
  if (!m) return;
  e.canvas_x = Number(m[1]);
  e.canvas_y = Number(m[2]);
}

function _flowIsTextTarget(el) {
  return Boolean(el && el.closest && el.closest('input, textarea, select, [contenteditable=""], [contenteditable="true"]'));
}

// Snapping. `_flowSnapBegin` at the first move of a node drag, `_flowSnapMove` with the primary's free
// position (where it would be without snapping) on every move, `_flowSnapCommit` at the drop.
function _flowSnapBegin(primaryId, movedIds) {
  _flowSnapClear();
  if (!flowSettings.enabled) return;
  _flowSnapState = { primary: String(primaryId), ids: movedIds.map(String), cellX: null, cellY: null, target: null, outline: null };
}

function _flowSnapMove(freeX, freeY) {
  const s = _flowSnapState;
  const e = _flowEditor;
  if (!s || !e) return;
  const size = _flowGridSize(flowSettings.size);
  s.cellX = _flowSnapAxis(s.cellX, freeX, size);
  s.cellY = _flowSnapAxis(s.cellY, freeY, size);
  const offX = s.cellX - freeX;
  const offY = s.cellY - freeY;
  s.offX = offX;
  s.offY = offY;
  for (const id of s.ids) {
    const el = _flowNodeElement(id);
    if (!el) continue;
    el.style.transform = 'translate(' + offX + 'px, ' + offY + 'px)';
    if (id === s.primary) el.classList.add('flow-snap-dragging');
  }
  const prim = _flowRenderedSize(s.primary, { w: 160, h: 40 });
  if (!s.outline) {
    s.outline = document.createElement('div');
    s.outline.className = 'flow-snap-preview';
    _flowNodeLayer(e).appendChild(s.outline);
  }
  s.outline.style.left = s.cellX + 'px';
  s.outline.style.top = s.cellY + 'px';
  s.outline.style.width = prim.w + 'px';
  s.outline.style.height = prim.h + 'px';
  s.target = { x: s.cellX, y: s.cellY, width: prim.w, height: prim.h };
}

// How far the snapping drag shows its nodes from where the pointer put them: {x, y} graph units.
function _flowSnapOffset() {
  const s = _flowSnapState;
  return s && s.target ? { x: s.offX || 0, y: s.offY || 0 } : { x: 0, y: 0 };
}

// Removes the preview and the visual offsets.
function _flowSnapClear() {
  const s = _flowSnapState;
  _flowSnapState = null;
  if (!s) return;
  if (s.outline) s.outline.remove();
  for (const id of s.ids) {
    const el = _flowNodeElement(id);
    if (!el) continue;
    el.style.transform = '';
    el.classList.remove('flow-snap-dragging');
  }
}

// The drop: every moved node shifts by (target - primary's stored position) and lands on the grid; a
// dragged group takes exactly the target and its members keep their layout inside it. Runs once per
// drag (a second call finds nothing). Returns the moved ids.
function _flowSnapCommit() {
  const s = _flowSnapState;
  const e = _flowEditor;
  if (!s || !s.target || !e) {
    _flowSnapClear();
    return [];
  }
  const data = _flowModuleData(e);
  const primary = data[s.primary];
  const size = _flowGridSize(flowSettings.size);
  const moved = [];
  if (primary) {
    const dx = s.target.x - primary.pos_x;
    const dy = s.target.y - primary.pos_y;
    const groupMembers = _flowIsGroup(primary) ? new Set(_flowGroupMembersDeep(s.primary)) : new Set();
    for (const id of s.ids) {
      const n = data[id];
      if (!n) continue;
      if (id === s.primary && _flowIsGroup(primary)) {
        n.pos_x = s.target.x;
        n.pos_y = s.target.y;
      } else if (groupMembers.has(id)) {
        n.pos_x += dx;
        n.pos_y += dy;
      } else {
        n.pos_x = _flowRoundToGrid(n.pos_x + dx, size);
        n.pos_y = _flowRoundToGrid(n.pos_y + dy, size);
      }
      moved.push(id);
    }
  }
  _flowSnapClear();
  for (const id of moved) {
    const el = _flowNodeElement(id);
    if (el) {
      el.style.left = data[id].pos_x + 'px';
      el.style.top = data[id].pos_y + 'px';
    }
    e.updateConnectionNodes('node-' + id);
  }
  return moved;
}

// The grid commit at the end of a node move, once per move: the drop of a drag calls it, and so does the
// library's "nodeMoved" (which the drop's own move then skips). With the target the drag previewed, the
// drop rule (_flowSnapCommit); without one (a move no preview went with), every node of the module lands
// on the grid, group by group (_flowGridSnapMoves), as one undo step. Groups then fit their members.
var _flowGridCommitted = null;

function _flowGridCommit(movedId) {
  const e = _flowEditor;
  const id = String(movedId);
  if (_flowGridCommitted === id) {
    _flowGridCommitted = null;
    return [];
  }
  const s = _flowSnapState;
  if (s && s.target) {
    const moved = _flowSnapCommit();
    _flowGridMark(id);
    return moved;
  }
  _flowSnapClear();
  if (!e || !flowSettings.enabled) return [];
  const size = _flowGridSize(flowSettings.size);
  const data = _flowModuleData(e);
  const nodes = Object.keys(data).map((k) => ({ id: k, x: Number(data[k].pos_x) || 0, y: Number(data[k].pos_y) || 0,
    group: _flowIsGroup(data[k]), member: _flowChildToContainer.has(k) }));
  const moves = _flowGridSnapMoves(nodes, id, (g) => _flowGroupMembersDeep(g), size);
  if (!moves.length) return [];
  _flowRunCommand(() => {
    for (const m of moves) {
      data[m.id].pos_x = m.x;
      data[m.id].pos_y = m.y;
      const el = _flowNodeElement(m.id);
      if (el) {
        el.style.left = m.x + 'px';
        el.style.top = m.y + 'px';
        el.style.transform = '';
      }
    }
    for (const m of moves) e.updateConnectionNodes('node-' + m.id);
    _flowRecalculateAllBoxes();
  });
  return moves.map((m) => m.id);
}

// The drop of a drag committed its grid: the library's "nodeMoved" for the same node, which comes
// right after it, is skipped.
function _flowGridMark(id) {
  _flowGridCommitted = id;
  _flowFrame(() => { if (_flowGridCommitted === id) _flowGridCommitted = null; });
}

// Wheel zoom, the pan's end outside the area, the swallowed middle button.
function _flowInstallViewport(editor) {
  const area = editor.container;
  area.addEventListener('wheel', (ev) => {
    if (_flowIsTextTarget(ev.target)) return;
    ev.preventDefault();
    ev.stopPropagation();
    const r = area.getBoundingClientRect();
    const view = _flowWheelView(_flowView(editor), ev.deltaY, ev.clientX - r.left, ev.clientY - r.top,
      editor.precanvas.clientWidth / 2, editor.precanvas.clientHeight / 2);
    if (view) _flowApplyView(view, editor);
  }, { capture: true, passive: false });
  area.addEventListener('mousedown', (ev) => {
    if (ev.button === 1) {
      ev.preventDefault();
      ev.stopPropagation();
    }
  }, true);
  area.addEventListener('auxclick', (ev) => {
    if (ev.button === 1) ev.preventDefault();
  }, true);
  window.addEventListener('mouseup', (ev) => {
    if (!_flowPanState || ev.button !== 2) return;
    _flowPanState = null;
    if (!area.contains(ev.target)) {
      _flowReadViewFromTransform(editor);
      editor.editor_selected = false;
      _flowPanView = null;
      _syncFlowGridTransform();
    }
  }, true);
  // The grid and what is drawn near the view follow a pan as it goes, and the view it ends on.
  editor.on('translate', (to) => {
    _flowPanView = editor.editor_selected && to && isFinite(to.x) && isFinite(to.y) ? { x: to.x, y: to.y } : null;
    _syncFlowGridTransform();
  });
  editor.on('mouseUp', () => {
    if (!_flowPanView) return;
    _flowPanView = null;
    _syncFlowGridTransform();
    _flowCullSoon();
  });
  if (typeof ResizeObserver === 'function') {
    new ResizeObserver((entries) => {
      const r = entries[entries.length - 1].contentRect;
      _flowAreaKept = r.width > 0 && r.height > 0 ? { w: r.width, h: r.height } : null;
      _syncFlowGridTransform();
      _flowCullSoon(true);
    }).observe(area);
  }
  _flowWatchGridTheme();
  _flowFrame(_syncFlowGridTransform);
}

Object.assign(window, { flowZoomReset, flowZoomCenter, flowFocusNode, _syncFlowGridTransform, _flowClientToInternal,
  _flowClientToGraphAnywhere, _flowApplyView, _flowView, _flowSideWidths, _flowOnZoom, _flowExpectFittedZoom,
  _flowInstallViewport, _flowAreaSize,
  _flowSnapBegin, _flowSnapMove, _flowSnapCommit, _flowSnapClear, _flowSnapOffset, _flowGridCommit, _flowGridMark });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  _flowPanState: { get: () => _flowPanState, set: (v) => { _flowPanState = v; }, enumerable: true, configurable: true },
  _flowSnapState: { get: () => _flowSnapState, set: (v) => { _flowSnapState = v; }, enumerable: true, configurable: true },
});
})();
