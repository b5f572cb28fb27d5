// What a paste or a drop brings into editable text of the page (in-place text editing on the canvas, a
// flow group's title, any other `contenteditable`). The browser's own insertion would make the foreign
// markup live in the document before anything could clean it (a frame loads from the page's own origin,
// a picture is fetched), so the page takes the insertion itself, at the moment the data arrives: a region
// marked `data-ql-rich-text` gets the markup as the rich-text sanitizer keeps it, any other the plain text
// alone. Inputs and text areas take plain text by nature and are left to the browser. A drag of the page's
// own (a component, a tree row) carries no text for an editable region and inserts nothing there; the
// handlers that take it further up still get it.
// Provides: _qlPastedMarkup
// Calls: _sanitizeRichText
(function () {
// The insertions that carry data from outside the page; whatever reaches the browser's own insertion by
// a way not taken below is refused rather than let in unclean.
var _QL_FOREIGN_INPUT = /^insertFrom/;

// The editable region `node` lies in, or null. An input or a text area is not one: it takes text only.
function _qlEditableRegion(node) {
  const el = node && node.nodeType === 1 ? node : node && node.parentElement;
  if (!el || !el.isContentEditable) return null;
  let region = el;
  while (region.parentElement && region.parentElement.isContentEditable) region = region.parentElement;
  return region;
}

// Pasted markup as the rich-text sanitizer keeps it, with the look it had where it was copied taken off
// (the browser writes every colour, weight and size of the copied page into it): the text takes the look
// of the text it goes into, and keeps its emphasis and its line breaks.
function _qlPlainLook(html) {
  const template = document.createElement('template');
  template.innerHTML = _sanitizeRichText(html);
  const nodes = Array.prototype.slice.call(template.content.querySelectorAll('*'));
  nodes.reverse().forEach(function (node) {
    node.removeAttribute('style');
    const name = node.nodeName;
    if (name !== 'SPAN' && name !== 'DIV' && name !== 'P') return;
    // A block ends its line, unless nothing follows it.
    if (name !== 'SPAN' && node.nextSibling) node.after(document.createElement('br'));
    node.replaceWith.apply(node, Array.prototype.slice.call(node.childNodes));
  });
  return template.innerHTML;
}

// The markup or text the transfer holds as `region` may take it: {html} or {text}, or null.
function _qlPastedMarkup(region, transfer) {
  if (!region || !transfer) return null;
  const html = region.hasAttribute('data-ql-rich-text') ? transfer.getData('text/html') : '';
  const markup = html ? _qlPlainLook(html) : '';
  if (/<[a-z]/i.test(markup)) return { html: markup };
  let text = transfer.getData('text/plain');
  if (!text && markup) {
    const holder = document.createElement('template');
    holder.innerHTML = markup;
    text = holder.content.textContent;
  }
  return text ? { text: text } : null;
}

// Text is typed in as the browser types it (one step of the region's own undo). Markup is put in as the
// sanitizer left it: the browser's own insertion of markup would wrap it in the styles it has outside the
// region (black, normal weight), which the text would then keep.
function _qlInsert(clean) {
  if (!clean) return;
  if (clean.text !== undefined) {
    document.execCommand('insertText', false, clean.text);
    return;
  }
  const selection = window.getSelection();
  if (!selection.rangeCount) return;
  const range = selection.getRangeAt(0);
  range.deleteContents();
  const fragment = range.createContextualFragment(clean.html);
  const last = fragment.lastChild;
  range.insertNode(fragment);
  if (last) {
    range.setStartAfter(last);
    range.collapse(true);
    selection.removeAllRanges();
    selection.addRange(range);
  }
}

document.addEventListener('paste', function (e) {
  const region = _qlEditableRegion(e.target);
  if (!region) return;
  e.preventDefault();
  _qlInsert(_qlPastedMarkup(region, e.clipboardData));
}, true);

// Taking the drag over a region makes the browser hand the drop to the page instead of inserting it.
document.addEventListener('dragover', function (e) {
  if (_qlEditableRegion(e.target)) e.preventDefault();
}, true);

document.addEventListener('drop', function (e) {
  const region = _qlEditableRegion(e.target);
  if (!region) return;
  e.preventDefault();
  const transfer = e.dataTransfer;
  if (!transfer || Array.prototype.indexOf.call(transfer.types || [], 'application/json') !== -1) return;
  const at = document.caretRangeFromPoint ? document.caretRangeFromPoint(e.clientX, e.clientY) : null;
  if (!at || !region.contains(at.startContainer)) return;
  const selection = window.getSelection();
  selection.removeAllRanges();
  selection.addRange(at);
  _qlInsert(_qlPastedMarkup(region, transfer));
}, true);

document.addEventListener('beforeinput', function (e) {
  if (_QL_FOREIGN_INPUT.test(e.inputType || '') && _qlEditableRegion(e.target)) e.preventDefault();
}, true);

Object.assign(window, { _qlPastedMarkup });
})();
