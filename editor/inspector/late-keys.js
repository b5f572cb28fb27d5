// Keys typed into an inspector field before a press elsewhere reach that field. The web view hands the page
// its keys one at a time but a press at once, so on a busy machine a press can overtake keys still waiting:
// it moves the focus (and often the selection), and the keys typed before it went where the focus went and
// were lost. Every event carries the time it was made: a key made before the press is typed into the
// field's text as it stood at the press and written to the elements the field showed then, through the
// field's own input handling; keys it cannot type there (arrows, Delete ...) are dropped rather than acting
// on what the press chose.
// Provides: _inspLateKeys
// Needs: selectedIds
(function () {
// The field that had the focus at the last press: { field, at: the press's time, text, start, end: the field's
// text and selection, ids: the selection it showed }, or null.
var _inspLateKeys = null;

function _inspTextField(node) {
  if (!node || !node.closest || !node.closest('#properties-panel')) return false;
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
    end: _inspCaret(field, 'selectionEnd', text.length), ids: Array.isArray(selectedIds) ? selectedIds.slice() : [] };
}

// The text after key `e` in `late`, or null when the key types nothing there.
function _inspTyped(late, e) {
  if (e.ctrlKey || e.metaKey || e.altKey) return null;
  const before = late.text.slice(0, late.start);
  const after = late.text.slice(late.end);
  if (e.key.length === 1) return { text: before + e.key + after, at: late.start + 1 };
  if (e.key === 'Enter' && late.field.tagName === 'TEXTAREA') return { text: before + '\n' + after, at: late.start + 1 };
  if (e.key === 'Backspace') {
    if (late.start !== late.end) return { text: before + after, at: late.start };
    return late.start > 0 ? { text: before.slice(0, -1) + after, at: late.start - 1 } : null;
  }
  return null;
}

function _inspLateKey(e) {
  const late = _inspLateKeys;
  if (!late || !e.isTrusted || e.timeStamp >= late.at) return;
  if (document.activeElement === late.field || !late.field.isConnected) return;
  e.preventDefault();
  e.stopImmediatePropagation();
  if (e.type !== 'keydown') return;
  const typed = _inspTyped(late, e);
  if (!typed) return;
  late.text = typed.text;
  late.start = late.end = typed.at;
  // Written as the field writes a key, to the elements it showed; then it shows again what it shows now.
  const field = late.field;
  const shown = field.value;
  const chosen = selectedIds;
  selectedIds = late.ids.slice();
  try {
    field.value = late.text;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  } finally {
    selectedIds = chosen;
    field.value = shown;
  }
}

window.addEventListener('mousedown', _inspPressed, true);
['keydown', 'keypress', 'keyup'].forEach(function (type) { window.addEventListener(type, _inspLateKey, true); });

// Read by tests: the property is this file's variable.
Object.defineProperties(window, {
  _inspLateKeys: { get: () => _inspLateKeys, enumerable: true, configurable: true },
});
})();
