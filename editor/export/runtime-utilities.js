// The utility-class engine of an exported page, loaded on first need (the "utilities" block). The page's
// utility styles are made when it is exported (utility-css.js) for every class its markup holds and every
// class-like word of its scripts; a page whose classes something can change at run time (a flow's class,
// icon or attribute node or its script code, the generated module's program, the preview's evaluations)
// carries this block, which watches the page's classes once the parser has put in the whole page (the
// block stands just before the last script; only the page's own scripts have run on it by then, and flows
// start later). The first class the sheet was not made for, outside the namespaces of the page's libraries (Grid.js, Plyr, SortableJS), loads
// the engine there and then (read at once when the page is served, else through a script element) with the
// page's configuration: the engine styles every class of the page from then on, as it did when every page
// ran it from the start.
// Provides: _QL_EXPORT_RT_UTILITIES, _exportMayChangeClasses, EXPORT_CLASS_CHANGING_NODES
// Needs: _exportAddressCode, _qlFlowLiteral, _qlFunctionBody, _qlUtilityTokens, EXPORT_UTILITY_CONFIG, registerExportBlock
// Creates: _qlUtilityEngineLoaded (in the exported page only)
(function () {
// Flow nodes that can put a class on an element that the export cannot know.
var EXPORT_CLASS_CHANGING_NODES = Object.freeze(['Action_UI_AddClass', 'Action_UI_ToggleClass', 'Action_UI_SetIcon', 'Action_UI_SetAttribute',
  'FunctionJS']);

// Whether the flow graph (its JSON text) holds such a node.
function _exportMayChangeClasses(graphText) {
  const text = String(graphText || '');
  return EXPORT_CLASS_CHANGING_NODES.some(function (name) { return text.indexOf('"' + name + '"') !== -1; });
}

// Runs with _qlUtilityEngine = {src, config} and _qlUtilityTokens defined before it.
var _QL_EXPORT_RT_UTILITIES = function () {
  (function () {
    var engine = window._qlUtilityEngine;
    var libraries = /^(gridjs|plyr|sortable-)/;
    var markup = new Set();
    var scripts = null;
    window._qlUtilityEngineLoaded = false;
    // The markup's classes and those the page's own scripts gave it while it was read: the sheet's.
    Array.prototype.forEach.call(document.querySelectorAll('[class]'), function (el) {
      Array.prototype.forEach.call(el.classList, function (c) { markup.add(c); });
    });
    var known = function (c) {
      if (markup.has(c) || libraries.test(c)) return true;
      if (!scripts) {
        scripts = new Set(window._qlUtilityTokens(Array.prototype.map.call(document.querySelectorAll('script:not([src])'),
          function (s) { return s.textContent; })));
      }
      return scripts.has(c);
    };
    var strange = function (el) {
      return el.nodeType === 1 && el.classList && Array.prototype.some.call(el.classList, function (c) { return !known(c); });
    };
    var observer;
    var load = function () {
      observer.disconnect();
      window._qlUtilityEngineLoaded = true;
      var configure = function () { if (window.tailwind) window.tailwind.config = engine.config; };
      var code = null;
      try {
        // A page opened from the disk reads no file at once.
        if (location.protocol === 'file:') throw new Error('no file is read at once');
        var request = new XMLHttpRequest();
        request.open('GET', engine.src, false);
        request.send();
        if (request.status === 200 || (request.status === 0 && request.responseText)) code = request.responseText;
      } catch (e) {
        code = null;
      }
      if (code !== null) {
        (0, eval)(code + '\n//# sourceURL=' + engine.src);
        configure();
        return;
      }
      var script = document.createElement('script');
      script.src = engine.src;
      script.onload = configure;
      document.head.appendChild(script);
    };
    observer = new MutationObserver(function (records) {
      for (var i = 0; i < records.length; i++) {
        var r = records[i];
        var hit = r.type === 'attributes' ? strange(r.target) : Array.prototype.some.call(r.addedNodes, function (n) {
          return n.nodeType === 1 && (strange(n) || Array.prototype.some.call(n.querySelectorAll('[class]'), strange));
        });
        if (hit) {
          load();
          return;
        }
      }
    });
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ['class'], childList: true, subtree: true });
  })();
};

registerExportBlock('utilities', function (ctx) {
  return 'var _qlUtilityEngine = ' + _qlFlowLiteral({ config: EXPORT_UTILITY_CONFIG }) + ';\n' +
    '_qlUtilityEngine.src = ' + _exportAddressCode(ctx.mode, 'Libraries/tailwind.min.js') + ';\n' +
    'window._qlUtilityTokens = ' + String(_qlUtilityTokens) + ';\n' + _qlFunctionBody(_QL_EXPORT_RT_UTILITIES);
});

Object.assign(window, { _QL_EXPORT_RT_UTILITIES, _exportMayChangeClasses, EXPORT_CLASS_CHANGING_NODES });
})();
