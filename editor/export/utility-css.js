// The utility-class styles of an exported page, made when it is exported instead of by the utility-class
// engine inside the page at every start. The engine is the same pinned runtime the page would run (and the
// editor runs for its canvas), run once here, in a hidden frame of the editor's own origin, with the page's
// configuration; it is given the classes the page can hold: every class of the document's markup, in
// document order as the engine would meet them, and every class-like word of its scripts (the classes its
// runtime, its flows and their script code put on elements). A rule is only ever for an element that has
// its class, so words that never become classes are harmless, and the page looks as it did.
// The build step that makes the editor frame's own sheet (cmake/utilities_css.mjs) drives the engine
// through the same two functions in a jsdom window.
// Provides: EXPORT_UTILITY_CONFIG, EXPORT_UTILITY_ENGINE, _qlUtilityTokens, _qlRunEngine, _qlStopEngine,
//   _exportUtilityClasses, _exportUtilityCss, _exportDropEngine, _exportEngineCode
// Needs: nothing
(function () {
// The engine's configuration in exported pages: the theme's accents as colours.
var EXPORT_UTILITY_CONFIG = { theme: { extend: { colors: { accent: 'var(--th-accent1)', accent2: 'var(--th-accent2)' } } } };

// The engine's file, as the editor serves it.
var EXPORT_UTILITY_ENGINE = '/Internal_lib/tailwind.min.js';

// The words of `texts` that could be class names (split where markup, quotes and code would split them),
// each once, in the order first met. Exported pages that load the engine later carry this function too.
function _qlUtilityTokens(texts) {
  var word = /^[-!@\w.:/[\]%#(),&>+*~]+$/;
  var seen = new Set();
  for (var i = 0; i < texts.length; i++) {
    var tokens = String(texts[i]).split(/[\s'"`<>=;{}\\]+/);
    for (var j = 0; j < tokens.length; j++) {
      var token = tokens[j];
      if (token && token.length <= 100 && word.test(token)) seen.add(token);
    }
  }
  return Array.from(seen);
}

var _qlEngineRuns = 0;

// The engine's style sheet for `classes`: the engine's base styles, then a rule for each class it knows.
// `win` is a window of its own (a frame, or a jsdom window in the build). The first call there runs the
// engine from its text `code` with the classes already in place, so it makes its sheet in one pass; a later
// call gives it the new classes and makes it start afresh on them (the configuration given again makes it
// forget what it saw), so the sheet depends on nothing before. _qlStopEngine stops it watching the window.
function _qlRunEngine(win, code, config, classes, timeoutMs) {
  const doc = win.document;
  let holder = doc.getElementById('ql-engine-classes');
  if (!holder) {
    holder = doc.createElement('div');
    holder.id = 'ql-engine-classes';
    doc.body.appendChild(holder);
  }
  holder.className = classes.join(' ');
  // A rule of our own, new for each run, which the engine writes after the utilities, tells that this run
  // has seen every class.
  let probe = doc.getElementById('ql-engine-probe');
  if (!probe) {
    probe = doc.createElement('style');
    probe.id = 'ql-engine-probe';
    probe.type = 'text/tailwindcss';
    doc.head.appendChild(probe);
  }
  const marker = 'ql-engine-probe-' + (++_qlEngineRuns);
  probe.textContent = '.' + marker + ' { display: block; }';
  const done = new RegExp('\\.' + marker + '\\s*\\{[^}]*\\}\\s*');
  try {
    if (!win.tailwind) {
      const observers = win.__qlEngineObservers = [];
      const Observer = win.MutationObserver;
      win.MutationObserver = function (callback) {
        const observer = new Observer(callback);
        observers.push(observer);
        return observer;
      };
      win.eval(code);
      if (!win.tailwind) throw new Error('the utility-class engine did not start');
    }
    // A copy the engine may change, made in its own window.
    win.tailwind.config = win.JSON.parse(JSON.stringify(config));
  } catch (e) {
    _qlStopEngine(win);
    return Promise.reject(e);
  }
  return new Promise(function (resolve, reject) {
    const started = Date.now();
    // This script's own timers, not the frame's: a frame taken away mid-run stops its timers, and the run
    // must still end (in time, or with the engine's answer).
    const poll = setInterval(function () {
      const style = Array.prototype.find.call(doc.head.querySelectorAll('style'), function (s) {
        return s !== probe && done.test(s.textContent);
      });
      if (style) {
        clearInterval(poll);
        resolve(style.textContent.replace(done, ''));
      } else if (Date.now() - started > (timeoutMs || 20000)) {
        clearInterval(poll);
        _qlStopEngine(win);
        reject(new Error('the utility-class engine wrote no styles in time'));
      }
    }, 5);
  });
}

// The engine no longer watches `win`, which may then go.
function _qlStopEngine(win) {
  (win.__qlEngineObservers || []).forEach(function (o) { o.disconnect(); });
}

// The classes a built document can hold: those of its markup as they are, in document order, then the
// class-like words of its inline scripts (their strings among them, split at the quotes).
function _exportUtilityClasses(html) {
  const doc = new DOMParser().parseFromString(String(html), 'text/html');
  const classes = new Set();
  Array.prototype.forEach.call(doc.querySelectorAll('[class]'), function (el) {
    Array.prototype.forEach.call(el.classList, function (c) { classes.add(c); });
  });
  const scripts = Array.prototype.map.call(doc.querySelectorAll('script:not([src])'), function (s) { return s.textContent; });
  _qlUtilityTokens(scripts).forEach(function (c) { classes.add(c); });
  return Array.from(classes);
}

// The engine's text, once read.
var _exportEngineCode = null;

function _exportEngineText() {
  if (!_exportEngineCode) {
    _exportEngineCode = fetch(EXPORT_UTILITY_ENGINE).then(function (reply) {
      if (!reply.ok) throw new Error(EXPORT_UTILITY_ENGINE + ' answered ' + reply.status);
      return reply.text();
    });
    _exportEngineCode.catch(function () { _exportEngineCode = null; });
  }
  return _exportEngineCode;
}

// The engine's frame, kept a minute after an export for the next one (the dialog makes its page again at
// each change of an option; previews follow each other): a warm engine makes a sheet several times faster.
var _exportEngineFrame = null;
var _exportEngineTimer = null;
var _EXPORT_ENGINE_KEEP_MS = 60000;
var _exportEngineQueue = Promise.resolve();
// Runs asked for and not yet ended.
var _exportEngineWaiting = 0;

function _exportDropEngine() {
  clearTimeout(_exportEngineTimer);
  _exportEngineTimer = null;
  const frame = _exportEngineFrame;
  _exportEngineFrame = null;
  if (!frame) return;
  if (frame.contentWindow) _qlStopEngine(frame.contentWindow);
  frame.remove();
}

function _exportEngineRun(code, classes) {
  if (!_exportEngineFrame || !_exportEngineFrame.isConnected) {
    const frame = document.createElement('iframe');
    frame.setAttribute('aria-hidden', 'true');
    frame.tabIndex = -1;
    frame.style.cssText = 'position:fixed;left:-10000px;top:0;width:10px;height:10px;border:0;visibility:hidden';
    document.body.appendChild(frame);
    _exportEngineFrame = frame;
  }
  return _qlRunEngine(_exportEngineFrame.contentWindow, code, EXPORT_UTILITY_CONFIG, classes).catch(function (e) {
    _exportDropEngine();
    throw e;
  });
}

// Resolves with the page's utility-class styles for `classes`, or rejects (the engine could not be had).
// Exports take the engine one at a time.
function _exportUtilityCss(classes) {
  // The frame is let go a while after the last run, never during one: a run whose frame went would
  // wait for an answer that cannot come, and every later export behind it.
  clearTimeout(_exportEngineTimer);
  _exportEngineTimer = null;
  _exportEngineWaiting++;
  const run = _exportEngineQueue.then(function () {
    return _exportEngineText().then(function (code) { return _exportEngineRun(code, classes); });
  });
  _exportEngineQueue = run.then(function () {}, function () {});
  return run.finally(function () {
    if (--_exportEngineWaiting === 0) _exportEngineTimer = setTimeout(_exportDropEngine, _EXPORT_ENGINE_KEEP_MS);
  });
}

Object.assign(window, { EXPORT_UTILITY_CONFIG, EXPORT_UTILITY_ENGINE, _qlUtilityTokens, _qlRunEngine, _qlStopEngine,
  _exportUtilityClasses, _exportDropEngine });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  _exportUtilityCss: { get: () => _exportUtilityCss, set: (v) => { _exportUtilityCss = v; }, enumerable: true, configurable: true },
  _exportEngineCode: { get: () => _exportEngineCode, set: (v) => { _exportEngineCode = v; }, enumerable: true, configurable: true },
});
})();
