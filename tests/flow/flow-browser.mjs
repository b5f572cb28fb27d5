// The real editor page in headless Chromium with its flow panel open, the welcome dialog and splash put
// away and the __flow graph helpers defined; page errors and console errors are collected.
//
//   const skip = whyNoFlowBrowser();                 // why it cannot run here, or null
//   const flow = await openFlowBrowser();           // flow.page (playwright), flow.errors, await flow.close()
//   await flowShown(page);                          // the open graph as the user sees it once drawn: every node
//                                                   // shown where its record puts it, every cable's line from
//                                                   // its output's dot to its input's dot, through its waypoints
import { openBrowser, whyNoBrowser } from '../page/browser.mjs';
import { editorShown } from '../page/editor-browser.mjs';
import { buildHasLibraries, defaultBuildDir, startPageServer } from '../page/page-server.mjs';
import { FLOW_TEST_HELPERS } from './canvas-nodes.mjs';

export function whyNoFlowBrowser() {
  return whyNoBrowser() ?? (buildHasLibraries() ? null : `${defaultBuildDir} has no Internal_lib/ (build first)`);
}

export async function openFlowBrowser({ viewport = { width: 1400, height: 1000 } } = {}) {
  const server = await startPageServer();
  const browser = await openBrowser();
  const errors = [];
  const close = async () => {
    await browser.close();
    await server.close();
  };
  try {
    const { page } = await browser.newPage({ viewport });
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    await page.goto(server.origin + '/');
    await editorShown(page, { welcome: true });
    await page.evaluate(() => {
      window._welcomeShown = true;
      document.querySelectorAll('.ql-dialog-backdrop, #splash-overlay').forEach((n) => { n.hidden = true; });
    });
    await page.click('#btn-flow-mode');
    await page.waitForFunction(() => window._flowEditor);
    await page.locator('#flow-editor').waitFor({ state: 'visible' });
    await page.evaluate(FLOW_TEST_HELPERS);
    return { page, errors, close };
  } catch (e) {
    await close();
    throw e;
  }
}

// What of the drawing disagrees with the graph: nodes not shown or not where their records put them, cables
// whose drawn line does not run from the output's dot to the input's dot (a redraw still waiting for its frame).
// Nodes and cables kept out of the layout far from the view count as drawn: they are not laid out by design.
function flowDrawingFaults() {
  const out = [];
  const e = _flowEditor;
  const data = _flowModuleData();
  for (const [id, n] of Object.entries(data)) {
    const el = document.getElementById('node-' + id);
    if (el && _flowIsFarOff(el)) continue;
    if (!el || !el.getClientRects().length) { out.push('node ' + id + ' not shown'); continue; }
    if (Math.abs(parseFloat(el.style.left) - n.pos_x) > 0.5 || Math.abs(parseFloat(el.style.top) - n.pos_y) > 0.5) out.push('node ' + id + ' not at its place');
  }
  const near = (p, dot) => {
    const r = dot.getBoundingClientRect();
    const slack = 2 + 2 * e.zoom;
    return p.x >= r.left - slack && p.x <= r.right + slack && p.y >= r.top - slack && p.y <= r.bottom + slack;
  };
  const ends = (path) => [0, path.getTotalLength()].map((at) => new DOMPoint(path.getPointAtLength(at).x, path.getPointAtLength(at).y)
    .matrixTransform(path.getScreenCTM()));
  for (const svg of e.precanvas.querySelectorAll('svg.connection')) {
    if (_flowIsFarOff(svg)) continue;
    const cls = [...svg.classList];
    const from = cls.find((c) => c.startsWith('node_out_node-'));
    const to = cls.find((c) => c.startsWith('node_in_node-'));
    const outPort = cls.find((c) => /^output_\d+$/.test(c));
    const inPort = cls.find((c) => /^input_\d+$/.test(c));
    if (!from || !to || !outPort || !inPort) continue;
    const a = document.querySelector(`#${from.slice(9)} .outputs .${outPort}`);
    const b = document.querySelector(`#${to.slice(8)} .inputs .${inPort}`);
    const paths = svg.querySelectorAll('path.main-path');
    if (!a || !b || !paths.length || !a.getClientRects().length || !b.getClientRects().length) continue;
    const name = `cable ${from.slice(14)}.${outPort} > ${to.slice(13)}.${inPort}`;
    // A cable just made has its path drawn in a later frame.
    if ([...paths].some((path) => !(path.getAttribute('d') || '').trim())) { out.push(name + ' not drawn yet'); continue; }
    const start = ends(paths[0])[0];
    const end = ends(paths[paths.length - 1])[1];
    if (!near(start, a) || !near(end, b)) out.push(name + ' not on its dots');
    // Its waypoints drawn where the graph has them.
    const record = (data[from.slice(14)]?.outputs[outPort]?.connections || []).find((c) => c.node === to.slice(13) && c.output === inPort);
    const want = (record?.points || []).map((p) => [p.pos_x, p.pos_y]);
    const drawn = [...svg.querySelectorAll('.point')].map((c) => [Number(c.getAttribute('cx')), Number(c.getAttribute('cy'))]);
    if (drawn.length !== want.length || drawn.some((p, i) => Math.abs(p[0] - want[i][0]) > 0.5 || Math.abs(p[1] - want[i][1]) > 0.5)) {
      out.push(name + ' waypoints not where the graph has them');
    }
  }
  return out;
}

export async function flowShown(page) {
  let faults = [];
  for (const end = Date.now() + 120000; Date.now() < end;) {
    faults = await page.evaluate(flowDrawingFaults);
    if (!faults.length) return;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  throw new Error('the flow drawing never caught up with the graph: ' + faults.join('; '));
}
