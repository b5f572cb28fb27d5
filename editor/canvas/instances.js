// What runs around every canvas render: linked-instance reconciliation, float centring, and the
// inspector header's switches (solo, lock, pass-through, snapping).
// Provides: syncLinkedInstances, setElementProp, LINK_OWN_FIELDS, LINK_ROOT_OWN_FIELDS, applyFloatCentering,
//   _isAnimatablePropVisibleForType, _computeSoloSet, toggleInspectorSolo, _refreshInspectorSolo,
//   toggleInspectorLock, toggleInspectorPass, _styleHeaderButton, _inspectorSolo, _inspectorSoloVisible
// Needs: _childrenIndex, _collectBreadthFirst, _findElement, _qlNotePanel, _qlNoteRecords, elements,
//   getAnimEntry, selectedIds
// Calls: _setDirty, renderCanvas
// The snapping switch and step live with the snapping itself (editor/interaction/snap.js).
(function () {
var _inspectorSolo = false;
var _inspectorSoloVisible = null;

function setElementProp(el, prop, value) {
  if (el) el[prop] = value;
}

// Fields an instance never takes from its master: its identity in the tree and the document.
var LINK_OWN_FIELDS = Object.freeze(['id', 'parentId', 'linkNodeId', 'pageMode', 'pageId', 'isTitlebar']);
// Fields an instance's root keeps as well: where the instance is placed. Copying them would put every
// instance on top of the master (a duplicated floating instance would jump back onto its source).
var LINK_ROOT_OWN_FIELDS = Object.freeze(['floating', 'floatTop', 'floatRight', 'floatBottom', 'floatLeft', 'floatZ',
  'floatCenter', 'marginTop', 'marginRight', 'marginBottom', 'marginLeft', 'editorHidden']);

// The instance last selected is the master: its group's other instances take its properties. Returns the
// ids of the instances' records that changed.
function syncLinkedInstances() {
  const changed = [];
  if (!selectedIds || !selectedIds.length) return changed;
  const sel = _findElement(selectedIds[0]);
  if (!sel || !sel.linkGroupId) return changed;
  const group = sel.linkGroupId;
  const byId = new Map(elements.map(function (e) { return [e.id, e]; }));
  const index = _childrenIndex();
  const inGroup = function (e) { return !!e && e.linkGroupId === group; };
  let masterRoot = sel;
  const seen = new Set([sel.id]);
  while (inGroup(byId.get(masterRoot.parentId)) && !seen.has(masterRoot.parentId)) {
    masterRoot = byId.get(masterRoot.parentId);
    seen.add(masterRoot.id);
  }
  const walk = function (root, visit) {
    const done = new Set();
    (function step(node) {
      if (done.has(node.id)) return;
      done.add(node.id);
      visit(node);
      (index.get(node.id) || []).forEach(function (c) { if (inGroup(c)) step(c); });
    })(root);
  };
  const master = new Map();
  walk(masterRoot, function (n) { if (n.linkNodeId) master.set(n.linkNodeId, n); });
  const masterIds = new Set();
  master.forEach(function (n) { masterIds.add(n.id); });
  elements.forEach(function (peer) {
    if (!inGroup(peer) || !peer.linkNodeId || masterIds.has(peer.id) || inGroup(byId.get(peer.parentId))) return;
    walk(peer, function (node) {
      const src = master.get(node.linkNodeId);
      if (!src || src === node) return;
      const isRoot = node === peer;
      let differs = false;
      Object.keys(src).forEach(function (k) {
        if (LINK_OWN_FIELDS.indexOf(k) !== -1) return;
        if (isRoot && LINK_ROOT_OWN_FIELDS.indexOf(k) !== -1) return;
        const v = src[k];
        if (v !== null && typeof v === 'object') {
          const text = JSON.stringify(v);
          if (text === JSON.stringify(node[k])) return;
          node[k] = JSON.parse(text);
        } else if (node[k] === v) {
          return;
        } else {
          node[k] = v;
        }
        differs = true;
      });
      if (differs) changed.push(node.id);
    });
  });
  return changed;
}

// Keeps floating elements with floatCenter centred in their positioned parent (else the canvas).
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
    el.floatTop = top;
    el.floatLeft = left;
    w.style.top = top;
    w.style.left = left;
    // The wrapper shows the new place already; the record is saved with it.
    _qlNoteRecords(el.id, ['floatTop', 'floatLeft'], 'page');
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
  el[flag] = !el[flag];
  // Saved with the project but not an undo step: mark the project changed.
  _setDirty();
  _qlNoteRecords(el.id, flag);
  _qlNotePanel();
}

function toggleInspectorLock() { _toggleSelectedFlag('locked'); }
function toggleInspectorPass() { _toggleSelectedFlag('passEvents'); }

Object.assign(window, { LINK_OWN_FIELDS, LINK_ROOT_OWN_FIELDS, applyFloatCentering, _isAnimatablePropVisibleForType,
  _computeSoloSet, toggleInspectorSolo, _refreshInspectorSolo, toggleInspectorLock, toggleInspectorPass,
  _styleHeaderButton });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  syncLinkedInstances: { get: () => syncLinkedInstances, set: (v) => { syncLinkedInstances = v; }, enumerable: true, configurable: true },
  setElementProp: { get: () => setElementProp, set: (v) => { setElementProp = v; }, enumerable: true, configurable: true },
  _inspectorSolo: { get: () => _inspectorSolo, set: (v) => { _inspectorSolo = v; }, enumerable: true, configurable: true },
  _inspectorSoloVisible: { get: () => _inspectorSoloVisible, set: (v) => { _inspectorSoloVisible = v; }, enumerable: true, configurable: true },
});
})();
