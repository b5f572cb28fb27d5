// Sortable lists on the canvas: SortableJS drags the items, this file turns the result into one
// change of `elements` (reorder, move to another list of the same group, delete by dragging out).
// The snapshot is always taken before `elements` changes: SortableJS has only moved DOM nodes then.
// Provides: _initSortableLists, showListDeleteConfirmPopup, _qlListOnStart, _qlListOnEnd, _qlListOnMove
// Needs: _childrenIndex, _collectBreadthFirst, _findElement, _qlCanvasTouched, _qlDialogListen, _qlNoteSelection,
//   _qlNoteTree, _qlNum, _withRenderHeld, elements, moveElementTo, renderCanvas, saveHistoryState, selectedIds, t
(function () {
function _qlListRecord(node) {
  const id = node && node.getAttribute ? node.getAttribute('data-ql-list') : null;
  return id ? _findElement(id) : null;
}

// The sorting instances this file made, each until its list node leaves the page: an instance keeps its
// node (with the list's whole subtree) and listeners on the document until it is destroyed.
var _qlListSortables = new Set();

function _qlListDestroy(instance) {
  _qlListSortables.delete(instance);
  try { instance.destroy(); } catch (e) { console.error('[lists] destroy:', e); }
}

// Lists the last render drew get their sorting; a list it kept keeps its own (its record, where the
// options come from, is unchanged, or the list would have been drawn again). Lists taken out of the page
// (by a drawing of their wrapper or of the whole canvas, or with their element) let go of theirs first.
// `again` starts every list's sorting anew.
function _initSortableLists(again) {
  if (typeof Sortable === 'undefined') return;
  // Destroying an instance ends the drag under way, whichever list it is in: that waits for its end.
  if (!Sortable.active) {
    _qlListSortables.forEach(function (instance) {
      if (!instance.el || !instance.el.isConnected) _qlListDestroy(instance);
    });
  }
  document.querySelectorAll('[data-ql-list]').forEach(function (node) {
    const old = Sortable.get(node);
    if (old && again !== true) return;
    if (old) _qlListDestroy(old);
    const list = _qlListRecord(node);
    if (!list || list.sortable === false) return;
    const opts = {
      handle: '.drag-handle', draggable: '[data-ql-item]', animation: _qlNum(list.sortableAnimation, 150),
      ghostClass: 'sortable-ghost', chosenClass: 'sortable-chosen', delay: _qlNum(list.sortableDelay, 0),
      sort: true, forceFallback: true, fallbackOnBody: true, fallbackTolerance: 3, removeOnSpill: true,
      onStart: _qlListOnStart, onMove: _qlListOnMove, onEnd: _qlListOnEnd,
    };
    if (list.sortableSwap) Object.assign(opts, { swap: true, swapThreshold: 0.5, invertedSwapThreshold: 0.5 });
    if (list.sortableGroup) opts.group = { name: String(list.sortableGroup), pull: true, put: true };
    try { _qlListSortables.add(new Sortable(node, opts)); } catch (e) { console.error('[lists] _initSortableLists:', e); }
  });
}

function _qlClearListFeedback() {
  document.querySelectorAll('.sortable-pull-disabled, .sortable-put-disabled').forEach(function (n) {
    n.classList.remove('sortable-pull-disabled', 'sortable-put-disabled');
  });
}

// While an item is dragged the canvas overlays (the selected element's drag handle and grips) must not
// stand between the pointer and the list: the drop target is the element under the pointer.
function _qlListOnStart() {
  document.body.classList.add('ql-list-dragging');
}

function _qlListOnMove(evt) {
  _qlClearListFeedback();
  if (evt.from === evt.to) return true;
  const from = _qlListRecord(evt.from);
  const to = _qlListRecord(evt.to);
  let ok = true;
  if (from && from.sortablePull === false) { evt.from.classList.add('sortable-pull-disabled'); ok = false; }
  if (to && to.sortablePut === false) { evt.to.classList.add('sortable-put-disabled'); ok = false; }
  return ok;
}

function _qlItemIds(container) {
  return Array.prototype.filter.call(container.children, function (n) { return n.hasAttribute && n.hasAttribute('data-ql-item'); })
    .map(function (n) { return n.getAttribute('data-ql-item'); });
}

function _qlPointOf(evt) {
  const oe = evt.originalEvent || {};
  const p = oe.changedTouches && oe.changedTouches[0] ? oe.changedTouches[0] : oe;
  return { x: Number(p.clientX), y: Number(p.clientY) };
}

// After a drag the list library swallows the next click anywhere, meant for the click the release
// itself makes. A release that makes none (the item left its list, or the pointer left the page) would
// leave the user's next click to be lost: the answer to the question below, a button. Once the release's
// own click has had its turn, a click of ours spends what is left of that guard; when nothing is left,
// our click ends at a node of its own and reaches nothing else.
function _qlListSpendClickGuard() {
  setTimeout(function () {
    const probe = document.createElement('span');
    probe.hidden = true;
    probe.addEventListener('click', function (e) { e.stopPropagation(); });
    document.body.appendChild(probe);
    try { probe.click(); } finally { probe.remove(); }
  }, 0);
}

function _qlListOnEnd(evt) {
  _qlListSpendClickGuard();
  document.body.classList.remove('ql-list-dragging');
  _qlClearListFeedback();
  const itemId = evt.item && evt.item.getAttribute('data-ql-item');
  const from = _qlListRecord(evt.from);
  const to = _qlListRecord(evt.to);
  if (!itemId || !from) return;
  // The lists' items were moved on the page by the drag: both lists are drawn again at the next render.
  _qlCanvasTouched([from.id, to && to.id]);
  const p = _qlPointOf(evt);
  if (evt.from === evt.to && evt.oldIndex === evt.newIndex) {
    const r = evt.from.getBoundingClientRect();
    const outside = p.x < r.left - 4 || p.x > r.right + 4 || p.y < r.top - 4 || p.y > r.bottom + 4;
    if (outside && _findElement(itemId)) _qlListDragOut(evt, itemId, p);
    // Dropped where the list did not see it: the item may have been taken out of the page, never out of the design.
    else if (!evt.from.contains(evt.item)) renderCanvas();
    return;
  }
  if (to && evt.from !== evt.to) {
    saveHistoryState();
    // The item now at newIndex + 1 in the target is the one it was dropped before.
    const after = _qlItemIds(evt.to).filter(function (id) { return id !== itemId; })[evt.newIndex] || null;
    _withRenderHeld(function () { moveElementTo(itemId, to.id, after); });
    renderCanvas();
    return;
  }
  saveHistoryState();
  const order = new Map(_qlItemIds(evt.from).map(function (id, i) { return [id, i]; }));
  const kids = elements.filter(function (el) { return el.parentId === from.id; });
  const rest = elements.filter(function (el) { return el.parentId !== from.id; });
  kids.sort(function (a, b) { return _qlNum(order.get(a.id), 1e9) - _qlNum(order.get(b.id), 1e9); });
  elements = rest.concat(kids);
  _qlNoteTree('moved', kids.map(function (el) { return el.id; }));
  renderCanvas();
}

function _qlListDragOut(evt, itemId, p) {
  const restore = function () {
    const kids = evt.from.children;
    const node = evt.item;
    if (node.parentNode) node.parentNode.removeChild(node);
    evt.from.insertBefore(node, kids[evt.oldIndex] || null);
    _initSortableLists(true);
  };
  showListDeleteConfirmPopup(p.x, p.y, function () {
    if (!_findElement(itemId)) return;
    saveHistoryState();
    const gone = new Set(_collectBreadthFirst([itemId], _childrenIndex()));
    elements = elements.filter(function (el) { return !gone.has(el.id); });
    _qlNoteTree('removed', Array.from(gone));
    selectedIds = selectedIds.filter(function (id) { return !gone.has(id); });
    _qlNoteSelection();
    renderCanvas();
  }, restore);
}

function _qlIsLightColour(colour) {
  const m = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})/i.exec(String(colour).trim());
  let rgb = m ? [parseInt(m[1], 16), parseInt(m[2], 16), parseInt(m[3], 16)] : null;
  if (!rgb) {
    const n = String(colour).match(/\d+(\.\d+)?/g);
    if (n && n.length >= 3) rgb = n.slice(0, 3).map(Number);
  }
  return !!rgb && 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2] > 160;
}

function showListDeleteConfirmPopup(x, y, onOk, onCancel, questionText) {
  const old = document.getElementById('ql-list-delete-popup');
  if (old) old.remove();
  let popup;
  try {
    const light = document.documentElement.classList.contains('light-mode') || document.body.classList.contains('light-mode');
    const css = getComputedStyle(document.documentElement);
    const v = function (name, dark, lightValue) { return light ? lightValue : (css.getPropertyValue(name).trim() || dark); };
    const bg = v('--th-bg-panel', '#1e293b', '#ffffff');
    const text = v('--th-text1', '#f1f5f9', '#0f172a');
    const border = v('--th-border', '#475569', '#cbd5e1');
    const surface = v('--th-surface', '#334155', '#f1f5f9');
    popup = document.createElement('div');
    popup.id = 'ql-list-delete-popup';
    popup.style.background = bg;
    popup.style.color = text;
    popup.style.borderColor = border;
    const q = document.createElement('div');
    q.textContent = questionText || t('list.deleteConfirm');
    const row = document.createElement('div');
    row.className = 'ql-popup-buttons';
    const ok = document.createElement('button');
    ok.type = 'button';
    ok.className = 'ql-popup-ok';
    ok.textContent = t('list.deleteOk');
    const cancel = document.createElement('button');
    cancel.type = 'button';
    cancel.className = 'ql-popup-cancel';
    cancel.textContent = t('list.deleteCancel');
    const lightPanel = _qlIsLightColour(bg);
    cancel.style.background = surface;
    cancel.style.color = lightPanel ? '#0f172a' : text;
    cancel.style.borderColor = lightPanel ? '#cbd5e1' : border;
    row.appendChild(cancel);
    row.appendChild(ok);
    popup.appendChild(q);
    popup.appendChild(row);
    document.body.appendChild(popup);
    const r = popup.getBoundingClientRect();
    let left = x + 8;
    let top = y + 8;
    if (left + r.width > window.innerWidth - 4) left = Math.max(4, window.innerWidth - r.width - 4);
    if (top + r.height > window.innerHeight - 4) top = Math.max(4, window.innerHeight - r.height - 4);
    popup.style.left = left + 'px';
    popup.style.top = top + 'px';
    let done = false;
    const close = function (confirmed) {
      if (done) return;
      done = true;
      popup.remove();
      const fn = confirmed ? onOk : onCancel;
      if (typeof fn === 'function') fn();
    };
    const outside = function (e) { if (!popup.contains(e.target)) close(false); };
    const esc = function (e) { if (e.key === 'Escape') { e.stopPropagation(); close(false); } };
    ok.addEventListener('click', function () { close(true); });
    cancel.addEventListener('click', function () { close(false); });
    // After the press that opened it; taken off with the popup, however it goes (a newer one replaces it).
    setTimeout(function () {
      if (done || !popup.isConnected) return;
      _qlDialogListen(popup, document, 'mousedown', outside, true);
      _qlDialogListen(popup, document, 'keydown', esc, true);
    }, 0);
  } catch (e) {
    if (popup) popup.remove();
    if (window.confirm(questionText || t('list.deleteConfirm'))) { if (typeof onOk === 'function') onOk(); } else if (typeof onCancel === 'function') onCancel();
  }
}

Object.assign(window, { _initSortableLists, showListDeleteConfirmPopup, _qlListOnStart, _qlListOnEnd, _qlListOnMove });
})();
