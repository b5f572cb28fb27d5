// The HTML export: the design as one page ("html" mode, relative addresses) written into the project's
// folder under the host, next to the libraries, fonts and pictures it loads (also those beside the editor
// program, such as the default image), so the written file runs when opened from disk; without a host
// the page is downloaded. The export dialog (dialog.js) shows the page before saving it through the same
// helpers; exportHtmlPage saves it at once.
// Provides: exportHtmlPage, _exportSaveHtmlPage, _exportSaveName, _exportWriteProjectFile, _exportWriteProjectFileWhy,
//   _exportSaveFailed, _exportCopyAssets, _exportCopyDesignMedia
// Needs: _exportCachedFontBytes, _exportDesignMedia, _qlSendToHost, _qrlResourceName, buildExportHTML,
//   collectEmbedAssets, currentProjectName, elements, showToast, t
// Calls: _qlDownloadText, _qlHasHost, _qlHostFetch, _qlRoute, _qlSaveRefusal
(function () {
// The base name of the written files: the name field, else the open project, else "interfaz".
function _exportSaveName() {
  const field = document.getElementById('input-filename');
  const typed = field && typeof field.value === 'string' ? field.value.trim() : '';
  return typed || String(currentProjectName || '').trim() || 'interfaz';
}

// POST save/<base>/<relative path>; resolves "" once written, else why not: the host's own answer (its
// text, else its status; a folder that refused the file in the user's words) or the request's failure.
async function _exportWriteProjectFileWhy(base, relative, body, type) {
  try {
    const reply = await _qlHostFetch(_qlRoute('save/', base) + '/' + relative.split('/').map(encodeURIComponent).join('/'), {
      method: 'POST', headers: { 'Content-Type': type }, body: body,
    });
    if (reply.status >= 200 && reply.status < 300) return '';
    let text = '';
    try { text = (await reply.text()).trim(); } catch (e) { text = ''; }
    return _qlSaveRefusal(reply.status, text || 'HTTP ' + reply.status, base, relative);
  } catch (e) {
    return String(e && e.message ? e.message : e) || 'HTTP 0';
  }
}

// POST save/<base>/<relative path>; resolves true on a 2xx answer.
async function _exportWriteProjectFile(base, relative, body, type) {
  return (await _exportWriteProjectFileWhy(base, relative, body, type)) === '';
}

// An exported file that could not be written, said with the reason (no space left, ...).
function _exportSaveFailed(why) {
  showToast(t('toast.exportSaveError') + (why ? ': ' + why : ''), 'error', why ? 6000 : undefined);
}

// Copies every library and font file the page loads from the program folder (a local font the program
// folder lacks from the local-font store) into the project folder.
// Resolves the paths that could not be copied.
async function _exportCopyAssets(base, html) {
  const assets = await collectEmbedAssets(html);
  const failed = [];
  for (const path of assets.libs.concat(assets.fonts)) {
    let ok = false;
    try {
      const reply = await fetch('/' + path.split('/').map(encodeURIComponent).join('/'));
      const bytes = reply.ok ? await reply.arrayBuffer() : path.indexOf('Fonts/') === 0 ? await _exportCachedFontBytes(path) : null;
      ok = !!bytes && await _exportWriteProjectFile(base, path, bytes, 'application/octet-stream');
    } catch (e) {
      ok = false;
    }
    if (!ok) failed.push(path);
  }
  return failed;
}

// Copies the media files of the design that the folder of `base` lacks (the pictures beside the editor
// program, such as the default image, or those of the open project when the page goes elsewhere) from
// where the host finds them. Resolves {failed: paths that could not be written, absent: paths found nowhere}.
async function _exportCopyDesignMedia(base) {
  const failed = [];
  const absent = [];
  for (const path of _exportDesignMedia(elements).map(_qrlResourceName)) {
    const encoded = path.split('/').map(encodeURIComponent).join('/');
    try {
      const here = await _qlHostFetch(_qlRoute('fileexists/', base) + '/' + encoded);
      if (here.ok && (await here.text()).trim() === 'true') continue;
      const reply = await _qlHostFetch(encoded);
      if (!reply.ok) {
        absent.push(path);
        continue;
      }
      if (!await _exportWriteProjectFile(base, path, await reply.arrayBuffer(), 'application/octet-stream')) failed.push(path);
    } catch (e) {
      failed.push(path);
    }
  }
  return { failed: failed, absent: absent };
}

// The page written into the project's folder with the files it loads; false when something failed (said).
// A picture the design names that exists nowhere is named in a warning; the page is written all the same.
async function _exportSaveHtmlPage(base, file, html) {
  const why = await _exportWriteProjectFileWhy(base, file, '\uFEFF' + html, 'text/plain; charset=utf-8');
  if (why) {
    _exportSaveFailed(why);
    return false;
  }
  const media = await _exportCopyDesignMedia(base);
  const missing = (await _exportCopyAssets(base, html)).concat(media.failed);
  if (missing.length) {
    console.error('[export] files the page loads could not be copied: ' + missing.join(', '));
    showToast(t('toast.exportAssetsMissing', { count: missing.length }), 'error', 6000);
    return false;
  }
  if (media.absent.length) {
    console.warn('[export] files the design names were not found: ' + media.absent.join(', '));
    showToast(t('toast.exportMediaMissing', { files: media.absent.join(', ') }), 'warning', 6000);
  }
  showToast(t('toast.exportSaved', { name: file }), 'success', 4000);
  return true;
}

// The page saved at once, without the dialog.
async function exportHtmlPage() {
  const base = _exportSaveName();
  const file = base + '.html';
  let html;
  try {
    html = await buildExportHTML('html', null, localStorage.getItem('quorlin_include_debug') === '1');
  } catch (e) {
    console.error('[export] the page could not be built:', e);
    showToast(t('toast.exportSaveError'), 'error');
    return false;
  }
  if (!_qlHasHost()) {
    _qlDownloadText(file, '\uFEFF' + html, 'text/html;charset=utf-8');
    showToast(t('toast.exportDownloaded', { name: file }), 'success');
    return true;
  }
  if (!await _exportSaveHtmlPage(base, file, html)) return false;
  _qlSendToHost('export_html', file);
  return true;
}

Object.assign(window, { exportHtmlPage, _exportSaveHtmlPage, _exportSaveName, _exportWriteProjectFile,
  _exportWriteProjectFileWhy, _exportSaveFailed, _exportCopyAssets, _exportCopyDesignMedia });
})();
