// The one way a change of the design reaches the screen. An edit changes the records and notes here what it
// changed: records whose fields it wrote (and which fields), records added, removed or moved in the tree,
// the selection, the canvas settings. The views (the canvas, the component tree, the inspector, the canvas
// header and the overlays) register here and, once per animation frame, read the note gathered since the
// last frame and bring up to date only what it names. Nothing in the model calls a view by name.
// _qlFlushChanges brings every view up to date at once, for code and tests that need the screen current;
// _qlAfterLayout runs work that reads sizes after the browser has laid the frame out, so no view writes the
// page and then forces a layout in the same task.
// The views are in five regions of the window: the design ("canvas": the canvas and what is drawn into
// it), the inspector above the right column ("inspector"), the component tree below it ("tree"), the canvas
// header ("header") and the other panels ("panels": the timeline's rows). When more than one has something
// to draw, each draws in a frame of its own, in that order: WebKit's software painter paints the box around
// the places a frame changed, and a box from the header, the tree or the inspector across the canvas costs
// 100-150 ms with 1,000 elements, against 16-25 ms for each region apart. The inspector and the tree share
// the column, and painted together they repainted all of it (a changed field at its top, the selected row
// at its bottom) where the fields alone are a few rows.
// A write and its note are one act (editor/model/write.js); a view never writes the design. Test pages
// check both at every flush (editor/model/write-guard.js).
// Provides: _qlNoteRecords, _qlNoteTree, _qlNoteSelection, _qlNoteCanvas, _qlNotePanel, _qlNoteEverything,
//   _qlNoteViews, _qlNoteAnimations, _qlNoteFlow, _qlWatchChanges, _qlWatchRecordWrites, _qlWatchNotes,
//   _qlDrawApart, _qlFlushChanges, _qlChangesPending, _qlAfterLayout, _qlHoldViews, _qlClaimFrame,
//   _qlChangedInPlace, QL_REGION_MAX_WAIT_MS
// Calls: _qlCheckWrites
(function () {
// A note: what changed since the views last caught up.
//   records: id -> Set of the fields written, or null when any field may have changed
//   from: id -> where all its writes came from, when one place made them all: "inspector" (the form's own
//         fields, which show the value already) or "page" (the canvas shows the change already, as an
//         accordion that animated open)
//   added, removed, moved: ids of records that joined, left or changed place in the tree (parent or order)
//   selection: the selection changed; canvas: the canvas settings (themes included) changed
//   animations: the animations changed; animationsReplaced: they were replaced whole (an undo step)
//   panel: the inspector's form must be filled again (its layout follows a value just written)
//   everything: the names of the views that must check all they show (a change nobody described), "*" all;
//   note.checksAll(name) tells a view whether it is one of them
function _newNote() {
  return { records: new Map(), from: new Map(), added: new Set(), removed: new Set(), moved: new Set(),
    selection: false, canvas: false, animations: false, animationsReplaced: false, panel: false, everything: new Set(),
    checksAll: function (name) { return this.everything.has('*') || this.everything.has(name); } };
}

// Each region gathers its own note; every change is noted in all of them.
var _REGIONS = ['canvas', 'inspector', 'tree', 'header', 'panels'];
var _notes = {};
var _waiting = {};
// Since when each waiting region has waited (performance.now()), 0 when it waits for nothing.
var _waitingSince = {};
_REGIONS.forEach(function (region) {
  _notes[region] = _newNote();
  _waiting[region] = false;
  _waitingSince[region] = 0;
});
var _frame = 0;
var _views = [];
var _flushing = false;

function _eachNote(fn) {
  _REGIONS.forEach(function (region) { fn(_notes[region]); });
}

// Frames come from requestAnimationFrame where the page has it, else a 16 ms timer.
var _frameByTimer = false;

function _scheduleFrame() {
  const run = function (time) {
    _frame = 0;
    _flushFrame(time);
  };
  _frameByTimer = typeof requestAnimationFrame !== 'function';
  _frame = _frameByTimer ? setTimeout(run, 16) : requestAnimationFrame(run);
}

function _schedule() {
  const now = Date.now();
  _REGIONS.forEach(function (region) {
    if (!_waiting[region]) _waitingSince[region] = now;
    _waiting[region] = true;
  });
  if (_frame || _flushing) return;
  _scheduleFrame();
}

// Told at once, in the writer's own task, of every record a change may have written: fn(ids), or fn(null)
// when any record may have been. The undo history keeps each record's text until its record is written.
var _recordWatchers = [];

function _qlWatchRecordWrites(fn) {
  _recordWatchers.push(fn);
}

// Told at once of every note: fn(kind, detail) with kind "records" (detail: the ids, or null for any),
// "canvas", "animations" (detail: whether they were replaced whole) or "flow" (detail: the flow part of an
// undo step to put in place: {flow, module, settings}). The design's other parts (the flow graph, held by
// the flow editor) follow an undo step this way, in its own task.
var _noteWatchers = [];

function _qlWatchNotes(fn) {
  _noteWatchers.push(fn);
}

function _tell(kind, detail) {
  _noteWatchers.forEach(function (fn) { fn(kind, detail); });
}

function _tellWritten(ids) {
  _recordWatchers.forEach(function (fn) { fn(ids); });
  _tell('records', ids);
}

// `fields`: the names of the fields written (a string or a list); omitted, any field. `from`: where the
// writes come from when that place shows them already ("inspector" or "page", see above).
function _qlNoteRecords(ids, fields, from) {
  const list = Array.isArray(ids) ? ids : [ids];
  _tellWritten(list);
  const names = fields === undefined || fields === null ? null : (Array.isArray(fields) ? fields : [fields]);
  list.forEach(function (id) {
    if (id === null || id === undefined) return;
    _eachNote(function (note) {
      const had = note.records.get(id);
      if (!note.records.has(id)) {
        note.records.set(id, names ? new Set(names) : null);
        if (from) note.from.set(id, from);
      } else {
        if (had && names) names.forEach(function (n) { had.add(n); });
        else note.records.set(id, null);
        if (note.from.get(id) !== from) note.from.delete(id);
      }
    });
  });
  _schedule();
}

// kind: "added", "removed" or "moved".
function _qlNoteTree(kind, ids) {
  if (!(_notes.canvas[kind] instanceof Set)) throw new Error('not a kind of tree change: ' + kind);
  const list = Array.isArray(ids) ? ids : [ids];
  _tellWritten(list);
  list.forEach(function (id) {
    if (id === null || id === undefined) return;
    _eachNote(function (note) { note[kind].add(id); });
  });
  _schedule();
}

function _qlNoteSelection() {
  _eachNote(function (note) { note.selection = true; });
  _schedule();
}

// `viewsLater`: the model hears of it now, the views with a later note (a colour previewed as it moves).
function _qlNoteCanvas(viewsLater) {
  _tell('canvas');
  if (viewsLater) return;
  _eachNote(function (note) { note.canvas = true; });
  _schedule();
}

// The animations (window.animations, activeAnimationId) changed; `replaced`: they were replaced whole.
function _qlNoteAnimations(replaced) {
  _tell('animations', !!replaced);
  _eachNote(function (note) {
    note.animations = true;
    if (replaced) note.animationsReplaced = true;
  });
  _schedule();
}

// The flow part of an undo step is put in place by whoever holds the flow graph, told at once.
function _qlNoteFlow(step) {
  _tell('flow', step);
}

function _qlNotePanel() {
  _eachNote(function (note) { note.panel = true; });
  _schedule();
}

// `views`: the names of the views that must check everything they show; omitted, all of them; empty, none
// (the model alone hears it). Any record may have changed.
function _qlNoteEverything(views) {
  _tellWritten(null);
  _tell('canvas');
  _tell('animations', false);
  _qlNoteViews(views || ['*']);
}

// The views named (or all, "*") check everything they show against the design: nothing of the design was
// written (a language, a layout or a panel changed what they show).
function _qlNoteViews(names) {
  names.forEach(function (name) { _eachNote(function (note) { note.everything.add(name); }); });
  _schedule();
}

// A view: fn(note) brings it up to date with `note`. Views run in the order they registered. `region`:
// "canvas" for a view that draws into the design's region, "inspector", "tree", "header", else
// the panels (the default).
function _qlWatchChanges(name, fn, region) {
  const where = _REGIONS.indexOf(region) === -1 ? 'panels' : region;
  _views = _views.filter(function (v) { return v.name !== name; }).concat([{ name: name, fn: fn, region: where }]);
}

// A small piece of the window that a change shows beside the design (a button's state, a notice): drawn by
// `draw` in `region`'s own next frame, not in the frame of the edit that asked for it. Returns the function
// that asks for it.
function _qlDrawApart(name, region, draw) {
  _qlWatchChanges(name, function (note) { if (note.checksAll(name)) draw(); }, region);
  return function () { _qlNoteViews([name]); };
}

function _qlChangesPending() {
  return _REGIONS.some(function (r) { return _waiting[r]; });
}

// ---- after layout ----
// Work that reads sizes waits for the browser's own layout of the frame: a resize observer on a small
// box whose width is changed once per request reports just after layout and before painting. What the
// work writes is laid out again before the frame is painted.
var _afterLayout = [];
var _probe = null;
var _probeObserver = null;

function _runAfterLayout() {
  const work = _afterLayout;
  _afterLayout = [];
  let failure = null;
  work.forEach(function (fn) {
    try { fn(); } catch (e) { failure = failure || e; }
  });
  if (failure) throw failure;
}

// Without resize observers (and in a flush at once) the work runs at the end of the flush, or at once
// outside one.
function _observerLess() {
  return typeof ResizeObserver !== 'function' || !document.body;
}

function _qlAfterLayout(fn) {
  _afterLayout.push(fn);
  if (_observerLess()) {
    if (!_flushing) _runAfterLayout();
    return;
  }
  if (_afterLayout.length > 1) return;
  if (!_probe || !_probe.isConnected) {
    _probe = document.createElement('div');
    _probe.setAttribute('aria-hidden', 'true');
    _probe.style.cssText = 'position: fixed; left: 0; top: 0; width: 0; height: 1px; visibility: hidden; pointer-events: none; contain: strict;';
    document.body.appendChild(_probe);
    _probeObserver = new ResizeObserver(_runAfterLayout);
    _probeObserver.observe(_probe);
  }
  _probe.style.width = _probe.style.width === '1px' ? '2px' : '1px';
}

// ---- flushing ----
// Brings the views of `regions` up to date with their notes.
function _flush(now, regions, checked) {
  if (_flushing) return;
  // Test pages hold every write to its note here (editor/model/write-guard.js).
  if (!checked && typeof _qlCheckWrites === 'function') _qlCheckWrites('a frame of the views');
  _flushing = true;
  let failure = null;
  try {
    // A view's catching up may note more (the inspector corrects a record): those are shown in the same
    // frame, a few rounds at most.
    for (let round = 0; round < 4 && regions.some(function (r) { return _waiting[r]; }); round++) {
      regions.forEach(function (region) {
        if (!_waiting[region]) return;
        const note = _notes[region];
        _notes[region] = _newNote();
        _waiting[region] = false;
        _waitingSince[region] = 0;
        _views.forEach(function (view) {
          if (view.region !== region) return;
          try { view.fn(note); } catch (e) { failure = failure || e; }
        });
      });
    }
    if ((now || _observerLess()) && _afterLayout.length) _runAfterLayout();
  } finally {
    _flushing = false;
  }
  if (_qlChangesPending() && !_frame) _scheduleFrame();
  // A failing view does not stop the others; its error still reaches the page.
  if (failure) throw failure;
}

// A region drawn at once outside a frame (a press or a key that selects): the next frame paints it alone.
var _drawnSinceFrame = false;
var _restAfterTree = false;

// The page changed what it shows itself in this task, outside the views (the flow graph edited in place): the
// next frame paints that alone, as after a region drawn at once. Drawn with it, the undo button and the
// unsaved mark made the web view repaint the box from the header down to the node, the whole centre column.
var _changedInPlace = false;

function _qlChangedInPlace() {
  _changedInPlace = true;
  _drawnSinceFrame = true;
  if (!_frame && !_flushing) _scheduleFrame();
}

// While a drag draws the page itself, once a frame, the views wait: a change drawn beside it in the same
// frame (the undo button lit by the drag's step) made the web view repaint the box around both, as much
// as the whole centre column. Until `ms` from now; 0 lets them draw at the next frame.
var _heldUntil = 0;

function _qlHoldViews(ms) {
  _heldUntil = ms > 0 ? Date.now() + ms : 0;
  if (!_heldUntil && _qlChangesPending() && !_frame && !_flushing) _scheduleFrame();
}

// A region never waits longer than this while others keep drawing (a field scrubbed, a key held down, a
// drag): it then takes the next frame nobody else paints in.
var QL_REGION_MAX_WAIT_MS = 40;

// One painter per frame: the frame's time (what requestAnimationFrame hands its callbacks) is claimed by
// the first that paints in it. A drag that moves its wrappers itself claims its frames too, so a region
// drawn while it goes on is painted in a frame of its own; a frame is not given to the drag while a region
// has waited too long (that region takes it, in the same frame's callbacks). False when the frame is taken.
var _claimedFrame = null;

function _qlClaimFrame(time) {
  if (time === undefined || time === null) return true;
  if (_claimedFrame === time || _regionsToTry(true).length) return false;
  _claimedFrame = time;
  return true;
}

// Whether a region's catching up changed the page: a region whose views had nothing to show leaves the
// frame to the next (under a change noted every frame most regions have nothing to show, and taking a frame
// each would leave the design one frame in five).
var _paintWatch = null;

function _flushPaints(region, checked) {
  if (!_paintWatch && document.documentElement) {
    _paintWatch = new MutationObserver(function () { /* read in the frame, by takeRecords */ });
    _paintWatch.observe(document.documentElement, { subtree: true, childList: true, attributes: true, characterData: true });
  }
  if (_paintWatch) _paintWatch.takeRecords();
  _flush(false, [region], checked);
  return !_paintWatch || _paintWatch.takeRecords().length > 0;
}

// The regions in the order this frame tries them: those that waited too long first (the longest waiting
// first), then, unless the views are held, the others in their order.
function _regionsToTry(held) {
  const now = Date.now();
  const overdue = _REGIONS.filter(function (r) { return _waiting[r] && now - _waitingSince[r] >= QL_REGION_MAX_WAIT_MS; })
    .sort(function (a, b) { return _waitingSince[a] - _waitingSince[b]; });
  if (held) return overdue;
  return overdue.concat(_REGIONS.filter(function (r) { return _waiting[r] && overdue.indexOf(r) === -1; }));
}

// A frame paints one region: of those that have changes, the first that waited too long, else the first in
// their order; a region whose views change nothing on the page hands the frame to the next. The next one's
// turn comes in the next frame.
function _flushFrame(time) {
  const held = _heldUntil && Date.now() < _heldUntil;
  _changedInPlace = false;
  if (_drawnSinceFrame) {
    _drawnSinceFrame = false;
    _scheduleFrame();
    return;
  }
  let regions = _regionsToTry(held);
  // A tree that painted is painted once more in the frame after its own: a region drawn in that frame was
  // painted in one box with it, from the header's strip to the tree's corner, most of the window. The
  // design does not wait for it: an edit made meanwhile is drawn at once.
  if (_restAfterTree) {
    _restAfterTree = false;
    regions = regions.indexOf('canvas') === -1 ? [] : ['canvas'];
  }
  if (!regions.length || _claimedFrame === time) {
    if (_qlChangesPending()) _scheduleFrame();
    return;
  }
  for (let i = 0; i < regions.length; i++) {
    if (!_waiting[regions[i]]) continue;
    if (_flushPaints(regions[i], i > 0)) {
      _claimedFrame = time;
      if (regions[i] === 'tree' && _qlChangesPending()) _restAfterTree = true;
      break;
    }
  }
  if (_qlChangesPending() && !_frame) _scheduleFrame();
}

// Brings every view up to date now, with what it reads of sizes too; with `region` (the canvas under a
// press, the tree under its keys), only the views of that region, the others in the frames after (all of
// them, that region too, when the page changed in place since the last frame).
function _qlFlushChanges(region) {
  if (_frame) {
    if (_frameByTimer) clearTimeout(_frame);
    else cancelAnimationFrame(_frame);
    _frame = 0;
  }
  if (_REGIONS.indexOf(region) !== -1) {
    _drawnSinceFrame = true;
    // After a change in place the region waits for a frame of its own.
    if (_changedInPlace) {
      _scheduleFrame();
      return;
    }
    _flush(true, [region]);
  } else {
    _flush(true, _REGIONS);
  }
}

Object.assign(window, { _qlNoteRecords, _qlNoteTree, _qlNoteSelection, _qlNoteCanvas, _qlNotePanel, _qlNoteEverything,
  _qlNoteViews, _qlNoteAnimations, _qlNoteFlow, _qlWatchChanges, _qlWatchRecordWrites, _qlWatchNotes, _qlDrawApart,
  _qlFlushChanges, _qlChangesPending, _qlAfterLayout, _qlHoldViews, _qlClaimFrame, _qlChangedInPlace, QL_REGION_MAX_WAIT_MS });
})();
