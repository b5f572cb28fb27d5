// The exported page: buildExportHTML (mode, titlebarConfig, includeDebug) -> promise of one complete
// HTML document that runs the design without the editor. Every output is this document: the HTML export
// (mode "html", relative addresses), the generated source module, the standalone executable and the
// preview (mode "pb", addresses on "http://localhost:56789/", which the showing program rewrites).
// options.outsideClasses: something the export does not see may change the page's classes (the generated
// module's program, the preview's evaluations).
//
// The document, in order:
//   1. doctype; html with lang (the editor's language) and data-theme = the active theme
//   2. head: charset, viewport, title (the project's name, else "UI"; "&" and "<" escaped)
//   3. the reload blocker
//   4. the libraries the design needs (libraries.js)
//   5. the style block (page-styles.js), with the face rules of the local fonts the design uses
//   6. the runtime scripts: layout and component slots, the host bridge (runtime-bridge.js) with the
//      themes, the image, splitter, accordion, content-strip, title-bar and transparency slots, the table library,
//      the list library and slot, the select and animation slots, the chart library
//   6a. the utility-class styles of the whole document, made now (utility-css.js), last in the head where
//      the engine would have put them; when they cannot be made, the engine itself as before
//   7. body (no context menu, no middle-click action; in a "pb" page the showing program's address)
//   8. main, the canvas frame, holding the element markup (markup.js); then the script that makes the
//      markup's handlers and listens with them (shell/listeners.js): the page carries no handler attribute
//   9. the toast container
//  10. the seek slot (animations at their first frame)
//  11. the inactive-window toggle
//  12. the table and chart initialisation slots
//  13. one script: the players slot, the flow planners (when the flow editor has them), the compiled flow
//      (compileFlowToJS, which carries the UI procedure shim), the initial scroll positions
//  14. the debug panel (debug-overlay.js; its early capture sits after the reload blocker); when the
//      page's classes can change in ways the export cannot know, the utilities slot, which loads the
//      engine on first need (runtime-utilities.js: it takes the classes the parser has put in as known);
//      then the floating-blur start script, the last script, directly before </body>
// Last, the page's content policy goes in after its charset, made from its scripts as they stand
// (page-policy.js).
// Slots are filled by the parts that own those runtimes (page-scripts.js, registerExportBlock).
// Side result: _exportLastNeeds, what the last page needed (icon libraries, Phosphor weights, tables,
// lists, charts, players), for the steps that copy or embed assets.
// Provides: buildExportHTML, _exportCanvasFrame, _exportTitle, _exportLastNeeds, _exportFlowTriggersAnimations,
//   _exportLocalFontFaces, _exportFlowGraphText, _exportPlanners
// Needs: _exportLoadSources, debugOverlayHTML, _QL_EXPORT_DEBUG_EARLY, _canvasAlignContentCss, _canvasGapCss, _canvasPaddingCss,
//   _exportAssetBase, _exportBlock, _exportDesignNeeds, _exportLibraryTags,
//   _exportNeedsKeyframes, _exportScript, _exportStyleBlock, _exportThemes, _qlFlowLiteral, _qlFunctionBody,
//   _handlerAttrs, _qlCollectHandlers, _QL_MARKUP_LISTENERS, _exportPagePolicy, EXPORT_PB_ORIGIN,
//   _QL_EXPORT_FLOATING_BLUR, _QL_EXPORT_INITIAL_SCROLL, _QL_EXPORT_RELOAD_BLOCKER, _QL_EXPORT_RT_BRIDGE,
//   _QL_EXPORT_WINDOW_FOCUS, _parseResolution, I18n, QL_LANG_CODES, _themeCssVars, canvasSettings, compileFlowToJS, currentProjectName,
//   elements, EXPORT_RUNTIME_LIBRARIES, generateExportHTMLStr, _exportMayChangeClasses, _exportUtilityClasses,
//   _exportUtilityCss, _exportUtilityEngineAddress, _exportUtilityEngineTags
// Calls: _flowEditor, _pendingFlowImport, _quorlFlowPlanKit, _quorlPlanElementFlowClone, _quorlPlanElementFlowDelete,
//   _quorlFlowPortClassFor, _usedLocalFonts, getLocalFontFaces
(function () {
var _exportLastNeeds = null;

var _EXPORT_JUSTIFY = { 'justify-start': 'flex-start', 'justify-center': 'center', 'justify-end': 'flex-end',
  'justify-between': 'space-between', 'justify-stretch-children': 'stretch' };
var _EXPORT_ITEMS = { 'items-start': 'flex-start', 'items-center': 'center', 'items-end': 'flex-end', 'items-stretch': 'stretch' };

// The page's language: the editor's at export (the texts the user typed are in it), Spanish when unknown.
function _exportLang() {
  const code = typeof I18n !== 'undefined' && I18n ? String(I18n.lang || '') : '';
  return typeof QL_LANG_CODES !== 'undefined' && QL_LANG_CODES.indexOf(code) !== -1 ? code : 'es';
}

function _exportTitle(name) {
  const text = String(name === undefined || name === null ? '' : name).trim() || 'UI';
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

// The flow graphs of the project as JSON text: the flow editor's and the one it has not taken yet.
function _exportFlowGraphText() {
  let graph = null;
  try {
    if (typeof _flowEditor !== 'undefined' && _flowEditor && typeof _flowEditor.export === 'function') graph = _flowEditor.export();
  } catch (e) {
    graph = null;
  }
  return JSON.stringify(graph || {}) + (typeof _pendingFlowImport !== 'undefined' && _pendingFlowImport ? JSON.stringify(_pendingFlowImport) : '');
}

// Whether any flow node can trigger component animations (their keyframes must then be in the page).
function _exportFlowTriggersAnimations() {
  return _exportFlowGraphText().indexOf('"Action_UI_TriggerAnimation"') !== -1;
}

// The font-face rules of the editor's local fonts that the design uses, each family once (their files,
// under Fonts/, travel with the page: collectEmbedAssets finds them in these rules).
function _exportLocalFontFaces(list) {
  const faces = getLocalFontFaces();
  return _usedLocalFonts(list).map(function (family) { return faces[family].join('\n'); }).join('\n');
}

// The main element's opening tag: the canvas frame.
function _exportCanvasFrame(mode, titlebarConfig) {
  const cs = canvasSettings || {};
  const res = cs.resolution || 'centered';
  const pb = mode === 'pb';
  const limitH = cs.maxH > 0;
  const classes = ['flex', cs.layout === 'flex-row' ? 'flex-row' : 'flex-col', /^gap-/.test(cs.gap || '') && !/\[/.test(cs.gap) ? cs.gap : 'gap-4',
    'relative', 'transition-colors', 'duration-300', 'w-full'];
  const style = [];
  if (res === 'responsive') {
    classes.push('max-w-none', 'mx-0', 'rounded-none', 'w-full');
    if (!limitH) { classes.push('flex-1', 'min-h-0'); style.push('height: 100vh;'); }
  } else if (res === 'centered') {
    classes.push('max-w-5xl', 'mx-auto', 'rounded-2xl', 'shadow', 'my-8');
    if (!limitH) classes.push('min-h-[600px]');
    style.push('border: 1px solid var(--th-border);');
  } else if (pb) {
    classes.push('max-w-none', 'mx-0', 'rounded-none', 'overflow-hidden', 'flex-1', 'min-h-0', 'w-full', 'h-full');
  } else {
    let w = 1024;
    let h = 768;
    if (res === 'custom') {
      w = cs.customW > 0 ? cs.customW : 1024;
      h = cs.customH > 0 ? cs.customH : 768;
    } else {
      const size = _parseResolution(res);
      if (size) { w = size.w; h = size.h; }
    }
    style.push('width: ' + w + 'px; height: ' + h + 'px; overflow: hidden;');
  }
  if (cs.hideOverflow) classes.push('overflow-hidden');
  if (cs.wrap === 'flex-wrap') classes.push('flex-wrap');
  const pad = _canvasPaddingCss(cs.padding);
  const extra = titlebarConfig ? '2px' : '1px';
  style.push('background-color: ' + (cs.transparentBg ? 'transparent' : 'var(--th-bg-page)') + ';', 'color: var(--th-text1);',
    'padding: ' + pad + ' calc(' + pad + ' + ' + extra + ') calc(' + pad + ' + ' + extra + ') ' + pad + ';',
    'gap: ' + _canvasGapCss(cs.gap) + ';',
    'align-content: ' + _canvasAlignContentCss(cs.alignContent) + ';',
    'justify-content: ' + (_EXPORT_JUSTIFY[cs.justify] || 'flex-start') + ';',
    'align-items: ' + (cs.justify === 'justify-stretch-children' ? 'stretch' : (_EXPORT_ITEMS[cs.items] || 'stretch')) + ';',
    'box-sizing: border-box;');
  if (cs.minW > 0) style.push('min-width: ' + cs.minW + 'px;');
  if (cs.maxW > 0) style.push('max-width: ' + cs.maxW + 'px;');
  if (!pb) {
    if (cs.minH > 0) style.push('min-height: ' + cs.minH + 'px;');
    if (cs.maxH > 0) style.push('max-height: ' + cs.maxH + 'px; overflow-y: auto; align-self: flex-start;');
  }
  return '<main id="canvas-content" class="' + classes.join(' ') + '" style="' + style.join(' ').replace(/"/g, '&quot;') + '">';
}

function _exportWindowButtons(titlebarConfig) {
  if (!titlebarConfig) return null;
  const id = function (v) { return v === undefined || v === null || v === -1 || v === '-1' || v === '' ? null : String(v); };
  return { close: id(titlebarConfig.closeBtnId), minimize: id(titlebarConfig.minimizeBtnId), maximize: id(titlebarConfig.maximizeBtnId) };
}

// The flow editor's planners (with the kit they share and the port-class helper the copy hook asks),
// when the page has them, written as functions of the exported page.
function _exportPlanners() {
  return ['_quorlFlowPlanKit', '_quorlPlanElementFlowClone', '_quorlPlanElementFlowDelete', '_quorlFlowPortClassFor'].map(function (name) {
    const fn = window[name];
    return typeof fn === 'function' ? 'window.' + name + ' = ' + String(fn) + ';' : '';
  }).filter(Boolean).join('\n');
}

function buildExportHTML(mode, titlebarConfig, includeDebug, options) {
  return _exportLoadSources().then(function () {
    return _exportWithUtilities(_exportBuildDocument(mode, titlebarConfig, includeDebug, options || {}));
  }).then(function (html) {
    return _exportPagePolicy(html, mode === 'pb' ? [EXPORT_PB_ORIGIN + 'Libraries/'] : []);
  });
}

// The document with its utility-class styles in place, or, when they cannot be made, with the engine
// that makes them in the page (and without the block that would load it later).
function _exportWithUtilities(doc) {
  const text = function () { return doc.out.join('\n') + '\n'; };
  return _exportUtilityCss(_exportUtilityClasses(text())).then(function (css) {
    doc.out[doc.utilitiesAt] = '<style>\n' + css.replace(/<\/(style)/gi, '<\\/$1') + '\n</style>';
    return text();
  }, function (e) {
    console.warn('[export] the utility styles could not be made at export time; the page makes them itself:', e);
    doc.out[doc.utilitiesAt] = _exportUtilityEngineTags(doc.mode).join('\n');
    if (doc.laterAt !== -1) doc.out[doc.laterAt] = '';
    doc.needs.utilityEngine = true;
    return text();
  });
}

// {out: the document's pieces, utilitiesAt: the empty piece where the utility styles go, laterAt: the
// utilities slot's piece or -1, needs, mode}.
function _exportBuildDocument(mode, titlebarConfig, includeDebug, options) {
  const pb = mode === 'pb';
  const cs = canvasSettings || {};
  const needs = _exportDesignNeeds(elements, includeDebug);
  // The page may meet classes the export cannot know, and then loads the engine on the first of them.
  needs.utilityEngine = !!options.outsideClasses || _exportMayChangeClasses(_exportFlowGraphText());
  _exportLastNeeds = needs;
  const themes = _exportThemes();
  const active = Math.max(0, Math.min(themes.length - 1, parseInt(cs.activeTheme, 10) || 0));
  const ctx = { mode: mode, needs: needs, titlebarConfig: titlebarConfig || null, includeDebug: !!includeDebug, elements: elements, canvasSettings: cs,
    utilityEngine: _exportUtilityEngineAddress(mode) };
  const lib = _exportAssetBase(mode) + 'Libraries/';
  const noSelectBox = document.getElementById('no-select-check');
  const hasTitlebar = elements.some(function (el) { return el && el.isTitlebar; });
  const out = [];
  const push = function (text) { if (text) out.push(text); };

  push('<!DOCTYPE html>');
  push('<html lang="' + _exportLang() + '" data-theme="' + active + '">');
  push('<head>');
  push('<meta charset="UTF-8">');
  push('<meta name="viewport" content="width=device-width, initial-scale=1.0">');
  push('<title>' + _exportTitle(typeof currentProjectName !== 'undefined' ? currentProjectName : '') + '</title>');
  push(_exportScript(_qlFunctionBody(_QL_EXPORT_RELOAD_BLOCKER)));
  if (includeDebug) push(_exportScript(_qlFunctionBody(_QL_EXPORT_DEBUG_EARLY)));
  _exportLibraryTags(mode, needs).forEach(push);
  push(_exportStyleBlock({ themes: themes, fontFaces: _exportLocalFontFaces(elements), keyframes: _exportNeedsKeyframes(elements, _exportFlowTriggersAnimations()),
    noSelect: noSelectBox ? !!noSelectBox.checked : true }));
  push(_exportBlock('layout', ctx));
  push(_exportBlock('components', ctx));
  push(_exportScript('var _quorlUIThemes = ' + _qlFlowLiteral(themes) + ';\nvar _qlThemeVars = ' + String(_themeCssVars) + ';\n' +
    _qlFunctionBody(_QL_EXPORT_RT_BRIDGE)));
  if (pb && elements.some(function (el) { return el && el.type === 'image'; })) push(_exportBlock('image', ctx));
  push(_exportBlock('splitter', ctx));
  if (elements.some(function (el) { return el && el.type === 'accordion'; })) push(_exportBlock('accordion', ctx));
  if (elements.some(function (el) { return el && el.type === 'contentscroll'; })) push(_exportBlock('contentscroll', ctx));
  if (hasTitlebar) push(_exportBlock('titlebar', ctx));
  if (cs.transparentBg) push(_exportBlock('transparent', ctx));
  if (EXPORT_RUNTIME_LIBRARIES.gridjs.needed(needs)) EXPORT_RUNTIME_LIBRARIES.gridjs.tags(lib).forEach(push);
  if (EXPORT_RUNTIME_LIBRARIES.sortable.needed(needs)) {
    EXPORT_RUNTIME_LIBRARIES.sortable.tags(lib).forEach(push);
    push(_exportBlock('lists', ctx));
  }
  push(_exportBlock('select', ctx));
  push(_exportBlock('animation', ctx));
  if (EXPORT_RUNTIME_LIBRARIES.chart.needed(needs)) EXPORT_RUNTIME_LIBRARIES.chart.tags(lib).forEach(push);
  const utilitiesAt = out.length;
  out.push('');
  push('</head>');

  const fullHeight = cs.resolution === 'responsive' || pb;
  // The markup's handlers are listeners the script after it makes.
  const body = _qlCollectHandlers(function () {
    // A "pb" page's scripts find the address of the program that shows it here (page-policy.js).
    return ['<body' + (pb ? ' data-ql-server="' + EXPORT_PB_ORIGIN + '"' : '') +
      _handlerAttrs({ contextmenu: 'return false;', auxclick: 'return event.button !== 1;' }) +
      ' class="font-sans m-0 p-0 flex flex-col ' + (fullHeight ? 'h-screen overflow-hidden' : 'min-h-screen overflow-auto') +
      '" style="background-color: ' + (cs.transparentBg ? 'transparent' : 'var(--th-bg-page)') + '; color: var(--th-text1);">',
    _exportCanvasFrame(mode, titlebarConfig), generateExportHTMLStr(null, 2, pb, _exportWindowButtons(titlebarConfig)).replace(/\n$/, '')];
  });
  push(body.result[0]);
  push(body.result[1]);
  out.push(body.result[2]);
  push('</main>');
  push(_exportScript(_qlFunctionBody(_QL_MARKUP_LISTENERS) + '\n' + body.script));
  push('<div id="pb-toast-container"></div>');
  push(_exportBlock('seek', ctx));
  push(_exportScript(_qlFunctionBody(_QL_EXPORT_WINDOW_FOCUS)));
  if (needs.tables) push(_exportBlock('grid-init', ctx));
  if (needs.charts) push(_exportBlock('chart-init', ctx));
  const players = _exportBlockFillersText('players', ctx);
  push(_exportScript([players, _exportPlanners(), compileFlowToJS(), _qlFunctionBody(_QL_EXPORT_INITIAL_SCROLL)].filter(Boolean).join('\n')));
  if (includeDebug) push(debugOverlayHTML());
  let laterAt = -1;
  if (needs.utilityEngine) {
    laterAt = out.length;
    out.push(_exportBlock('utilities', ctx));
  }
  out.push(_exportScript(_qlFunctionBody(_QL_EXPORT_FLOATING_BLUR)) + '\n</body>');
  out.push('</html>');
  return { out: out, utilitiesAt: utilitiesAt, laterAt: laterAt, needs: needs, mode: mode };
}

// A slot's script text without its element, for slots that share the final script.
function _exportBlockFillersText(slot, ctx) {
  const block = _exportBlock(slot, ctx);
  return block ? block.slice('<script>\n'.length, block.length - '\n</script>'.length) : '';
}

Object.assign(window, { _exportCanvasFrame, _exportTitle, _exportFlowTriggersAnimations, _exportLocalFontFaces,
  _exportFlowGraphText, _exportPlanners });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  buildExportHTML: { get: () => buildExportHTML, set: (v) => { buildExportHTML = v; }, enumerable: true, configurable: true },
  _exportLastNeeds: { get: () => _exportLastNeeds, set: (v) => { _exportLastNeeds = v; }, enumerable: true, configurable: true },
});
})();
