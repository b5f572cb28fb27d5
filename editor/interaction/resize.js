// Resizing from the e, s and se handles, the pivot handle and splitters. Each previews live on the
// page, keeps what it would write in a draft (editor/interaction/drag.js) and writes the records when it
// ends; one undo step per drag, none for a press that never moved.
// Provides: startResize, onResizeMove, onResizeEnd, startPivotDrag, onPivotDragMove, onPivotDragEnd,
//   startSplitResize, _qlResizeState, _qlFlexInfo, _qlResizeStarted
// Needs: _findElement, _qlCanvasTouched, _qlDragDone, _qlDragMoved, _qlNum, _qlSetFields, _rotationKind, _zoomOf,
//   MIN_ELEMENT_SIZE, qlParseLength, qlPivotFromDrag, qlResizeDelta, qlResizedSize, qlResizeFactors,
//   qlScaleAnchorShift, qlSplitClamp, rotObserver, saveHistoryState, selectedIds, selectElement, setElementProp
// Calls: _accordionClosedHeight, updateFloatingSelectionBox
(function () {
var _qlResizeState = null;
var _qlPivotState = null;

function _qlInnerNode(wrapper) {
  const rot = wrapper.querySelector(':scope > .rotation-fix-container, :scope > .phantom-rot-container > .rotation-fix-container');
  if (!rot) return wrapper;
  let first = rot.firstElementChild;
  if (first && first.tagName === 'STYLE') first = first.nextElementSibling;
  return first || wrapper;
}

// What the flex layout around a non-floating child does to a resize; null outside a flex parent.
function _qlFlexInfo(wrapper) {
  const parent = wrapper.parentElement;
  if (!parent) return null;
  const cs = getComputedStyle(parent);
  if (cs.display.indexOf('flex') === -1) return null;
  const kids = Array.prototype.filter.call(parent.children, function (c) {
    const s = getComputedStyle(c);
    return s.display !== 'none' && s.position !== 'absolute' && s.position !== 'fixed';
  });
  const grows = parseFloat(getComputedStyle(wrapper).flexGrow) >= 1;
  return {
    main: cs.flexDirection.indexOf('row') === 0 ? 'x' : 'y',
    justify: cs.justifyContent,
    align: cs.alignItems,
    spreads: (cs.flexWrap === 'nowrap' && cs.justifyContent === 'space-between') || grows,
    n: kids.length,
    k: kids.indexOf(wrapper),
  };
}

function _qlAnchor(el, a, b) {
  const side = el['float' + a] ? a : el['float' + b] ? b : null;
  return side ? { side: side.toLowerCase(), value: el['float' + side] } : null;
}

function startResize(e, id, dir) {
  const el = _findElement(id);
  const w = document.getElementById('wrap-' + id);
  if (!el || !w || e.button > 0) return;
  e.preventDefault();
  const kind = _rotationKind(el.rotation);
  const scale = _zoomOf(el);
  let startW;
  let startH;
  if (kind === 'arbitrary') { startW = w.offsetWidth; startH = w.offsetHeight; } else {
    const r = _qlInnerNode(w).getBoundingClientRect();
    startW = r.width; startH = r.height;
  }
  if (scale !== 1) { startW = Math.max(w.offsetWidth, startW / scale); startH = Math.max(w.offsetHeight, startH / scale); }
  const parent = w.parentElement;
  const factors = el.floating ? { fx: 1, fy: 1 } : qlResizeFactors(_qlFlexInfo(w));
  _qlResizeState = {
    id: id, dir: dir, el: el, wrapper: w, x0: e.clientX, y0: e.clientY, startW: startW, startH: startH,
    newW: startW, newH: startH, kind: kind, angle: _qlNum(el.rotation, 0), scale: scale, factors: factors,
    parentW: parent ? parent.clientWidth : 0, parentH: parent ? parent.clientHeight : 0,
    h: _qlAnchor(el, 'Left', 'Right'), v: _qlAnchor(el, 'Top', 'Bottom'), moved: false,
    header: el.type === 'accordion' ? _accordionClosedHeight(w) : 45,
    others: selectedIds.filter(function (x) { return x !== id; }).map(function (x) {
      const ow = document.getElementById('wrap-' + x);
      return ow && _findElement(x) ? { el: _findElement(x), wrapper: ow, w: ow.offsetWidth, h: ow.offsetHeight, draft: {} } : null;
    }).filter(Boolean),
    draft: {},
  };
  document.addEventListener('mousemove', onResizeMove);
  document.addEventListener('mouseup', onResizeEnd);
}

function _qlScaleShift(anchor, dSize, s, pivot, parentSize) {
  const v = qlParseLength(anchor.start);
  if (!v) return anchor.start;
  const shift = qlScaleAnchorShift(dSize, s.scale, pivot, anchor.side);
  if (v.unit === '%') return parentSize > 0 ? Number((v.n + shift / parentSize * 100).toFixed(2)) + '%' : anchor.start;
  return Number((v.n + shift).toFixed(2)) + 'px';
}

// The first movement of a resize: a quarter-turned element keeps its drawn size as its own, and the
// anchors a zoomed element shifts start from where they are now.
function _qlResizeStarted(s) {
  if (typeof rotObserver !== 'undefined' && rotObserver) rotObserver.disconnect();
  const r = String(s.el.rotation || '').trim();
  if ((r === '90' || r === '-90' || r === '270')) {
    if (!s.el.width) s.draft.width = Math.round(s.startW) + 'px';
    if (!s.el.height) s.draft.height = Math.round(s.startH) + 'px';
  }
  if (s.h) s.h.start = s.h.value;
  if (s.v) s.v.start = s.v.value;
}

function onResizeMove(e) {
  const s = _qlResizeState;
  if (!s) return;
  const dx = e.clientX - s.x0;
  const dy = e.clientY - s.y0;
  if (!_qlDragMoved(s, dx, dy, function () { _qlResizeStarted(s); }, function () { _qlEndResize(s); })) return;
  const d = qlResizeDelta(dx, dy, s.angle, s.kind === 'arbitrary', s.scale);
  const el = s.el;
  const w = s.wrapper;
  if (s.dir.indexOf('e') !== -1) {
    s.newW = qlResizedSize(s.startW, d.x, s.factors.fx, el.rotation);
    w.style.width = s.newW + 'px';
    w.style.flex = '0 0 auto';
  }
  if (s.dir.indexOf('s') !== -1) {
    s.newH = qlResizedSize(s.startH, d.y, s.factors.fy, el.rotation);
    if (el.type === 'accordion') {
      w.style.transition = 'none';
      w.style.setProperty('height', s.newH + 'px', 'important');
      const body = w.querySelector('.acc-body');
      if (body) {
        body.style.transition = 'none';
        body.style.maxHeight = Math.max(0, Math.round(s.newH - s.header)) + 'px';
      }
    } else {
      w.style.height = s.newH + 'px';
      w.style.flex = '0 0 auto';
    }
  }
  // A scaled floating element grows about its pivot; its anchors move so the far edge stays put.
  if (el.floating && s.scale !== 1 && s.kind === 'none') {
    if (s.h && s.dir.indexOf('e') !== -1) s.draft['float' + (s.h.side === 'left' ? 'Left' : 'Right')] = _qlScaleShift(s.h, s.newW - s.startW, s, _qlNum(el.transformOriginX, 50), s.parentW);
    if (s.v && s.dir.indexOf('s') !== -1) s.draft['float' + (s.v.side === 'top' ? 'Top' : 'Bottom')] = _qlScaleShift(s.v, s.newH - s.startH, s, _qlNum(el.transformOriginY, 50), s.parentH);
    [[s.h, s.h && s.h.side === 'left' ? 'Left' : 'Right'], [s.v, s.v && s.v.side === 'top' ? 'Top' : 'Bottom']].forEach(function (pair) {
      if (!pair[0]) return;
      const key = 'float' + pair[1];
      w.style[pair[0].side] = key in s.draft ? s.draft[key] : el[key];
    });
  }
  s.others.forEach(function (o) {
    if (s.dir.indexOf('e') !== -1) { o.draft.width = Math.round(Math.max(MIN_ELEMENT_SIZE, o.w + s.newW - s.startW)) + 'px'; o.wrapper.style.width = o.draft.width; }
    if (s.dir.indexOf('s') !== -1 && o.el.type !== 'accordion') { o.draft.height = Math.round(Math.max(MIN_ELEMENT_SIZE, o.h + s.newH - s.startH)) + 'px'; o.wrapper.style.height = o.draft.height; }
  });
  updateFloatingSelectionBox();
}

// The flexChild of `el` without "flex-1", or undefined when it has none to drop.
function _qlWithoutFlexOne(el) {
  if (typeof el.flexChild === 'string' && el.flexChild.indexOf('flex-1') !== -1) {
    return el.flexChild.split(/\s+/).filter(function (c) { return c && c !== 'flex-1'; }).join(' ');
  }
  return undefined;
}

function onResizeEnd() {
  if (_qlResizeState) _qlEndResize(_qlResizeState);
}

// Ends the resize `s` (at its release, or where it stands when a command ends it): the records take the
// sizes it ends with.
function _qlEndResize(s) {
  document.removeEventListener('mousemove', onResizeMove);
  document.removeEventListener('mouseup', onResizeEnd);
  if (_qlResizeState === s) _qlResizeState = null;
  if (!s.moved) return;
  _qlDragDone(s);
  // The wrappers were sized on the page while dragging: drawn again, whatever the records end as.
  _qlCanvasTouched([s.id].concat(s.others.map(function (o) { return o.el.id; })));
  const el = s.el;
  const out = Object.assign({}, s.draft);
  const now = function (key) { return key in out ? out[key] : el[key]; };
  if (el.type === 'accordion') {
    const body = s.newH - s.header;
    if (body > 0) out.bodyHeight = String(Math.round(body));
    out.height = '';
  }
  const parent = _findElement(el.parentId);
  if (parent && parent.type === 'accordion' && typeof now('height') === 'string' && now('height').indexOf('%') !== -1) {
    out.height = Math.round(s.wrapper.offsetHeight) + 'px';
  }
  const flexOne = _qlWithoutFlexOne(el);
  if (s.dir.indexOf('s') !== -1 && el.type !== 'accordion') {
    if (s.newH >= MIN_ELEMENT_SIZE) out.height = Math.round(s.newH) + 'px';
    if (flexOne !== undefined) out.flexChild = flexOne;
    if (el.type === 'table') {
      let f = {};
      try { f = JSON.parse(el.tableFeatures || '{}') || {}; } catch (err) { f = {}; }
      if (f.fixedHeader) {
        const margin = 10 + (f.search ? 50 : 0) + (f.pagination && f.pagination.enabled !== false ? 55 : 0);
        f.tableHeight = Math.max(50, Math.round(s.newH) - margin);
        out.tableFeatures = JSON.stringify(f);
      }
    }
  }
  if (s.dir.indexOf('e') !== -1) {
    if (s.newW >= MIN_ELEMENT_SIZE) out.width = Math.round(s.newW) + 'px';
    if (flexOne !== undefined) out.flexChild = flexOne;
  }
  _qlSetFields(el, out);
  s.others.forEach(function (o) {
    const own = Object.assign({}, o.draft);
    const drop = _qlWithoutFlexOne(o.el);
    if (drop !== undefined) own.flexChild = drop;
    _qlSetFields(o.el, own);
  });
}

// The pivot's frame turns with an arbitrary rotation and for 180; the floating overlay handle and the
// quarter turns keep the screen frame.
function startPivotDrag(e, id, floating) {
  const el = _findElement(id);
  const w = document.getElementById('wrap-' + id);
  if (!el || !w) return;
  e.preventDefault();
  // The press is on the element, as one beside the dot is: the canvas takes the keys (Delete, the arrows).
  if (document.activeElement !== w) w.focus({ preventScroll: true });
  const overlay = floating === true || (e.currentTarget && e.currentTarget.id === 'pivot-handle');
  const kind = _rotationKind(el.rotation);
  const frame = overlay ? 0 : kind === 'arbitrary' ? _qlNum(el.rotation, 0) : String(el.rotation).trim() === '180' ? 180 : 0;
  const scale = _zoomOf(el);
  _qlPivotState = {
    el: el, wrapper: w, x0: e.clientX, y0: e.clientY, frame: frame, moved: false,
    px: _qlNum(el.transformOriginX, 50), py: _qlNum(el.transformOriginY, 50),
    w: w.offsetWidth * scale, h: w.offsetHeight * scale,
  };
  document.addEventListener('mousemove', onPivotDragMove);
  document.addEventListener('mouseup', onPivotDragEnd);
}

function onPivotDragMove(e) {
  const s = _qlPivotState;
  if (!s) return;
  const dx = e.clientX - s.x0;
  const dy = e.clientY - s.y0;
  if (!_qlDragMoved(s, dx, dy, null, function () { _qlEndPivotDrag(s); })) return;
  const p = qlPivotFromDrag(s.px, s.py, dx, dy, s.frame, s.w, s.h);
  s.draft = { transformOriginX: String(p.x), transformOriginY: String(p.y) };
  const origin = p.x + '% ' + p.y + '%';
  s.wrapper.style.transformOrigin = origin;
  s.wrapper.querySelectorAll(':scope > .rotation-fix-container, :scope > .resize-handles-container').forEach(function (n) { n.style.transformOrigin = origin; });
  const handle = s.wrapper.querySelector('.resize-handles-container > .pivot-handle');
  if (handle) { handle.style.left = p.x + '%'; handle.style.top = p.y + '%'; }
  ['X', 'Y'].forEach(function (axis) {
    const input = document.getElementById('input-pivot' + axis);
    if (input) input.value = axis === 'X' ? p.x : p.y;
    const label = document.getElementById('label-pivot' + axis);
    if (label) label.textContent = (axis === 'X' ? p.x : p.y) + '%';
  });
  updateFloatingSelectionBox();
}

function onPivotDragEnd() {
  if (_qlPivotState) _qlEndPivotDrag(_qlPivotState);
}

function _qlEndPivotDrag(s) {
  document.removeEventListener('mousemove', onPivotDragMove);
  document.removeEventListener('mouseup', onPivotDragEnd);
  if (_qlPivotState === s) _qlPivotState = null;
  if (!s.moved) return;
  _qlDragDone(s);
  _qlCanvasTouched([s.el.id]);
  if (s.draft) _qlSetFields(s.el, s.draft);
}

function _qlSiblingWrapper(node, prop) {
  for (let n = node[prop]; n; n = n[prop]) if (n.id && n.id.indexOf('wrap-') === 0) return n;
  return null;
}

function startSplitResize(e, splitterId) {
  const splitter = _findElement(splitterId);
  const w = document.getElementById('wrap-' + splitterId);
  if (!splitter || !w) return;
  const prevW = _qlSiblingWrapper(w, 'previousElementSibling');
  const nextW = _qlSiblingWrapper(w, 'nextElementSibling');
  if (!prevW || !nextW) return;
  e.preventDefault();
  e.stopPropagation();
  const vertical = splitter.splitDir === 'vertical';
  const size = function (n) { return vertical ? n.getBoundingClientRect().width : n.getBoundingClientRect().height; };
  const min = _qlNum(splitter.splitMinSize, 40);
  const s = { x0: e.clientX, y0: e.clientY, a: size(prevW), total: size(prevW) + size(nextW), dragging: false, last: null };
  const prop = vertical ? 'width' : 'height';
  const move = function (ev) {
    const delta = vertical ? ev.clientX - s.x0 : ev.clientY - s.y0;
    if (!s.dragging && Math.abs(ev.clientX - s.x0) <= 3 && Math.abs(ev.clientY - s.y0) <= 3) return;
    s.dragging = true;
    s.last = qlSplitClamp(s.a, s.total, delta, min);
    document.body.style.userSelect = 'none';
    prevW.style[prop] = s.last.prev + 'px';
    nextW.style[prop] = s.last.next + 'px';
    prevW.style.flex = nextW.style.flex = 'none';
  };
  // Bound on pointerdown: its preventDefault suppresses the mouse events that would follow.
  const pointer = String(e.type).indexOf('pointer') === 0;
  const moveType = pointer ? 'pointermove' : 'mousemove';
  const upType = pointer ? 'pointerup' : 'mouseup';
  const up = function () {
    document.removeEventListener(moveType, move);
    document.removeEventListener(upType, up);
    document.body.style.userSelect = '';
    if (!s.dragging || !s.last) { selectElement(splitterId); return; }
    saveHistoryState();
    _qlCanvasTouched([prevW.id.slice(5), nextW.id.slice(5)]);
    setElementProp(_findElement(prevW.id.slice(5)), prop, Math.round(s.last.prev) + 'px');
    setElementProp(_findElement(nextW.id.slice(5)), prop, Math.round(s.last.next) + 'px');
  };
  document.addEventListener(moveType, move);
  document.addEventListener(upType, up);
}

Object.assign(window, { startResize, onResizeMove, onResizeEnd, startPivotDrag, onPivotDragMove, onPivotDragEnd,
  startSplitResize, _qlResizeState, _qlFlexInfo, _qlResizeStarted });
})();
