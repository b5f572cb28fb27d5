// Showing and hiding page regions that the model drives.
// Provides: _setShown, _isShown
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

Object.assign(window, { _setShown, _isShown });
})();
