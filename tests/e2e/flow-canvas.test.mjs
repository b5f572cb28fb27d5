// The flow panel in the real host's web view (WebKitGTK) under a virtual display, with pointer input sent
// through the X server as a user's would be: the graph library is loaded from beside the program, the
// wheel zooms about the pointer, and a cable is drawn from an output to an input.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { FLOW_TEST_HELPERS } from '../flow/canvas-nodes.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { artifacts, missingTools, painted, pressablePoint, sleep, startEditor, uncoveredPoint, until } from './editor.mjs';
import { openFlowWindow } from './flow-window.mjs';

const skip = missingTools();
let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

test('in WebKitGTK the flow panel opens, the wheel zooms about the pointer and a drawn cable connects two nodes',
  { skip: skip || false, timeout: 180000 }, async () => {
    const ed = await startEditor({ display });
    try {
      const { x, run } = await openFlowWindow(ed, display);
      await run(`${FLOW_TEST_HELPERS}; return true;`);
      const ids = await run(`
        if (flowState.chromeVisible !== false) toggleFlowChrome();
        __flow.reset();
        _flowApplyView({ x: 0, y: 0, zoom: 1 });
        return { a: __flow.node('Event_OnInit', 60, 60, [], ['flow_out']),
          b: __flow.node('Action_ConsoleLog', 380, 100, ['flow_in', 'text'], ['flow_out']) };`);
      const area = await run('const r = document.getElementById("flow-editor").getBoundingClientRect(); return [r.left, r.top, r.width, r.height];');

      // Wheel: two steps in, one out, about a point of the area; the node under it stays under it.
      const p = [area[0] + 420, area[1] + 130];
      x(['move', ...await uncoveredPoint(ed, display, p, '#flow-editor')]);
      const corner = () => run(`const r = document.getElementById('node-${ids.b}').getBoundingClientRect(); return [r.left, r.top];`);
      const label = () => run('return document.getElementById("flow-zoom-label").textContent;');
      let c0 = await corner();
      for (const button of [4, 4, 5]) {
        const z0 = await run('return _flowEditor.zoom;');
        const shown = await label();
        x(['button', button, 'click']);
        await until('the zoom label to change', async () => (await label()) !== shown);
        const z1 = await run('return _flowEditor.zoom;');
        assert.ok(Math.abs(Math.abs(z1 - z0) - 0.04) < 1e-9, `${z0} -> ${z1}`);
        const c1 = await corner();
        const want = [p[0] + (c0[0] - p[0]) * (z1 / z0), p[1] + (c0[1] - p[1]) * (z1 / z0)];
        assert.ok(Math.abs(c1[0] - want[0]) < 1 && Math.abs(c1[1] - want[1]) < 1, `${c1} ${want}`);
        c0 = c1;
      }
      assert.equal(await run('return document.getElementById("flow-zoom-label").textContent;'), '104%');

      // A cable drawn with the X pointer from A's output to B's input, as one undo step.
      const from = await pressablePoint(ed, display, `#node-${ids.a} .outputs .output_1`);
      const to = await pressablePoint(ed, display, `#node-${ids.b} .inputs .input_1`);
      const depth = await run('return historyStack.length;');
      x(['move', ...from]);
      x(['button', 1, 'press']);
      // A hand's drag: the pointer goes there in steps, over time.
      for (let i = 1; i <= 8; i++) {
        x(['move', Math.round(from[0] + ((to[0] - from[0]) * i) / 8), Math.round(from[1] + ((to[1] - from[1]) * i) / 8)]);
        await sleep(30);
      }
      await until('the ghost to follow the pointer', () => run('return Boolean(document.querySelector("svg.flow-ghost"));'), { timeoutMs: 10000 });
      x(['button', 1, 'release']);
      // The ghost is gone with the release, and the cable is drawn.
      await until('the cable', () => run('return !document.querySelector("svg.flow-ghost") && document.querySelectorAll("svg.connection").length === 1;'));
      assert.equal(await run(`return _flowEditor.drawflow.drawflow.Home.data['${ids.a}'].outputs.output_1.connections.length;`), 1);
      assert.deepEqual(await run(`return _flowEditor.drawflow.drawflow.Home.data['${ids.a}'].outputs.output_1.connections;`),
        [{ node: ids.b, output: 'input_1' }]);
      assert.equal(await run('return historyStack.length;'), depth + 1);
      assert.equal(await run('return document.querySelectorAll("svg.connection").length;'), 1);
      fs.mkdirSync(artifacts, { recursive: true });
      await painted(ed);
      await ed.session.screenshot(path.join(artifacts, 'flow-canvas-webkit.png'));
    } finally {
      await ed.stop();
    }
  });
