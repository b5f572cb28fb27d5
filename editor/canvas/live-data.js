// Charts come alive on the design canvas: after each drawing the chart runtime makes the charts of the
// canvas from their placeholders. A chart whose node and configuration are the ones it was made from is
// left as it is: a drawing that redrew other wrappers costs nothing here. (A fixed-header table's fitted
// height goes into its element through the model, editor/model/fitted.js.)
// Provides: initCharts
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

Object.assign(window, { initCharts });
})();
