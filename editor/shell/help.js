// The three overlay dialogs of the frame (markup in help.html): the help viewer, which shows the user
// documentation the host serves beside the program (Locale/Quorlin-docs-<language>.html, English when
// the language has no page); the keyboard shortcuts reference, which F1 opens and closes; and the about
// dialog. Each closes with Escape, its close button or a press on its backdrop. Their keys are taken on
// the window before any other key handler (the panels' own keys included), also while the focus is inside
// the help page.
// Provides: openHelp, closeHelp, openShortcuts, closeShortcuts, renderShortcutsModal, openAbout,
//   closeAbout, _qlHelpPageFor, _qlHelpPageUrl, _qlOverlayOpen
// Needs: t, I18n, SHORTCUTS_SECTIONS, _KBD_LABEL, QL_SHORTCUT_GESTURES, QL_SHORTCUT_MODIFIERS, _qlReportFailure
(function () {
var QL_OVERLAY_Z = 10001;
var QL_HELP_FALLBACK_LANG = 'en';
// The open overlays, the last opened on top; Escape closes the top one.
var _qlOverlayStack = [];
var _qlOverlayReturnFocus = null;

function _qlHelpPageUrl(lang) {
  return '/Locale/Quorlin-docs-' + lang + '.html';
}

// The help page for a language: Spanish and English are always there; for the others the host is asked
// first (HEAD), and a missing page or a failed request gives the English one.
async function _qlHelpPageFor(lang) {
  const own = _qlHelpPageUrl(lang);
  if (lang === 'es' || lang === QL_HELP_FALLBACK_LANG) return own;
  try {
    const reply = await fetch(own, { method: 'HEAD', cache: 'no-store' });
    if (reply.ok) return own;
  } catch (e) { /* unreachable: English */ }
  return _qlHelpPageUrl(QL_HELP_FALLBACK_LANG);
}

function _qlOverlay(id) {
  return document.getElementById(id);
}

function _qlShowOverlay(id, focusId) {
  const overlay = _qlOverlay(id);
  if (!overlay) return false;
  if (!_qlOverlayStack.length) _qlOverlayReturnFocus = document.activeElement;
  _qlOverlayStack = _qlOverlayStack.filter((open) => open !== id);
  _qlOverlayStack.push(id);
  overlay.style.zIndex = String(QL_OVERLAY_Z + _qlOverlayStack.length - 1);
  overlay.hidden = false;
  // The focus leaves the canvas, so the editor's keys do not act on the design behind the dialog.
  const focus = document.getElementById(focusId);
  if (focus) focus.focus();
  return true;
}

function _qlHideOverlay(id) {
  const overlay = _qlOverlay(id);
  if (overlay) overlay.hidden = true;
  // Keys pressed in a hidden help page would reach nothing of the editor: the focus comes back to it.
  if (overlay && overlay.contains(document.activeElement)) {
    document.activeElement.blur();
    window.focus();
  }
  _qlOverlayStack = _qlOverlayStack.filter((open) => open !== id);
  if (!_qlOverlayStack.length) {
    const back = _qlOverlayReturnFocus;
    _qlOverlayReturnFocus = null;
    if (back && back.isConnected && typeof back.focus === 'function') back.focus();
  }
}

function _qlOverlayOpen(id) {
  const overlay = _qlOverlay(id);
  return Boolean(overlay && !overlay.hidden);
}

// ---- Help viewer ----

// The viewer shows the help page in a frame of an origin of its own (sandboxed, with script), which can
// neither reach the editor nor load anything: the page is fetched here and handed to the frame whole,
// its style sheets and pictures put inside it. The frame's own small script (_qlHelpFrameScript) takes
// the editor's theme from the page it is given and later by message, and tells the editor the keys that
// close the viewer or open the shortcuts (the editor does not see keys pressed inside the frame).

// The viewer's frame, made under the dialog's head the first time help opens.
function _qlHelpFrame() {
  let frame = document.getElementById('help-iframe');
  const card = document.querySelector('#help-overlay .ql-help-card');
  if (frame || !card) return frame;
  frame = document.createElement('iframe');
  frame.id = 'help-iframe';
  frame.className = 'ql-help-frame';
  frame.setAttribute('sandbox', 'allow-scripts');
  frame.setAttribute('data-i18n-title', 'help.title');
  frame.title = t('help.title');
  card.appendChild(frame);
  return frame;
}

function _qlHelpTheme() {
  return document.documentElement.classList.contains('theme-light') ? 'light' : 'dark';
}

// Runs inside the help frame (its text is written into the page the frame is given, the same text every
// time: the page's content policy admits it by its hash, which the build takes, cmake/start_page.mjs). The
// page comes with the editor's theme already on its root.
function _qlHelpFrameScript() {
  var root = document.documentElement;
  window.addEventListener('message', function (e) {
    if (e.source === window.parent && e.data && (e.data.qlHelpTheme === 'light' || e.data.qlHelpTheme === 'dark'))
      root.classList.toggle('light', e.data.qlHelpTheme === 'light');
  });
  // The page's links lead within it; its address (about:srcdoc) is no base a link could be read against.
  document.addEventListener('click', function (e) {
    var link = e.target.closest && e.target.closest('a[href^="#"]');
    if (!link) return;
    e.preventDefault();
    var to = document.getElementById(decodeURIComponent(link.getAttribute('href').slice(1)));
    if (to) to.scrollIntoView();
  });
  window.addEventListener('keydown', function (e) {
    if (e.key !== 'Escape' && e.key !== 'F1') return;
    e.preventDefault();
    window.parent.postMessage({ qlHelpKey: { key: e.key, ctrlKey: e.ctrlKey, altKey: e.altKey, metaKey: e.metaKey,
      shiftKey: e.shiftKey, repeat: e.repeat } }, '*');
  }, true);
}

function _qlFetchOk(url, as) {
  return fetch(url, { cache: 'no-store' }).then(function (reply) {
    if (!reply.ok) throw new Error(url + ' answered ' + reply.status);
    return reply[as]();
  });
}

function _qlDataUrl(blob) {
  return new Promise(function (resolve, reject) {
    const reader = new FileReader();
    reader.onload = function () { resolve(String(reader.result)); };
    reader.onerror = function () { reject(reader.error); };
    reader.readAsDataURL(blob);
  });
}

// The help page at `url` as the frame is given it: read in an inert document, its scripts dropped, its
// style sheets and pictures put inside it, the frame's script added.
async function _qlHelpDocument(url, theme) {
  const doc = new DOMParser().parseFromString(await _qlFetchOk(url, 'text'), 'text/html');
  const base = new URL(url, location.href);
  const address = function (node, attribute) { return new URL(node.getAttribute(attribute), base).href; };
  doc.querySelectorAll('script').forEach(function (node) { node.remove(); });
  await Promise.all(Array.from(doc.querySelectorAll('link[rel~="stylesheet"][href]'), async function (link) {
    const style = doc.createElement('style');
    style.textContent = await _qlFetchOk(address(link, 'href'), 'text');
    link.replaceWith(style);
  }));
  await Promise.all(Array.from(doc.querySelectorAll('img[src]'), async function (img) {
    img.setAttribute('src', await _qlDataUrl(await _qlFetchOk(address(img, 'src'), 'blob')));
  }));
  doc.documentElement.classList.toggle('light', theme === 'light');
  const script = doc.createElement('script');
  script.textContent = '(' + _qlHelpFrameScript.toString() + ')();';
  doc.head.appendChild(script);
  return '<!DOCTYPE html>\n' + doc.documentElement.outerHTML;
}

// The viewer's page changes only when it differs, so an open page keeps its scroll position.
async function _qlSetHelpPage(url) {
  const frame = _qlHelpFrame();
  if (!frame || frame.getAttribute('data-page') === url) return;
  frame.setAttribute('data-page', url);
  try {
    const html = await _qlHelpDocument(url, _qlHelpTheme());
    if (frame.getAttribute('data-page') === url) frame.srcdoc = html;
  } catch (e) {
    frame.removeAttribute('data-page');
    _qlReportFailure('help page', e);
  }
}

// A page kept loaded follows a later switch of the editor's theme.
function _qlHelpPageTheme() {
  const frame = document.getElementById('help-iframe');
  if (frame && frame.contentWindow) frame.contentWindow.postMessage({ qlHelpTheme: _qlHelpTheme() }, '*');
}

async function openHelp() {
  const url = await _qlHelpPageFor(I18n.lang);
  _qlSetHelpPage(url);
  _qlHelpPageTheme();
  _qlShowOverlay('help-overlay', 'help-close');
}

function closeHelp() {
  _qlHideOverlay('help-overlay');
}

// A loaded help page follows a change of language (with the same fallback as when it opens).
window.addEventListener('ql-langchange', async (ev) => {
  const frame = document.getElementById('help-iframe');
  if (!frame || !frame.getAttribute('data-page')) return;
  _qlSetHelpPage(await _qlHelpPageFor(ev.detail || I18n.lang));
});

// ---- Shortcuts reference ----

function _qlKeyCap(token) {
  if (Object.prototype.hasOwnProperty.call(QL_SHORTCUT_GESTURES, token)) {
    const word = document.createElement('span');
    word.className = 'ql-kbd-gesture';
    word.textContent = t(QL_SHORTCUT_GESTURES[token]);
    return word;
  }
  const cap = document.createElement('kbd');
  cap.className = 'ql-kbd';
  if (Object.prototype.hasOwnProperty.call(QL_SHORTCUT_MODIFIERS, token)) cap.textContent = t(QL_SHORTCUT_MODIFIERS[token]);
  else cap.textContent = Object.prototype.hasOwnProperty.call(_KBD_LABEL, token) ? _KBD_LABEL[token] : token;
  return cap;
}

// One combination, kept on one line (an alternative may go to the next).
function _qlKeyCombo(tokens, into) {
  const combo = document.createElement('span');
  combo.className = 'ql-combo';
  tokens.forEach((token, i) => {
    if (i) combo.append('+');
    combo.appendChild(_qlKeyCap(token));
  });
  into.appendChild(combo);
}

function renderShortcutsModal() {
  const body = document.getElementById('shortcuts-body');
  if (!body) return;
  body.textContent = '';
  for (const section of SHORTCUTS_SECTIONS) {
    const items = section.items;
    if (!items.length) continue;
    const block = document.createElement('section');
    block.className = 'ql-shortcuts-section';
    block.dataset.section = section.id;
    const head = document.createElement('h3');
    const icon = document.createElement('i');
    icon.className = 'ph ' + section.icon;
    const title = document.createElement('span');
    title.textContent = t(section.titleKey);
    head.append(icon, title);
    block.appendChild(head);
    for (const item of items) {
      const row = document.createElement('div');
      row.className = 'ql-shortcut-row';
      row.dataset.desc = item.desc;
      const keys = document.createElement('div');
      keys.className = 'ql-shortcut-keys';
      _qlKeyCombo(item.keys, keys);
      if (item.alt) {
        keys.append(' / ');
        _qlKeyCombo(item.alt, keys);
      }
      const desc = document.createElement('div');
      desc.className = 'ql-shortcut-desc';
      desc.textContent = t(item.desc);
      row.append(keys, desc);
      block.appendChild(row);
    }
    body.appendChild(block);
  }
}

function openShortcuts() {
  renderShortcutsModal();
  _qlShowOverlay('shortcuts-overlay', 'shortcuts-close');
}

function closeShortcuts() {
  _qlHideOverlay('shortcuts-overlay');
}

// ---- About ----

function openAbout() {
  const source = document.getElementById('quorlin-version');
  const out = document.getElementById('about-version');
  if (out) {
    out.textContent = source ? source.textContent : '';
    out.classList.toggle('debug-version', Boolean(source && source.classList.contains('debug-version')));
  }
  _qlShowOverlay('about-overlay', 'about-close');
}

function closeAbout() {
  _qlHideOverlay('about-overlay');
}

// ---- Keys, backdrops ----

var _QL_OVERLAY_CLOSE = { 'help-overlay': closeHelp, 'shortcuts-overlay': closeShortcuts, 'about-overlay': closeAbout };

// F1 opens or closes the shortcuts reference anywhere; Escape closes the overlay on top. Both are kept from
// every other handler (the canvas would otherwise take Escape for itself).
function _qlOverlayKey(ev) {
  const plain = !ev.ctrlKey && !ev.altKey && !ev.metaKey && !ev.shiftKey;
  if (ev.key === 'F1' && plain) {
    ev.preventDefault();
    ev.stopImmediatePropagation();
    if (ev.repeat) return;
    if (_qlOverlayOpen('shortcuts-overlay')) closeShortcuts();
    else openShortcuts();
    return;
  }
  if (ev.key !== 'Escape' || !_qlOverlayStack.length) return;
  ev.preventDefault();
  ev.stopImmediatePropagation();
  _QL_OVERLAY_CLOSE[_qlOverlayStack[_qlOverlayStack.length - 1]]();
}

window.addEventListener('keydown', _qlOverlayKey, true);

// The overlays' markup is a fragment that start-up inserts later: presses are followed on the document.
document.addEventListener('mousedown', (ev) => {
  const id = ev.target && ev.target.id;
  if (Object.prototype.hasOwnProperty.call(_QL_OVERLAY_CLOSE, id) && _qlOverlayStack.includes(id)) _QL_OVERLAY_CLOSE[id]();
});

// Keys pressed inside the help page, which the frame tells, reach the same handler; nothing else the
// frame sends is taken.
window.addEventListener('message', (ev) => {
  const frame = document.getElementById('help-iframe');
  const key = ev.data && ev.data.qlHelpKey;
  if (!frame || ev.source !== frame.contentWindow || !key || typeof key.key !== 'string') return;
  _qlOverlayKey({ key: key.key, ctrlKey: !!key.ctrlKey, altKey: !!key.altKey, metaKey: !!key.metaKey,
    shiftKey: !!key.shiftKey, repeat: !!key.repeat, preventDefault() {}, stopImmediatePropagation() {} });
});

Object.assign(window, { openHelp, closeHelp, openShortcuts, closeShortcuts, renderShortcutsModal, openAbout,
  closeAbout, _qlHelpPageFor, _qlHelpPageUrl, _qlOverlayOpen });
})();
