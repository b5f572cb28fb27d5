// A press on a grip becomes a drag at its first movement, and that movement takes the drag's one undo
// step: a press that never moves changes nothing and leaves no step behind. The floating move, the
// resize and the pivot drag share this rule.
// Provides: _qlDragMoved
// Needs: _qlHoldViews, saveHistoryState
(function () {
// The page's other views wait while the drag moves (it draws the page itself, once a frame), until the
// button is released or the pointer rests.
var QL_DRAG_HOLDS_VIEWS_MS = 400;

function _qlReleaseViews() {
  _qlHoldViews(0);
}

// state.moved says whether the drag has moved yet. False while the pointer is still on its press point;
// at the first movement the snapshot is taken and onStart runs (once), then true from there on.
function _qlDragMoved(state, dx, dy, onStart) {
  if (state.moved) {
    _qlHoldViews(QL_DRAG_HOLDS_VIEWS_MS);
    return true;
  }
  if (!dx && !dy) return false;
  state.moved = true;
  _qlHoldViews(QL_DRAG_HOLDS_VIEWS_MS);
  // Before the drag's own end, which notes what it changed.
  document.addEventListener('mouseup', _qlReleaseViews, { capture: true, once: true });
  saveHistoryState();
  if (onStart) onStart();
  return true;
}

Object.assign(window, { _qlDragMoved });
})();
