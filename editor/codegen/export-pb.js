// The source export's part of the export dialog: the module made from the page (fonts addressed on
// the local server, the page packed, the design's title bar), the options restored when the dialog
// opens, and Save: <base>.pbi, then the base program and IDE project when asked for (an existing base
// program is the user's: replaced only after the question, never when compiling finds one; a failed
// existence test counts as "there is one"), then compiling or opening the IDE project. .pb and .pbi
// start with a byte-order mark.
// Provides: _pbConfirmSaveBasePb, _pbNoCompilerNotice, _pbQuestion, _pbTitlebarConfig, _pbExportModule, _pbRestoreExportOptions,
//   _pbFileExists, _pbSaveExport, _pbSaveHostlessExtras, _pbPostExportAction
// Needs: _browseCompilerPath, _exportCopyAssets, _exportCopyDesignMedia, _exportSaveFailed, _exportWriteProjectFileWhy, _pbCompileRequest,
//   _pbCompilerPath,
//   _pbRenderCompileFields, _qlDialogButton, _qlDialogShell, _qlHostFetch, _qlRoute, _qlSendToHost,
//   _readCompileSettingsFromDom, _qrlTitlebarConfig, _qrlTitlebarMeta, closeExportModal, collectEmbedAssets,
//   generateBasePb, generatePbpProject, obfuscateHtml, showToast, t
// Calls: _qlDownloadText, generatePureBasicCode
(function () {
// The page the shown module was made from, and its title bar: Save copies the page's files and writes
// the base program for the same design.
var _pbLastPage = '';
var _pbLastTitlebar = null;

function _pbTitlebarConfig() {
  return _qrlTitlebarConfig(_qrlTitlebarMeta());
}

function _pbChecked(id, fallback) {
  const box = document.getElementById(id);
  return box ? !!box.checked : fallback;
}

// The module for the page built in mode "pb" with `titlebar`, as the dialog shows and copies it: without
// the generator's byte-order mark, which Save puts in front of the file once.
async function _pbExportModule(html, titlebar) {
  const page = String(html).replace(/url\((['"]?)Fonts\//g, 'url($1http://localhost:56789/Fonts/');
  _pbLastPage = page;
  _pbLastTitlebar = titlebar || null;
  const assets = await collectEmbedAssets(page);
  const packed = await obfuscateHtml(page);
  const ids = _pbChecked('ids-as-constants-check', true);
  const text = String(await generatePureBasicCode(packed, _pbChecked('obfuscate-check', true), assets, _pbLastTitlebar, ids));
  return text.replace(/^\uFEFF/, '');
}

function _pbStoredAction() {
  let action = '';
  try { action = localStorage.getItem('quorlin_post_export_action') || ''; } catch (e) { action = ''; }
  return action === 'compile' || action === 'openpbp' ? action : 'openpbp';
}

// What follows Save: "compile", "openpbp" or "none" (the two radios off).
function _pbPostExportAction() {
  if (_pbChecked('run-after-export-check', false)) return 'compile';
  if (_pbChecked('open-pbp-check', false)) return 'openpbp';
  return 'none';
}

// Whether a file of the project's folder is there: true, false, or null when the host cannot tell.
async function _pbFileExists(base, relative) {
  try {
    const reply = await _qlHostFetch(_qlRoute('fileexists/', base) + '/' + relative.split('/').map(encodeURIComponent).join('/'));
    if (!reply.ok) return null;
    const text = (await reply.text()).trim();
    return text === 'true' ? true : text === 'false' ? false : null;
  } catch (e) {
    return null;
  }
}

// The dialog's source options as they were left; "save the base program" is ticked when the project
// has none yet (or the host cannot tell). A dialog made again for a changed option keeps what is shown.
async function _pbRestoreExportOptions(base) {
  _pbRenderCompileFields();
  const modal = document.getElementById('export-modal');
  if (modal && !modal.hidden) return;
  const action = _pbStoredAction();
  const run = document.getElementById('run-after-export-check');
  const open = document.getElementById('open-pbp-check');
  if (run) run.checked = action === 'compile';
  if (open) open.checked = action === 'openpbp';
  const compileFields = document.getElementById('compile-fields');
  if (compileFields) compileFields.hidden = action !== 'compile';
  const openFields = document.getElementById('open-pbp-fields');
  if (openFields) openFields.hidden = action !== 'openpbp';
  const path = document.getElementById('compiler-path');
  if (path) path.value = _pbCompilerPath();
  let ids = 'true';
  try { ids = localStorage.getItem('quorlin_ids_as_constants') || 'true'; } catch (e) { ids = 'true'; }
  const idsBox = document.getElementById('ids-as-constants-check');
  if (idsBox) idsBox.checked = ids !== 'false';
  const icon = document.getElementById('flag-icon-val');
  const shown = document.getElementById('pb-icon-path');
  if (shown) shown.value = icon ? icon.value : '';
  const basePb = document.getElementById('basepb-check');
  let answer = '';
  try {
    const reply = await _qlHostFetch(_qlRoute('pbexists/', base));
    answer = (await reply.text()).trim();
  } catch (e) {
    answer = '';
  }
  if (basePb) basePb.checked = answer !== 'true';
}

// A question of the source export, built on demand as "_pb_<name>_modal": the texts of `keys` + ".title",
// ".body" (with `params`), ".cancel" and ".confirm". Cancel and Escape answer false; Confirm answers
// true, or, with `confirm`, once the promise it returns gives something (the question stays up until then).
// `focus` is the button that takes the focus; `kind` the confirm button's look ("danger" or "primary").
function _pbQuestion(name, keys, params, { focus = 'cancel', kind = 'primary', confirm = null } = {}) {
  return new Promise(function (resolve) {
    const shell = _qlDialogShell('_pb_' + name + '_modal', { role: 'alertdialog' });
    const title = document.createElement('h2');
    title.id = '_pb_' + name + '_title';
    title.textContent = t(keys + '.title');
    const body = document.createElement('p');
    body.className = 'ql-dialog-body';
    body.textContent = t(keys + '.body', params || undefined);
    shell.card.setAttribute('aria-labelledby', title.id);
    const buttons = document.createElement('div');
    buttons.className = 'ql-dialog-buttons';
    const no = _qlDialogButton(t(keys + '.cancel'), 'ql-btn', '_pb_' + name + '_cancel');
    const yes = _qlDialogButton(t(keys + '.confirm'), 'ql-btn ql-btn-' + kind, '_pb_' + name + '_confirm');
    buttons.append(no, yes);
    shell.card.append(title, body, buttons);
    const onKey = function (e) {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      finish(false);
    };
    let done = false;
    const finish = function (answer) {
      if (done) return;
      done = true;
      document.removeEventListener('keydown', onKey, true);
      shell.modal.remove();
      resolve(answer);
    };
    no.addEventListener('click', function () { finish(false); });
    yes.addEventListener('click', function () {
      if (!confirm) finish(true);
      else Promise.resolve(confirm()).then(function (got) { if (got) finish(true); });
    });
    document.addEventListener('keydown', onKey, true);
    document.body.appendChild(shell.modal);
    (focus === 'confirm' ? yes : no).focus();
  });
}

// The question before an existing base program is replaced; resolves true to replace it. A second
// question while one is shown is answered "no" at once.
function _pbConfirmSaveBasePb() {
  if (document.getElementById('_pb_save_basepb_modal')) return Promise.resolve(false);
  return _pbQuestion('save_basepb', 'modal.confirmSaveBasePb', null, { kind: 'danger' });
}

// The notice of an export that found no compiler to compile or open it with: it names the saved file and
// how to point to a compiler, and offers to choose the compiler program now. Resolves true once one was
// chosen, false when closed.
function _pbNoCompilerNotice(file) {
  document.getElementById('_pb_nocompiler_modal')?.remove();
  return _pbQuestion('nocompiler', 'modal.noCompiler', { name: file }, { focus: 'confirm', confirm: _browseCompilerPath });
}

// The base program and the IDE project written; "" once written, else why not.
function _pbWriteBase(base) {
  return _exportWriteProjectFileWhy(base, base + '.pb', '\uFEFF' + generateBasePb(base, _pbLastTitlebar), 'text/plain; charset=utf-8');
}

function _pbWriteProject(base, settings) {
  return _exportWriteProjectFileWhy(base, base + '.pbp', generatePbpProject(base, settings), 'text/plain; charset=utf-8');
}

// Save under the host: the module, the base program and IDE project as chosen, then what follows.
// Resolves false (said, with the reason) when a file could not be written.
async function _pbSaveExport(base, file, content) {
  let why = await _exportWriteProjectFileWhy(base, file, content, 'text/plain; charset=utf-8');
  if (why) {
    _exportSaveFailed(why);
    return false;
  }
  const action = _pbPostExportAction();
  const settings = _readCompileSettingsFromDom();
  if (_pbChecked('basepb-check', false)) {
    const there = await _pbFileExists(base, base + '.pb');
    if (there === false || await _pbConfirmSaveBasePb()) why = await _pbWriteBase(base) || await _pbWriteProject(base, settings);
  } else if (action !== 'none') {
    // Compiling or opening the IDE project needs the files they work on; only missing ones are written.
    if (await _pbFileExists(base, base + '.pb') === false) why = await _pbWriteBase(base);
    if (!why && action === 'openpbp' && await _pbFileExists(base, base + '.pbp') === false) why = await _pbWriteProject(base, settings);
  }
  if (why) {
    _exportSaveFailed(why);
    return false;
  }
  closeExportModal();
  showToast(t('toast.sourceExported', { name: file }), 'success', 4000);
  _qlSendToHost('export_pb', file);
  if (action === 'none') return true;
  // The program is built in the project folder: it needs there the pictures the design shows from beside
  // the editor program too (the module includes them, or serves them from its folder).
  const media = await _exportCopyDesignMedia(base);
  const missing = (await _exportCopyAssets(base, _pbLastPage)).concat(media.failed);
  if (missing.length) {
    console.error('[export] files the program loads could not be copied: ' + missing.join(', '));
    showToast(t('toast.exportAssetsMissing', { count: missing.length }), 'warning', 6000);
  }
  if (media.absent.length) {
    console.warn('[export] files the design names were not found: ' + media.absent.join(', '));
    showToast(t('toast.exportMediaMissing', { files: media.absent.join(', ') }), 'warning', 6000);
  }
  _pbRunAfterExport(base, file, action, settings);
  return true;
}

// Compiling or opening the IDE project. Neither can work without a compiler (the IDE comes with it):
// the notice says so and how to point to one; once one is chosen there, the step runs.
function _pbRunAfterExport(base, file, action, settings) {
  if (!window._pbInstalled) {
    _pbNoCompilerNotice(file).then(function (chosen) { if (chosen) _pbRunAfterExport(base, file, action, settings); });
    return;
  }
  if (action === 'compile') {
    showToast(t('toast.compiling', { name: base }), 'info', 3000);
    _qlSendToHost('run_compiler', _pbCompileRequest(base, settings));
  } else {
    _qlSendToHost('run_pbp', base);
  }
}

// Without a host the base program and IDE project, when asked for, are downloaded beside the module.
function _pbSaveHostlessExtras(base) {
  if (!_pbChecked('basepb-check', false)) return false;
  _qlDownloadText(base + '.pb', '\uFEFF' + generateBasePb(base, _pbLastTitlebar), 'text/plain;charset=utf-8');
  _qlDownloadText(base + '.pbp', generatePbpProject(base, _readCompileSettingsFromDom()), 'application/xml;charset=utf-8');
  return true;
}

Object.assign(window, { _pbConfirmSaveBasePb, _pbNoCompilerNotice, _pbQuestion, _pbTitlebarConfig, _pbExportModule,
  _pbRestoreExportOptions, _pbFileExists, _pbSaveExport, _pbSaveHostlessExtras, _pbPostExportAction });
})();
