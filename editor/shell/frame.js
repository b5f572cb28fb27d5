// Behaviours of the editor frame's regions that the start-up sequence installs: focus zones, the
// component tree's divider, the left column's bottom panel, canvas clicks and hover, the canvas size
// read-out, the canvas resize handle and the selection box following scrolls.
// Provides: installFocusZones, installPanelBehaviours, installCanvasPointer, installCanvasSizeReadout,
//   installCanvasResizeHandle, installSelectionScrollFollow, _qlCanvasSettings, _hoveredElId,
//   _canvasClickSuppressUntil
// Calls: _historyDragEnded, _historyOpenDrag, _qlChangeCanvas, _qlNoteViews, canvasSettings, saveHistoryState,
//   selectedIds, selectElement, updateFloatingSelectionBox, updateHoverBox
(function () {
var _hoveredElId = null;
// A time until which a click on the canvas background does not clear the selection (set by drags).
var _canvasClickSuppressUntil = 0;

var QL_TREE_MIN_PX = 60;
// One row of the tree with the room below it.
var QL_TREE_ROW_ROOM_PX = 32;
var QL_TREE_MAX_PX = 700;
var QL_TOOLBOX_BOTTOM_GAP_PX = 90;
var QL_TOOLBOX_MIN_PX = 100;
var QL_CANVAS_MIN_PX = 100;

function _qlCanvasSettings() {
  const settings = typeof canvasSettings !== 'undefined' ? canvasSettings : window.canvasSettings;
  return settings && typeof settings === 'object' ? settings : null;
}

function _qlClampToLimits(value, min, max) {
  let v = value;
  if (min > 0) v = Math.max(v, min);
  if (max > 0) v = Math.min(v, max);
  return v;
}

// Pointer over the inspector or the timeline: the canvas hides its handles. The component tree, though
// inside the inspector column, is a canvas-like view and gives them back.
function installFocusZones() {
  const container = document.getElementById('canvas-container');
  const set = (on) => {
    container?.classList.toggle('inspector-focus', on);
    document.body.classList.toggle('insp-focus', on);
  };
  const aside = document.getElementById('inspector-aside');
  const tree = document.getElementById('component-tree-panel');
  // Entering the tree from outside fires the column's mouseenter first, then the tree's.
  aside?.addEventListener('mouseenter', () => set(true));
  aside?.addEventListener('mouseleave', () => set(false));
  tree?.addEventListener('mouseenter', () => set(false));
  tree?.addEventListener('mouseleave', (e) => {
    if (aside && e.relatedTarget && aside.contains(e.relatedTarget)) set(true);
  });
  for (const id of ['timeline-panel', 'timeline-splitter']) {
    const el = document.getElementById(id);
    el?.addEventListener('mouseenter', () => set(true));
    el?.addEventListener('mouseleave', () => set(false));
  }
}

// Drags with the pointer captured by the document until the button is released.
function _qlDrag(onMove, onEnd) {
  const move = (e) => onMove(e);
  const up = (e) => {
    document.removeEventListener('mousemove', move, true);
    document.removeEventListener('mouseup', up, true);
    document.body.classList.remove('ql-dragging');
    if (onEnd) onEnd(e);
  };
  document.addEventListener('mousemove', move, true);
  document.addEventListener('mouseup', up, true);
  document.body.classList.add('ql-dragging');
}

function installPanelBehaviours() {
  const divider = document.getElementById('tree-divider');
  const tree = document.getElementById('component-tree-panel');
  divider?.addEventListener('mousedown', (e) => {
    if (e.button !== 0 || !tree) return;
    e.preventDefault();
    const startY = e.clientY;
    const startH = tree.getBoundingClientRect().height;
    // At its lowest the tree still shows its whole head (the filter too, however its title wraps) and a row.
    const head = tree.querySelector('.ql-tree-head');
    const least = Math.max(QL_TREE_MIN_PX, (head ? head.offsetHeight : 0) + QL_TREE_ROW_ROOM_PX);
    _qlDrag((m) => {
      const h = Math.min(QL_TREE_MAX_PX, Math.max(least, startH + (startY - m.clientY)));
      tree.style.height = Math.round(h) + 'px';
    });
  });

  // The bottom panel opens over the toolbox while the pointer is on it; otherwise the toolbox takes the
  // height down to a gap above the window's bottom edge.
  const panel = document.getElementById('left-aside-bottom-panel');
  const toolbox = document.getElementById('toolbox-scroll') || document.getElementById('toolbox');
  const fit = () => {
    if (!toolbox || !panel || panel.classList.contains('expanded')) return;
    const top = toolbox.getBoundingClientRect().top;
    toolbox.style.height = Math.max(QL_TOOLBOX_MIN_PX, Math.round(window.innerHeight - QL_TOOLBOX_BOTTOM_GAP_PX - top)) + 'px';
  };
  // Opened, the panel takes from the toolbox the room its whole content needs, down to no toolbox at all;
  // the toolbox keeps the rest. Emptied further, the column would show a gap where the toolbox was.
  panel?.addEventListener('mouseenter', () => {
    panel.classList.add('expanded');
    if (!toolbox) return;
    const box = toolbox.getBoundingClientRect();
    const whole = panel.scrollHeight + panel.offsetHeight - panel.clientHeight;
    toolbox.style.height = Math.max(0, Math.min(Math.round(box.height), Math.round(window.innerHeight - box.top - whole))) + 'px';
  });
  panel?.addEventListener('mouseleave', () => {
    panel.classList.remove('expanded');
    fit();
  });
  window.addEventListener('resize', fit);
  // Measured with the first frame's layout rather than forcing one of its own at start-up.
  requestAnimationFrame(fit);
}

function _qlHoverTarget(el) {
  const wrapper = el && el.closest ? el.closest('[id^="wrap-"], [data-ql-item]') : null;
  if (!wrapper) return null;
  if (wrapper.id && wrapper.id.startsWith('wrap-')) return wrapper.id.slice(5);
  return wrapper.getAttribute('data-ql-item');
}

function installCanvasPointer() {
  const area = document.getElementById('canvas-container');
  if (!area) return;
  const background = new Set(['canvas-container', 'canvas', 'canvas-empty', 'canvas-content']);
  area.addEventListener('click', (e) => {
    if (!background.has(e.target.id)) return;
    const until = window._canvasClickSuppressUntil;
    if (until && Date.now() <= until) {
      window._canvasClickSuppressUntil = 0;
      return;
    }
    selectElement(null);
  });
  area.addEventListener('mousemove', (e) => {
    const id = _qlHoverTarget(e.target);
    if (id === window._hoveredElId) return;
    window._hoveredElId = id;
    updateHoverBox();
  });
  const leave = () => {
    if (window._hoveredElId === null) return;
    window._hoveredElId = null;
    updateHoverBox();
  };
  area.addEventListener('mouseleave', leave);
  // When the node under the pointer was drawn again (a press redraws what it selects), the web view sends
  // the area no mouseleave as the pointer goes: a move anywhere else ends the hover.
  document.addEventListener('mousemove', (e) => { if (window._hoveredElId !== null && !area.contains(e.target)) leave(); },
    { passive: true });
}

// The canvas's size in its read-out, and the canvas's views checked once per animation frame while it
// changes (what is drawn by the parent's size follows it).
function installCanvasSizeReadout() {
  const canvas = document.getElementById('canvas');
  if (!canvas || typeof ResizeObserver !== 'function') return;
  let pending = false;
  const frame = () => {
    pending = false;
    const s = _qlCanvasSettings() || {};
    const w = _qlClampToLimits(Math.round(canvas.offsetWidth), Number(s.minW) || 0, Number(s.maxW) || 0);
    const h = _qlClampToLimits(Math.round(canvas.offsetHeight), Number(s.minH) || 0, Number(s.maxH) || 0);
    const outW = document.getElementById('canvas-dim-w');
    const outH = document.getElementById('canvas-dim-h');
    if (outW) outW.textContent = w + 'px';
    if (outH) outH.textContent = h + 'px';
    _qlNoteViews(['canvas']);
  };
  new ResizeObserver(() => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(frame);
  }).observe(canvas);
}

// The handle at the canvas's corner sizes it: a press alone changes nothing; the first move takes the undo
// step, the canvas follows the pointer, and the settings take the custom size when the drag ends (at the
// release, or where it stands when a command takes or applies a step meanwhile).
function installCanvasResizeHandle() {
  const handle = document.getElementById('canvas-resize-handle');
  const canvas = document.getElementById('canvas');
  if (!handle || !canvas) return;
  handle.addEventListener('mousedown', (e) => {
    const s = _qlCanvasSettings();
    if (e.button !== 0 || !s) return;
    e.preventDefault();
    e.stopPropagation();
    const startX = e.clientX;
    const startY = e.clientY;
    const startW = canvas.offsetWidth;
    const startH = canvas.offsetHeight;
    let size = null;
    let ended = false;
    const end = () => {
      if (ended) return;
      ended = true;
      _historyDragEnded(end);
      if (!size) return;
      const done = size;
      _qlChangeCanvas((cs) => {
        cs.resolution = 'custom';
        cs.customW = done.w;
        cs.customH = done.h;
      });
    };
    _qlDrag((m) => {
      if (ended) return;
      const dx = m.clientX - startX;
      const dy = m.clientY - startY;
      if (!size && !dx && !dy) return;
      if (!size) {
        saveHistoryState();
        _historyOpenDrag(end);
      }
      const w = Math.max(QL_CANVAS_MIN_PX, startW + dx);
      const h = Math.max(QL_CANVAS_MIN_PX, startH + dy);
      size = {
        w: Math.round(_qlClampToLimits(w, Number(s.minW) || 0, Number(s.maxW) || 0)),
        h: Math.round(_qlClampToLimits(h, Number(s.minH) || 0, Number(s.maxH) || 0)),
      };
      canvas.style.width = size.w + 'px';
      canvas.style.height = size.h + 'px';
    }, end);
  });
}

// A scroll inside an ancestor of a selected element's wrapper moves the floating selection box along.
function installSelectionScrollFollow() {
  document.addEventListener('scroll', (e) => {
    const ids = typeof selectedIds !== 'undefined' ? selectedIds : window.selectedIds;
    if (!Array.isArray(ids) || !ids.length || !(e.target instanceof Element)) return;
    const follows = ids.some((id) => {
      const wrapper = document.getElementById('wrap-' + id);
      return wrapper && e.target !== wrapper && e.target.contains(wrapper);
    });
    if (follows) updateFloatingSelectionBox();
  }, true);
}

Object.assign(window, { installFocusZones, installPanelBehaviours, installCanvasPointer, installCanvasSizeReadout,
  installCanvasResizeHandle, installSelectionScrollFollow, _qlCanvasSettings });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  _hoveredElId: { get: () => _hoveredElId, set: (v) => { _hoveredElId = v; }, enumerable: true, configurable: true },
  _canvasClickSuppressUntil: { get: () => _canvasClickSuppressUntil, set: (v) => { _canvasClickSuppressUntil = v; }, enumerable: true, configurable: true },
});
})();
