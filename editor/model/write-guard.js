// The test pages' hold on the one way to write the design: every record, the canvas settings (themes
// included) and the animations are compared at each frame of the views and at each undo step with what
// they were at the last check, and a change that no note named fails there (in page tests it throws; the
// end-to-end harness reads window.__qlWriteFaults after each of its scripts). A record the guard has not
// seen yet (just made, loaded, or given back by an undo step) is taken as it is. Off in the editor: the
// page tests switch it on with window._qlStrict, the end-to-end harness with _qlGuardWrites(true).
// Provides: _qlGuardWrites, _qlCheckWrites
// Needs: _qlReportFailure, _qlWatchNotes, canvasSettings, elements
// Creates: __qlWriteFaults (the faults found, for the end-to-end harness)
(function () {
var _on = false;
// Switched on as the page's scripts load, the guard takes the design as it is at its first check: what the
// scripts declare while they load is nobody's write.
var _fresh = false;
// id -> { record, text } as the last check saw it.
var _seen = new Map();
var _canvasText = null;
var _animationsText = null;
// What was noted since the last check.
var _notedIds = new Set();
var _notedAll = false;
var _canvasNoted = false;
var _animationsNoted = false;

function _text(value) {
  const text = JSON.stringify(value);
  return text === undefined ? 'null' : text;
}

function _animationsNow() {
  return _text([Array.isArray(window.animations) ? window.animations : [], window.activeAnimationId === undefined ? null : window.activeAnimationId]);
}

function _records() {
  return Array.isArray(elements) ? elements : [];
}

// What the design is now, as the next check compares it.
function _takeAll() {
  _seen = new Map();
  _records().forEach(function (el) { if (el && typeof el === 'object') _seen.set(el.id, { record: el, text: _text(el) }); });
  _canvasText = _text(canvasSettings);
  _animationsText = _animationsNow();
  _notedIds = new Set();
  _notedAll = false;
  _canvasNoted = false;
  _animationsNoted = false;
}

_qlWatchNotes(function (kind, detail) {
  if (!_on) return;
  if (kind === 'records') {
    if (detail === null) _notedAll = true;
    else detail.forEach(function (id) { _notedIds.add(id); });
  } else if (kind === 'canvas') {
    _canvasNoted = true;
  } else if (kind === 'animations') {
    _animationsNoted = true;
  }
});

// The fields of two texts of one record that differ.
function _fieldsChanged(before, after) {
  let a;
  let b;
  try {
    a = JSON.parse(before);
    b = JSON.parse(after);
  } catch (e) {
    return [];
  }
  return Object.keys(Object.assign({}, a, b)).filter(function (k) { return _text(a[k]) !== _text(b[k]); });
}

function _fault(where, what) {
  const message = what + ' was changed without a note (found at ' + where + ')';
  if (!Array.isArray(window.__qlWriteFaults)) window.__qlWriteFaults = [];
  window.__qlWriteFaults.push(message);
  _qlReportFailure('the design\'s write guard', new Error(message));
}

// Compares the design with the last check; `where` names the moment for the report. The first fault found
// is reported (after the design is taken as it is now, so the next check starts afresh).
function _qlCheckWrites(where) {
  if (!_on) return;
  if (_fresh) {
    _fresh = false;
    _takeAll();
    return;
  }
  let fault = null;
  const ids = new Set();
  _records().forEach(function (el) {
    if (!el || typeof el !== 'object') return;
    ids.add(el.id);
    const seen = _seen.get(el.id);
    const noted = _notedAll || _notedIds.has(el.id);
    if (!seen || seen.record !== el || noted) {
      _seen.set(el.id, { record: el, text: _text(el) });
      return;
    }
    const text = _text(el);
    if (text === seen.text) return;
    if (!fault) fault = 'the record "' + el.id + '" (' + _fieldsChanged(seen.text, text).join(', ') + ')';
    seen.text = text;
  });
  if (_seen.size !== ids.size) _seen.forEach(function (v, id) { if (!ids.has(id)) _seen.delete(id); });
  const canvas = _text(canvasSettings);
  if (canvas !== _canvasText && !_canvasNoted && !fault) fault = 'the canvas settings (' + _fieldsChanged(_canvasText, canvas).join(', ') + ')';
  _canvasText = canvas;
  const animations = _animationsNow();
  if (animations !== _animationsText && !_animationsNoted && !fault) fault = 'the animations';
  _animationsText = animations;
  _notedIds = new Set();
  _notedAll = false;
  _canvasNoted = false;
  _animationsNoted = false;
  if (fault) _fault(where, fault);
}

// On (from the design as it is now) or off.
function _qlGuardWrites(on) {
  _on = !!on;
  if (_on) _takeAll();
  return _on;
}

if (window._qlStrict === true) {
  _qlGuardWrites(true);
  _fresh = true;
}

Object.assign(window, { _qlGuardWrites, _qlCheckWrites });
})();
