// Group behaviour of toggle buttons and accordions when they are clicked on the design canvas.
// Provides: _handleToggleBtnClick, toggleAccordion
// Needs: _ancestorIds, _findElement, _qlCallIfDefined, _qlNoteSelection, _setDirty, elements, setElementProp,
//   saveHistoryState, selectedIds
// Calls: _accordionClosedHeight, _selectForKeyboard, sendToPB
(function () {
// The checked state is saved with the project, so a change marks it dirty (no undo step).
function _handleToggleBtnClick(id, event) {
  const el = _findElement(id);
  if (!el) return;
  if (event && (event.ctrlKey || event.metaKey || event.shiftKey)) {
    const at = selectedIds.indexOf(id);
    if (at !== -1) selectedIds.splice(at, 1);
    else selectedIds.push(id);
  } else {
    if (selectedIds.length === 1 && selectedIds[0] === id) return;
    elements.forEach(function (other) {
      if (other.type === 'toggle-btn' && (!el.name || other.name === el.name) && other.checked) {
        setElementProp(other, 'checked', false);
        _setDirty();
      }
    });
    selectedIds = [id];
    if (!el.checked) {
      setElementProp(el, 'checked', true);
      _setDirty();
    }
  }
  _qlNoteSelection();
}

function _accordionHeights(wrapper, el) {
  const body = parseFloat(el.bodyHeight);
  return { header: _accordionClosedHeight(wrapper), body: isNaN(body) ? 100 : body };
}

// Opens or closes one accordion; opening one of a named group closes the others.
function _animateAccordion(el, open) {
  const wrapper = document.getElementById('wrap-' + el.id);
  if (!wrapper) return;
  const h = _accordionHeights(wrapper, el);
  const body = wrapper.querySelector('.acc-body');
  const chevron = wrapper.querySelector('.acc-chevron');
  wrapper.classList.add('accordion-animatable');
  wrapper.style.height = (open ? h.header + h.body : h.header) + 'px';
  if (body) {
    body.style.maxHeight = (open ? h.body : 0) + 'px';
    body.classList.toggle('acc-body-open', open);
  }
  if (chevron) chevron.classList.toggle('acc-open', open);
  setTimeout(function () { wrapper.classList.remove('accordion-animatable'); }, 400);
}

function toggleAccordion(id) {
  saveHistoryState();
  const el = _findElement(id);
  if (!el) return;
  const disabled = el.disabled || _ancestorIds(id).some(function (a) {
    const ancestor = _findElement(a);
    return ancestor && ancestor.disabled;
  });
  if (disabled) return;
  if (el.noToggle && el.checked) {
    _selectForKeyboard(id);
    return;
  }
  // The accordion animates itself on the page: its drawing is not made again meanwhile.
  setElementProp(el, 'checked', !el.checked, 'page');
  if (el.checked && el.name) {
    elements.forEach(function (other) {
      if (other !== el && other.type === 'accordion' && other.name === el.name && other.checked) {
        setElementProp(other, 'checked', false, 'page');
        _animateAccordion(other, false);
      }
    });
  }
  _animateAccordion(el, el.checked);
  _selectForKeyboard(id);
  if (typeof window.sendToPB === 'function') window.sendToPB(id, 'click', el.checked ? '0' : '1');
}

Object.assign(window, { _handleToggleBtnClick });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  toggleAccordion: { get: () => toggleAccordion, set: (v) => { toggleAccordion = v; }, enumerable: true, configurable: true },
});
})();
