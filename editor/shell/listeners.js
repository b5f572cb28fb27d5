// Markup runs no script of its own: where the page's markup has a handler, the element carries only the id
// of a handler the page's own scripts made (data-ql-on-<event>="<id>"), and the handler is a listener. The
// editor's frame gets its handlers at build time (cmake/start_page.mjs turns the on<event> attributes of its
// markup into these), the canvas as it draws, an exported page when it is exported (its markup's handlers are
// written into one of its scripts). A listener is added to an element the first time an event of its type
// comes its way (on the document, before the element sees it), so markup drawn, patched or copied later needs
// no pass of its own; the handler runs as an on<event> attribute's code would (this, event, and false
// returned cancels the event). Markup from outside that names an id can only run what the page's own markup
// runs already.
// _QL_MARKUP_LISTENERS is that runtime; it runs here and its body travels into exported pages. _qlHandlerIds
// gives the attributes for {event: code}; _qlCollectHandlers gathers the handlers of markup made for an
// exported page instead of making them here.
// Provides: _QL_MARKUP_LISTENERS, _qlHandlerIds, _qlCollectHandlers
// Needs: nothing
// Creates: _qlOn (the runtime's table of handlers, also in exported pages)
(function () {
var _QL_MARKUP_LISTENERS = function () {
  (function () {
    if (window._qlOn) return;
    var handlers = Object.create(null);
    var watched = Object.create(null);
    var bound = new WeakMap();
    var attribute = function (type) { return 'data-ql-on-' + type; };
    // The element's handler of this event, when the page made one of that id.
    var handlerOf = function (el, type) {
      var h = handlers[el.getAttribute(attribute(type))];
      return h && h.type === type ? h.fn : null;
    };
    var run = function (event) {
      var fn = handlerOf(event.currentTarget, event.type);
      if (fn && fn.call(event.currentTarget, event) === false) event.preventDefault();
    };
    var listen = function (el, type) {
      var types = bound.get(el);
      if (!types) bound.set(el, types = Object.create(null));
      if (types[type]) return;
      types[type] = true;
      el.addEventListener(type, run);
    };
    var meet = function (event) {
      var path = event.composedPath();
      for (var i = 0; i < path.length; i++) {
        var n = path[i];
        if (n.nodeType === 1 && n.hasAttribute(attribute(event.type)) && handlerOf(n, event.type)) listen(n, event.type);
      }
    };
    // table: {id: [event, function (event) {...}]}
    var add = function (table) {
      Object.keys(table).forEach(function (id) {
        var type = table[id][0];
        handlers[id] = { type: type, fn: table[id][1] };
        if (!watched[type]) {
          watched[type] = true;
          // On the document, not the window: a browser sends an element entering and leaving events only
          // when a node on its way (the document is one) listens for them.
          document.addEventListener(type, meet, true);
        }
      });
    };
    // Listens at once on the markup under `root` (its order among the elements' other listeners is then the
    // markup's, as with attributes).
    var listenWithin = function (root) {
      Object.keys(watched).forEach(function (type) {
        Array.prototype.forEach.call(root.querySelectorAll('[' + attribute(type) + ']'), function (el) {
          if (handlerOf(el, type)) listen(el, type);
        });
      });
    };
    window._qlOn = { add: add, listenWithin: listenWithin };
  })();
};
_QL_MARKUP_LISTENERS();

// Where handlers go while markup for an exported page is made: {ids: Map(key -> id), table: [[id, event, code]]}.
var _qlHandlerSink = null;
// The canvas's handlers, made once per distinct code.
var _qlCanvasHandlers = new Map();

function _qlHandlerId(type, code) {
  const key = type + ' ' + code;
  const ids = _qlHandlerSink ? _qlHandlerSink.ids : _qlCanvasHandlers;
  let id = ids.get(key);
  if (id) return id;
  id = (_qlHandlerSink ? 'h' : 'c') + (ids.size + 1);
  ids.set(key, id);
  if (_qlHandlerSink) _qlHandlerSink.table.push([id, type, code]);
  else window._qlOn.add({ [id]: [type, new Function('event', code)] });
  return id;
}

// The attributes of the handlers {event: code} (events without code left out).
function _qlHandlerIds(handlers) {
  return Object.keys(handlers).filter(function (type) { return handlers[type]; }).map(function (type) {
    return ' data-ql-on-' + type + '="' + _qlHandlerId(type, handlers[type]) + '"';
  }).join('');
}

// Runs make() with the handlers of the markup it makes gathered for an exported page: {result, script},
// script being the text that makes them there (after the runtime) and listens on the page's markup.
function _qlCollectHandlers(make) {
  const outer = _qlHandlerSink;
  _qlHandlerSink = { ids: new Map(), table: [] };
  let table;
  let result;
  try {
    result = make();
  } finally {
    table = _qlHandlerSink.table;
    _qlHandlerSink = outer;
  }
  const entries = table.map(function (h) {
    return JSON.stringify(h[0]) + ': [' + JSON.stringify(h[1]) + ', function (event) {\n' + h[2] + '\n}]';
  });
  // The handlers' code comes from shared templates (canvas/content.js), each handler using part of them.
  const lint = '/* eslint-disable no-unused-vars, no-empty -- handlers made from shared code templates */\n';
  return { result: result, script: lint + '_qlOn.add({\n' + entries.join(',\n') + '\n});\n_qlOn.listenWithin(document);\n' +
    '/* eslint-enable no-unused-vars, no-empty */' };
}

Object.assign(window, { _QL_MARKUP_LISTENERS, _qlHandlerIds, _qlCollectHandlers });
})();
