// Undo and redo of the whole design: elements, canvas settings with the themes, the flow graph
// with its variables and constants, the open flow module, the flow grid settings and the animations.
// Provides: historyStack, redoStack, MAX_HISTORY, saveHistoryState, dropUnchangedHistoryStep, undo, redo,
//   updateHistoryButtons, _debouncedFlowSnapshot, _historyVersion, _historySnapshotState, _historyOpenDrag,
//   _historyDragEnded, _historyEndDrag
// Needs: _ephemeralThemeIdx, _historyFlowModule, _historyFlowSettings, _qlCheckWrites,
//   _qlNoteAnimations, _qlNoteCanvas, _qlNoteFlow, _qlNoteRecords, _qlDrawApart, _qlNoteSelection, _qlNoteTree,
//   _qlWatchRecordWrites, _setDirty, canvasSettings, elements, saveThemesToStorage, selectedIds, showToast, t
// Calls: _flowBatchOp, _flowEditor, _flowPasteCooldownUntil, _flowGraphTexts, _flowGraphFromTexts, activeAnimationId, animations
//
// A snapshot keeps its state as JSON texts: one per element record (with the records' ids beside them),
// one per flow node (with the rest of the graph in one more), one each for the canvas settings (themes
// included) and the animations. A text equal to
// one of the previous snapshot is that same string, shared, so a step costs a pointer per record plus the
// records it changed (a 1,000-element design took 2.5 MB a step as one text). Parsing the texts gives
// exactly the objects one whole-state text would, and saved documents never see snapshots.
// Applying a step parses only the records and flow nodes whose text differs from the design's present one,
// keeps the others as the same objects, and notes what it changed (editor/model/changes.js), so the views draw only
// that, once; the timeline and the flow editor follow the same notes.
// Themes are part of every step; after a step is applied the theme store is rewritten from it, so
// undo never leaves the editor showing one set of themes and the store holding another.
(function () {
var historyStack = [];
var redoStack = [];
var MAX_HISTORY = 50;
var _flowSnapshotTimer = null;
// Counts pushed steps; lets an edit that repeats (typing a theme name) join the step it started.
var _historyVersion = 0;
// The texts of the snapshot the design last matched (taken or applied): text -> the same string.
var _historyShared = new Map();

// The classes that tell a usable history button from one with nothing to do. They are added to the
// button's own classes, never put in their place: the header styles the buttons through those.
var _HISTORY_BUTTON_OFF = ['text-slate-600', 'cursor-not-allowed'];
var _HISTORY_BUTTON_ON = ['text-slate-300', 'hover:text-white'];

function _historyText(value) {
  const text = JSON.stringify(value);
  return text === undefined ? 'null' : text;
}

// The shared string for a text, when the last snapshot held it; kept in `seen`, when given.
function _historyIntern(text, seen) {
  const shared = _historyShared.get(text);
  const kept = shared === undefined ? text : shared;
  if (seen) seen.set(kept, kept);
  return kept;
}

// Each record's text as a snapshot last wrote it out: id -> { record, text }. An entry holds until its record
// is noted as written (editor/model/changes.js; every write notes itself, editor/model/write.js) or the id
// holds another object, so a step writes out only the records changed since the one before (all 1,000
// records took 25-35 ms).
var _historyTexts = new Map();
_qlWatchRecordWrites(function (ids) {
  if (ids === null) _historyTexts.clear();
  else ids.forEach(function (id) { _historyTexts.delete(id); });
});

function _historyRecordText(el, seen) {
  const kept = _historyTexts.get(el.id);
  if (kept && kept.record === el) {
    seen.set(kept.text, kept.text);
    return kept.text;
  }
  const text = _historyIntern(_historyText(el), seen);
  _historyTexts.set(el.id, { record: el, text: text });
  return text;
}

// The flow graph's texts (editor/flow-editor/graph.js), each the shared string when the last snapshot held it.
function _historyFlowTexts(seen) {
  const part = _flowGraphTexts();
  if (!part) return null;
  return { head: _historyIntern(part.head, seen), modules: part.modules.map(function (m) {
    return { name: m.name, ids: m.ids, texts: m.texts.map(function (text) { return _historyIntern(text, seen); }) };
  }) };
}

function _historySameFlow(a, b) {
  if (a === b) return true;
  if (!a || !b || a.head !== b.head || a.modules.length !== b.modules.length) return false;
  return a.modules.every(function (m, i) {
    const o = b.modules[i];
    if (m.name !== o.name || m.ids.length !== o.ids.length) return false;
    for (let k = 0; k < m.ids.length; k++) if (m.ids[k] !== o.ids[k] || m.texts[k] !== o.texts[k]) return false;
    return true;
  });
}

// Every text a snapshot holds.
function _historyTextsOf(snapshot) {
  const out = [snapshot.canvasSettings, snapshot.animations].concat(snapshot.elements);
  if (snapshot.flow) {
    out.push(snapshot.flow.head);
    snapshot.flow.modules.forEach(function (m) { m.texts.forEach(function (text) { out.push(text); }); });
  }
  return out;
}

function _captureHistoryState() {
  // Test pages hold every write to its note (editor/model/write-guard.js): a step trusts the kept texts.
  _qlCheckWrites('an undo step');
  const seen = new Map();
  const list = Array.isArray(elements) ? elements : [];
  const snapshot = {
    ids: list.map(function (el) { return el.id; }),
    elements: list.map(function (el) { return _historyRecordText(el, seen); }),
    canvasSettings: _historyIntern(_historyText(canvasSettings), seen),
    flow: _historyFlowTexts(seen),
    flowModule: _historyFlowModule(),
    animations: _historyIntern(_historyText(Array.isArray(window.animations) ? window.animations : []), seen),
    activeAnimationId: window.activeAnimationId === undefined ? null : window.activeAnimationId,
    ephemeralThemeIdx: _ephemeralThemeIdx,
    flowSettings: _historyFlowSettings(),
  };
  _historyShared = seen;
  return snapshot;
}

// Equal states hold the same shared strings: comparing references is comparing texts. The flow grid
// settings count too: a step that changed only them is a step.
function _historySameState(a, b) {
  if (JSON.stringify(a.flowSettings) !== JSON.stringify(b.flowSettings)) return false;
  if (a.canvasSettings !== b.canvasSettings || !_historySameFlow(a.flow, b.flow) || a.animations !== b.animations ||
      a.flowModule !== b.flowModule || a.activeAnimationId !== b.activeAnimationId ||
      a.ephemeralThemeIdx !== b.ephemeralThemeIdx || a.elements.length !== b.elements.length) return false;
  for (let i = 0; i < a.elements.length; i++) if (a.elements[i] !== b.elements[i]) return false;
  return true;
}

// The state a snapshot holds, as new objects.
function _historySnapshotState(snapshot) {
  return {
    elements: snapshot.elements.map(function (text) { return JSON.parse(text); }),
    canvasSettings: JSON.parse(snapshot.canvasSettings),
    flow: snapshot.flow ? _flowGraphFromTexts(snapshot.flow).graph : null,
    flowModule: snapshot.flowModule,
    animations: JSON.parse(snapshot.animations),
    activeAnimationId: snapshot.activeAnimationId,
    ephemeralThemeIdx: snapshot.ephemeralThemeIdx,
  };
}

function _pushCapped(stack, snapshot) {
  stack.push(snapshot);
  if (stack.length > MAX_HISTORY) stack.splice(0, stack.length - MAX_HISTORY);
}

// The newest step and the redo steps its push cleared, so a step taken back at once gives them back.
var _historyRedoBeforeStep = null;

// A drag under way (a move, a resize, a field scrubbed): its step was taken when it began, and it writes
// the design as it goes or when it ends. A step taken or applied meanwhile (Ctrl+Z, Delete, Ctrl+D) would
// cut it in two: the drag is ended first, where it stands, by its `end`. One at a time.
var _historyDragEnd = null;

function _historyOpenDrag(end) {
  _historyDragEnd = end;
}

function _historyDragEnded(end) {
  if (_historyDragEnd === end) _historyDragEnd = null;
}

function _historyEndDrag() {
  const end = _historyDragEnd;
  _historyDragEnd = null;
  if (end) end();
}

// Called before every change to the design. Every call announces a change, so the project is
// marked dirty even when the step is merged away or a flow paste holds snapshots back.
function saveHistoryState() {
  _historyEndDrag();
  _setDirty();
  const cooldownUntil = typeof _flowPasteCooldownUntil !== 'undefined' ? _flowPasteCooldownUntil : 0;
  if (cooldownUntil && Date.now() < cooldownUntil) return;
  const snapshot = _captureHistoryState();
  const batch = typeof _flowBatchOp !== 'undefined' && _flowBatchOp;
  const last = historyStack[historyStack.length - 1];
  if (!batch && last && _historySameState(last, snapshot)) return;
  _pushCapped(historyStack, snapshot);
  _historyRedoBeforeStep = { step: snapshot, redo: redoStack };
  redoStack = [];
  _historyVersion++;
  _historyButtonsLater();
}

// Takes back the newest step when the design is still what it recorded: an edit refused after its
// step was taken leaves no empty step behind. True when a step was dropped.
function dropUnchangedHistoryStep() {
  const last = historyStack[historyStack.length - 1];
  if (!last || !_historySameState(last, _captureHistoryState())) return false;
  historyStack.pop();
  // A refused edit took nothing away: what could be redone before it can be redone still.
  if (_historyRedoBeforeStep && _historyRedoBeforeStep.step === last) redoStack = _historyRedoBeforeStep.redo;
  _historyRedoBeforeStep = null;
  _historyButtonsLater();
  return true;
}

// The records of `snapshot`: a record whose text is the design's text of it stays the same object; the
// others are parsed. Notes what changed: records changed, added, removed, and those whose parent or place
// among their siblings changed.
function _historyRecords(snapshot, now) {
  const byId = new Map();
  elements.forEach(function (el) { byId.set(el.id, el); });
  const ids = snapshot.ids || snapshot.elements.map(function (text) { return JSON.parse(text).id; });
  const next = snapshot.elements.map(function (text, i) {
    const el = byId.get(ids[i]);
    if (el && now.get(el) === text) return el;
    const record = JSON.parse(text);
    if (el) _qlNoteRecords(record.id);
    else _qlNoteTree('added', record.id);
    return record;
  });
  const kept = new Set(ids);
  _qlNoteTree('removed', elements.filter(function (el) { return !kept.has(el.id); }).map(function (el) { return el.id; }));
  // Places: each parent's children in order, before and after.
  const order = function (list) {
    const out = new Map();
    list.forEach(function (el) {
      const key = el.parentId === undefined ? null : el.parentId;
      if (!out.has(key)) out.set(key, []);
      out.get(key).push(el.id);
    });
    return out;
  };
  const before = order(elements);
  const after = order(next);
  after.forEach(function (kids, parent) {
    const was = before.get(parent) || [];
    if (kids.length === was.length && kids.every(function (id, i) { return id === was[i]; })) return;
    _qlNoteTree('moved', kids.filter(function (id) { return byId.has(id); }));
  });
  return next;
}

function _applyHistorySnapshot(snapshot, now) {
  const shared = new Map();
  _historyTextsOf(snapshot).forEach(function (text) { shared.set(text, text); });
  _historyShared = shared;
  elements = _historyRecords(snapshot, now.records);
  if (snapshot.canvasSettings !== now.state.canvasSettings) {
    canvasSettings = JSON.parse(snapshot.canvasSettings);
    _qlNoteCanvas();
  }
  const themeCount = (canvasSettings.themes || []).length;
  const eph = snapshot.ephemeralThemeIdx;
  const ephemeral = eph >= 0 && eph < themeCount ? eph : -1;
  if (ephemeral !== _ephemeralThemeIdx) {
    _ephemeralThemeIdx = ephemeral;
    _qlNoteCanvas();
  }
  selectedIds = [];
  _qlNoteSelection();
  if (snapshot.canvasSettings !== now.state.canvasSettings) saveThemesToStorage();
  // The animations are given back when the step changed them; the timeline follows the note.
  if (snapshot.animations !== now.state.animations || snapshot.activeAnimationId !== now.state.activeAnimationId) {
    window.animations = JSON.parse(snapshot.animations);
    window.activeAnimationId = snapshot.activeAnimationId;
    _qlNoteAnimations(true);
  }
  // The flow editor holds the flow graph: it takes the step's flow part from the note, in this task. The
  // graph is given back only when the step changed it (or a graph still waits for the flow editor, which
  // the step then makes): the nodes whose text is the shown one's are the shown nodes, and `changed` names
  // the others, module by module.
  const step = { settings: snapshot.flowSettings };
  const editor = typeof _flowEditor !== 'undefined' && _flowEditor;
  if (!_historySameFlow(snapshot.flow, now.state.flow) || snapshot.flowModule !== now.state.flowModule || (!editor && snapshot.flow)) {
    const back = snapshot.flow ? _flowGraphFromTexts(snapshot.flow, now.state.flow) : { graph: null, changed: null };
    step.flow = back.graph;
    step.changed = back.changed;
    step.module = snapshot.flowModule;
  }
  _qlNoteFlow(step);
  _historyButtonsLater();
}

// The design's state as a snapshot (pushed where `stack` says), with each record's text.
function _historyCaptureFor(stack) {
  const state = _captureHistoryState();
  _pushCapped(stack, state);
  const records = new Map();
  elements.forEach(function (el, i) { records.set(el, state.elements[i]); });
  return { state: state, records: records };
}

// Undo and redo change what a save would write, so they mark the project dirty as well.
function undo() {
  _historyEndDrag();
  if (!historyStack.length) return;
  const now = _historyCaptureFor(redoStack);
  _applyHistorySnapshot(historyStack.pop(), now);
  _setDirty();
  _historyToastLater('toast.undo');
}

function redo() {
  _historyEndDrag();
  if (!redoStack.length) return;
  const now = _historyCaptureFor(historyStack);
  _applyHistorySnapshot(redoStack.pop(), now);
  _setDirty();
  _historyToastLater('toast.redo');
}

function updateHistoryButtons() {
  [['btn-undo', historyStack], ['btn-redo', redoStack]].forEach(function (pair) {
    const button = document.getElementById(pair[0]);
    if (!button) return;
    const enabled = pair[1].length > 0;
    button.disabled = !enabled;
    button.classList.remove.apply(button.classList, enabled ? _HISTORY_BUTTON_OFF : _HISTORY_BUTTON_ON);
    button.classList.add.apply(button.classList, enabled ? _HISTORY_BUTTON_ON : _HISTORY_BUTTON_OFF);
  });
}

// An edit's step shows on the buttons in the header's own frame: written in the edit's task, the buttons
// were painted in the canvas's frame, and the web view repainted the box around both, the whole centre
// column from the header down to the element (100 ms at 1,000 elements, at a session's first drag).
var _historyButtonsLater = _qlDrawApart('history-buttons', 'header', updateHistoryButtons);

// The notice of an undo or redo shows with the right column's frame, beside which it stands: shown in the
// step's task, it was painted with the canvas's frame, and the web view repainted the box from the changed
// element to the window's corner.
var _historyToast = null;
var _historyToastSoon = _qlDrawApart('history-toast', 'inspector', function () {
  if (!_historyToast) return;
  const key = _historyToast;
  _historyToast = null;
  showToast(t(key), 'success', 1000);
});

function _historyToastLater(key) {
  _historyToast = key;
  _historyToastSoon();
}

// The flow inspector's typing: one step 300 ms after the last keystroke.
function _debouncedFlowSnapshot() {
  clearTimeout(_flowSnapshotTimer);
  _flowSnapshotTimer = setTimeout(function () {
    _flowSnapshotTimer = null;
    if (!(typeof _flowBatchOp !== 'undefined' && _flowBatchOp)) saveHistoryState();
  }, 300);
}

Object.assign(window, { MAX_HISTORY, dropUnchangedHistoryStep, undo, redo, updateHistoryButtons,
  _debouncedFlowSnapshot, _historySnapshotState, _historyOpenDrag, _historyDragEnded, _historyEndDrag });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  historyStack: { get: () => historyStack, set: (v) => { historyStack = v; }, enumerable: true, configurable: true },
  redoStack: { get: () => redoStack, set: (v) => { redoStack = v; }, enumerable: true, configurable: true },
  saveHistoryState: { get: () => saveHistoryState, set: (v) => { saveHistoryState = v; }, enumerable: true, configurable: true },
  _historyVersion: { get: () => _historyVersion, set: (v) => { _historyVersion = v; }, enumerable: true, configurable: true },
});
})();
