// Showing and hiding page regions that the model drives, and writing their texts.
// Provides: _setShown, _isShown, _setText, _setMarkup
(function () {
// The skeleton hides regions with the hidden attribute, utility-class markup with the class
// "hidden"; both are set together so either kind of markup follows.
function _setShown(el, shown) {
  if (!el) return;
  if (el.hidden !== !shown) el.hidden = !shown;
  el.classList.toggle('hidden', !shown);
}

function _isShown(el) {
  return !!el && !el.hidden && !el.classList.contains('hidden');
}

// A node's text or markup is written only when it differs: the same text written again is still a change
// to the browser, which lays the node out and paints it again (a form filled again for another element
// of the same kind repainted the whole panel).
function _setText(el, text) {
  if (el && el.textContent !== text) el.textContent = text;
}

// Markup the browser reads back differently (quoting, entities) is written every time.
function _setMarkup(el, html) {
  if (el && el.innerHTML !== html) el.innerHTML = html;
}

Object.assign(window, { _setShown, _isShown, _setText, _setMarkup });
})();
