// Counts the edits of the open project, so a save that took its document before an edit does not
// mark that edit as saved.
// Provides: _qlEditCount
// Calls: _setDirty
// It wraps _setDirty (editor/model/state.js), through which every change announces itself.
(function () {
var _qlEdits = 0;

// Every change announces itself through _setDirty, also while the project is already dirty.
var _qlModelSetDirty = _setDirty;
_setDirty = function () {
  _qlEdits++;
  return _qlModelSetDirty.apply(this, arguments);
};

function _qlEditCount() {
  return _qlEdits;
}

Object.assign(window, { _qlEditCount });
})();
