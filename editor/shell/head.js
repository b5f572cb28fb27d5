// First script of the page, run before anything is drawn: the light theme class from storage (no dark
// flash), and a question before any unload, so that nothing reloads the editor and loses the design.
// _twBlockerReady tells that the frame's styles are in place (libs.js): they come from a style sheet
// made at build time, so the page needs no cover while an engine starts.
// Provides: _twBlockerReady
(function () {
var _twBlockerReady = false;

(function () {
  try {
    // Through the prototype: naming a method on the storage object makes the web view look for an item
    // of that name first, loading the whole storage, which this early waits for its storage service. The
    // program answers this read from its own copy of the page's settings until the page needs the storage.
    if (Storage.prototype.getItem.call(localStorage, 'quorlin_editor_theme') === 'light') document.documentElement.classList.add('theme-light');
  } catch (e) { /* no storage: the dark theme */ }
  window.addEventListener('beforeunload', (e) => {
    e.preventDefault();
    e.returnValue = '';
  });
})();

// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  _twBlockerReady: { get: () => _twBlockerReady, set: (v) => { _twBlockerReady = v; }, enumerable: true, configurable: true },
});
})();
