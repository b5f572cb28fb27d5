// The canvas panel's helpers that sit next to the settings: size-limit pin buttons, custom padding
// and gap values, and the conversion between CSS and display pixels.
// Provides: pinCanvasSize, toggleCanvasLimit, updateCanvasLimitBtn, handleCanvasCustomSelect,
//   handleCanvasCustomInput, syncCanvasCustomInput, getDPR, cssToDisplay, displayToCss
// Needs: _qlSetCanvas, _setShown, applyCanvasSettings, canvasSettings, CANVAS_GAP_CSS, CANVAS_PADDING_CSS,
//   saveHistoryState, t
(function () {
var _CANVAS_LIMIT_INPUTS = {
  minW: 'input-canvas-min-w', minH: 'input-canvas-min-h', maxW: 'input-canvas-max-w', maxH: 'input-canvas-max-h',
};

function _fireChange(input) {
  input.dispatchEvent(new Event('change', { bubbles: true }));
}

// Writes the canvas's rendered size into the limit field; the field's change listener stores it.
function pinCanvasSize(prop, axis) {
  const input = document.getElementById(_CANVAS_LIMIT_INPUTS[prop]);
  const canvas = document.getElementById('canvas');
  if (!input || !canvas) return;
  input.value = Math.round(axis === 'H' ? canvas.offsetHeight : canvas.offsetWidth);
  _fireChange(input);
}

function toggleCanvasLimit(prop, axis) {
  const input = document.getElementById(_CANVAS_LIMIT_INPUTS[prop]);
  if (!input) return;
  if (parseInt(input.value, 10) > 0) {
    input.value = '';
    _fireChange(input);
  } else {
    pinCanvasSize(prop, axis);
  }
}

function updateCanvasLimitBtn(prop) {
  const button = document.getElementById('pin-' + prop);
  if (!button) return;
  const set = canvasSettings[prop] > 0;
  // Written only when it changes: a button written again lays the panel out again.
  const icon = set ? 'ph-x' : 'ph-push-pin';
  if (button.getAttribute('data-icon') !== icon || !button.firstElementChild) {
    button.setAttribute('data-icon', icon);
    button.innerHTML = '<i class="ph ' + icon + '"></i>';
  }
  let title;
  if (set) {
    title = t('inspector.tooltips.deleteLimit');
  } else {
    const key = button.getAttribute('data-i18n-title');
    const text = key ? t(key) : '';
    title = text && text !== key ? text : 'Usar valor actual del lienzo';
  }
  if (button.title !== title) button.title = title;
}

function _canvasCustomProp(select) {
  return String(select.id || '').replace('input-canvas-', '').replace('-custom', '');
}

// The length the canvas has now for padding or gap, as the custom field shows it: a custom one as typed,
// a preset in pixels ("p-4" is "16px").
function _canvasCustomShown(prop, prefix) {
  const value = String(canvasSettings[prop] || '');
  const m = new RegExp('^' + prefix + '\\[(.*)\\]$').exec(value);
  if (m) return m[1];
  const css = String((prop === 'gap' ? CANVAS_GAP_CSS : CANVAS_PADDING_CSS)[value] || '');
  const rem = /^(\d*\.?\d+)rem$/.exec(css);
  return rem ? Number(rem[1]) * 16 + 'px' : css;
}

// "Custom" only shows the field, holding what the canvas has: Enter or leaving it commits what it shows
// (editor/inspector/canvas-form.js), so the form never shows a length the canvas does not have.
function handleCanvasCustomSelect(select, customInputId, prefix) {
  const input = document.getElementById(customInputId);
  if (select.value === '__custom__') {
    if (input) {
      _setShown(input, true);
      input.value = _canvasCustomShown(_canvasCustomProp(select), prefix || '');
      if (prefix) input.setAttribute('data-prefix', prefix);
      input.focus();
    }
    return;
  }
  _setShown(input, false);
  saveHistoryState();
  _qlSetCanvas(_canvasCustomProp(select), select.value);
  applyCanvasSettings();
}

function handleCanvasCustomInput(input, propName) {
  const value = String(input.value || '').trim();
  if (!value) return;
  saveHistoryState();
  _qlSetCanvas(propName, (input.getAttribute('data-prefix') || '') + '[' + value + ']');
  applyCanvasSettings();
}

function syncCanvasCustomInput(prop, prefix, selectId, customInputId) {
  const select = document.getElementById(selectId);
  const input = document.getElementById(customInputId);
  const value = String(canvasSettings[prop] || '');
  const m = new RegExp('^' + prefix + '\\[(.*)\\]$').exec(value);
  if (m) {
    if (select && select.value !== '__custom__') select.value = '__custom__';
    if (input) {
      if (input.value !== m[1]) input.value = m[1];
      _setShown(input, true);
      if (input.getAttribute('data-prefix') !== prefix) input.setAttribute('data-prefix', prefix);
    }
  } else {
    if (select && select.value !== value) select.value = value;
    _setShown(input, false);
  }
}

function getDPR() {
  return window.devicePixelRatio || 1;
}

function cssToDisplay(px) {
  return Math.round(px * getDPR());
}

function displayToCss(px) {
  return Math.round(px / getDPR());
}

Object.assign(window, { pinCanvasSize, toggleCanvasLimit, updateCanvasLimitBtn, handleCanvasCustomSelect,
  handleCanvasCustomInput, syncCanvasCustomInput, getDPR, cssToDisplay, displayToCss });
})();
