// Letting go in the real window (quorlin_app under Xvfb, real X pointer and keys; counts of
// tests/e2e/leak-probe.mjs): the project list opened with the Open button and closed with its close button,
// a press beside it, Esc or by opening a project leaves no listener on window or document and no blob:
// address of its thumbnails; a table, a chart, a list and a media player each added from the toolbox, drawn
// again by the inspector, deleted, undone and redone leave no instance, listener or style behind; flow nodes
// added from the palette, pasted and deleted with Delete leave no element in the flow panel.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { startXvfb } from '../tools/xvfb.mjs';
import { missingTools } from './editor.mjs';
import { FIXED_DESIGN, elementCycle, flowCycle, openFlow, openSession, pickerCycle, saveProjects } from './long-session.mjs';

const skip = missingTools();
let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

// What a closed dialog or a deleted element could leave behind.
function kept(c) {
  return { windowListeners: c.windowListeners, documentListeners: c.documentListeners, blobUrls: c.blobUrls, sortables: c.sortables,
    keptLists: c.keptLists, tables: c.tables, keptTables: c.keptTables, tableStyles: c.tableStyles, charts: c.charts,
    keptCharts: c.keptCharts, intervals: c.intervals };
}

test('the project list closed by its button, a press beside it, Esc or an opening leaves no listener and no blob: address',
  { skip: skip || false, timeout: 600000 }, async () => {
    const s = await openSession(display, 'List A');
    try {
      const names = ['List A', 'List B', 'List C'];
      await saveProjects(s, names);
      // A first opening loads what every opening uses (the list's script, its look).
      await pickerCycle(s, 'button', names.length);
      const start = kept(await s.sample());
      for (const how of ['button', 'backdrop', 'escape', 'List A']) {
        await pickerCycle(s, how, names.length);
        assert.deepEqual(kept(await s.sample()), start, `closed by ${how}`);
      }
    } finally {
      await s.ed.stop();
    }
  });

test('a table, a chart, a list and a media player added, drawn again, deleted, undone and redone leave nothing behind',
  { skip: skip || false, timeout: 600000 }, async () => {
    const s = await openSession(display, 'Runtimes');
    try {
      await s.page(FIXED_DESIGN);
      const types = ['table', 'chart', 'list', 'avplayer'];
      // A first round loads every library and style sheet the types use.
      for (const type of types) await elementCycle(s, type);
      // What each type's cycle left, as growth over the sample before it: every type is seen, whichever leaks.
      let before = kept(await s.sample());
      const grown = {};
      for (const type of types) {
        const id = await elementCycle(s, type);
        const now = kept(await s.sample());
        const left = await s.page(`const id = arguments[0];
          return { table: [_gridInstances[id], _gridInstances._configs[id], _gridInstances._containers[id]].some((v) => v !== undefined),
            styles: Array.from(document.querySelectorAll('style[id]')).filter((n) => n.id.endsWith('-' + id)).map((n) => n.id),
            chart: QuorlinChart.get(id) !== null };`, [id]);
        grown[type] = { ...Object.fromEntries(Object.keys(now).filter((k) => now[k] !== before[k]).map((k) => [k, now[k] - before[k]])),
          ...(left.table ? { table: true } : {}), ...(left.styles.length ? { styles: left.styles } : {}), ...(left.chart ? { chart: true } : {}) };
        before = now;
      }
      assert.deepEqual(grown, Object.fromEntries(types.map((t) => [t, {}])));
    } finally {
      await s.ed.stop();
    }
  });

test('flow nodes added from the palette, pasted and deleted leave no element in the flow panel',
  { skip: skip || false, timeout: 600000 }, async () => {
    const s = await openSession(display, 'Flow');
    try {
      await openFlow(s);
      await flowCycle(s);
      const start = await s.sample();
      for (let i = 0; i < 3; i++) await flowCycle(s);
      const end = await s.sample();
      const wrappers = await s.page('return document.querySelectorAll("#flow-editor .parent-node:empty").length;');
      assert.deepEqual({ flowNodes: end.flowNodes, emptyWrappers: wrappers, ...kept(end) },
        { flowNodes: start.flowNodes, emptyWrappers: 0, ...kept(start) });
    } finally {
      await s.ed.stop();
    }
  });
