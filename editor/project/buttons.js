// The project buttons and the toolbox switch: usable exactly while a project is open.
// Provides: _enableProjectButtons, _setToolboxEnabled, _updateNewProjectPulse
// Needs: _toolboxEnabled, currentProjectName, t
// Calls: _qlAutosaveFollowProject, renderToolbox
(function () {
var _QL_PROJECT_BUTTONS = ['btn-save-project', 'btn-save-as-project', 'btn-export-html', 'btn-export-pb',
  'btn-export-standalone', 'btn-export-webapp', 'btn-export-zip', 'btn-preview'];

function _enableProjectButtons() {
  const open = Boolean(currentProjectName);
  for (const id of _QL_PROJECT_BUTTONS) {
    const button = document.getElementById(id);
    if (button) button.disabled = !open || (id === 'btn-export-pb' && !window._pbInstalled);
  }
  // The source export waits for a compiler; its tooltip says so rather than leaving a silent grey button.
  const pb = document.getElementById('btn-export-pb');
  if (pb) {
    const key = open && !window._pbInstalled ? 'project.exportPbNoCompiler' : 'project.exportPbTitle';
    pb.setAttribute('data-i18n-title', key);
    pb.title = t(key);
  }
  const del = document.getElementById('btn-delete-project');
  if (del) del.disabled = !open;
  const auto = document.getElementById('btn-autosave');
  if (auto) auto.disabled = !open;
  const close = document.getElementById('btn-close-project');
  if (close) close.hidden = !open;
  _qlAutosaveFollowProject(open);
  _updateNewProjectPulse();
}

function _setToolboxEnabled(enabled) {
  _toolboxEnabled = Boolean(enabled);
  const box = document.getElementById('toolbox');
  if (box) box.classList.toggle('ql-toolbox-disabled', !_toolboxEnabled);
  renderToolbox();
}

// The New button glows while no project is open, to show where to start; the Load button's start-up glow
// ends with it when a project opens.
function _updateNewProjectPulse() {
  const open = Boolean(currentProjectName);
  const button = document.getElementById('btn-new-project');
  if (button) button.classList.toggle('wb-btn-glow', !open);
  if (open) document.getElementById('btn-load-project')?.classList.remove('wb-btn-glow');
}

Object.assign(window, { _setToolboxEnabled, _updateNewProjectPulse });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  _enableProjectButtons: { get: () => _enableProjectButtons, set: (v) => { _enableProjectButtons = v; }, enumerable: true, configurable: true },
});
})();
