// The flow editor's undo steps in the real host's window, with the X pointer and keys, on a saved flow of
// 20 nodes: Ctrl+Z pressed while a node is still dragged ends the drag where it stands first; a waypoint
// added by a double click on a cable is a step of its own and marks the project changed; a paste
// that can paste nothing (a copied group) leaves the steps alone, so what could be redone still can; nodes of
// a group packed into a sub-flow leave the group in the saved graph, and entering the sub-flow changes nothing.
// Keys typed into the flow inspector right after a click in the graph stay in their field: the inspector's
// late drawing of what the click selected does not take the field from under them.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { inputSession } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { flowOfSize, reopenFlowProject, saveFlowProject } from './big-flow.mjs';
import { clickOn, doubleClickOn, missingTools, pressablePoint, sleep, startEditor, until, WATCH_PAGE_ERRORS } from './editor.mjs';
import { openFlowWindow } from './flow-window.mjs';

const skip = missingTools();
let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

const GRAPH = 'return JSON.stringify(_flowGraphForPersistence());';
const STEPS = 'return [historyStack.length, redoStack.length];';

test('a step taken during a node drag ends the drag; a waypoint is a step; a paste of nothing takes none; packed nodes leave their group',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await startEditor({ display });
    const session = await inputSession(display);
    try {
      const w = await openFlowWindow(ed, display);
      await w.run(WATCH_PAGE_ERRORS + ' return true;');
      const graph = flowOfSize(20);
      await saveFlowProject(ed, 'Steps', graph);
      await reopenFlowProject(ed, 'Steps', Object.keys(graph.drawflow.Home.data).length);
      await clickOn(ed, display, '#flow-zoom-reset');
      await until('the view at 100 %', () => w.run('return _flowEditor.zoom === 1 && !_qlChangesPending();'));
      const run = w.run;
      const key = async (k) => { await session.send(`key ${k}`); };
      // Two nodes joined by a cable, both whole in the free part of the area (between the side columns).
      const [from, to] = await run(`const a = document.getElementById('flow-editor').getBoundingClientRect();
        const p = document.getElementById('flow-palette').getBoundingClientRect();
        const i = document.getElementById('flow-inspector').getBoundingClientRect();
        const free = [p.width ? p.right : a.left, a.top, i.width ? i.left : a.right, a.bottom];
        const data = _flowModuleData();
        const whole = (id) => { const r = document.getElementById('node-' + id).getBoundingClientRect();
          return r.width > 0 && r.left > free[0] + 20 && r.right < free[2] - 160 && r.top > free[1] + 20 && r.bottom < free[3] - 100; };
        for (const [id, n] of Object.entries(data)) {
          if (n.name === 'Container' || !whole(id)) continue;
          for (const port of Object.values(n.outputs || {})) for (const c of port.connections) if (whole(String(c.node)) && data[c.node].name !== 'Container') return [id, String(c.node)];
        }
        return [null, null];`);
      assert.ok(from && to, 'two joined nodes are in view');
      const at = (id) => run(`const n = _flowModuleData()[arguments[0]]; return [n.pos_x, n.pos_y];`, [id]);
      const start = await at(to);
      const g0 = await run(GRAPH);
      const [undoable] = await run(STEPS);

      // Ctrl+Z with the button still held: the node goes back and stays there while the pointer moves on.
      const header = await pressablePoint(ed, display, `#node-${to} .flow-node-header`);
      await session.send(`move ${header.join(' ')}`);
      await session.quiet(200);
      await session.send('press 1');
      for (let i = 1; i <= 8; i++) {
        await session.send(`move ${header[0] + 15 * i} ${header[1] + 8 * i}`);
        await sleep(30);
      }
      await until('the node dragged', async () => (await at(to))[0] > start[0] + 60);
      const dragged = await at(to);
      await key('ctrl+z');
      await until('the node back where the drag began', async () => (await at(to))[0] === start[0]);
      for (let i = 1; i <= 8; i++) {
        await session.send(`move ${header[0] + 120 + 10 * i} ${header[1] + 64 + 5 * i}`);
        await sleep(30);
      }
      await session.send('release 1');
      await session.quiet(300);
      assert.deepEqual(await at(to), start, 'the pointer moved nothing after Ctrl+Z');
      assert.equal(await run(GRAPH), g0);
      assert.deepEqual(await run(STEPS), [undoable, 1]);
      await key('ctrl+y');
      await until('the drag redone to where Ctrl+Z ended it', async () => JSON.stringify(await at(to)) === JSON.stringify(dragged));
      await key('ctrl+z');
      await until('the graph as it was', async () => (await run(GRAPH)) === g0);

      // A double click on the cable's middle adds a waypoint there.
      const points = () => run(`const c = _flowModuleData()[arguments[0]].outputs;
        return Object.values(c).flatMap((p) => p.connections).filter((k) => String(k.node) === arguments[1]).reduce((n, k) => n + (k.points || []).length, 0);`, [from, to]);
      const middle = await run(`const p = document.querySelector('svg.connection.node_in_node-${to}.node_out_node-${from} path.main-path');
        const m = p.getScreenCTM(); const pt = p.getPointAtLength(p.getTotalLength() / 2); return [pt.x * m.a + m.e, pt.y * m.d + m.f];`);
      await session.send(`move ${w.screen(...middle).join(' ')}`);
      await session.quiet(200);
      w.x(['button', 1, 'double']);
      await until('a waypoint on the cable', async () => (await points()) === 1);
      assert.deepEqual(await run('return [historyStack.length, redoStack.length, _isDirty];'), [undoable + 1, 0, true]);
      await key('ctrl+z');
      await until('the waypoint undone', async () => (await points()) === 0 && (await run(GRAPH)) === g0);
      await key('ctrl+y');
      await until('the waypoint redone', async () => (await points()) === 1);
      await key('ctrl+z');
      await until('the graph as it was', async () => (await run(GRAPH)) === g0);

      // A group copied and pasted: nothing can be pasted, which the editor says; the steps stay as they were.
      const steps = await run(STEPS);
      assert.ok(steps[1] > 0, 'something to redo');
      await clickOn(ed, display, '#flow-zoom-center');
      await until('the whole graph in view', () => w.run('return _flowEditor.zoom < 1 && !_qlChangesPending();'));
      const group = await run('return Object.keys(_flowModuleData()).find((k) => _flowModuleData()[k].name === "Container");');
      const title = await pressablePoint(ed, display, `#node-${group} .container-title`);
      await session.send(`move ${title.join(' ')}`);
      await session.quiet(200);
      await session.send('press 1');
      await session.send('release 1');
      await until('the group selected', () => run('return _flowSelectedNodes.size === 1 && _flowSelectedNodes.has(arguments[0]);', [group]));
      await key('ctrl+c');
      await run('window.__toasts = []; new MutationObserver((m) => m.forEach((r) => r.addedNodes.forEach((n) => n.textContent && __toasts.push(n.textContent.trim())))).observe(document.body, { childList: true, subtree: true }); return true;');
      await key('ctrl+v');
      await until('the paste refused', () => run('return __toasts.some((t) => /Container/.test(t));'));
      assert.deepEqual(await run(STEPS), steps, 'no step taken, the redo kept');
      assert.equal(await run(GRAPH), g0);

      // Two members of the group packed into a sub-flow (a click, a Ctrl+click, Ctrl+N) leave the group
      // behind in the saved graph too; entering the sub-flow and leaving it with Esc then changes nothing.
      const members = await run('return [..._flowContainers.get(arguments[0])].filter((m) => _flowModuleData()[m].name !== "Container").slice(0, 2);', [group]);
      for (const [i, id] of members.entries()) {
        w.x(['move', ...await pressablePoint(ed, display, `#node-${id} .flow-node-header`)]);
        if (i) w.x(['down', 'Control_L']);
        w.x(['button', 1, 'click']);
        if (i) w.x(['up', 'Control_L']);
        await until(`${i + 1} selected`, () => run('return _flowSelectedNodes.size === arguments[0] && _flowSelectedNodes.has(arguments[1]);', [i + 1, id]));
      }
      await key('ctrl+n');
      const sub = await until('a sub-flow node', () => run('return Object.keys(_flowModuleData()).find((k) => _flowModuleData()[k].name === "SuperNode") || null;'));
      const inside = await run(`const g = _flowGraphForPersistence(); const m = g.drawflow[_flowModuleData()[arguments[0]].data.module].data;
        return arguments[1].map((id) => m[id] && m[id].data._groupId);`, [sub, members]);
      assert.deepEqual(inside, [null, null], 'the packed nodes belong to no group of the main graph');
      const packed = [await run(GRAPH), await run(STEPS)];
      await until('the sub-flow node drawn', () => run('return Boolean(document.querySelector(`#node-${arguments[0]} .flow-node-header`));', [sub]));
      await doubleClickOn(ed, display, `#node-${sub} .flow-node-header`, 'String(_flowEditor.module).startsWith("supernode-")');
      await key('Escape');
      await until('back in the main graph', () => run('return _flowEditor.module === "Home";'));
      assert.deepEqual([await run(GRAPH), await run(STEPS)], packed);
      assert.deepEqual(await run('return window.__qlPageErrors;'), []);
    } finally {
      session.stop();
      await ed.stop();
    }
  });

test('keys typed into the flow inspector at once after a click in the graph stay in their field',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await startEditor({ display });
    const session = await inputSession(display);
    try {
      const w = await openFlowWindow(ed, display);
      const run = w.run;
      const click = async () => { await session.send('press 1'); await session.send('release 1'); };
      await run(WATCH_PAGE_ERRORS + ` if (flowState.chromeVisible === false) toggleFlowChrome();
        const id = addFlowNode('Action_UI_SetText', 360, 120, {});
        return true;`);
      const id = await run('return Object.keys(_flowModuleData())[0];');
      const header = await pressablePoint(ed, display, `#node-${id} .flow-node-header`, { fy: 0.3 });
      await session.send(`move ${header.join(' ')}`);
      await click();
      await until('the node\'s form', () => run(`return document.getElementById('flow-inspector').getAttribute('data-host-id') === arguments[0]
        && Boolean(document.querySelector('#flow-inspector [data-flow-key="text"]'));`, [id]));
      const field = await pressablePoint(ed, display, '#flow-inspector [data-flow-key="text"]');
      // The header again, then at once the field: the form asked for by the header's click comes 200 ms later.
      await session.send(`move ${header.join(' ')}`);
      await click();
      await session.send(`move ${field.join(' ')}`);
      await click();
      // Typed once the caret is in the field, as a user's keys come.
      await until('the field focused', () => run('return document.activeElement === document.querySelector(\'#flow-inspector [data-flow-key="text"]\');'));
      await session.send('type HelloWorld 30');
      await until('the word in the node', () => run(`return _flowModuleData()[arguments[0]].data.text === 'HelloWorld'
        && document.querySelector('#flow-inspector [data-flow-key="text"]').value === 'HelloWorld';`, [id]));

      // An empty place of the graph shows the variables; another press there, then at once "+ Add variable":
      // the new row's name takes the keys.
      const empty = await run(`const r = document.getElementById('node-' + arguments[0]).getBoundingClientRect(); return [r.left + 20, r.bottom + 120];`, [id]);
      const emptyAt = w.screen(...empty);
      await session.send(`move ${emptyAt.join(' ')}`);
      await click();
      const add = await pressablePoint(ed, display, '#flow-inspector [data-var-add="var"]');
      await session.quiet(400);
      await session.send(`move ${emptyAt.join(' ')}`);
      await click();
      await session.send(`move ${add.join(' ')}`);
      await click();
      await until('the new name field focused', () => run('return document.activeElement && document.activeElement.closest("#flow-inspector") !== null && document.activeElement.tagName === "INPUT";'));
      await session.send('type count 30');
      await session.quiet(400);
      await until('the variable named', () => run('return _flowVarsRegistry.map((v) => v.name).join(",") === "count";'));
      assert.deepEqual(await run('return window.__qlPageErrors;'), []);
    } finally {
      session.stop();
      await ed.stop();
    }
  });
