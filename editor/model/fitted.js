// Values the design takes from its own layout: the place of a centred floating element and the height a
// fixed-header table fits to its box. The canvas and the table runtime measure them once laid out and hand
// them here; each is written and noted like any edit (the page shows it already), with no undo step of its
// own: an undo step taken later holds it, an undo gives back what a step held.
// Provides: placeCentredFloating, _qlTableHeightChanged
// Needs: _findElement, _qlChangeRecord, _qlSetFields
(function () {
// A floating element centred in its parent: `top` and `left` as measured ("250px").
function placeCentredFloating(el, top, left) {
  if (!el || (el.floatTop === top && el.floatLeft === left)) return;
  _qlSetFields(el, { floatTop: top, floatLeft: left }, 'page');
}

// The table runtime fitted a fixed-header table to its wrapper: its features keep the height (a number of
// pixels), in the form they were kept in (JSON text or an object).
function _qlTableHeightChanged(id, height) {
  const el = _findElement(id);
  if (!el) return;
  let features = el.tableFeatures;
  const asText = typeof features === 'string';
  if (asText) {
    try { features = JSON.parse(features || '{}'); } catch (e) { return; }
  }
  if (!features || typeof features !== 'object' || Array.isArray(features)) return;
  if (String(features.tableHeight) === String(height)) return;
  features = Object.assign({}, features, { tableHeight: height });
  _qlChangeRecord(el, 'tableFeatures', function () {
    el.tableFeatures = asText ? JSON.stringify(features) : features;
  }, 'page');
}

Object.assign(window, { placeCentredFloating, _qlTableHeightChanged });
})();
