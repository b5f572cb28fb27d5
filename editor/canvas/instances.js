// What runs around every canvas render: float centring measured once laid out, and the inspector header's
// switches (solo, lock, pass-through, snapping).
// Provides: applyFloatCentering, _isAnimatablePropVisibleForType, _computeSoloSet, toggleInspectorSolo,
//   _refreshInspectorSolo, toggleInspectorLock, toggleInspectorPass, _styleHeaderButton, _inspectorSolo,
//   _inspectorSoloVisible
// Needs: _collectBreadthFirst, _findElement, _qlNotePanel, elements, getAnimEntry, placeCentredFloating,
//   selectedIds, setElementProp
// Calls: _setDirty, renderCanvas
// The snapping switch and step live with the snapping itself (editor/interaction/snap.js).
(function () {
var _inspectorSolo = false;
var _inspectorSoloVisible = null;

// Keeps floating elements with floatCenter centred in their positioned parent (else the canvas): measured
// once laid out, and handed to the model, which keeps the place in the record.
function applyFloatCentering() {
  elements.forEach(function (el) {
    if (!el.floating || !el.floatCenter) return;
    const w = document.getElementById('wrap-' + el.id);
    if (!w) return;
    const ref = w.offsetParent || document.getElementById('canvas');
    if (!ref) return;
    const W = ref.clientWidth;
    const H = ref.clientHeight;
    const ww = w.offsetWidth;
    const wh = w.offsetHeight;
    if (!W || !H || !ww || !wh) return;
    const top = Math.round((H - wh) / 2) + 'px';
    const left = Math.round((W - ww) / 2) + 'px';
    if (el.floatTop === top && el.floatLeft === left) return;
    w.style.top = top;
    w.style.left = left;
    placeCentredFloating(el, top, left);
  });
}

function _isAnimatablePropVisibleForType(prop, type, el) {
  const entry = getAnimEntry(prop);
  if (!entry || typeof entry.visible !== 'function') return false;
  return !!entry.visible(type, el);
}

// ---- solo, lock, pass-through, snapping ----

var _SOLO_STYLE = '#canvas-content.solo-active .element-wrapper{visibility:hidden;pointer-events:none}' +
  '#canvas-content.solo-active .element-wrapper.solo-visible{visibility:visible;pointer-events:auto}';

function _ensureSoloStyle() {
  if (document.getElementById('inspector-solo-style')) return;
  const style = document.createElement('style');
  style.id = 'inspector-solo-style';
  style.textContent = _SOLO_STYLE;
  document.head.appendChild(style);
}

// The selected ids and all their descendants; null with nothing selected (then nothing is hidden).
function _computeSoloSet() {
  if (!selectedIds || !selectedIds.length) {
    window._inspectorSoloVisible = null;
    return null;
  }
  window._inspectorSoloVisible = new Set(_collectBreadthFirst(selectedIds.slice()).map(function (e) { return typeof e === 'string' ? e : e.id; }));
  return window._inspectorSoloVisible;
}

function _styleHeaderButton(id, on) {
  const b = document.getElementById(id);
  if (!b) return;
  b.style.background = on ? '#f97316' : '';
  b.style.color = on ? '#ffffff' : '';
  b.setAttribute('aria-pressed', on ? 'true' : 'false');
}

function toggleInspectorSolo() {
  window._inspectorSolo = !window._inspectorSolo;
  _ensureSoloStyle();
  _styleHeaderButton('btn-inspector-solo', window._inspectorSolo);
  const content = document.getElementById('canvas-content');
  if (!window._inspectorSolo) {
    window._inspectorSoloVisible = null;
    if (content) content.classList.remove('solo-active');
  }
  renderCanvas();
}

function _refreshInspectorSolo() {
  if (!window._inspectorSolo) return;
  const set = _computeSoloSet();
  const content = document.getElementById('canvas-content');
  if (!content) return;
  content.classList.toggle('solo-active', set !== null);
  content.querySelectorAll('.element-wrapper').forEach(function (w) {
    w.classList.toggle('solo-visible', !!set && set.has(w.id.slice(5)));
  });
}

function _toggleSelectedFlag(flag) {
  if (!selectedIds || selectedIds.length !== 1) return;
  const el = _findElement(selectedIds[0]);
  if (!el) return;
  setElementProp(el, flag, !el[flag]);
  // Saved with the project but not an undo step: mark the project changed.
  _setDirty();
  _qlNotePanel();
}

function toggleInspectorLock() { _toggleSelectedFlag('locked'); }
function toggleInspectorPass() { _toggleSelectedFlag('passEvents'); }

Object.assign(window, { applyFloatCentering, _isAnimatablePropVisibleForType,
  _computeSoloSet, toggleInspectorSolo, _refreshInspectorSolo, toggleInspectorLock, toggleInspectorPass,
  _styleHeaderButton });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  _inspectorSolo: { get: () => _inspectorSolo, set: (v) => { _inspectorSolo = v; }, enumerable: true, configurable: true },
  _inspectorSoloVisible: { get: () => _inspectorSoloVisible, set: (v) => { _inspectorSoloVisible = v; }, enumerable: true, configurable: true },
});
})();
