// Moving floating elements by their drag handle, with the magnet to the parent's centre and its
// guides. The anchors go into the drag's draft while dragging, and once a frame onto the dragged wrappers
// (nothing else of the canvas is drawn or laid out again per pointer move); the records take the draft
// when the drag ends (editor/interaction/drag.js), one undo step per drag.
// Provides: startPositionDrag, onPositionDragMove, onPositionDragEnd, ensurePositionDragGuides,
//   hidePositionDragGuides, _qlIgnoreCanvasClickUntil
// Needs: _findElement, _qlCanvasTouched, _qlClaimFrame, _qlDragDone, _qlDragMoved, _qlNoteViews, _qlSetFields,
//   _shouldSnap, _snapStep, dropUnchangedHistoryStep, posDragSnapDelta, qlShiftAnchor, selectedIds
// Calls: _dropElementToFlow, _flowClientToInternal
(function () {
var _qlPosDrag = null;
var _qlIgnoreCanvasClickUntil = 0;

function ensurePositionDragGuides() {
  const container = document.getElementById('canvas-container');
  if (!container) return;
  ['v', 'h'].forEach(function (axis) {
    if (document.getElementById('pos-drag-guide-' + axis)) return;
    const g = document.createElement('div');
    g.id = 'pos-drag-guide-' + axis;
    g.className = 'pos-drag-guide';
    container.appendChild(g);
  });
}

// The guides cross the parent's centre, in the canvas container's scrolled coordinates, so they scroll
// with the design. They stay laid out and are shown and hidden by their visibility: a guide leaving the
// layout or joining it made the web view paint the whole canvas column again, a frame of 100 ms and more
// at 1,000 elements. Where they go is read when a drag starts (the layout is read there anyway); a guide is
// sized only when it first shows in that drag, since sizing even a hidden one across the parent repaints
// the box around it and what the drag's first frame draws, the whole column.
function _qlGuidePlaces(parent) {
  const container = document.getElementById('canvas-container');
  if (!container || !parent) return null;
  const c = container.getBoundingClientRect();
  const r = parent.getBoundingClientRect();
  const ox = container.scrollLeft - c.left - container.clientLeft;
  const oy = container.scrollTop - c.top - container.clientTop;
  return {
    v: { left: (r.left + r.width / 2 + ox) + 'px', top: (r.top + oy) + 'px', height: r.height + 'px' },
    h: { top: (r.top + r.height / 2 + oy) + 'px', left: (r.left + ox) + 'px', width: r.width + 'px' },
  };
}

function _qlShowGuides(s, snapX, snapY) {
  ensurePositionDragGuides();
  [['v', snapX], ['h', snapY]].forEach(function (pair) {
    const g = document.getElementById('pos-drag-guide-' + pair[0]);
    if (!g) return;
    if (pair[1] && s.guides && !s.guidesPlaced[pair[0]]) {
      Object.assign(g.style, s.guides[pair[0]]);
      s.guidesPlaced[pair[0]] = true;
    }
    g.classList.toggle('visible', !!pair[1]);
  });
}

function hidePositionDragGuides() {
  ['v', 'h'].forEach(function (axis) {
    const g = document.getElementById('pos-drag-guide-' + axis);
    if (g) g.classList.remove('visible');
  });
}

// After a drag the guides it showed shrink to nothing, so that where they stood never widens what the
// canvas scrolls over (the canvas may be made smaller before the next drag).
function _qlStowGuides(s) {
  hidePositionDragGuides();
  const v = document.getElementById('pos-drag-guide-v');
  const h = document.getElementById('pos-drag-guide-h');
  if (v && (!s || s.guidesPlaced.v)) v.style.height = '0px';
  if (h && (!s || s.guidesPlaced.h)) h.style.width = '0px';
}

function _qlOverlaysClickThrough(off) {
  ['selection-box', 'drag-handle', 'pivot-handle'].forEach(function (id) {
    const n = document.getElementById(id);
    if (n) n.classList.toggle('ql-drag-overlays-off', off);
  });
}

// The flow editor's box on the screen while it shows, else null: read once when a drag starts, so that no
// pointer move reads the layout it has just changed.
function _qlFlowBox() {
  const flow = document.getElementById('flow-editor');
  if (!flow || flow.offsetParent === null) return null;
  const r = flow.getBoundingClientRect();
  return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
}

function _qlOverFlow(box, x, y) {
  return !!box && x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

function startPositionDrag(e, id) {
  const primary = _findElement(id);
  if (!primary || e.button > 0) return;
  e.preventDefault();
  const ids = selectedIds.length > 1 && selectedIds.indexOf(id) !== -1
    ? selectedIds.filter(function (x) { const el = _findElement(x); return el && el.floating; }) : [id];
  const items = ids.map(function (x) {
    const el = _findElement(x);
    const w = document.getElementById('wrap-' + x);
    const parent = w && w.parentElement;
    return {
      el: el, rect: w ? w.getBoundingClientRect() : null,
      pw: parent ? parent.clientWidth : 0, ph: parent ? parent.clientHeight : 0,
      start: { floatTop: el.floatTop, floatBottom: el.floatBottom, floatLeft: el.floatLeft, floatRight: el.floatRight },
    };
  });
  // Magnet: the bounding centre of the moving elements per axis (centred ones excluded).
  const span = function (lo, size, anchored) {
    const rs = items.filter(function (i) { return i.rect && !i.el.floatCenter && anchored(i.start); });
    if (!rs.length) return NaN;
    const a = Math.min.apply(null, rs.map(function (i) { return i.rect[lo]; }));
    const b = Math.max.apply(null, rs.map(function (i) { return i.rect[lo] + i.rect[size]; }));
    return (a + b) / 2;
  };
  const pw = document.getElementById('wrap-' + id);
  const parentNode = pw && pw.parentElement;
  const pr = parentNode ? parentNode.getBoundingClientRect() : null;
  _qlPosDrag = {
    id: id, items: items, x0: e.clientX, y0: e.clientY, moved: false,
    c0x: span('left', 'width', function (s) { return !!(s.floatLeft || s.floatRight); }),
    c0y: span('top', 'height', function (s) { return !!(s.floatTop || s.floatBottom); }),
    pcx: pr ? pr.left + pr.width / 2 : NaN, pcy: pr ? pr.top + pr.height / 2 : NaN, flow: _qlFlowBox(),
    // The inspector shows the anchors the drag starts from: its first frames move the wrappers.
    fieldsAt: Date.now(),
    guides: _qlGuidePlaces(parentNode), guidesPlaced: {},
  };
  document.addEventListener('mousemove', onPositionDragMove);
  document.addEventListener('mouseup', onPositionDragEnd);
}

function _qlApplyPosDelta(s, dx, dy) {
  s.items.forEach(function (it) {
    if (it.el.floatCenter) return;
    const draft = {};
    if (it.start.floatTop) draft.floatTop = qlShiftAnchor(it.start.floatTop, dy, it.ph, false, 1);
    else if (it.start.floatBottom) draft.floatBottom = qlShiftAnchor(it.start.floatBottom, dy, it.ph, true, 1);
    if (it.start.floatLeft) draft.floatLeft = qlShiftAnchor(it.start.floatLeft, dx, it.pw, false, 1);
    else if (it.start.floatRight) draft.floatRight = qlShiftAnchor(it.start.floatRight, dx, it.pw, true, 1);
    it.draft = draft;
  });
  s.placed = false;
  s.fieldsShown = false;
  _qlPosDragSoon(s);
}

// An anchor of a dragged element as the drag has it: its draft, else its record.
function _qlDragAnchor(it, side) {
  const key = 'float' + side;
  return it.draft && key in it.draft ? it.draft[key] : it.el[key];
}

// The dragged wrappers where the drag now puts them.
function _qlPlaceDragged(s) {
  s.placed = true;
  s.items.forEach(function (it) {
    const w = document.getElementById('wrap-' + it.el.id);
    if (w) ['Top', 'Bottom', 'Left', 'Right'].forEach(function (side) {
      const v = _qlDragAnchor(it, side);
      if (v) w.style[side.toLowerCase()] = v;
    });
  });
}

// The inspector's position fields show the dragged element's anchors.
function _qlShowDragFields(s) {
  s.fieldsShown = true;
  s.fieldsAt = Date.now();
  ['Top', 'Left', 'Bottom', 'Right'].forEach(function (side) {
    const input = document.getElementById('input-float' + side);
    if (input) input.value = _qlDragAnchor(s.items[0], side) || '';
  });
}

// A frame of the drag shows the wrappers or the inspector's fields, never both: changed together, the web
// view's software painter paints the whole canvas and inspector columns (100 ms at 1,000 elements, where
// either alone takes a frame). The fields follow when the pointer rests, and every half second meanwhile.
var QL_DRAG_FIELDS_EVERY_MS = 500;

function _qlPosDragSoon(s) {
  if (s.frame) return;
  if (typeof requestAnimationFrame !== 'function') {
    _qlPlaceDragged(s);
    _qlShowDragFields(s);
    return;
  }
  s.frame = requestAnimationFrame(function (time) {
    s.frame = 0;
    if (_qlPosDrag !== s) return;
    // A frame a region of the page's views paints in (one that waited too long) is theirs.
    if (!_qlClaimFrame(time)) {
      _qlPosDragSoon(s);
      return;
    }
    if (!s.fieldsShown && (s.placed || Date.now() - s.fieldsAt >= QL_DRAG_FIELDS_EVERY_MS)) _qlShowDragFields(s);
    else if (!s.placed) _qlPlaceDragged(s);
    if (!s.placed || !s.fieldsShown) _qlPosDragSoon(s);
  });
}

function onPositionDragMove(e) {
  const s = _qlPosDrag;
  if (!s) return;
  if (_qlOverFlow(s.flow, e.clientX, e.clientY)) {
    document.body.style.cursor = 'copy';
    hidePositionDragGuides();
    return;
  }
  document.body.style.cursor = '';
  let dx = e.clientX - s.x0;
  let dy = e.clientY - s.y0;
  if (!_qlDragMoved(s, dx, dy, function () { _qlOverlaysClickThrough(true); }, function () { _qlEndPosDrag(s, null); })) return;
  let snapX = false;
  let snapY = false;
  if (_shouldSnap(e)) {
    const r = posDragSnapDelta(s.c0x, s.c0y, s.pcx, s.pcy, dx, dy, Number(_snapStep) || 10);
    dx = r.dx; dy = r.dy; snapX = r.snapX; snapY = r.snapY;
  }
  _qlShowGuides(s, snapX, snapY);
  s.dist = Math.max(Math.abs(dx), Math.abs(dy));
  _qlApplyPosDelta(s, dx, dy);
}

function onPositionDragEnd(e) {
  if (_qlPosDrag) _qlEndPosDrag(_qlPosDrag, e);
}

// Ends the drag `s`: at its release (`e`, the mouseup) or where it stands (`e` null: a command ended it).
// The records take the draft; a release over the flow editor takes none and makes the element's node there.
function _qlEndPosDrag(s, e) {
  document.removeEventListener('mousemove', onPositionDragMove);
  document.removeEventListener('mouseup', onPositionDragEnd);
  if (_qlPosDrag === s) _qlPosDrag = null;
  if (s.frame) cancelAnimationFrame(s.frame);
  s.frame = 0;
  _qlDragDone(s);
  document.body.style.cursor = '';
  _qlStowGuides(s);
  _qlOverlaysClickThrough(false);
  const ids = s.items.map(function (it) { return it.el.id; });
  if (e && _qlOverFlow(s.flow, e.clientX, e.clientY)) {
    if (s.moved) {
      // The wrappers go back where their records put them.
      _qlCanvasTouched(ids);
      _qlNoteViews(['canvas']);
      dropUnchangedHistoryStep();
    }
    const at = typeof _flowClientToInternal === 'function' ? _flowClientToInternal(e.clientX, e.clientY) : null;
    if (at) _dropElementToFlow(s.id, at.x, at.y);
    return;
  }
  if (!s.moved) return;
  if (!s.placed) _qlPlaceDragged(s);
  if (!s.fieldsShown) _qlShowDragFields(s);
  // The wrappers were moved on the page while dragging: drawn again, also when they end where they were.
  _qlCanvasTouched(ids);
  s.items.forEach(function (it) {
    if (it.draft) _qlSetFields(it.el, it.draft);
  });
  // The click that ends the drag must not deselect the element just moved.
  const far = (s.dist || 0) > 2;
  if (far && e) _qlIgnoreCanvasClickUntil = Date.now() + 50;
  else if (far) document.addEventListener('mouseup', function () { _qlIgnoreCanvasClickUntil = Date.now() + 50; }, { capture: true, once: true });
}

(function _qlInstallClickGuard() {
  const container = document.getElementById('canvas-container');
  if (!container) return;
  container.addEventListener('click', function (e) {
    if (Date.now() < _qlIgnoreCanvasClickUntil) { _qlIgnoreCanvasClickUntil = 0; e.stopPropagation(); e.preventDefault(); }
  }, true);
})();

Object.assign(window, { startPositionDrag, onPositionDragMove, onPositionDragEnd, ensurePositionDragGuides,
  hidePositionDragGuides, _qlIgnoreCanvasClickUntil });
})();
