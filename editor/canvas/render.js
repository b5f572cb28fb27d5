// The canvas: it catches up with the model's note of what changed (editor/model/changes.js) once per frame,
// drawing again only the wrappers the note names (patch.js), and runs the fix-ups that need the new markup
// in the page on those wrappers alone. renderCanvas is the old whole entry: it asks the canvas, the tree
// and the header to check everything they show against the design, at once. The overlay nodes (selection
// box, hover box, drag handle, pivot handle) live outside the content and are only moved, shown and
// hidden; placing them is updateFloatingSelectionBox's alone, once the frame is laid out.
// Provides: renderCanvas, updateFloatingSelectionBox, updateHoverBox, applyAccordionStates, _sizeAutoGrow,
//   _installWrapperEvents, _overlayBoxGeometry, _applyOverlayBox, _ensureCanvasOverlays, _watchOverlayLayout,
//   _renderGuard, _draggingTableInput, _inlineEditId, _isInlineEditing, _withRenderHeld, _renderCanvasInner
// Needs: _canvasFocusRestore, _computeSoloSet, _findElement, _hoveredElId, _inspectorSolo, _inspectorSoloVisible,
//   _qlAfterLayout, _qlCallIfDefined, _qlDrawCanvas, _qlDrawNoted, _qlFlushChanges, _qlForgetCanvas, _qlLiveHooks,
//   _qlNoteViews, _qlNum, _qlRenderFailures, _qlWatchChanges, _rotationKind, _setShown, _zoomOf,
//   _qlLaterLoaded, _qlLoadDesignLibraries, applyFloatCentering, elements, selectedIds, showToast, t
// Calls: _accordionClosedHeight, _fluidRO, _handleToggleBtnClick, _modKeys, _syncTransparentBgGate,
//   applyCanvasLayoutSettings, ensurePositionDragGuides, fitAllFluidText, handleNodeDragLeave, handleNodeDragOver, handleNodeDragStart,
//   handleNodeDrop, renderPageModeButtons, rotObserver,
//   selectElement, startInlineEdit, startPivotDrag, startPositionDrag, startResize
(function () {
var _renderGuard = false;
var _draggingTableInput = false;
var _inlineEditId = null;

function _isInlineEditing() {
  return _inlineEditId !== null && _inlineEditId !== undefined;
}

// A drawing was held back (an inline edit, a render guard, a table value being dragged): the next one
// compares everything, since the notes it skipped are gone.
var _canvasStale = false;

// Runs fn with renders held back (the canvas does not draw meanwhile), so a command that makes several
// changes through functions that each redraw is drawn once, after it. Returns fn's result.
function _withRenderHeld(fn) {
  const held = _renderGuard;
  _renderGuard = true;
  try {
    return fn();
  } finally {
    _renderGuard = held;
  }
}

// The whole check, at once: the canvas, the component tree and the canvas header compare everything they
// show with the design, and every view catches up with what was noted. Nothing of the design is written
// here or noted as written: every write notes itself (editor/model/write.js).
function renderCanvas() {
  // While an inline edit, a drawing or a table value's drag goes on, a render is not asked for at all.
  if (_isInlineEditing() || _renderGuard || _draggingTableInput) return;
  _qlNoteViews(['canvas', 'tree', 'header']);
  _qlFlushChanges();
}

function _canvasConcerned(note) {
  return note.checksAll('canvas') || note.records.size > 0 || note.added.size > 0 || note.removed.size > 0 ||
    note.moved.size > 0 || note.selection || note.canvas;
}

// The canvas's part of a frame: what `note` names is drawn again.
function _canvasCatchUp(note) {
  if (!_canvasConcerned(note) && !_canvasStale) return;
  if (_isInlineEditing() || _renderGuard || _draggingTableInput) {
    _canvasStale = true;
    return;
  }
  const whole = _canvasStale || note.checksAll('canvas');
  _canvasStale = false;
  const content = document.getElementById('canvas-content');
  if (window._inspectorSolo) {
    _computeSoloSet();
    if (content) content.classList.toggle('solo-active', window._inspectorSoloVisible !== null);
  }
  const reshaped = whole || note.canvas || note.added.size || note.removed.size;
  _syncTransparentBgGate(reshaped ? undefined : Array.from(note.records.keys()));
  _renderGuard = true;
  _qlRenderFailures = [];
  let failed;
  let drew;
  try {
    drew = _renderCanvasInner(whole ? null : note);
  } finally {
    failed = _qlRenderFailures;
    _qlRenderFailures = null;
    _renderGuard = false;
  }
  // Elements whose renderer failed are marked on the canvas; one notice says how many.
  if (failed.length) showToast(t('toast.renderFailed', { count: failed.length }), 'error');
  if (!drew) return;
  // Once laid out: the libraries the drawn design needs, then each live runtime of the renderer table whose
  // nodes were drawn or taken out (a runtime whose library is still loading is run again by the library's
  // ready hook). Each looks through the whole page, so a key typed into a text runs none of them.
  setTimeout(function () {
    _qlLoadDesignLibraries(drew.drawn);
    const concerns = function (selector) {
      return !drew.gone || !selector || _someWithin(drew.drawn, selector) || _someWithin(drew.gone, selector);
    };
    // The live runtimes are among the scripts start-up leaves for later: until those have run, none has
    // anything to bring to life or forget on an empty canvas, and calling one would run them all now.
    if (elements.length || _qlLaterLoaded) {
      _qlLiveHooks().forEach(function (hook) { if (concerns(hook.nodes)) _qlCallIfDefined(hook.name); });
    }
  }, 0);
}

_qlWatchChanges('canvas', _canvasCatchUp, 'canvas');

// The observers of the canvas let go of wrappers taken out of the page.
function _forgetNodes(gone) {
  const observers = [_overlayLayoutObserver, typeof rotObserver !== 'undefined' ? rotObserver : null,
    typeof _fluidRO !== 'undefined' ? _fluidRO : null].filter(Boolean);
  if (!observers.length) return;
  gone.forEach(function (node) {
    const all = [node].concat(Array.prototype.slice.call(node.querySelectorAll('.element-wrapper, [data-ql-item], [data-rot], [data-fluid-fs="1"]')));
    all.forEach(function (n) {
      observers.forEach(function (o) { o.unobserve(n); });
      if (n.parentElement) observers.forEach(function (o) { o.unobserve(n.parentElement); });
    });
  });
}

// Whether a node of `scope` (or one of the nodes themselves) matches `selector`.
function _someWithin(scope, selector) {
  return scope.some(function (node) { return node.matches && (node.matches(selector) || !!node.querySelector(selector)); });
}

// Every node of `scope` (and the nodes themselves) that `selector` matches.
function _within(scope, selector) {
  const out = [];
  scope.forEach(function (node) {
    if (node.matches && node.matches(selector)) out.push(node);
    node.querySelectorAll(selector).forEach(function (n) { out.push(n); });
  });
  return out;
}

// Draws the content: whole and compared with every record when `note` is null, else what the note names.
// { drawn: the nodes drawn (the content itself when drawn whole), gone: the nodes taken out, null when the
// content was drawn whole or emptied }, or null when nothing was drawn.
function _renderCanvasInner(note) {
  const content = document.getElementById('canvas-content');
  const empty = document.getElementById('canvas-empty');
  if (!content) return null;
  if (!elements.length) {
    content.innerHTML = '';
    _qlForgetCanvas();
    _setShown(content, false);
    _setShown(empty, true);
    _qlAfterLayout(updateFloatingSelectionBox);
    return { drawn: [], gone: null };
  }
  _setShown(empty, false);
  _setShown(content, true);
  const sel = Array.isArray(selectedIds) ? selectedIds : [];
  content.classList.toggle('floating-blur-active', sel.some(function (id) {
    const el = _findElement(id);
    return !!el && el.floating && el.floatingBlur && !el.hidden && !el.editorHidden;
  }));
  // A wrapper drawn again while it has the focus keeps it (a wrapper reached by Tab, then drawn with its
  // grips): the focus would fall back to the page, and Tab would start over.
  const focused = document.activeElement;
  const focusedWrapper = focused && focused !== content && content.contains(focused) && focused.classList.contains('element-wrapper') ? focused.id : null;
  const result = note ? _qlDrawNoted(content, elements, note) : _qlDrawCanvas(content, elements);
  if (focusedWrapper && !focused.isConnected && _canvasFocusRestore === null) {
    const again = document.getElementById(focusedWrapper);
    if (again) again.focus({ preventScroll: true });
  }
  const scope = result ? result.drawn : [content];
  // Live nodes of elements drawn the same go back in place of their new drawing (a chart is not made again).
  if (_qlLaterLoaded) {
    _qlLiveHooks().forEach(function (hook) { if (hook.keep && _someWithin(scope, hook.nodes)) _qlCallIfDefined(hook.keep, scope); });
  }
  if (result) _forgetNodes(result.gone);
  const moved = !result || note && (note.added.size || note.removed.size || note.moved.size);
  if (result && !scope.length && !result.gone.length && !(note && note.selection) && _canvasFocusRestore === null) return null;
  _sizeAutoGrow(scope);
  _within(scope, '[data-ql-scroll-x], [data-ql-scroll-y]').forEach(function (node) {
    const x = parseInt(node.getAttribute('data-ql-scroll-x'), 10);
    const y = parseInt(node.getAttribute('data-ql-scroll-y'), 10);
    if (node.hasAttribute('data-ql-scroll-x')) node.scrollLeft = Number.isFinite(x) ? x : 0;
    if (node.hasAttribute('data-ql-scroll-y')) node.scrollTop = Number.isFinite(y) ? y : 0;
  });
  _ensureCanvasOverlays();
  if (typeof rotObserver !== 'undefined' && rotObserver) {
    if (!result) rotObserver.disconnect();
    _within(scope, '[data-rot]').forEach(function (node) { rotObserver.observe(node); });
  }
  applyAccordionStates(result ? scope : null);
  _watchOverlayLayout(content, result ? scope : null);
  // The fluid-text pass also places icon texts, after fitting.
  fitAllFluidText(result ? scope : null);
  // The top level's packing goes on the canvas content (cheap when it has it already).
  if (moved || scope.some(function (node) { return node === content || node.parentElement === content; })) applyCanvasLayoutSettings();
  if (moved || !note) renderPageModeButtons();
  else if (note.records.size) renderPageModeButtons(Array.from(note.records.keys()));
  const focusId = _canvasFocusRestore;
  _canvasFocusRestore = null;
  _qlAfterLayout(function () {
    applyFloatCentering();
    updateFloatingSelectionBox();
    // An inline edit begun meanwhile keeps the focus in its text.
    if (_isInlineEditing()) return;
    const id = focusId || (Array.isArray(selectedIds) && selectedIds.length ? selectedIds[0] : null);
    const w = id ? document.getElementById('wrap-' + id) : null;
    if (!w) return;
    if (focusId) w.focus({ preventScroll: true });
    if (w.scrollIntoView) w.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  });
  return { drawn: scope, gone: result ? result.gone : null };
}

function _sizeAutoGrow(scope) {
  _within(scope || [document.getElementById('canvas-content') || document.documentElement], 'textarea[data-autogrow="1"]').forEach(function (ta) {
    ta.style.height = 'auto';
    ta.style.height = ta.scrollHeight + 'px';
  });
}
// Writes style without letting the change animate: transition off, forced layout, transition back.
function _withoutTransition(node, write) {
  const before = node.style.transition;
  node.style.transition = 'none';
  void node.offsetHeight;
  write();
  void node.offsetHeight;
  node.style.transition = before;
}

// Every accordion of the canvas, or those drawn within `scope` (nodes) when given: found by their bodies, so
// a drawing of a few wrappers does not read every record of the design.
function applyAccordionStates(scope) {
  const accordions = scope
    ? _within(scope, '.acc-body').map(function (body) {
      const wrapper = body.closest('.element-wrapper');
      return wrapper ? _findElement(wrapper.id.slice(5)) : null;
    }).filter(function (el) { return el && el.type === 'accordion'; })
    : elements.filter(function (el) { return el.type === 'accordion'; });
  accordions.forEach(function (el) {
    const wrapper = document.getElementById('wrap-' + el.id);
    if (!wrapper) return;
    const body = wrapper.querySelector('.acc-body');
    const headerH = _accordionClosedHeight(wrapper);
    const bodyH = _qlNum(parseFloat(el.bodyHeight), 100);
    const open = !!el.checked;
    const total = open ? headerH + bodyH : headerH;
    if (body) {
      _withoutTransition(body, function () {
        body.classList.toggle('acc-body-open', open);
        body.style.maxHeight = open ? bodyH + 'px' : '0px';
      });
    }
    _withoutTransition(wrapper, function () { wrapper.style.setProperty('height', total + 'px', 'important'); });
  });
}

// ---- overlays ----

function _ctrlHeld(e) {
  if (e && typeof e.ctrlKey === 'boolean' && (e.ctrlKey || e.metaKey)) return true;
  return !!(window._modKeys && window._modKeys.ctrl);
}

// What takes a press for itself inside a wrapper: what can be focused, edited or dragged, and the grips.
var _OWN_PRESS = 'input, textarea, select, button, a[href], label, summary, audio, video, iframe, img, [tabindex], ' +
  '[draggable="true"], [contenteditable]:not([contenteditable="false"]), .drag-handle, .resize-handle, .pivot-handle';

// The wrapper events of the canvas, delegated: each goes to the innermost wrapper under the pointer,
// as a handler on that wrapper would (selectElement stops the click there).
function _installWrapperEvents(content) {
  if (!content || content.dataset.qlWrapperEvents) return;
  content.dataset.qlWrapperEvents = '1';
  const target = function (e) {
    const w = e.target && e.target.closest ? e.target.closest('.element-wrapper') : null;
    return w && content.contains(w) && w.id.indexOf('wrap-') === 0 ? w : null;
  };
  content.addEventListener('click', function (e) {
    const w = target(e);
    if (!w) return;
    const id = w.id.slice(5);
    const el = _findElement(id);
    // A group button is chosen like its run-time counterpart: one checked per group.
    if (el && el.type === 'toggle-btn') {
      e.stopPropagation();
      _handleToggleBtnClick(id, e);
      return;
    }
    selectElement(id, e);
  });
  // A press on a wrapper only focuses it. The browser's own handling of the press (where a text selection
  // would start: none can, wrappers are not selectable) held the release back by 10-15 ms in a design of
  // 1,000 elements. Presses on anything of its own that takes focus, is edited or dragged keep their
  // default, and so does a press on what may have scroll bars.
  content.addEventListener('mousedown', function (e) {
    const w = target(e);
    const on = e.target;
    if (!w || e.button !== 0 || w.isContentEditable || _isInlineEditing()) return;
    if (on.closest(_OWN_PRESS) !== w || on.scrollHeight > on.clientHeight || on.scrollWidth > on.clientWidth) return;
    e.preventDefault();
    if (document.activeElement !== w) w.focus({ preventScroll: true });
  });
  content.addEventListener('dblclick', function (e) {
    const w = target(e);
    if (w && !w.hasAttribute('data-no-dblclick')) startInlineEdit(w.id.slice(5));
  });
  [['dragover', 'handleNodeDragOver'], ['dragleave', 'handleNodeDragLeave'], ['drop', 'handleNodeDrop']].forEach(function (pair) {
    content.addEventListener(pair[0], function (e) {
      const w = target(e);
      if (w) _qlCallIfDefined(pair[1], e, w.id.slice(5));
    });
  });
}

function _ensureCanvasOverlays() {
  _installWrapperEvents(document.getElementById('canvas-content'));
  const container = document.getElementById('canvas-container');
  if (!container) return;
  if (!document.getElementById('selection-box')) {
    const box = document.createElement('div');
    box.id = 'selection-box';
    box.className = 'selection-box';
    ['e', 'se', 's'].forEach(function (dir) {
      const grip = document.createElement('div');
      grip.className = 'sel-handle sel-handle-' + dir;
      grip.addEventListener('mousedown', function (e) {
        e.stopPropagation();
        e.preventDefault();
        const id = box.dataset.targetId;
        if (id) startResize(e, id, dir);
      });
      box.appendChild(grip);
    });
    container.appendChild(box);
  }
  if (!document.getElementById('hover-box')) {
    const hover = document.createElement('div');
    hover.id = 'hover-box';
    container.appendChild(hover);
  }
  // The drag's centre guides join the layout with the other overlays, not at a drag's first move.
  _qlCallIfDefined('ensurePositionDragGuides');
  if (!document.getElementById('drag-handle')) {
    const handle = document.createElement('div');
    handle.id = 'drag-handle';
    handle.draggable = true;
    handle.title = t('inspector.tooltips.dragToMove');
    handle.innerHTML = '<i class="ph ph-dots-six-vertical"></i>';
    handle.dataset.icon = 'dots';
    handle.addEventListener('dragstart', function (e) {
      const id = selectedIds[0];
      const el = _findElement(id);
      if (el && el.floating && !_ctrlHeld(e)) { e.preventDefault(); return; }
      handleNodeDragStart(e, id);
    });
    handle.addEventListener('mousedown', function (e) {
      const id = selectedIds[0];
      const el = _findElement(id);
      if (el && el.floating && !_ctrlHeld(e)) {
        e.stopPropagation();
        startPositionDrag(e, id);
      }
    });
    container.appendChild(handle);
  }
  if (!document.getElementById('pivot-handle')) {
    const pivot = document.createElement('div');
    pivot.id = 'pivot-handle';
    pivot.className = 'pivot-handle';
    pivot.addEventListener('mousedown', function (e) {
      e.stopPropagation();
      e.preventDefault();
      const id = document.getElementById('selection-box') && document.getElementById('selection-box').dataset.targetId;
      if (id) startPivotDrag(e, id);
    });
    document.body.appendChild(pivot);
  }
}

// The overlays are placed once per drawing, but the content keeps moving afterwards: an image that
// finishes loading, fitted text, a list whose items were dragged into a new order. Whenever any
// wrapper changes size (which is what moves the others) the overlays are placed again. The observer
// reports once the frame is laid out, so they are placed in the same frame without a layout of their own.
var _overlayLayoutObserver = null;

// Watches the content and its wrappers; with `scope` (nodes just drawn) only those are added.
function _watchOverlayLayout(content, scope) {
  if (typeof ResizeObserver !== 'function') return;
  if (!_overlayLayoutObserver) _overlayLayoutObserver = new ResizeObserver(updateFloatingSelectionBox);
  if (!scope) {
    _overlayLayoutObserver.disconnect();
    _overlayLayoutObserver.observe(content);
    // The canvas's view shrinks and grows with the panels below it, which hides and shows the pivot.
    const view = document.getElementById('canvas-container');
    if (view) _overlayLayoutObserver.observe(view);
  }
  _within(scope || [content], '.element-wrapper, [data-ql-item]').forEach(function (node) { _overlayLayoutObserver.observe(node); });
}

function _overlayTarget(id) {
  const w = document.getElementById('wrap-' + id);
  if (w) return w;
  const items = document.querySelectorAll('[data-ql-item]');
  for (let i = 0; i < items.length; i++) if (items[i].getAttribute('data-ql-item') === id) return items[i];
  return null;
}

// The float level decides the overlays' z-index: the outermost floating ancestor's floatZ (1001 when
// not a positive number), 0 when nothing on the way up floats.
function _floatLevel(el) {
  let level = 0;
  const seen = new Set();
  for (let cur = el; cur && !seen.has(cur.id); cur = _findElement(cur.parentId)) {
    seen.add(cur.id);
    if (cur.floating) {
      const z = parseInt(cur.floatZ, 10);
      level = z > 0 ? z : 1001;
    }
  }
  return level;
}

function _overlayBoxGeometry(id) {
  const node = _overlayTarget(id);
  const container = document.getElementById('canvas-container');
  if (!node || !container) return null;
  const el = _findElement(id) || {};
  const r = node.getBoundingClientRect();
  let rect = { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  const kind = _rotationKind(el.rotation);
  const px = _qlNum(el.transformOriginX, 50);
  const py = _qlNum(el.transformOriginY, 50);
  const scale = _zoomOf(el);
  if (kind === 'none') {
    const inner = document.getElementById(id);
    if (inner && inner !== node) {
      // The content is drawn zoomed; taken back to its layout size about the pivot, so the zoom
      // below is applied once.
      const b = inner.getBoundingClientRect();
      const pX = r.left + px / 100 * r.width;
      const pY = r.top + py / 100 * r.height;
      const ir = { left: pX + (b.left - pX) / scale, top: pY + (b.top - pY) / scale, width: b.width / scale, height: b.height / scale };
      ir.right = ir.left + ir.width;
      ir.bottom = ir.top + ir.height;
      if (ir.width > 0 && ir.height > 0) {
        rect = { left: Math.min(rect.left, ir.left), top: Math.min(rect.top, ir.top),
          right: Math.max(rect.right, ir.right), bottom: Math.max(rect.bottom, ir.bottom) };
      }
    }
  }
  const cr = container.getBoundingClientRect();
  return {
    rect: { left: rect.left, top: rect.top, width: rect.right - rect.left, height: rect.bottom - rect.top },
    angle: kind === 'arbitrary' ? _qlNum(el.rotation, 0) : 0,
    arbitrary: kind === 'arbitrary',
    px: px, py: py,
    scale: scale,
    level: _floatLevel(el),
    floating: !!el.floating,
    container: { left: cr.left + container.clientLeft, top: cr.top + container.clientTop,
      width: container.clientWidth, height: container.clientHeight,
      scrollLeft: container.scrollLeft, scrollTop: container.scrollTop },
  };
}

// The box follows the element's zoom about its pivot; an arbitrary rotation turns the box about the
// same pivot. The box is sized from layout rectangles, never scaled itself, so its border stays 2 px.
function _applyOverlayBox(box, g) {
  const left = g.rect.left - g.container.left + g.container.scrollLeft;
  const top = g.rect.top - g.container.top + g.container.scrollTop;
  const pX = left + g.px / 100 * g.rect.width;
  const pY = top + g.py / 100 * g.rect.height;
  const s = g.scale;
  box.style.left = (pX + s * (left - pX)) + 'px';
  box.style.top = (pY + s * (top - pY)) + 'px';
  box.style.width = (s * g.rect.width) + 'px';
  box.style.height = (s * g.rect.height) + 'px';
  if (g.arbitrary) {
    box.style.transformOrigin = g.px + '% ' + g.py + '%';
    box.style.transform = 'rotate(' + g.angle + 'deg)';
  } else {
    box.style.transform = 'none';
    box.style.transformOrigin = 'center center';
  }
  box.style.display = '';
}

function updateHoverBox() {
  const hover = document.getElementById('hover-box');
  if (!hover) return;
  const id = window._hoveredElId;
  const g = id && selectedIds.indexOf(id) === -1 ? _overlayBoxGeometry(id) : null;
  if (!g) {
    hover.classList.remove('visible');
    delete hover.dataset.targetId;
    return;
  }
  _applyOverlayBox(hover, g);
  hover.style.zIndex = String(g.level ? g.level + 1 : 49);
  hover.dataset.targetId = id;
  hover.classList.add('visible');
}

function updateFloatingSelectionBox() {
  const box = document.getElementById('selection-box');
  const handle = document.getElementById('drag-handle');
  const pivot = document.getElementById('pivot-handle');
  const id = selectedIds && selectedIds.length ? selectedIds[0] : null;
  const g = box && id ? _overlayBoxGeometry(id) : null;
  if (!g) {
    if (box) box.classList.remove('visible');
    if (handle) handle.classList.remove('visible');
    if (pivot) pivot.classList.remove('visible');
    updateHoverBox();
    return;
  }
  box.style.zIndex = String(g.level ? g.level + 1 : 50);
  box.classList.toggle('sel-handles-on', g.level > 0 || selectedIds.length !== 1);
  _applyOverlayBox(box, g);
  box.dataset.targetId = id;
  if (handle) {
    const left = g.rect.left - g.container.left + g.container.scrollLeft;
    const top = g.rect.top - g.container.top + g.container.scrollTop;
    const pX = left + g.px / 100 * g.rect.width;
    const pY = top + g.py / 100 * g.rect.height;
    const lx = -g.px / 100 * g.rect.width * g.scale;
    const ly = -g.py / 100 * g.rect.height * g.scale;
    const a = g.angle * Math.PI / 180;
    const cx = pX + lx * Math.cos(a) - ly * Math.sin(a);
    const cy = pY + lx * Math.sin(a) + ly * Math.cos(a);
    handle.style.left = (cx - 10) + 'px';
    handle.style.top = (cy - 10) + 'px';
    handle.style.zIndex = String(g.level ? g.level + 2 : 52);
    handle.title = t('inspector.tooltips.dragToMove');
    const icon = g.floating && !_ctrlHeld() ? 'pin' : 'dots';
    if (handle.dataset.icon !== icon) {
      handle.innerHTML = icon === 'pin' ? '<i class="ph ph-push-pin"></i>' : '<i class="ph ph-dots-six-vertical"></i>';
      handle.dataset.icon = icon;
    }
    handle.classList.add('visible');
  }
  if (pivot) {
    // Fixed on the page, the pivot is not clipped with the canvas: it shows only while its point is in the
    // canvas's view (not over a panel that covers the element, where a press on it would turn the element).
    const x = g.rect.left + g.px / 100 * g.rect.width;
    const y = g.rect.top + g.py / 100 * g.rect.height;
    const c = g.container;
    const inView = x >= c.left && x <= c.left + c.width && y >= c.top && y <= c.top + c.height;
    if (selectedIds.length === 1 && g.level > 0 && inView) {
      pivot.style.position = 'fixed';
      pivot.style.left = x + 'px';
      pivot.style.top = y + 'px';
      pivot.style.zIndex = '53';
      pivot.classList.add('visible');
    } else {
      pivot.classList.remove('visible');
    }
  }
  box.classList.add('visible');
  updateHoverBox();
}

Object.assign(window, { updateFloatingSelectionBox, updateHoverBox, applyAccordionStates, _sizeAutoGrow,
  _installWrapperEvents, _overlayBoxGeometry, _applyOverlayBox, _ensureCanvasOverlays, _watchOverlayLayout,
  _withRenderHeld, _isInlineEditing });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  renderCanvas: { get: () => renderCanvas, set: (v) => { renderCanvas = v; }, enumerable: true, configurable: true },
  _renderGuard: { get: () => _renderGuard, set: (v) => { _renderGuard = v; }, enumerable: true, configurable: true },
  _draggingTableInput: { get: () => _draggingTableInput, set: (v) => { _draggingTableInput = v; }, enumerable: true, configurable: true },
  _inlineEditId: { get: () => _inlineEditId, set: (v) => { _inlineEditId = v; }, enumerable: true, configurable: true },
  _renderCanvasInner: { get: () => _renderCanvasInner, set: (v) => { _renderCanvasInner = v; }, enumerable: true, configurable: true },
});
})();
