// Notices: coloured toasts in "toast-container", a centred advisory, and the modal "working" overlay
// that holds off the pointer while a save runs. Messages are always shown as text, never as markup.
// Provides: showToast, showUpdateAlert, _lastToastDismiss
// Needs: t
// Calls: escapeHtml, pb_alert
(function () {
var _lastToastDismiss = null;

var QL_TOAST_STYLES = {
  error: { cls: 'ql-toast-error', icon: 'ph-warning' },
  warning: { cls: 'ql-toast-warning', icon: 'ph-warning' },
  info: { cls: 'ql-toast-info', icon: 'ph-info' },
  success: { cls: 'ql-toast-success', icon: 'ph-check-circle' },
};

// The overlay stays in sight at least this long, so that a quick save does not flash; once its work
// has ended it takes no more input, however long it stays.
var QL_OVERLAY_MIN_MS = 600;
// How long it takes to fade once its time is up.
var QL_OVERLAY_FADE_MS = 200;

function _qlToastBlock(message, type, extraClass) {
  const style = QL_TOAST_STYLES[type] || QL_TOAST_STYLES.success;
  const block = document.createElement('div');
  block.className = 'ql-toast ' + style.cls + (extraClass ? ' ' + extraClass : '');
  block.setAttribute('role', type === 'error' || type === 'warning' ? 'alert' : 'status');
  block.innerHTML = '<i class="ph ' + style.icon + ' ql-toast-icon" aria-hidden="true"></i>' +
    '<span class="ql-toast-text">' + escapeHtml(message) + '</span>';
  return block;
}

function _qlToastContainer() {
  let box = document.getElementById('toast-container');
  if (!box) {
    box = document.createElement('div');
    box.id = 'toast-container';
    document.body.appendChild(box);
  }
  return box;
}

// A remover that runs once and forgets itself as the latest dismiss.
function _qlOnce(remove) {
  let done = false;
  const dismiss = () => {
    if (done) return;
    done = true;
    if (_lastToastDismiss === dismiss) _lastToastDismiss = null;
    remove();
  };
  return dismiss;
}

// Working overlays may overlap (two saves in a row): the body's own pointer setting is remembered
// when the first appears and given back when the work of the last one has ended, never a "none" left
// by another overlay.
var _qlOverlays = { busy: 0, bodyPointer: '' };

function _qlShowWorkingOverlay(message) {
  const overlay = document.createElement('div');
  overlay.className = 'ql-working-overlay';
  overlay.setAttribute('role', 'alertdialog');
  overlay.setAttribute('aria-busy', 'true');
  overlay.innerHTML = '<div class="ql-working-box"><div class="ql-spinner" aria-hidden="true"></div>' +
    '<div class="ql-working-text">' + escapeHtml(message) + '</div></div>';
  document.body.appendChild(overlay);
  if (_qlOverlays.busy === 0) _qlOverlays.bodyPointer = document.body.style.pointerEvents;
  _qlOverlays.busy++;
  document.body.style.pointerEvents = 'none';
  const shownAt = Date.now();

  // The work has ended: from now on every press and click reaches what lies under the overlay, also
  // the release of a press made while it was busy. It only stays in sight until its time is up.
  return _qlOnce(() => {
    overlay.classList.add('ql-working-done');
    overlay.setAttribute('aria-busy', 'false');
    _qlOverlays.busy--;
    if (_qlOverlays.busy === 0) document.body.style.pointerEvents = _qlOverlays.bodyPointer;
    setTimeout(() => {
      overlay.classList.add('ql-working-fading');
      setTimeout(() => overlay.remove(), QL_OVERLAY_FADE_MS);
    }, Math.max(0, QL_OVERLAY_MIN_MS - (Date.now() - shownAt)));
  });
}

function showToast(message, type = 'error', duration = 3000, options = {}) {
  const opts = options || {};
  let dismiss;
  if (opts.centered) {
    dismiss = _qlShowWorkingOverlay(message);
  } else if (opts.center) {
    const block = _qlToastBlock(message, type, 'ql-toast-center');
    document.body.appendChild(block);
    dismiss = _qlOnce(() => block.remove());
    if (duration > 0) setTimeout(dismiss, duration);
  } else {
    const block = _qlToastBlock(message, type);
    _qlToastContainer().appendChild(block);
    dismiss = _qlOnce(() => block.remove());
    if (duration > 0) setTimeout(dismiss, duration);
  }
  _lastToastDismiss = dismiss;
  return dismiss;
}

// Called by the host's update check.
function showUpdateAlert(version, url) {
  const message = t('toast.updateAvailable', { version, url });
  if (typeof window.pb_alert === 'function') window.pb_alert(message, 'info', 9000, true);
  else showToast(message, 'info', 9000);
}

Object.assign(window, { showUpdateAlert });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  showToast: { get: () => showToast, set: (v) => { showToast = v; }, enumerable: true, configurable: true },
  _lastToastDismiss: { get: () => _lastToastDismiss, set: (v) => { _lastToastDismiss = v; }, enumerable: true, configurable: true },
});
})();
