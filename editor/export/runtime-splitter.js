// The splitters of an exported page (the "splitter" block, written into every page): qlDragStart (event,
// element), which the splitter element calls on a press, and the same drag for a press anywhere else on a
// splitter's wrapper (marked data-splitter). The panes are the wrapper's previous and next siblings; the
// minimum is the wrapper's data-split-min (40 when missing); a splitter whose data-ql-dir is "horizontal"
// (the default) stacks its panes and moves heights, any other direction moves widths. The drag starts
// from both sizes raised to the minimum, keeps each pane at least that size, gives both "flex: 0 1 p%",
// shows the resize cursor on the page and the next pane while it lasts and sends {element id, "drag",
// the first pane's share with one decimal + "%"}. At release the cursors and text selection come back;
// the panes keep their own minimum sizes.
// Provides: _QL_EXPORT_RT_SPLITTER
// Needs: _qlFunctionBody, registerExportBlock
// Creates: qlDragStart (in the exported page only)
(function () {
var _QL_EXPORT_RT_SPLITTER = function () {
  (function () {
    window.qlDragStart = function (event, el) {
      if (!event || event.button !== 0 || !el || !el.closest) return;
      var wrap = el.closest('[id^="wrap-"]');
      var prev = wrap && wrap.previousElementSibling;
      var next = wrap && wrap.nextElementSibling;
      if (!prev || !next) return;
      // The bar's own handling (below) and the browser's text selection stay out of this press.
      event.stopPropagation();
      event.preventDefault();
      var min = parseFloat(wrap.getAttribute('data-split-min'));
      if (!(min >= 0)) min = 40;
      var dir = el.getAttribute('data-ql-dir') || wrap.getAttribute('data-splitter') || 'horizontal';
      var stacked = dir === 'horizontal';
      var size = function (n) { var r = n.getBoundingClientRect(); return stacked ? r.height : r.width; };
      var first = Math.max(min, size(prev));
      var total = first + Math.max(min, size(next));
      var start = stacked ? event.clientY : event.clientX;
      var cursor = stacked ? 'row-resize' : 'col-resize';
      var body = document.body;
      var saved = { select: body.style.userSelect, cursor: body.style.cursor, next: next.style.cursor };
      body.style.cursor = cursor;
      next.style.cursor = cursor;
      var move = function (e) {
        var at = Math.max(min, Math.min(total - min, first + (stacked ? e.clientY : e.clientX) - start));
        var share = Math.round(at * 100 / total);
        prev.style.flex = '0 1 ' + share + '%';
        next.style.flex = '0 1 ' + (100 - share) + '%';
        body.style.userSelect = 'none';
        if (el.id && typeof window.pb_event === 'function') {
          window.pb_event({ id: el.id, type: 'drag', value: (at * 100 / total).toFixed(1) + '%' });
        }
      };
      var up = function () {
        document.removeEventListener('pointermove', move);
        document.removeEventListener('pointerup', up);
        document.removeEventListener('pointercancel', up);
        body.style.userSelect = saved.select;
        body.style.cursor = saved.cursor;
        next.style.cursor = saved.next;
      };
      document.addEventListener('pointermove', move);
      document.addEventListener('pointerup', up);
      document.addEventListener('pointercancel', up);
    };

    // A press on a splitter's wrapper outside its element drags the same way.
    document.addEventListener('pointerdown', function (event) {
      var wrap = event.target && event.target.closest ? event.target.closest('[data-splitter]') : null;
      if (wrap) window.qlDragStart(event, wrap.querySelector('.ql-splitter') || wrap);
    });
  })();
};

registerExportBlock('splitter', function () { return _qlFunctionBody(_QL_EXPORT_RT_SPLITTER); });

Object.assign(window, { _QL_EXPORT_RT_SPLITTER });
})();
