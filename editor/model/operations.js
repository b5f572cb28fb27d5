// Element commands of the keyboard, the canvas, the tree and the inspector: delete, move among
// siblings, select the parent, layout direction, title-bar flag, padding steps, filler text, rich
// text reset. Each command that changes the design is one undo step, and notes what it changed.
// Provides: deleteSelected, moveSelected, selectParent, setLayoutDir, handleTitlebarCheck, adjustPadding,
//   fillLoremIpsum, resetRichText, LOREM_IPSUM
// Needs: _canvasFocusRestore, _childrenIndex, _childrenOf, _collectBreadthFirst, _findElement,
//   _qlNotePanel, _qlNoteSelection, _qlNoteTree, _qlSetCanvas, _qlSetFields, setElementProp,
//   _setShown, activePageModeId, canvasSettings, CONTAINER_LIKE_TYPES, elements,
//   saveHistoryState, selectedIds, selectElement, showToast, t
// Calls: _deleteElementFromTimeline, _quorlDeleteFlowSubgraphInEditor, updateAllFlowNodeTitles
(function () {
var LOREM_IPSUM = 'Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor ' +
  'incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ' +
  'ullamco laboris nisi ut aliquip ex ea commodo consequat.';

var _CANVAS_PADDING_STEPS = ['p-0', 'p-1', 'p-2', 'p-4', 'p-6', 'p-8', 'p-12', 'p-16'];
var _ELEMENT_PADDING_STEPS = [''].concat(_CANVAS_PADDING_STEPS);

function deleteSelected(skipFlowCleanup) {
  if (!selectedIds.length) return;
  saveHistoryState();
  const index = _childrenIndex();
  const ids = _collectBreadthFirst(selectedIds.filter(function (id) { return !!_findElement(id); }), index);
  const removed = new Set(ids);
  // A list wrapper exists only for the item it holds; one left empty would show as a blank row.
  ids.slice().forEach(function (id) {
    const parent = _findElement((_findElement(id) || {}).parentId);
    if (parent && parent.isListWrapper && !removed.has(parent.id) &&
        _childrenOf(parent.id, index).every(function (c) { return removed.has(c.id); })) {
      removed.add(parent.id);
      ids.push(parent.id);
    }
  });
  elements = elements.filter(function (el) { return !removed.has(el.id); });
  _qlNoteTree('removed', ids);
  _deleteElementFromTimeline(ids);
  if (!skipFlowCleanup) {
    // Never throws: the shell's caller logs a failure, and node titles then show what was left behind.
    _quorlDeleteFlowSubgraphInEditor(ids);
  }
  updateAllFlowNodeTitles();
  if (activePageModeId && removed.has(activePageModeId)) activePageModeId = null;
  selectElement(null);
}

function moveSelected(direction) {
  if (selectedIds.length !== 1) return;
  const el = _findElement(selectedIds[0]);
  if (!el) return;
  const siblings = _childrenOf(el.parentId === undefined ? null : el.parentId);
  const at = siblings.indexOf(el);
  const other = direction === 'up' ? siblings[at - 1] : direction === 'down' ? siblings[at + 1] : undefined;
  if (other) {
    saveHistoryState();
    const i = elements.indexOf(el);
    const j = elements.indexOf(other);
    elements[i] = other;
    elements[j] = el;
    _qlNoteTree('moved', [el.id, other.id]);
  }
  _canvasFocusRestore = el.id;
  _qlNoteSelection();
}

function selectParent() {
  if (selectedIds.length !== 1) return;
  const el = _findElement(selectedIds[0]);
  if (el && el.parentId && _findElement(el.parentId)) selectElement(el.parentId);
}

// Only the selected containers not yet in that direction change: with none, nothing does (no undo step, the
// project stays saved).
function setLayoutDir(value) {
  const changed = selectedIds.map(_findElement).filter(function (el) {
    return el && CONTAINER_LIKE_TYPES.indexOf(el.type) !== -1 && el.layout !== value;
  });
  if (!changed.length) return;
  saveHistoryState();
  changed.forEach(function (el) { setElementProp(el, 'layout', value); });
  _qlNotePanel();
}

// Only one container is the designed window's title bar.
function handleTitlebarCheck(checkbox) {
  saveHistoryState();
  const on = !!(checkbox && checkbox.checked);
  const first = selectedIds.length ? _findElement(selectedIds[0]) : null;
  if (on) {
    elements.forEach(function (el) {
      if (el !== first && el.type === 'container' && el.isTitlebar) setElementProp(el, 'isTitlebar', false);
    });
  }
  _setShown(document.getElementById('titlebar-options'), on);
  if (first) {
    setElementProp(first, 'isTitlebar', on);
    _qlNotePanel();
  }
}

function _stepPadding(steps, value, direction, unknown) {
  let at = steps.indexOf(value);
  if (at === -1) at = steps.indexOf(unknown);
  return steps[Math.max(0, Math.min(steps.length - 1, at + (direction < 0 ? -1 : 1)))];
}

function adjustPadding(direction) {
  saveHistoryState();
  if (!selectedIds.length) {
    _qlSetCanvas('padding', _stepPadding(_CANVAS_PADDING_STEPS, canvasSettings.padding, direction, 'p-0'));
    return;
  }
  selectedIds.forEach(function (id) {
    const el = _findElement(id);
    if (el) setElementProp(el, 'padding', _stepPadding(_ELEMENT_PADDING_STEPS, el.padding || '', direction, ''));
  });
}

function fillLoremIpsum() {
  if (!selectedIds.length) return;
  saveHistoryState();
  selectedIds.forEach(function (id) {
    const el = _findElement(id);
    if (!el) return;
    const current = typeof el.text === 'string' ? el.text : '';
    setElementProp(el, 'text', current.trim() ? current + '\n\n' + LOREM_IPSUM : LOREM_IPSUM);
  });
  const first = _findElement(selectedIds[0]);
  const field = document.getElementById('input-text');
  if (field && first) field.value = first.text;
  showToast(t('toast.textAdded'), 'success');
}

// Rich text back to plain text. Parsed in an inert template: markup from a project must not load
// images or run handlers while it is read.
function resetRichText(record) {
  if (!record || !record.richText) return;
  const template = document.createElement('template');
  template.innerHTML = String(record.text || '');
  template.content.querySelectorAll('br').forEach(function (br) { br.replaceWith('\n'); });
  _qlSetFields(record, { text: template.content.textContent, richText: false });
}

Object.assign(window, { moveSelected, selectParent, setLayoutDir, handleTitlebarCheck, adjustPadding,
  fillLoremIpsum, resetRichText, LOREM_IPSUM });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  deleteSelected: { get: () => deleteSelected, set: (v) => { deleteSelected = v; }, enumerable: true, configurable: true },
});
})();
