// Page zoom controls of the canvas header: the indicator "zoom-value", the drop-down of fixed factors
// "zoom-dropdown", Ctrl + keypad keys and Ctrl + wheel. The host zooms the whole web view and reports the
// result through _onZoomChange. The web view does not zoom on Ctrl + wheel by itself: the page turns the
// wheel into zoom steps.
// Provides: currentZoom, ZOOM_MIN, ZOOM_MAX, ZOOM_STEP, QL_ZOOM_FACTORS, setZoomLevel, setZoomFactor,
//   updateZoomIndicator, buildZoomDropdown, installZoomListeners, _onZoomChange, _qlWheelZoomStep
// Needs: _qlSendToHost
(function () {
var currentZoom = 1.0;
var ZOOM_MIN = 0.25;
var ZOOM_MAX = 3.0;
var ZOOM_STEP = 0.1;
var QL_ZOOM_FACTORS = [0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0];

function _qlZoomInRange(z) {
  return typeof z === 'number' && Number.isFinite(z) && z >= ZOOM_MIN && z <= ZOOM_MAX;
}

function updateZoomIndicator() {
  // The host's reports repeat the zoom: the same text is not written again (it would lay the header out).
  const out = document.getElementById('zoom-value');
  const text = Math.round(currentZoom * 100) + '%';
  if (out && out.textContent !== text) out.textContent = text;
  for (const item of document.querySelectorAll('#zoom-dropdown .zoom-option')) {
    item.classList.toggle('active', Math.abs(Number(item.dataset.zoom) - currentZoom) < 0.001);
  }
}

// The zoom the page last asked the host for, until the host reports it (or QL_ZOOM_ANSWER_MS pass): a
// report that left the host before it applied the change (an answer to an earlier question, its poll)
// arrives after the page moved on, and must not take the page back.
var _qlZoomAsked = null;
var QL_ZOOM_ANSWER_MS = 1000;

function _qlApplyZoom(z) {
  currentZoom = Math.round(Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, z)) * 100) / 100;
  _qlZoomAsked = { zoom: currentZoom, until: Date.now() + QL_ZOOM_ANSWER_MS };
  _qlSendToHost('zoom', currentZoom.toFixed(2), true);
  updateZoomIndicator();
}

function setZoomLevel(delta, reset = false) {
  _qlApplyZoom(reset ? 1.0 : currentZoom + Number(delta || 0));
}

function setZoomFactor(factor) {
  _qlApplyZoom(Number(factor));
  _qlZoomDropdown(false);
}

// The host's report of the web view's zoom; values outside the page's range are not ours to show, nor
// reports older than the zoom the page is waiting for.
function _onZoomChange(zoom) {
  const z = typeof zoom === 'number' ? zoom : parseFloat(zoom);
  if (!_qlZoomInRange(z)) return;
  if (_qlZoomAsked) {
    const theOne = Math.abs(z - _qlZoomAsked.zoom) < 0.005;
    if (!theOne && Date.now() < _qlZoomAsked.until) return;
    _qlZoomAsked = null;
  }
  currentZoom = z;
  updateZoomIndicator();
}

function buildZoomDropdown() {
  const list = document.getElementById('zoom-dropdown');
  if (!list) return;
  list.textContent = '';
  for (const factor of QL_ZOOM_FACTORS) {
    const item = document.createElement('button');
    item.type = 'button';
    item.className = 'zoom-option';
    item.dataset.zoom = factor.toFixed(2);
    item.textContent = Math.round(factor * 100) + '%';
    item.addEventListener('click', (e) => {
      e.stopPropagation();
      setZoomFactor(factor);
    });
    list.appendChild(item);
  }
  updateZoomIndicator();
}

// The list is placed fixed under the control, so the header strip's overflow cannot clip it.
function _qlZoomDropdown(open) {
  const box = document.getElementById('zoom-container');
  const list = document.getElementById('zoom-dropdown');
  if (!box || !list) return;
  if (open) {
    const r = box.getBoundingClientRect();
    list.style.position = 'fixed';
    list.style.left = Math.round(r.left) + 'px';
    list.style.top = Math.round(r.bottom) + 'px';
    list.hidden = false;
  } else {
    list.hidden = true;
  }
}

var _qlZoomListenersInstalled = false;

function installZoomListeners() {
  if (_qlZoomListenersInstalled) return;
  _qlZoomListenersInstalled = true;
  const box = document.getElementById('zoom-container');
  if (box) {
    box.addEventListener('mouseenter', () => _qlZoomDropdown(true));
    box.addEventListener('mouseleave', () => _qlZoomDropdown(false));
  }
  document.addEventListener('keydown', (e) => {
    if (!e.ctrlKey) return;
    if (e.code === 'NumpadAdd') {
      e.preventDefault();
      setZoomLevel(ZOOM_STEP);
    } else if (e.code === 'NumpadSubtract') {
      e.preventDefault();
      setZoomLevel(-ZOOM_STEP);
    } else if (e.code === 'Digit0' || e.code === 'Numpad0' || e.key === '0') {
      e.preventDefault();
      setZoomLevel(0, true);
    }
    _qlSendToHost('get_zoom', '', true);
  });
  // Ctrl + wheel zooms, unless what lies under the pointer took the wheel for itself (the flow view zooms
  // its graph, the timeline its lanes). Ctrl + Shift belongs to the timeline.
  const wheel = { sum: 0 };
  window.addEventListener('wheel', (e) => {
    if (!e.ctrlKey || e.shiftKey || e.defaultPrevented) return;
    e.preventDefault();
    const step = _qlWheelZoomStep(wheel, e.deltaY, e.deltaMode);
    if (step) setZoomLevel(step * ZOOM_STEP);
  }, { passive: false });
}

// One zoom step per wheel notch: +1 to zoom in (the wheel turned away from the user), -1 out, 0 while a
// smooth wheel's small movements have not yet made up half a notch (they add up in `state`).
var QL_WHEEL_NOTCH_PX = 100;
function _qlWheelZoomStep(state, deltaY, deltaMode) {
  const d = Number(deltaY) || 0;
  if (!d) return 0;
  if (deltaMode) {
    state.sum = 0;
    return d < 0 ? 1 : -1;
  }
  if (state.sum && Math.sign(state.sum) !== Math.sign(d)) state.sum = 0;
  state.sum += d;
  if (Math.abs(state.sum) < QL_WHEEL_NOTCH_PX / 2) return 0;
  const step = state.sum < 0 ? 1 : -1;
  state.sum = 0;
  return step;
}

Object.assign(window, { ZOOM_MIN, ZOOM_MAX, ZOOM_STEP, QL_ZOOM_FACTORS, setZoomLevel, setZoomFactor,
  updateZoomIndicator, buildZoomDropdown, installZoomListeners, _qlWheelZoomStep });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  currentZoom: { get: () => currentZoom, set: (v) => { currentZoom = v; }, enumerable: true, configurable: true },
  _onZoomChange: { get: () => _onZoomChange, set: (v) => { _onZoomChange = v; }, enumerable: true, configurable: true },
});
})();
