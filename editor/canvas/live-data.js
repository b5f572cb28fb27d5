// Charts come alive on the design canvas: after each drawing the chart runtime makes the charts of the
// canvas from their placeholders. A chart whose node and configuration are the ones it was made from is
// left as it is: a drawing that redrew other wrappers costs nothing here, and a chart drawn again the same
// keeps its node. (A fixed-header table's fitted height goes into its element through the model,
// editor/model/fitted.js.)
// Provides: initCharts, _qlKeepCharts
// Needs: QuorlinChart
(function () {
// On the canvas a click on a chart selects the element: the chart itself takes no events and shows no
// tooltip.
function initCharts() {
  const nodes = document.querySelectorAll('[data-chart-config]');
  if (typeof Chart === 'undefined') {
    if (nodes.length) console.log('Chart.js not loaded');
    return;
  }
  QuorlinChart.ids().forEach(function (id) {
    const chart = QuorlinChart.get(id);
    if (!chart || !chart.canvas || !chart.canvas.isConnected) QuorlinChart.destroy(id);
  });
  nodes.forEach(function (node) {
    const text = node.getAttribute('data-chart-config');
    const live = QuorlinChart.get(node.id);
    if (live && live.canvas === node && node._qlChartText === text) return;
    let cfg;
    try {
      cfg = JSON.parse(text);
    } catch (e) {
      console.warn('Chart init error:', e);
      return;
    }
    if (!cfg || typeof cfg !== 'object') return;
    const options = cfg.options && typeof cfg.options === 'object' ? cfg.options : (cfg.options = {});
    options.events = [];
    options.plugins = Object.assign({}, options.plugins);
    options.plugins.tooltip = Object.assign({}, options.plugins.tooltip, { enabled: false });
    if (QuorlinChart.create(node.id, cfg)) node._qlChartText = text;
  });
}

// The inline style of a chart's canvas that is not the chart library's own sizing: what the drawing wrote, and
// what the timeline writes into the drawn node while it plays.
function _qlChartCanvasStyle(canvas) {
  const style = canvas.style;
  const out = [];
  for (let i = 0; i < style.length; i++) {
    const prop = style[i];
    if (!/^(display|box-sizing|width|height)$/.test(prop)) out.push(prop + ':' + style.getPropertyValue(prop) + style.getPropertyPriority(prop));
  }
  return out.sort().join(';');
}

// A drawing puts a new placeholder for every chart it drew. Where the element's chart is live and its box
// was drawn the same before (the same settings, size and look) and shows nothing else since, the live box
// goes back in its place and the chart is not made again; every box drawn keeps its markup as drawn, to be
// compared next time.
function _qlKeepCharts(scope) {
  if (typeof QuorlinChart === 'undefined') return;
  scope.forEach(function (root) {
    const nodes = root.matches('[data-chart-config]') ? [root] : Array.from(root.querySelectorAll('[data-chart-config]'));
    nodes.forEach(function (node) {
      const box = node.parentElement;
      if (!box) return;
      const drawn = box.outerHTML;
      const live = QuorlinChart.get(node.id);
      const old = live && live.canvas ? live.canvas.parentElement : null;
      // The live box itself, still in its place (its parent was drawn again around it): kept as it was drawn.
      if (old === box) return;
      if (old && old !== box && !old.isConnected && old._qlDrawn === drawn && _qlChartCanvasStyle(live.canvas) === _qlChartCanvasStyle(node)) {
        box.replaceWith(old);
        return;
      }
      box._qlDrawn = drawn;
    });
  });
}

Object.assign(window, { initCharts, _qlKeepCharts });
})();
