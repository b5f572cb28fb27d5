// Keys typed into a field of the inspector or of the export dialog before a press elsewhere reach that field.
// The web view hands the page its keys one at a time but a press at once, so on a busy machine a press can
// overtake keys still waiting: it moves the focus (and often the selection), and the keys typed before it
// went where the focus went and were lost. Every event carries the time it was made: a key made before the
// press is typed into the field's text as it stood at the press and written to the elements the field
// showed then, through the field's own input handling; keys it cannot type there (arrows, Delete ...) are
// dropped rather than acting on what the press chose. An action the press starts that reads such a field
// (the export dialog's Save) waits for those keys first (_inspLateKeysDone).
// Provides: _inspLateKeys, _inspLateKeysDone, INSP_LATE_KEYS_QUIET_MS
// Needs: selectedIds
(function () {
// The field that had the focus at the last press: { field, at: the press's time, text, start, end: the field's
// text and selection, ids: the selection it showed, heard: when the last key made before the press came,
// done: a key made after the press came }, or null.
var _inspLateKeys = null;
// The page cannot see the keys still waiting: they count as all arrived once a key made after the press
// came, or once none made before it came for this long (they follow each other at the pace of the page's
// answers, far closer than this while the page waits for them).
var INSP_LATE_KEYS_QUIET_MS = 300;

function _inspTextField(node) {
  if (!node || !node.closest || !node.closest('#properties-panel, #export-modal')) return false;
  if (node.readOnly || node.disabled) return false;
  if (node.tagName === 'TEXTAREA') return true;
  return node.tagName === 'INPUT' && /^(text|search|url|number|)$/.test(node.type || '');
}

function _inspCaret(field, name, fallback) {
  try {
    const at = field[name];
    return typeof at === 'number' ? at : fallback;
  } catch (e) {
    // A number field has no selection to read.
    return fallback;
  }
}

function _inspPressed(e) {
  const field = document.activeElement;
  if (!e.isTrusted || !_inspTextField(field) || field.contains(e.target)) {
    _inspLateKeys = null;
    return;
  }
  const text = String(field.value);
  _inspLateKeys = { field: field, at: e.timeStamp, text: text, start: _inspCaret(field, 'selectionStart', text.length),
    end: _inspCaret(field, 'selectionEnd', text.length), ids: Array.isArray(selectedIds) ? selectedIds.slice() : [],
    heard: performance.now(), done: false };
}

// The text after key `e` in `late`, or null when the key types nothing there.
function _inspTyped(late, e) {
  // Ctrl+A selects the whole text the next keys replace.
  if ((e.ctrlKey || e.metaKey) && !e.altKey && e.key.toLowerCase() === 'a') return { text: late.text, start: 0, end: late.text.length };
  if (e.ctrlKey || e.metaKey || e.altKey) return null;
  const before = late.text.slice(0, late.start);
  const after = late.text.slice(late.end);
  const caret = function (text, at) { return { text: text, start: at, end: at }; };
  if (e.key.length === 1) return caret(before + e.key + after, late.start + 1);
  if (e.key === 'Enter' && late.field.tagName === 'TEXTAREA') return caret(before + '\n' + after, late.start + 1);
  if (e.key === 'Backspace') {
    if (late.start !== late.end) return caret(before + after, late.start);
    return late.start > 0 ? caret(before.slice(0, -1) + after, late.start - 1) : null;
  }
  return null;
}

function _inspLateKey(e) {
  const late = _inspLateKeys;
  if (!late || !e.isTrusted) return;
  if (e.timeStamp >= late.at) {
    late.done = true;
    return;
  }
  late.heard = performance.now();
  if (document.activeElement === late.field || !late.field.isConnected) return;
  e.preventDefault();
  e.stopImmediatePropagation();
  if (e.type !== 'keydown') return;
  const typed = _inspTyped(late, e);
  if (!typed) return;
  const prior = late.text;
  late.text = typed.text;
  late.start = typed.start;
  late.end = typed.end;
  if (late.text === prior) return;
  // Written as the field writes a key, to the elements it showed; then it shows again what it shows now,
  // unless that is still the text these keys are typed into (the same field of the same thing).
  const field = late.field;
  const shown = field.value;
  const chosen = selectedIds;
  selectedIds = late.ids.slice();
  try {
    field.value = late.text;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  } finally {
    selectedIds = chosen;
    if (shown !== prior) field.value = shown;
  }
}

// Resolves once the keys made before the last press have all arrived (at once when none can be waiting).
function _inspLateKeysDone() {
  return new Promise(function (resolve) {
    const check = function () {
      const late = _inspLateKeys;
      const left = late && !late.done ? late.heard + INSP_LATE_KEYS_QUIET_MS - performance.now() : 0;
      if (left <= 0) resolve(true);
      else setTimeout(check, left);
    };
    check();
  });
}

window.addEventListener('mousedown', _inspPressed, true);
['keydown', 'keypress', 'keyup'].forEach(function (type) { window.addEventListener(type, _inspLateKey, true); });

// Read by tests: the property is this file's variable.
Object.assign(window, { _inspLateKeysDone });
Object.defineProperties(window, {
  _inspLateKeys: { get: () => _inspLateKeys, enumerable: true, configurable: true },
  INSP_LATE_KEYS_QUIET_MS: { get: () => INSP_LATE_KEYS_QUIET_MS, set: (v) => { INSP_LATE_KEYS_QUIET_MS = v; }, enumerable: true, configurable: true },
});
})();
