// Project archives (".pqui" zips): the page asks, the host packs and unpacks (it owns the files and the
// dialogs) and answers through the six functions below. An export first saves the open project, so the
// zip holds what the user sees; an import that replaces the open project's unsaved edits asks first.
// Provides: exportProjectZip, importProjectZip, _onExportProjectZipStart, _onExportProjectZipDone,
//   _onExportProjectZipError, _onImportProjectZipStart, _onImportProjectZipProgress, _onImportProjectZipDone,
//   _onImportProjectZipError, _qlZipToastDismiss
// Needs: _isDirty, _loadProjectFromTemp, _pendingConfirmAction, _qlConfirmProject, _qlHasHost,
//   _qlSendToHost, _runPendingConfirm, currentProjectName, saveProject, showToast, t
(function () {
// The lasting notice between a Start and its Done or Error.
var _qlZipToastDismiss = null;

function _qlZipToast(key, vars) {
  _qlZipDismiss();
  _qlZipToastDismiss = showToast(t(key, vars), 'info', 0, { centered: true });
}

function _qlZipDismiss() {
  const dismiss = _qlZipToastDismiss;
  _qlZipToastDismiss = null;
  if (typeof dismiss === 'function') dismiss();
}

async function exportProjectZip() {
  if (!_qlHasHost()) {
    showToast(t('toast.zipNeedsHost'), 'warning', 4000);
    return false;
  }
  if (!currentProjectName) return false;
  const name = currentProjectName;
  // A zip of the document on disk would miss every edit since the last save.
  if (!(await saveProject())) return false;
  return _qlSendToHost('export_project_zip', name);
}

function importProjectZip() {
  if (!_qlHasHost()) {
    showToast(t('toast.zipNeedsHost'), 'warning', 4000);
    return;
  }
  if (_isDirty && currentProjectName) {
    _pendingConfirmAction = () => _qlSendToHost('import_project_zip');
    _qlConfirmProject('confirm-load-project-modal',
      { title: 'modal.confirmLoad.title', body: 'modal.confirmLoad.body', confirm: 'modal.confirmLoad.confirm' },
      _runPendingConfirm);
    return;
  }
  _qlSendToHost('import_project_zip');
}

function _onExportProjectZipStart() {
  _qlZipToast('toast.zipExporting');
}

function _onExportProjectZipDone(path) {
  _qlZipDismiss();
  showToast(t('toast.zipExported', { path: String(path || '') }), 'success', 5000);
}

function _onExportProjectZipError(message) {
  _qlZipDismiss();
  showToast(t('toast.zipExportError', { msg: String(message || '') }), 'error', 8000);
}

function _onImportProjectZipStart() {
  _qlZipToast('toast.zipImporting');
}

// A long import: how many of the zip's files are unpacked so far.
function _onImportProjectZipProgress(done, total) {
  _qlZipToast('toast.zipImportProgress', { done: String(done || 0), total: String(total || 0) });
}

// The host has replaced the project on disk and staged its document for this import; `skipped`
// entries of the zip (unsafe names, links, devices, files of other projects) were not written.
async function _onImportProjectZipDone(name, skipped) {
  _qlZipDismiss();
  const ok = await _loadProjectFromTemp(String(name || ''), { zipImport: true });
  const count = Number(skipped) || 0;
  if (ok && count > 0) showToast(t('toast.zipImportSkipped', { count: String(count) }), 'warning', 8000);
  return ok;
}

// `key`, when given, is the message the page shows when it refuses to open such a document itself.
function _onImportProjectZipError(message, key, id) {
  _qlZipDismiss();
  const msg = key ? t(String(key), { id: String(id || '') }) : String(message || '');
  showToast(t('toast.zipImportError', { msg }), 'error', 8000);
}

Object.assign(window, { exportProjectZip, importProjectZip, _onExportProjectZipStart, _onExportProjectZipDone,
  _onExportProjectZipError, _onImportProjectZipStart, _onImportProjectZipProgress, _onImportProjectZipDone,
  _onImportProjectZipError });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  _qlZipToastDismiss: { get: () => _qlZipToastDismiss, set: (v) => { _qlZipToastDismiss = v; }, enumerable: true, configurable: true },
});
})();
