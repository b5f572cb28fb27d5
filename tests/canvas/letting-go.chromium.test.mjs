// What the canvas makes for an element is let go of with it, in the real editor page in headless Chromium with
// the real libraries: for each runtime (a list's sorting, a table's Grid.js table, a chart, a media player's
// placeholder), an element added from the toolbox, drawn again by an inspector edit, deleted with Delete (in
// the component tree), brought back with Ctrl+Z and deleted again with Ctrl+Y leaves no instance, listener,
// style or table node behind (tests/e2e/leak-probe.mjs counts them). A chart drawn again the same by a whole
// drawing is the same chart; changed, it is made again.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { COUNTS, PROBE } from '../e2e/leak-probe.mjs';
import { openEditorPage, whyNoEditorPage } from '../page/editor-browser.mjs';

const skip = whyNoEditorPage();

let ed;
let page;

before(async () => {
  if (skip) return;
  ed = await openEditorPage({ viewport: { width: 1400, height: 1000 } });
  page = ed.page;
  page.on('console', (m) => { if (m.type() === 'error') ed.errors.push(m.text()); });
  await page.evaluate(`(() => { ${PROBE} })()`);
  await page.evaluate(() => {
    canvasSettings.resolution = '1000x900';
    _qlNoteCanvas();
    applyCanvasSettings();
  });
});
after(async () => {
  await ed?.close();
});

const counts = () => page.evaluate(`(() => { ${COUNTS} })()`);

// The canvas has caught up and its runtimes have run (they run in a task after the drawing).
async function settled() {
  await page.waitForFunction(() => !_qlChangesPending());
  await page.evaluate(() => new Promise((resolve) => setTimeout(() => requestAnimationFrame(() => setTimeout(resolve, 0)), 0)));
}

// Whether the element's runtime is live on its drawn node (a player has none on the canvas: its placeholder).
const LIVE = {
  list: (id) => { const n = document.querySelector('[data-ql-list="' + id + '"]'); return !!n && !!window.Sortable && !!Sortable.get(n); },
  table: (id) => !!document.querySelector('[id="' + id + '"] .gridjs-table') && !!_gridInstances[id],
  chart: (id) => { const c = typeof QuorlinChart !== 'undefined' && QuorlinChart.get(id); return !!c && c.canvas === document.getElementById(id); },
  avplayer: (id) => !!document.getElementById('wrap-' + id),
};

async function live(type, id) {
  await page.waitForFunction(([fn, i]) => (0, eval)(fn)(i), [String(LIVE[type]), id], { timeout: 120000 });
}

// What was made for elements and outlives them: everything the probe counts but the page's own elements.
function kept(c) {
  return { windowListeners: c.windowListeners, documentListeners: c.documentListeners, sortables: c.sortables, keptLists: c.keptLists,
    tables: c.tables, keptTables: c.keptTables, tableStyles: c.tableStyles, charts: c.charts, keptCharts: c.keptCharts,
    blobUrls: c.blobUrls, intervals: c.intervals };
}

// The design emptied, the canvas caught up.
async function emptied() {
  await page.evaluate(() => {
    elements = [];
    selectedIds = [];
    _qlNoteEverything();
    renderCanvas();
  });
  await settled();
}

describe('letting go on the canvas in Chromium', { skip: skip || false, timeout: 120000 }, () => {
  for (const type of ['list', 'table', 'chart', 'avplayer']) {
    test(`a ${type === 'avplayer' ? 'media player' : type} added, drawn again, deleted, undone and redone leaves nothing of it behind`, async () => {
      await emptied();
      // Its library is loaded and its style sheets in place before the count: a first element of the type.
      await page.locator(`#toolbox [data-ql-type="${type}"]`).click();
      const first = await page.evaluate(() => selectedIds[0]);
      await live(type, first);
      await emptied();
      const start = kept(await counts());

      await page.locator(`#toolbox [data-ql-type="${type}"]`).click();
      const id = await page.evaluate(() => selectedIds[0]);
      await live(type, id);
      // Drawn again: a new node in place of the live one.
      const field = page.locator('#input-width');
      await field.scrollIntoViewIfNeeded();
      await field.fill('60%');
      await field.press('Enter');
      await page.waitForFunction((i) => _findElement(i).width === '60%' && !_qlChangesPending(), id);
      await live(type, id);
      // Its row in the component tree takes the keys: Delete there deletes it.
      await page.locator(`#tree-content .tree-node[data-tree-id="${id}"]`).click();
      await page.waitForFunction((i) => selectedIds[0] === i && !document.activeElement.closest('input, textarea, select'), id);
      await page.keyboard.press('Delete');
      await page.waitForFunction((i) => !document.getElementById('wrap-' + i), id);
      await page.keyboard.press('Control+z');
      await live(type, id);
      await page.keyboard.press('Control+y');
      await page.waitForFunction((i) => !document.getElementById('wrap-' + i), id);
      await settled();

      assert.deepEqual(kept(await counts()), start);
      const left = await page.evaluate((i) => ({
        table: typeof _gridInstances !== 'undefined' && [_gridInstances[i], _gridInstances._configs[i], _gridInstances._containers[i],
          _gridDataCache[i], _tableResizeObservers[i]].some((v) => v !== undefined),
        styles: Array.from(document.querySelectorAll('style[id]')).filter((s) => s.id.endsWith('-' + i)).map((s) => s.id),
        chart: typeof QuorlinChart !== 'undefined' && QuorlinChart.get(i) !== null,
      }), id);
      assert.deepEqual(left, { table: false, styles: [], chart: false });
    });
  }

  test('a chart drawn again the same by a whole drawing is the same chart; changed, it is made again', async () => {
    await page.evaluate(() => {
      elements = [];
      selectedIds = [];
      const chart = createElement('chart', null);
      chart.id = 'el_kept';
      selectedIds = [];
      renderCanvas();
      renderProperties();
    });
    await live('chart', 'el_kept');
    await page.waitForFunction(() => QuorlinChart.get('el_kept').width > 0);
    const made = (await counts()).chartsMade;
    await page.evaluate(() => { window.__keptChart = QuorlinChart.get('el_kept'); });
    // The canvas's cross-axis alignment chosen in its form (nothing is selected): the whole canvas is drawn again.
    const items = await page.evaluate(() => (canvasSettings.items === 'items-center' ? 'items-start' : 'items-center'));
    await page.locator('#input-canvas-items').selectOption(items);
    await page.waitForFunction((v) => canvasSettings.items === v && _qlLastDraw === null && !_qlChangesPending(), items);
    await settled();
    const same = await page.evaluate(() => ({ same: QuorlinChart.get('el_kept') === window.__keptChart,
      shown: QuorlinChart.get('el_kept').canvas.isConnected, width: QuorlinChart.get('el_kept').width }));
    assert.equal(same.same && same.shown, true, JSON.stringify(same));
    assert.ok(same.width > 0);
    assert.equal((await counts()).chartsMade, made);
    // Its type changed: a new chart.
    await page.evaluate(() => {
      saveHistoryState();
      _findElement('el_kept').chartType = 'line';
      _qlNoteRecords('el_kept', 'chartType');
    });
    await settled();
    await live('chart', 'el_kept');
    assert.equal(await page.evaluate(() => QuorlinChart.get('el_kept') !== window.__keptChart && QuorlinChart.get('el_kept').config.type), 'line');
    assert.equal((await counts()).chartsMade, made + 1);
  });

  test('no page errors', () => {
    assert.deepEqual(ed.errors, []);
  });
});
