// A press on a grip becomes a drag at its first movement, and that movement takes the drag's one undo
// step: a press that never moves changes nothing and leaves no step behind. The floating move, the
// resize and the pivot drag share this rule. While it moves, a drag keeps what it would write in a draft
// of its own (the page shows it, the records do not hold it yet) and writes it once, when it ends: at
// its release, or when a command takes or applies an undo step meanwhile (Ctrl+Z, Delete, Ctrl+D), which
// ends the drag first, where it stands (editor/model/history.js).
// Provides: _qlDragMoved, _qlDragDone
// Needs: _historyDragEnded, _historyOpenDrag, _qlHoldViews, saveHistoryState
(function () {
// The page's other views wait while the drag moves (it draws the page itself, once a frame), until the
// button is released or the pointer rests.
var QL_DRAG_HOLDS_VIEWS_MS = 400;

function _qlReleaseViews() {
  _qlHoldViews(0);
}

// state.moved says whether the drag has moved yet. False while the pointer is still on its press point;
// at the first movement the snapshot is taken and onStart runs (once), then true from there on. `end`
// ends the drag where it stands, writing its draft; until _qlDragDone(state), a step ends it first.
function _qlDragMoved(state, dx, dy, onStart, end) {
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
  if (end) {
    state.end = end;
    _historyOpenDrag(end);
  }
  return true;
}

// The drag of `state` has ended (and written what it changed): a step no longer ends it.
function _qlDragDone(state) {
  if (state && state.end) _historyDragEnded(state.end);
  _qlReleaseViews();
}

Object.assign(window, { _qlDragMoved, _qlDragDone });
})();
