// The flow editor's structure in the real host's web view (WebKitGTK) under a virtual display: a saved
// project of 300 nodes and 400 cables opens its flow panel with every node, header and cable drawn, the
// cables where their ports are, both when the opening draws the graph and when the editor drew it ahead
// into the hidden panel (the time it takes is printed); then, with the X pointer and keyboard, a rectangle selects two nodes, a plain
// click and a Ctrl+click select them again, Ctrl+G groups them, Ctrl+N packs them into a sub-flow, a
// double click on its header enters it and Esc comes back to the main graph's view. Screenshots are kept.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { artifacts, clickOn as clickOnElement, missingTools, painted, pressablePoint, settled, sleep, startEditor, uncoveredPoint, until } from './editor.mjs';
import {
  cablesAsLaidOutAfresh, flowOfSize, groupsAsMeasuredAfresh, reopenBigFlowProject, reopenFlowProject, saveBigFlowProject, saveFlowProject,
  timeFlowOpen,
} from './big-flow.mjs';
import { openFlowWindow } from './flow-window.mjs';

const skip = missingTools();
let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

test('a 300-node project opens its flow panel whole; X pointer and keys group, pack, enter and leave',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await startEditor({ display });
    try {
      await ed.waitFor('window._canvasReady && window._welcomeShown && typeof _doNewWithName === "function"');
      await ed.session.executeScript('_dismissWelcomeModal(); return true;');
      // Opened at once after the project, the pointer still moving: the opening draws the graph itself.
      await saveBigFlowProject(ed);
      assert.equal(await reopenBigFlowProject(ed, { moving: true }), true, 'not drawn ahead while the pointer moves');
      const ms = await timeFlowOpen(ed);
      console.log(`flow panel with 300 nodes and 400 cables drawn in ${ms.toFixed(0)} ms`);
      assert.deepEqual(await cablesAsLaidOutAfresh(ed), [], 'every cable meets its ports');
      // Opened again once the editor has drawn the graph ahead, as a user who looks at the design first.
      await ed.session.executeScript('toggleFlowMode(); return true;');
      await reopenBigFlowProject(ed);
      await ed.waitFor('!_pendingFlowImport && !_isDirty');
      await timeFlowOpen(ed);
      assert.deepEqual(await cablesAsLaidOutAfresh(ed), [], 'drawn ahead: every cable meets its ports');
      fs.mkdirSync(artifacts, { recursive: true });
      await ed.session.screenshot(path.join(artifacts, 'flow-structure-big.png'));
      // Fitted far out, the nodes leave out their words and keep their sizes; at 100 % the words are back.
      const look = () => ed.session.executeScript(`const el = document.getElementById('node-2');
        return [_flowEditor.zoom < 0.35, getComputedStyle(el.querySelector('.flow-cell-in')).display, el.offsetWidth, el.offsetHeight];`);
      const fitted = await look();
      assert.deepEqual(fitted.slice(0, 2), [true, 'none'], 'the fitted view is far out and shows no words');
      await ed.session.executeScript('_flowApplyView({ x: 0, y: 0, zoom: 1 }); return true;');
      assert.deepEqual(await look(), [false, 'block', ...fitted.slice(2)], 'at 100 %: the words, in boxes of the same size');

      // A graph with groups, drawn and then laid out ahead while the editor idles. The hidden panel takes no
      // room and no focus; a click on the Flow button shows every group round its members, every cable at its
      // ports and the whole graph fitted, as a fresh layout would.
      await ed.session.executeScript('toggleFlowMode(); return true;');
      const grouped = flowOfSize(120);
      // Spread a third wider and higher: its fitted view is then the farthest, where nodes are drawn square.
      for (const n of Object.values(grouped.drawflow.Home.data)) {
        n.pos_x *= 1.3;
        n.pos_y *= 1.3;
      }
      const count = Object.keys(grouped.drawflow.Home.data).length;
      await saveFlowProject(ed, 'Grouped', grouped);
      await reopenFlowProject(ed, 'Grouped', count);
      await ed.waitFor('!_pendingFlowImport && document.getElementById("flow-panel").classList.contains("ql-flow-kept")', { timeoutMs: 30000 });
      const last = await ed.session.executeScript(`const panel = document.getElementById('flow-panel');
        const bottom = document.querySelector('.ql-center').getBoundingClientRect().bottom - 2;
        const under = document.elementFromPoint(innerWidth / 2, bottom);
        const before = [...document.querySelectorAll('button, input, select, textarea, a[href], [tabindex]')].filter((el) =>
          (el.compareDocumentPosition(panel) & Node.DOCUMENT_POSITION_FOLLOWING) && el.tabIndex >= 0 && !el.disabled &&
          el.getClientRects().length && getComputedStyle(el).visibility === 'visible').pop();
        before.focus();
        window.__before = before;
        return [panel.offsetHeight, Boolean(under && panel.contains(under)), document.activeElement === before];`);
      assert.deepEqual(last, [0, false, true], 'hidden, the panel has no height and nothing of it is under the pointer');
      // The zoom's classes the graph was laid out with, ahead: those of the view it is fitted into when it shows.
      const tiers = () => ed.session.executeScript(`return [..._flowEditor.container.classList].filter((c) => /^ql-flow-(far|tiny|dots)$/.test(c));`);
      const ahead = await tiers();
      x11Input(display, ['key', 'Tab']);
      await until('Tab to move the focus', () => ed.session.executeScript('return document.activeElement !== window.__before;'));
      assert.equal(await ed.session.executeScript(`return document.getElementById('flow-panel').contains(document.activeElement);`), false,
        'Tab passes the hidden panel by');
      await clickOnElement(ed, display, '#btn-flow-mode');
      await ed.waitFor(`flowState.active && document.querySelectorAll('#flow-editor .drawflow-node').length === ${count}`);
      await painted(ed);
      assert.deepEqual(await groupsAsMeasuredAfresh(ed), [], 'laid out ahead: every group round its members');
      assert.deepEqual(await cablesAsLaidOutAfresh(ed), [], 'laid out ahead: every cable meets its ports');
      const zooms = await ed.session.executeScript('const shown = _flowEditor.zoom; flowZoomCenter(); return [shown, _flowEditor.zoom];');
      assert.equal(zooms[0], zooms[1], 'laid out ahead: the whole graph fitted');
      assert.deepEqual(await tiers(), ahead, `laid out ahead at the fitted view's zoom (${zooms[0]})`);

      // A small graph for the pointer: two actions in a chain after an event.
      // The helper opens the panel again, once the welcome dialog (put away above) counts as shown.
      await ed.session.executeScript('toggleFlowMode(); window._welcomeShown = true; return true;');
      const { x, run } = await openFlowWindow(ed, display);
      await run(`_clearFlowState();
        const init = addFlowNode('Event_OnInit', 40, 160, {});
        const a = addFlowNode('Action_ConsoleLog', 320, 120, { text: 'one' });
        const b = addFlowNode('Action_ConsoleLog', 320, 260, { text: 'two' });
        const c = addFlowNode('Action_PlayTone', 620, 120, { frequency: 220, waveform: 'triangle', duration: 1, attack: 0.2, release: 0.3 });
        _flowCommitConnect(init, 'output_1', a, 'input_1');
        _flowCommitConnect(a, 'output_1', b, 'input_1');
        _flowCommitConnect(b, 'output_1', c, 'input_1');
        if (flowState.chromeVisible === false) toggleFlowChrome();
        _flowApplyView({ x: 0, y: 0, zoom: 1 });
        window.__ids = { init, a, b, c };
        return true;`);
      const ids = await run('return window.__ids;');
      // The four nodes and their three cables are drawn.
      await until('the small graph to be drawn', () => run(`return Object.values(window.__ids).every((id) => document.getElementById('node-' + id)) &&
        document.querySelectorAll('#flow-editor svg.connection').length === 3;`));
      // The nodes shown selected, as their look tells.
      const shownSelected = () => run(`return [...document.querySelectorAll('#flow-editor .drawflow-node.selected')].map((n) => n.id.slice(5)).sort();`);
      const showsSelected = (want) => until(`the nodes ${want} to show selected`, async () => (await shownSelected()).join() === [...want].sort().join(),
        { timeoutMs: 10000 });
      const rect = (sel) => run(`const r = document.querySelector(${JSON.stringify(sel)}).getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom];`);
      const ra = await rect(`#node-${ids.a}`);
      const rb = await rect(`#node-${ids.b}`);
      // A rectangle from empty canvas around both actions.
      // (Both corners in the graph, with nothing of the panel over them.)
      const ground = '#flow-editor';
      const from = await uncoveredPoint(ed, display, [Math.min(ra[0], rb[0]) - 20, ra[1] - 20], ground);
      const to = await uncoveredPoint(ed, display, [Math.max(ra[2], rb[2]) + 20, rb[3] + 20], ground);
      x(['move', ...from]);
      x(['button', 1, 'press']);
      // A hand's drag: the pointer goes there in steps, over time.
      for (let i = 1; i <= 8; i++) {
        x(['move', Math.round(from[0] + ((to[0] - from[0]) * i) / 8), Math.round(from[1] + ((to[1] - from[1]) * i) / 8)]);
        await sleep(30);
      }
      x(['button', 1, 'release']);
      await showsSelected([ids.a, ids.b]);
      assert.deepEqual((await run('return [..._flowSelectedNodes];')).sort(), [ids.a, ids.b].sort());

      // A plain click on one action, Ctrl+click on the other: both are selected, and Ctrl+G (the pointer
      // over the panel) groups both.
      // A click on a node's header; the selection it leaves shows before the next.
      const clickOn = async (id, ctrl, selected) => {
        x(['move', ...await pressablePoint(ed, display, `#node-${id} .flow-node-header`, { dx: 30 })]);
        if (ctrl) x(['down', 'Control_L']);
        x(['button', 1, 'click']);
        if (ctrl) x(['up', 'Control_L']);
        await showsSelected(selected);
      };
      await clickOn(ids.c, false, [ids.c]);
      assert.deepEqual(await run('return [..._flowSelectedNodes];'), [ids.c], 'a plain click selects its node alone');
      await clickOn(ids.a, false, [ids.a]);
      await clickOn(ids.b, true, [ids.a, ids.b]);
      assert.deepEqual((await run('return [..._flowSelectedNodes];')).sort(), [ids.a, ids.b].sort());
      x(['key', 'ctrl+g']);
      const group = await until('a group', () => run('return Object.keys(_flowModuleData()).find((k) => _flowModuleData()[k].name === "Container") || null;'));
      assert.deepEqual(await run(`return [..._flowContainers.get('${group}')].sort();`), [ids.a, ids.b].sort());
      await until('the group to be drawn', () => run(`return Boolean(document.getElementById('node-${group}'));`));
      await painted(ed);
      await ed.session.screenshot(path.join(artifacts, 'flow-structure-group.png'));
      assert.equal(await run('return _flowCableElements().length;'), 3);

      // Select the two actions again (a plain click, a Ctrl+click) and pack them with Ctrl+N.
      await clickOn(ids.a, false, [ids.a]);
      await clickOn(ids.b, true, [ids.a, ids.b]);
      x(['key', 'ctrl+n']);
      const sn = await until('a sub-flow node', () => run('return Object.keys(_flowModuleData()).find((k) => _flowModuleData()[k].name === "SuperNode") || null;'));
      await run(`updateFlowNodeTitle('${sn}'); return true;`);
      assert.deepEqual(await run(`return [_flowModuleData()['${sn}'].data._inputNames, _flowModuleData()['${sn}'].data._outputNames];`),
        [['flow_in'], ['flow_out']]);
      await until('the sub-flow node to be drawn', () => run(`return Boolean(document.querySelector('#node-${sn} .flow-node-header'));`));
      await painted(ed);
      await ed.session.screenshot(path.join(artifacts, 'flow-structure-subflow.png'));

      // Enter by a double click on its header, leave with Esc: the main view comes back.
      await run('_flowApplyView({ x: 15, y: 25, zoom: 0.9 }); return true;');
      x(['move', ...await pressablePoint(ed, display, `#node-${sn} .flow-node-header`)]);
      x(['button', 1, 'double']);
      // Inside, the graph shows in the sub-flow's look.
      await until('inside the sub-flow', () => run('return (String(_flowEditor.module).startsWith("supernode-") && _flowEditor.container.classList.contains("flow-in-supernode")) || null;'));
      await settled(ed, '#flow-editor');
      assert.equal(await run('return _flowEditor.container.classList.contains("flow-in-supernode");'), true);
      await ed.session.screenshot(path.join(artifacts, 'flow-structure-inside.png'));
      x(['key', 'Escape']);
      await until('back in the main graph', () => run('return (_flowEditor.module === "Home" && !_flowEditor.container.classList.contains("flow-in-supernode")) || null;'));
      assert.deepEqual(await run('return _flowView();'), { x: 15, y: 25, zoom: 0.9 });
      assert.equal(await run('return document.querySelectorAll("#flow-editor .flow-tone-canvas").length;'), 1, 'the tone stays in the main graph');
    } finally {
      await ed.stop();
    }
  });
