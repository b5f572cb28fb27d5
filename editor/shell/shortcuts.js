// The editor's main keyboard shortcuts. Which action a key takes is decided from the key, its modifiers
// and where things are (a text field has the focus, the pointer lies over the flow panel, something is
// selected, the focus is in the canvas), then the action runs. The flow panel's own keys (flow-editor/
// keys.js) come first while the pointer is over it; nothing here runs while a text field has the focus,
// so Ctrl+C there copies text, and no plain key or Ctrl+arrow while any other field (a checkbox, a slider,
// a drop-down) has it, so its arrows stay its own and Delete removes no element. Meta works as Ctrl.
// None runs while a modal dialog covers the design (the dialog keeps its own keys): the user would not see
// what it changed.
// Provides: _qlShortcutAction, _qlRunShortcut, _qlModalOpen, _QL_SHORTCUT_RUN
// Needs: _lastMouseX, _lastMouseY, selectedIds, _focusInCanvas, _qlInField, _qlInTextField, _qlTopDialog,
//   _qlChangesPending, _qlFlushChanges
// Calls: previewProject, openExportModal, downloadCode, undo, redo, saveProject, copySelected,
//   pasteSelected, duplicateSelected, copyFlowSelected, pasteFlowSelected, duplicateFlowSelected, _createSuperNodeFromSelection,
//   _FLOW_SUPER_NODES_ENABLED, setLayoutDir, setCanvasLayoutDir, adjustPadding, moveSelected, deleteSelected,
//   _flowPointerOverPanel
(function () {
// key: {key, ctrl, shift, alt}; where: {text, field, modal, overFlow, selected, inCanvas} (text: a field that
// takes typed text has the focus; field: any field has it; modal: a modal dialog is open). The action's name,
// or null.
function _qlShortcutAction(k, where) {
  if (where.text || where.modal) return null;
  const key = k.key || '';
  const lower = key.length === 1 ? key.toLowerCase() : key;
  if (key === 'F5') return k.ctrl ? 'exportPb' : (k.shift || k.alt ? null : 'preview');
  if (k.ctrl && !k.alt) {
    if (lower === 'z') return k.shift ? 'redo' : 'undo';
    if (lower === 'y') return 'redo';
    if (lower === 's') return 'save';
    if (lower === 'c') return where.overFlow ? 'flowCopy' : (where.selected ? 'copy' : null);
    if (lower === 'v') return where.overFlow ? 'flowPaste' : 'paste';
    if (lower === 'd') return where.overFlow ? 'flowDuplicate' : (where.selected ? 'duplicate' : null);
    if (lower === 'n') return where.overFlow ? 'subflow' : null;
    if (!where.inCanvas || where.field) return null;
    if (key === 'ArrowLeft') return 'layoutColumn';
    if (key === 'ArrowRight') return 'layoutRow';
    if (key === 'ArrowUp') return 'paddingUp';
    if (key === 'ArrowDown') return 'paddingDown';
    return null;
  }
  if (!where.inCanvas || where.field) return null;
  if (!k.ctrl && !k.alt && !k.shift && where.selected === 1) {
    if (key === 'ArrowUp') return 'moveUp';
    if (key === 'ArrowDown') return 'moveDown';
  }
  if ((key === 'Delete' || key === 'Backspace') && !k.ctrl && !where.overFlow && where.selected) {
    return k.alt ? 'deleteKeepFlow' : 'delete';
  }
  return null;
}

var _QL_SHORTCUT_RUN = {
  preview: () => previewProject(),
  // The export runs once the dialog holds the module (never the text of an earlier opening).
  exportPb: () => Promise.resolve(openExportModal('pb')).then((opened) => {
    if (opened === true && window.currentExportMode === 'pb') return downloadCode();
    return false;
  }),
  undo: () => undo(),
  redo: () => redo(),
  save: () => saveProject(),
  copy: () => copySelected(),
  paste: () => pasteSelected(),
  duplicate: () => duplicateSelected(),
  flowCopy: () => copyFlowSelected(),
  flowPaste: () => pasteFlowSelected(_lastMouseX, _lastMouseY),
  flowDuplicate: () => duplicateFlowSelected(_lastMouseX, _lastMouseY),
  subflow: () => {
    if (window._FLOW_SUPER_NODES_ENABLED === false) return false;
    _createSuperNodeFromSelection();
    return true;
  },
  layoutColumn: () => (selectedIds.length ? setLayoutDir('flex-col') : setCanvasLayoutDir('flex-col')),
  layoutRow: () => (selectedIds.length ? setLayoutDir('flex-row') : setCanvasLayoutDir('flex-row')),
  paddingUp: () => adjustPadding(1),
  paddingDown: () => adjustPadding(-1),
  moveUp: () => moveSelected('up'),
  moveDown: () => moveSelected('down'),
  delete: () => deleteSelected(false),
  deleteKeepFlow: () => deleteSelected(true),
};

// Whether a modal dialog is open: the dialog on top is any but the floating colour picker, which edits the
// design beside it and leaves the design's keys to it.
function _qlModalOpen() {
  const top = _qlTopDialog();
  return Boolean(top) && top.id !== '__cpPicker';
}

// The key-down handler. The pointer counts as over the flow panel by its last position, not the focus.
function _qlRunShortcut(ev) {
  if (ev.defaultPrevented) return;
  const target = ev.target && ev.target.nodeType === 1 ? ev.target : document.activeElement;
  const text = _qlInTextField(target);
  const field = _qlInField(target);
  const overFlow = typeof _flowPointerOverPanel === 'function' && _flowPointerOverPanel();
  const action = _qlShortcutAction(
    { key: ev.key, ctrl: ev.ctrlKey || ev.metaKey, shift: ev.shiftKey, alt: ev.altKey },
    { text, field, modal: !text && _qlModalOpen(), overFlow, selected: selectedIds.length, inCanvas: _focusInCanvas() });
  if (!action) return;
  // A held F5 previews once.
  if (ev.repeat && (action === 'preview' || action === 'exportPb')) {
    ev.preventDefault();
    return;
  }
  if (_QL_SHORTCUT_RUN[action]() !== false) ev.preventDefault();
  // What the command changed is drawn on the canvas in this task, so the frame that paints its header
  // buttons and notices paints the design's change too, instead of a frame of their own before it.
  if (_qlChangesPending()) _qlFlushChanges('canvas');
}

document.addEventListener('keydown', _qlRunShortcut);

Object.assign(window, { _qlShortcutAction, _qlRunShortcut, _qlModalOpen, _QL_SHORTCUT_RUN });
})();
