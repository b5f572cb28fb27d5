// The selection: selectElement and what follows every selection change.
// Provides: selectElement, _afterSelectionChange
// Needs: _canvasFocusRestore, _findElement, _qlFlushChanges, _qlNoteSelection, _setDirty, elements, lastTreeAnchorId, setElementProp,
//   selectedIds
// Calls: _syncFlowFromCanvas, activeAnimationId, animations, setActiveAnimation, startInlineEdit
(function () {
function _hasKeyframesFor(animation, id) {
  const tracks = animation && animation.tracks && animation.tracks[id];
  if (!tracks || typeof tracks !== 'object') return false;
  return Object.keys(tracks).some(function (prop) { return Array.isArray(tracks[prop]) && tracks[prop].length > 0; });
}

// A click on a checkbox, toggle or radio wrapper also flips the control the user sees, and the
// record follows it (a saved field, so the project becomes dirty).
function _selectFlipCheckable(id) {
  const el = _findElement(id);
  const wrapper = document.getElementById('wrap-' + id);
  if (!el || !wrapper) return;
  const checkbox = wrapper.querySelector('input[type="checkbox"]');
  if (checkbox && (el.type === 'checkbox' || el.type === 'toggle')) {
    checkbox.checked = !checkbox.checked;
    setElementProp(el, 'checked', checkbox.checked);
    _setDirty();
    return;
  }
  const radio = wrapper.querySelector('input[type="radio"]');
  if (radio && el.type === 'radio') {
    radio.checked = true;
    setElementProp(el, 'checked', true);
    elements.forEach(function (other) {
      if (other !== el && other.type === 'radio' && other.name === el.name && other.checked !== false) {
        setElementProp(other, 'checked', false);
      }
    });
    _setDirty();
  }
}

function _selectSyncToggleButtons() {
  const selected = new Set(selectedIds);
  elements.forEach(function (el) {
    if (el.type !== 'toggle-btn') return;
    const checked = selected.has(el.id);
    if (el.checked !== checked) {
      setElementProp(el, 'checked', checked);
      _setDirty();
    }
  });
}

function selectElement(id, event) {
  if (event) {
    if (id) _selectFlipCheckable(id);
    if (typeof event.stopPropagation === 'function') event.stopPropagation();
    if (id && event.detail >= 2) {
      selectedIds = [id];
      lastTreeAnchorId = id;
      startInlineEdit(id);
      return;
    }
    if (id && (event.ctrlKey || event.metaKey || event.shiftKey)) {
      const at = selectedIds.indexOf(id);
      if (at !== -1) selectedIds.splice(at, 1);
      else selectedIds.push(id);
      _selectSyncToggleButtons();
    } else {
      const target = event.target;
      const onHandle = target && typeof target.closest === 'function' &&
        target.closest('.resize-handle, .pivot-handle, .drag-handle, #drag-handle');
      if (!onHandle) selectedIds = id ? [id] : [];
    }
  } else {
    selectedIds = id ? [id] : [];
  }
  if (id && selectedIds.length === 1 && selectedIds[0] === id) lastTreeAnchorId = id;
  if (event && selectedIds.length === 1) _canvasFocusRestore = selectedIds[0];
  _afterSelectionChange();
  // A press that selects is drawn at once on the canvas: the next press (a double click's second) lands on
  // the grips and handles of this selection, which would otherwise appear under the pointer between its
  // press and release. The panels follow in the next frame.
  if (event) _qlFlushChanges('canvas');
}

// Notes the new selection for the views (the inspector's swatches and the timeline's rows follow from the
// note), syncs the flow, and lets the timeline follow the selected element into the first animation that
// animates it.
function _afterSelectionChange() {
  _qlNoteSelection();
  _syncFlowFromCanvas();
  if (Array.isArray(window._tlSelectedTracks)) window._tlSelectedTracks.length = 0;
  const animations = Array.isArray(window.animations) ? window.animations : [];
  if (selectedIds.length === 1 && animations.length) {
    const id = selectedIds[0];
    const active = animations.find(function (a) { return a.id === window.activeAnimationId; }) || animations[0];
    if (!_hasKeyframesFor(active, id)) {
      const other = animations.find(function (a) { return a !== active && _hasKeyframesFor(a, id); });
      if (other && typeof window.setActiveAnimation === 'function') window.setActiveAnimation(other.id);
    }
  }
}

Object.assign(window, { selectElement, _afterSelectionChange });
})();
