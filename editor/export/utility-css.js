// The utility-class styles of an exported page, made when it is exported instead of by the utility-class
// engine inside the page at every start. The engine is the same pinned runtime the page would run (and the
// editor runs for its canvas), run once here, in a hidden frame of the editor's own origin, with the page's
// configuration; it is given the classes the page can hold: every class of the document's markup, in
// document order as the engine would meet them, and every class-like word of its scripts (the classes its
// runtime, its flows and their script code put on elements). A rule is only ever for an element that has
// its class, so words that never become classes are harmless, and the page looks as it did.
// The build step that makes the editor frame's own sheet (cmake/utilities_css.mjs) drives the engine
// through the same two functions in a jsdom window.
// Provides: EXPORT_UTILITY_CONFIG, EXPORT_UTILITY_ENGINE, _qlUtilityTokens, _qlRunEngine, _exportUtilityClasses,
//   _exportUtilityCss
// Needs: nothing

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

// The engine's style sheet for `classes`: the engine's base styles, then a rule for each class it knows.
// `win` is a fresh window (a frame, or a jsdom window in the build) where the engine runs once from its
// text `code`: the classes are in place before it starts, so it makes its sheet in one pass. Once the
// sheet is there the engine stops watching the window, which may then go.
function _qlRunEngine(win, code, config, classes, timeoutMs) {
  const doc = win.document;
  const holder = doc.createElement('div');
  holder.className = classes.join(' ');
  doc.body.appendChild(holder);
  // A rule of our own, which the engine writes after the utilities, tells that it has seen every class.
  const probe = doc.createElement('style');
  probe.type = 'text/tailwindcss';
  probe.textContent = '.ql-engine-probe { display: block; }';
  doc.head.appendChild(probe);
  const done = /\.ql-engine-probe\s*\{[^}]*\}\s*/;
  const observers = [];
  const Observer = win.MutationObserver;
  win.MutationObserver = function (callback) {
    const observer = new Observer(callback);
    observers.push(observer);
    return observer;
  };
  const stop = function () { observers.forEach(function (o) { o.disconnect(); }); };
  try {
    win.eval(code);
    if (!win.tailwind) throw new Error('the utility-class engine did not start');
    // A copy the engine may change, made in its own window.
    win.tailwind.config = win.JSON.parse(JSON.stringify(config));
  } catch (e) {
    stop();
    return Promise.reject(e);
  }
  return new Promise(function (resolve, reject) {
    const started = Date.now();
    const poll = win.setInterval(function () {
      const style = Array.prototype.find.call(doc.head.querySelectorAll('style'), function (s) {
        return s !== probe && done.test(s.textContent);
      });
      if (style) {
        win.clearInterval(poll);
        stop();
        resolve(style.textContent.replace(done, ''));
      } else if (Date.now() - started > (timeoutMs || 20000)) {
        win.clearInterval(poll);
        stop();
        reject(new Error('the utility-class engine wrote no styles in time'));
      }
    }, 5);
  });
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

// Resolves with the page's utility-class styles for `classes`, or rejects (the engine could not be had).
// The engine runs in a hidden frame of its own, which goes once the sheet is made.
function _exportUtilityCss(classes) {
  return _exportEngineText().then(function (code) {
    const frame = document.createElement('iframe');
    frame.setAttribute('aria-hidden', 'true');
    frame.tabIndex = -1;
    frame.style.cssText = 'position:fixed;left:-10000px;top:0;width:10px;height:10px;border:0;visibility:hidden';
    document.body.appendChild(frame);
    return _qlRunEngine(frame.contentWindow, code, EXPORT_UTILITY_CONFIG, classes).finally(function () { frame.remove(); });
  });
}
