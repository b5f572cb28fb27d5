// The pieces every built-on-demand dialog shares: the backdrop over the whole editor with its card,
// and plain buttons. Callers add their own content, keys and behaviour.
// Escape closes the top-most visible dialog: the one stacked highest, the later in the page when two stack
// alike. A dialog without an Escape handler of its own registers its closer here (_qlCloseOnEscape);
// when the top-most dialog keeps its own handler, the key is left to it.
// What a dialog adds outside itself (listeners on document or window, blob: addresses, requests under way)
// is given to the dialog (_qlDialogListen, _qlDialogOnGone) and let go of when the dialog leaves the page,
// however it leaves: its own buttons, Escape, a press beside it, a newer dialog in its place.
// A floating panel that edits what lies under a dialog (the colour picker) hears of each dialog that comes into
// view after it (_qlWatchDialogsShown) and steps aside.
// Provides: _qlDialogShell, _qlDialogButton, _qlCloseOnEscape, _qlTopDialog, _qlDialogListen, _qlDialogOnGone,
//   _qlWatchDialogsShown
(function () {
// A backdrop with the given id holding an empty card; not yet in the document.
function _qlDialogShell(id, { role = 'dialog', cardClass = '', ariaModal = true } = {}) {
  const modal = document.createElement('div');
  modal.id = id;
  modal.className = 'ql-dialog-backdrop ql-dialog-top';
  const card = document.createElement('div');
  card.className = cardClass ? 'ql-dialog-card ' + cardClass : 'ql-dialog-card';
  card.setAttribute('role', role);
  if (ariaModal) card.setAttribute('aria-modal', 'true');
  modal.appendChild(card);
  return { modal, card };
}

function _qlDialogButton(text, className = 'ql-btn', id = '') {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = className;
  if (id) button.id = id;
  button.textContent = text;
  return button;
}

// Dialog element id -> what closes it on Escape.
var _qlEscapeClosers = new Map();

function _qlCloseOnEscape(id, close) {
  _qlEscapeClosers.set(id, close);
}

// Every kind of dialog the editor shows: the built-on-demand and fixed dialogs, the help overlays, the
// script-code editor; and whatever registered a closer (the colour picker).
var QL_DIALOG_SELECTOR = '.ql-dialog-backdrop, .ql-overlay, .fnjs-backdrop';

function _qlDialogShown(el) {
  return Boolean(el && el.isConnected && !el.hidden && !el.closest('[hidden]') && el.getClientRects().length);
}

// The visible dialogs.
function _qlShownDialogs() {
  const candidates = Array.from(document.querySelectorAll(QL_DIALOG_SELECTOR));
  for (const id of _qlEscapeClosers.keys()) {
    const el = document.getElementById(id);
    if (el && candidates.indexOf(el) === -1) candidates.push(el);
  }
  return candidates.filter(_qlDialogShown);
}

// The visible dialog stacked highest, or null.
function _qlTopDialog() {
  let top = null;
  let topZ = -Infinity;
  for (const el of _qlShownDialogs()) {
    const z = parseInt(getComputedStyle(el).zIndex, 10) || 0;
    const later = top && (top.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_FOLLOWING);
    if (z > topZ || (z === topZ && later)) {
      top = el;
      topZ = z;
    }
  }
  return top;
}

// Calls fn(dialog) for each dialog that comes into view from now on (added, or its hidden, class or style
// changed), at the end of the task that showed it; the dialogs shown already are not told of until they
// have been hidden. Returns what stops the watch. Only a change that touches a dialog's own node (or, for
// hidden, a node around one) is looked at further, so the design's own redrawing costs no layout.
function _qlWatchDialogsShown(fn) {
  let shown = new Set(_qlShownDialogs());
  const touches = function (node, deep) {
    return node.nodeType === 1 && (node.matches(QL_DIALOG_SELECTOR) || _qlEscapeClosers.has(node.id) ||
      (deep && node.querySelector(QL_DIALOG_SELECTOR) !== null));
  };
  const observer = new MutationObserver(function (records) {
    const seen = records.some(function (r) {
      if (r.type === 'attributes') return touches(r.target, r.attributeName === 'hidden');
      return Array.from(r.addedNodes).some(function (node) { return touches(node, true); });
    });
    if (!seen) return;
    const now = _qlShownDialogs();
    const fresh = now.filter(function (el) { return !shown.has(el); });
    shown = new Set(now);
    fresh.forEach(function (el) { fn(el); });
  });
  observer.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['hidden', 'class', 'style'] });
  return function () { observer.disconnect(); };
}

// Before every other key handler: what lies under the dialog must not take its Escape.
window.addEventListener('keydown', function (ev) {
  if (ev.key !== 'Escape' || ev.defaultPrevented || ev.ctrlKey || ev.altKey || ev.metaKey || ev.shiftKey) return;
  const top = _qlTopDialog();
  const close = top ? _qlEscapeClosers.get(top.id) : null;
  if (!close) return;
  ev.preventDefault();
  ev.stopImmediatePropagation();
  close();
}, true);

// Dialog node -> { abort: the controller of its listeners, gone: what runs when it leaves the page }.
var _qlDialogOwned = new Map();
var _qlDialogWatch = null;

// The page's body is watched while a dialog owns anything (dialogs stand in the body itself): a dialog no
// longer in the page lets go.
function _qlDialogLetGo() {
  _qlDialogOwned.forEach(function (owned, dialog) {
    if (dialog.isConnected) return;
    _qlDialogOwned.delete(dialog);
    owned.abort.abort();
    owned.gone.forEach(function (fn) {
      try { fn(); } catch (e) { console.error('[dialog] letting go:', e); }
    });
  });
  if (!_qlDialogOwned.size && _qlDialogWatch) {
    _qlDialogWatch.disconnect();
    _qlDialogWatch = null;
  }
}

function _qlDialogOwn(dialog) {
  let owned = _qlDialogOwned.get(dialog);
  if (!owned) {
    owned = { abort: new AbortController(), gone: [] };
    _qlDialogOwned.set(dialog, owned);
  }
  if (!_qlDialogWatch) {
    _qlDialogWatch = new MutationObserver(_qlDialogLetGo);
    _qlDialogWatch.observe(document.body, { childList: true });
  }
  return owned;
}

// Adds a listener to `target` (document, window) for as long as `dialog` is in the page. options: the
// listener's own (capture, passive).
function _qlDialogListen(dialog, target, type, listener, options) {
  const own = _qlDialogOwn(dialog);
  target.addEventListener(type, listener, Object.assign({}, typeof options === 'boolean' ? { capture: options } : options,
    { signal: own.abort.signal }));
}

// Runs `fn` once `dialog` has left the page; a signal to abort requests with is `dialog`'s listeners' own.
function _qlDialogOnGone(dialog, fn) {
  const own = _qlDialogOwn(dialog);
  own.gone.push(fn);
  return own.abort.signal;
}

Object.assign(window, { _qlDialogShell, _qlDialogButton, _qlCloseOnEscape, _qlTopDialog, _qlDialogListen, _qlDialogOnGone,
  _qlWatchDialogsShown });
})();
