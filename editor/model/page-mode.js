// Page mode: containers that stand for pages of the designed program; the editor shows one page
// at a time and the header strip carries one button per page.
// Provides: activatePageMode, deactivatePageMode, renderPageModeButtons, selectPageModeContainer, _qlTakeInPages
// Needs: _findElement, _nextPageId, _qlSetFields, _setDirty, setElementProp, _setShown, activePageModeId, elements, escapeHtml,
//   selectElement
//
// These take no undo step, but pageMode, pageId and editorHidden are saved with the project, so
// each change marks it dirty.
(function () {
function activatePageMode(record) {
  if (!record) return;
  _qlSetFields(record, { pageMode: true, pageId: record.pageId || _nextPageId(), hidden: false, editorHidden: false });
  _setDirty();
  renderPageModeButtons();
}

function deactivatePageMode(record) {
  if (!record) return;
  _qlSetFields(record, { pageMode: false, pageId: null });
  if (activePageModeId === record.id) activePageModeId = null;
  _setDirty();
  renderPageModeButtons();
}

// `changed`: the ids of the records written, when only records were; the strip is then looked at only
// when one of them is, or was, a page container.
function renderPageModeButtons(changed) {
  const strip = document.getElementById('page-mode-buttons');
  if (!strip) return;
  if (Array.isArray(changed) && !changed.some(function (id) {
    const el = _findElement(id);
    return (el && el.pageMode === true) ||
      Array.prototype.some.call(strip.children, function (button) { return button.getAttribute('data-page-el') === id; });
  })) return;
  const pages = elements.filter(function (el) { return el.pageMode === true; });
  const markup = pages.map(function (el) {
    const active = el.id === activePageModeId;
    return '<button type="button" class="page-mode-btn px-2 py-0.5 rounded text-xs ' +
      (active ? 'bg-blue-600 text-white' : 'text-slate-300 hover:text-white') + '" data-page-el="' +
      escapeHtml(el.id) + '">' + escapeHtml(el.pageId || '') + '</button>';
  }).join('');
  // The strip is written only when its buttons change: writing it lays the header out again.
  if (strip._qlDrawn === markup && strip.childElementCount === pages.length) return;
  strip._qlDrawn = markup;
  _setShown(strip, pages.length > 0);
  strip.innerHTML = markup;
  if (!pages.length) return;
  strip.querySelectorAll('button[data-page-el]').forEach(function (button) {
    button.addEventListener('click', function () { selectPageModeContainer(button.getAttribute('data-page-el')); });
  });
}

function selectPageModeContainer(id) {
  const pages = elements.filter(function (el) { return el.pageMode === true; });
  if (id === activePageModeId) {
    activePageModeId = null;
    pages.forEach(function (el) { setElementProp(el, 'editorHidden', true); });
    _setDirty();
    renderPageModeButtons();
    return;
  }
  activePageModeId = id;
  pages.forEach(function (el) { setElementProp(el, 'editorHidden', el.id !== id); });
  _setDirty();
  selectElement(id);
  renderPageModeButtons();
}

// Page containers among records just added to the design (a duplicate, a paste, a custom component
// inserted): each gets a page id of its own, as a page made here would. With `show` the last of them
// becomes the page the editor shows (the others hidden, as its button does): a page brought in from
// another design, where it may have been hidden, is never left where nothing can show it.
function _qlTakeInPages(records, show) {
  const pages = records.filter(function (record) { return record && record.pageMode === true; });
  pages.forEach(function (page) {
    page.pageId = null;  // its copied id must not count as taken by itself
    _qlSetFields(page, { pageId: _nextPageId() });
  });
  if (!show || !pages.length) return;
  const shown = pages[pages.length - 1];
  activePageModeId = shown.id;
  elements.forEach(function (el) {
    if (el.pageMode !== true || el.editorHidden === (el.id !== shown.id)) return;
    _qlSetFields(el, { editorHidden: el.id !== shown.id });
  });
}

Object.assign(window, { activatePageMode, deactivatePageMode, renderPageModeButtons, selectPageModeContainer, _qlTakeInPages });
})();
