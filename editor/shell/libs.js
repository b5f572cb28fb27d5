// Loads the page's libraries from the host's own folders (Internal_lib/, Fonts/) at the page's host and
// port: nothing comes from anywhere else. Runs in the document head.
// Start-up loads no library: the frame's utility classes and the regular Phosphor icons it names come
// from a stylesheet made at build time (editor/shell/utilities.css); the whole regular icon sheet, for
// designs and the icon picker, loads once the editor is drawn (_qlLoadIconSheet, from start-up). Everything
// else loads the first time it is needed, once: the utility-class engine when a design is first drawn, the
// chart, table and list libraries when a design holds such an element, the other icon sheets when a
// design shows one of their icons, html2canvas when a thumbnail is taken.
// Provides: exports (for Grid.js), QL_LIBRARIES, _qlLoadLibrary, _qlLoadDesignLibraries, _qlLoadIconSheet,
//   _qlDesignStylesReady, _qlLibraryPromises
// Needs: _twBlockerReady
// Calls: _qlCallIfDefined, _initSortableLists, initCharts, initGridTables
(function () {
var exports = {};

// name -> {script | fetchEval | sheet, sheets, global, ready (hook run once loaded)}
var QL_LIBRARIES = {
  tailwind: { script: '/Internal_lib/tailwind.min.js', global: 'tailwind' },
  chart: { script: '/Internal_lib/chartjs/chart.umd.min.js', global: 'Chart', ready: 'initCharts' },
  html2canvas: { script: '/Internal_lib/html2canvas.min.js', global: 'html2canvas' },
  sortable: { script: '/Internal_lib/sortablejs/sortable.min.js', global: 'Sortable', ready: '_initSortableLists' },
  // Grid.js is evaluated from its text (with the exports object above for its module wrapper).
  gridjs: { fetchEval: '/Internal_lib/gridjs/gridjs.min.js', sheets: ['/Internal_lib/gridjs/theme/mermaid.min.css'],
    global: 'gridjs', ready: 'initGridTables' },
  'phosphor-regular': { sheets: ['/Fonts/phosphor/regular/style.css'], icons: true },
  'phosphor-bold': { sheets: ['/Fonts/phosphor/bold/style.css'], icons: true },
  'phosphor-fill': { sheets: ['/Fonts/phosphor/fill/style.css'], icons: true },
  'phosphor-light': { sheets: ['/Fonts/phosphor/light/style.css'], icons: true },
  'phosphor-thin': { sheets: ['/Fonts/phosphor/thin/style.css'], icons: true },
  'phosphor-duotone': { sheets: ['/Fonts/phosphor/duotone/style.css'], icons: true },
  fontawesome: { sheets: ['/Fonts/fontawesome/all.min.css'], icons: true },
  'bootstrap-icons': { sheets: ['/Fonts/bootstrap-icons/bootstrap-icons.min.css'], icons: true },
  ionicons: { sheets: ['/Fonts/ionicons/ionicons.min.css'], icons: true },
};

// What in a drawn design needs which library: a selector matched inside the canvas content.
var _QL_DESIGN_NEEDS = [
  ['chart', '[data-chart-config]'],
  ['gridjs', '[data-grid-config]'],
  ['sortable', '[data-ql-list]'],
  ['phosphor-bold', '.ph-bold'],
  ['phosphor-fill', '.ph-fill'],
  ['phosphor-light', '.ph-light'],
  ['phosphor-thin', '.ph-thin'],
  ['phosphor-duotone', '.ph-duotone'],
  ['fontawesome', '.fa, .fas, .far, .fab, .fa-solid, .fa-regular, .fa-brands, [class^="fa-"], [class*=" fa-"]'],
  ['bootstrap-icons', '.bi, [class^="bi-"], [class*=" bi-"]'],
  ['ionicons', '[class^="ion-"], [class*=" ion-"]'],
];

var _qlLibraryPromises = {};
// False until the utility-class engine has written its styles for the design: the canvas content
// stays invisible until then (class "ql-design-styles-pending"), so a design is never seen unstyled.
var _qlDesignStylesReady = false;
// The last library style sheet put in: the next goes after it. Library sheets stand together before
// the frame's own sheets, the regular Phosphor sheet first so the weight sheets win the cascade.
var _qlSheetAnchor = document.currentScript;

function _qlAddScript(src) {
  return new Promise(function (resolve, reject) {
    const el = document.createElement('script');
    el.src = src;
    el.async = false;
    el.addEventListener('load', function () { resolve(); });
    el.addEventListener('error', function () { reject(new Error(src + ' could not be loaded')); });
    document.head.appendChild(el);
  });
}

function _qlAddStylesheet(href) {
  return new Promise(function (resolve) {
    const el = document.createElement('link');
    el.rel = 'stylesheet';
    el.href = href;
    el.addEventListener('load', function () { resolve(true); });
    el.addEventListener('error', function () {
      console.warn('[libs] ' + href + ' could not be loaded');
      resolve(false);
    });
    if (_qlSheetAnchor && _qlSheetAnchor.parentNode) _qlSheetAnchor.after(el);
    else document.head.prepend(el);
    _qlSheetAnchor = el;
  });
}

// Resolves when the utility-class engine has put its style element into the head (after its first
// pass over the classes; the page's own style elements have ids), or after two seconds at the latest.
function _qlTailwindStylesWritten() {
  return new Promise(function (resolve) {
    const observer = new MutationObserver(function (records) {
      const written = records.some(function (r) {
        return Array.prototype.some.call(r.addedNodes, function (n) {
          return n.nodeName === 'STYLE' && !n.id;
        });
      });
      if (written) done();
    });
    const timer = setTimeout(done, 2000);
    function done() { observer.disconnect(); clearTimeout(timer); resolve(); }
    observer.observe(document.head, { childList: true });
  });
}

// The utility-class engine, left to itself, watches the whole page and after every change anywhere goes
// through every class of the page (some 28,000 with 1,000 elements: 40-100 ms for a key typed into the
// inspector). It runs here with a document of its own instead: its "page" is one element off the page
// that holds every class the page has shown, each once, and the page's changes reach that element only
// as the classes they bring, read from the changes themselves. Its style sheet still goes into the head.
var _qlEngineClasses = null;
var _qlEngineSeen = new Set();

// The utilities that the frame's own sheet (utilities.css, made at build time from every class the
// editor's code names) has rules for. On the frame they need no engine: the first time the frame showed
// one (the undo buttons' colours after the first edit), the engine wrote its sheet again and the whole
// page was styled again, some 450 ms at 1,000 elements. On the design they still go to the engine, whose
// sheet then holds them in their order among the design's other classes, as an exported page's does.
var _qlFrameUtilities = new Set();

function _qlCollectSheetClasses(rules, out) {
  for (let i = 0; i < rules.length; i++) {
    const rule = rules[i];
    if (rule.cssRules) _qlCollectSheetClasses(rule.cssRules, out);
    if (typeof rule.selectorText !== 'string') continue;
    const names = rule.selectorText.match(/\.(?:\\.|[\w-])+/g) || [];
    // A hex escape (a class that starts with a digit) is left to the engine.
    names.forEach(function (name) { if (!/\\[0-9a-fA-F]/.test(name)) out.add(name.slice(1).replace(/\\(.)/g, '$1')); });
  }
}

function _qlReadFrameUtilities() {
  const out = new Set();
  Array.prototype.forEach.call(document.styleSheets, function (sheet) {
    let rules = null;
    try {
      if (sheet.href && /\/editor\/shell\/utilities\.css$/.test(new URL(sheet.href).pathname)) rules = sheet.cssRules;
    } catch (e) { rules = null; }
    if (rules) _qlCollectSheetClasses(rules, out);
  });
  return out;
}

// The editor's own classes ("ql-" names) are never utilities: the engine is not woken for them.
// `onDesign`: true for a node of the design, null when not known yet; it is found out only for a class
// that the frame's sheet has.
function _qlEngineTake(node, fresh, onDesign) {
  const list = node.classList;
  if (!list) return;
  for (let i = 0; i < list.length; i++) {
    const name = list[i];
    if (_qlEngineSeen.has(name) || name.startsWith('ql-')) continue;
    if (_qlFrameUtilities.has(name)) {
      if (onDesign === null) onDesign = !!(node.closest && node.closest('#canvas-content'));
      if (!onDesign) continue;
    }
    _qlEngineSeen.add(name);
    fresh.push(name);
  }
}

function _qlEngineTakeTree(node, fresh) {
  if (node.nodeType !== 1) return;
  // Below a node of the design every node is one; elsewhere each finds out for itself.
  const onDesign = node.closest('#canvas-content') ? true : null;
  _qlEngineTake(node, fresh, onDesign);
  if (node.firstElementChild) node.querySelectorAll('[class]').forEach(function (n) { _qlEngineTake(n, fresh, onDesign); });
}

function _qlEngineWatch() {
  const fresh = [];
  _qlFrameUtilities = _qlReadFrameUtilities();
  _qlEngineTakeTree(document.documentElement, fresh);
  _qlEngineClasses.className = fresh.join(' ');
  new MutationObserver(function (records) {
    const more = [];
    records.forEach(function (r) {
      if (r.type === 'attributes') _qlEngineTake(r.target, more, null);
      else r.addedNodes.forEach(function (n) { _qlEngineTakeTree(n, more); });
    });
    if (more.length) _qlEngineClasses.className += ' ' + more.join(' ');
  }).observe(document.documentElement, { attributes: true, attributeFilter: ['class'], childList: true, subtree: true });
}

// The engine writes its whole sheet again after every class it is shown, also when the text comes out the
// same; a new sheet restyles the whole page (some 450 ms at 1,000 elements). Its sheet keeps a text it
// already holds.
function _qlEngineSheet() {
  const sheet = document.createElement('style');
  const own = Object.getOwnPropertyDescriptor(Node.prototype, 'textContent');
  Object.defineProperty(sheet, 'textContent', {
    get: function () { return own.get.call(sheet); },
    set: function (text) { if (own.get.call(sheet) !== text) own.set.call(sheet, text); },
  });
  return sheet;
}

// What the engine knows as its document: a root off the page around the holder above, for what it reads
// and watches, and the page's own head and body, for where its sheet goes.
function _qlEngineDocument() {
  const root = document.createElement('div');
  root.appendChild(_qlEngineClasses);
  return {
    get body() { return document.body; },
    get head() { return document.head; },
    documentElement: root,
    createElement: function (tag) { return tag === 'style' ? _qlEngineSheet() : document.createElement(tag); },
    querySelectorAll: function (selector) { return root.querySelectorAll(selector); },
  };
}

function _qlStartEngine(code) {
  _qlEngineClasses = document.createElement('span');
  _qlEngineWatch();
  // The engine's own text, from the host's Internal_lib/, with its document in scope.
  new Function('document', code)(_qlEngineDocument());
  if (!window.tailwind) throw new Error('the utility-class engine did not start');
}

function _qlLoadLibraryNow(name) {
  const lib = QL_LIBRARIES[name];
  const steps = (lib.sheets || []).map(_qlAddStylesheet);
  if (name === 'tailwind') {
    const written = _qlTailwindStylesWritten();
    steps.push(fetch(lib.script).then(function (r) {
      return r.ok ? r.text() : Promise.reject(new Error(lib.script + ' answered ' + r.status));
    }).then(function (code) {
      _qlStartEngine(code);
      // As the frame's sheet is made (cmake/utilities_css.mjs), whose base styles serve the designs too:
      // written again at the end of the head, they would override the frame's own element rules.
      window.tailwind.config = {
        darkMode: 'class',
        theme: { extend: { colors: { accent: 'var(--accent-color)', accent2: 'var(--th-accent2)' } } },
        experimental: { optimizeUniversalDefaults: true },
        corePlugins: { preflight: false },
      };
      return written;
    }));
  } else if (lib.script) {
    steps.push(_qlAddScript(lib.script));
  }
  if (lib.fetchEval) {
    steps.push(fetch(lib.fetchEval)
      .then(function (r) { return r.ok ? r.text() : Promise.reject(new Error('status ' + r.status)); })
      .then(function (code) { (0, eval)(code); }));
  }
  return Promise.all(steps).then(function () {
    if (lib.ready) _qlCallIfDefined(lib.ready);
    return true;
  }, function (e) {
    const what = name === 'chart' ? 'Chart.js could not be loaded: the chart element is unavailable'
      : name === 'tailwind' ? 'the utility-class engine could not be loaded' : name + ' could not be loaded';
    console.warn('[libs] ' + what, e);
    return false;
  });
}

// Loads a library of QL_LIBRARIES once; resolves true when it is there, false when it failed.
function _qlLoadLibrary(name) {
  if (!Object.prototype.hasOwnProperty.call(QL_LIBRARIES, name)) return Promise.reject(new Error('unknown library ' + name));
  if (!_qlLibraryPromises[name]) _qlLibraryPromises[name] = _qlLoadLibraryNow(name);
  return _qlLibraryPromises[name];
}

// After each drawing of the canvas: starts what the drawn design needs and has not been asked for.
// `scope`: the nodes drawn (the wrappers drawn again, or the content itself); omitted, the whole content.
function _qlLoadDesignLibraries(scope) {
  const content = document.getElementById('canvas-content');
  if (!content || !content.firstElementChild) return;
  if (!_qlLibraryPromises.tailwind) {
    document.documentElement.classList.add('ql-design-styles-pending');
    _qlLoadLibrary('tailwind').then(function () {
      _qlDesignStylesReady = true;
      document.documentElement.classList.remove('ql-design-styles-pending');
    });
  }
  // Only what was drawn can bring a need that earlier drawings did not.
  const nodes = scope || [content];
  _QL_DESIGN_NEEDS.forEach(function (need) {
    if (_qlLibraryPromises[need[0]]) return;
    if (nodes.some(function (n) { return n.isConnected && (n.matches(need[1]) || n.querySelector(need[1])); })) _qlLoadLibrary(need[0]);
  });
}

// Icon fonts only from the local host.
function _qlIconsFromHost() {
  const host = location.hostname;
  return host === '127.0.0.1' || host === 'localhost' || host === '::1' || host === '[::1]';
}

function _qlLoadIconSheet() {
  if (_qlIconsFromHost()) _qlLoadLibrary('phosphor-regular');
}

(function () {
  if (!_qlIconsFromHost()) {
    Object.keys(QL_LIBRARIES).forEach(function (name) {
      if (QL_LIBRARIES[name].icons) _qlLibraryPromises[name] = Promise.resolve(false);
    });
  }
  // The frame's styles are in place before the first paint: nothing is covered any more.
  _twBlockerReady = true;
})();

Object.assign(window, { QL_LIBRARIES, _qlLoadDesignLibraries, _qlLoadIconSheet, _qlLibraryPromises });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  exports: { get: () => exports, set: (v) => { exports = v; }, enumerable: true, configurable: true },
  _qlLoadLibrary: { get: () => _qlLoadLibrary, set: (v) => { _qlLoadLibrary = v; }, enumerable: true, configurable: true },
  _qlDesignStylesReady: { get: () => _qlDesignStylesReady, set: (v) => { _qlDesignStylesReady = v; }, enumerable: true, configurable: true },
});
})();
