// The flow panel in headless Chromium with real pointer and keys, in the real editor page: the splitter's
// limits, right click against right drag, wheel zoom, the rectangle in a group's body, one selection for plain
// clicks and Ctrl+clicks that Ctrl+G and Ctrl+N act on, dragging a selection,
// Alt-drop out of a group, Delete by where the pointer is, drawing, replacing and re-plugging cables, and
// the auto-pan beside the inspector column.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { repo } from '../page/jsdom-page.mjs';
import { aim, settled, until } from '../page/browser.mjs';
import { readPng } from '../tools/png.mjs';
import { flowShown, openFlowBrowser, whyNoFlowBrowser } from './flow-browser.mjs';

const artifacts = path.join(repo, 'tests', 'artifacts');
const skip = whyNoFlowBrowser();

let flow;
let page;
let errors = [];

before(async () => {
  if (skip) return;
  flow = await openFlowBrowser();
  ({ page, errors } = flow);
});
after(async () => { await flow?.close(); });

// The graph as drawn: every node where its record is, every cable on its dots.
const shown = () => flowShown(page);
// Where a press reaches the flow area's empty canvas, and a group's body.
const EMPTY = '#flow-editor, #flow-editor .drawflow';

// A fresh graph at zoom 1 with no pan, built in the page; returns what the builder returns. The palette
// and inspector columns are hidden unless `columns` is given.
async function fresh(build, arg, { columns = false } = {}) {
  await page.evaluate((cols) => {
    document.getElementById('toast-container').replaceChildren();
    __flow.reset();
    _flowApplyView({ x: 0, y: 0, zoom: 1 });
    if ((flowState.chromeVisible !== false) !== cols) toggleFlowChrome();
  }, columns);
  const out = build ? await page.evaluate(build, arg) : null;
  await shown();
  return out;
}

async function box(selector) {
  const b = await page.locator(selector).first().boundingBox();
  assert.ok(b, selector);
  return { ...b, cx: b.x + b.width / 2, cy: b.y + b.height / 2, target: selector };
}

// A press at `from` (which must hit `target`: the selector's element or inside it, or EMPTY canvas
// itself), a drag in steps to `to`, the release, and the graph drawn after it.
async function drag(from, to, { button = 'left', steps = 10, modifiers = [], target } = {}) {
  await aim(page, from, target, { exact: target === EMPTY });
  await page.mouse.move(from.x, from.y);
  for (const m of modifiers) await page.keyboard.down(m);
  await page.mouse.down({ button });
  await page.mouse.move(from.x + 3, from.y + 3, { steps: 2 });
  await page.mouse.move(to.x, to.y, { steps });
  await page.mouse.up({ button });
  for (const m of modifiers) await page.keyboard.up(m);
  await shown();
}

const nodePos = (id) => page.evaluate((i) => {
  const n = _flowEditor.drawflow.drawflow.Home.data[i];
  return [n.pos_x, n.pos_y];
}, id);
const cables = () => page.evaluate(() => {
  const out = [];
  for (const [id, n] of Object.entries(_flowEditor.drawflow.drawflow.Home.data)) for (const [p, v] of Object.entries(n.outputs))
    for (const c of v.connections) out.push(id + '.' + p + '>' + c.node + '.' + c.output);
  return out.sort();
});
const graph = () => page.evaluate(() => JSON.stringify(_flowEditor.export()));
const depth = () => page.evaluate(() => historyStack.length);

const THREE = () => {
  const a = __flow.node('Event_OnInit', 40, 60, [], ['flow_out']);
  const b = __flow.node('Action_ConsoleLog', 300, 40, ['flow_in', 'text'], ['flow_out']);
  const c = __flow.node('Action_ConsoleLog', 300, 220, ['flow_in', 'text'], ['flow_out']);
  const d = __flow.node('Action_ConsoleLog', 560, 140, ['flow_in', 'text'], ['flow_out']);
  return { a, b, c, d };
};

describe('flow panel in Chromium', { skip: skip ?? false }, () => {
  test('the splitter keeps the panel between 50 px and 85 % of the window', async () => {
    await fresh();
    const s = await box('#flow-splitter');
    const height = () => page.evaluate(() => document.getElementById('flow-panel').offsetHeight);
    await drag({ x: s.cx, y: s.cy }, { x: s.cx, y: 2 }, { target: s.target });
    assert.equal(await settled(height, Math.floor(1000 * 0.85)), Math.floor(1000 * 0.85));
    const s2 = await box('#flow-splitter');
    await drag({ x: s2.cx, y: s2.cy }, { x: s2.cx, y: 999 }, { target: s2.target });
    assert.equal(await settled(height, 50), 50);
    assert.equal(await page.evaluate(() => flowState.panelHeight), 50);
    const s3 = await box('#flow-splitter');
    await drag({ x: s3.cx, y: s3.cy }, { x: s3.cx, y: 300 }, { target: s3.target });
    await until(height, (h) => h > 50);
  });

  test('a still right click toggles the columns and clears the selection; a right drag pans and toggles nothing', async () => {
    const ids = await fresh(THREE, null, { columns: true });
    await page.evaluate((i) => _flowApplyMultiSelect([i.b, i.c]), ids);
    const area = await box('#flow-editor');
    const spot = { x: area.x + area.width / 2, y: area.y + area.height - 40 };
    const paletteHidden = () => page.evaluate(() => document.getElementById('flow-palette').hidden);
    const selectedShown = () => page.evaluate(() => document.querySelectorAll('#flow-editor .drawflow-node.selected').length);
    assert.equal(await selectedShown(), 2);
    await aim(page, spot, EMPTY, { exact: true });
    await page.mouse.move(spot.x, spot.y);
    await page.mouse.down({ button: 'right' });
    await page.mouse.up({ button: 'right' });
    assert.equal(await settled(paletteHidden, true), true);
    assert.equal(await settled(selectedShown, 0), 0, 'no node shows selected');
    assert.equal(await page.evaluate(() => _flowSelectedNodes.size), 0);
    const view = await page.evaluate(() => [_flowEditor.canvas_x, _flowEditor.canvas_y]);
    await drag(spot, { x: spot.x - 120, y: spot.y - 50 }, { button: 'right', target: EMPTY });
    assert.equal(await page.evaluate(() => document.getElementById('flow-palette').hidden), true, 'a pan does not toggle');
    const panned = await page.evaluate(() => [_flowEditor.canvas_x, _flowEditor.canvas_y]);
    assert.deepEqual([panned[0] - view[0], panned[1] - view[1]], [-120, -50]);
    // A pan released outside the area reads the view back from the drawing.
    await drag(spot, { x: spot.x, y: area.y - 60 }, { button: 'right', target: EMPTY });
    const read = await page.evaluate(() => [_flowEditor.canvas_y, _flowEditor.editor_selected,
      Number(/translate\([^,]+,\s*(-?[\d.]+)px/.exec(_flowEditor.precanvas.style.transform)[1])]);
    assert.ok(Math.abs(read[0] - (panned[1] + (area.y - 60 - spot.y))) < 1, String(read));
    assert.deepEqual(read.slice(1), [false, read[0]]);
    await aim(page, spot, EMPTY, { exact: true });
    await page.mouse.move(spot.x, spot.y);
    await page.mouse.down({ button: 'right' });
    await page.mouse.up({ button: 'right' });
    assert.equal(await settled(paletteHidden, false), false);
  });

  test('the wheel zooms about the pointer (within half a pixel) and stops at 0.05 and 2.0', async () => {
    const ids = await fresh(THREE);
    const area = await box('#flow-editor');
    const p = { x: area.x + 500, y: area.y + 150 };
    await page.mouse.move(p.x, p.y);
    for (const delta of [-100, -100, 100, -100, 100, 100, 100]) {
      const z0 = await page.evaluate(() => _flowEditor.zoom);
      const label0 = await page.textContent('#flow-zoom-label');
      const c0 = await box(`#node-${ids.b}`);
      await page.mouse.wheel(0, delta);
      // The zoom as shown: the label's figure changes.
      await until(() => page.textContent('#flow-zoom-label'), (v) => v !== label0);
      await shown();
      const z1 = await page.evaluate(() => _flowEditor.zoom);
      assert.ok(Math.abs(Math.abs(z1 - z0) - 0.04) < 1e-9, `${z0} -> ${z1}`);
      const c1 = await box(`#node-${ids.b}`);
      const want = { x: p.x + (c0.x - p.x) * (z1 / z0), y: p.y + (c0.y - p.y) * (z1 / z0) };
      assert.ok(Math.abs(c1.x - want.x) < 0.5 && Math.abs(c1.y - want.y) < 0.5, `${JSON.stringify(c1)} ${JSON.stringify(want)}`);
    }
    assert.match(await page.textContent('#flow-zoom-label'), /^\d+%$/);
    await page.evaluate(() => _flowApplyView({ x: 0, y: 0, zoom: 2.0 }));
    await page.mouse.wheel(0, -100);
    await shown();
    assert.equal(await page.evaluate(() => _flowEditor.zoom), 2.0);
    await page.evaluate(() => _flowApplyView({ x: 10, y: 20, zoom: 0.05 }));
    await page.mouse.wheel(0, 100);
    await shown();
    assert.deepEqual(await page.evaluate(() => [_flowEditor.zoom, _flowEditor.canvas_x, _flowEditor.canvas_y]), [0.05, 10, 20]);
    assert.equal(await page.evaluate(() => document.getElementById('flow-grid-layer').hidden), true, 'no grid below 0.15');
  });

  test('the grid shows its bold lines where the view puts them, follows short and long right-button pans, and takes the theme\'s colours',
    async () => {
    await fresh(() => { flowSettings.size = 32; _flowApplyView({ x: 0, y: 0, zoom: 1 }); });
    const area = await box('#flow-editor');
    // A row of the screen inside a cell (graph y 112, between the lines at 96 and 128); at zoom 1 a graph
    // point shows at itself plus the pan. The bold lines: the columns farthest from the background.
    const row = async () => {
      const y = await page.evaluate(() => _flowEditor.canvas_y);
      const png = readPng(await page.screenshot({ clip: { x: area.x + 20, y: area.y + 112 + y, width: 500, height: 1 } }));
      const lum = [];
      for (let i = 0; i < png.width; i++) lum.push(png.pixel(i, 0).slice(0, 3).reduce((a, b) => a + b));
      const background = [...lum].sort((a, b) => a - b)[lum.length >> 1];
      const far = Math.max(...lum.map((l) => Math.abs(l - background)));
      const bold = lum.map((l, i) => (Math.abs(l - background) > far * 0.8 ? i : -1)).filter((i) => i >= 0);
      return { bold, colour: png.pixel(bold[0], 0).slice(0, 3) };
    };
    const expected = async () => {
      const x = await page.evaluate(() => _flowEditor.canvas_x);
      const out = [];
      for (let gx = -1024; gx < 2048; gx += 128) if (gx + x - 20 >= 1 && gx + x - 20 < 499) out.push(gx + x - 20);
      return out;
    };
    // Every bold line shows within a pixel of its place (2 pixels wide), and nothing else is as dark.
    const check = async (what) => {
      const { bold, colour } = await row();
      const want = await expected();
      assert.ok(want.length >= 3, what);
      for (const b of bold) assert.ok(want.some((w) => Math.abs(b - w) <= 1.5), `${what}: a bold column at ${b}, expected near ${want}`);
      for (const w of want) assert.ok(bold.some((b) => Math.abs(b - w) <= 1.5), `${what}: no bold line near ${w} (${bold})`);
      return colour;
    };
    const dark = await check('at rest');
    const spot = { x: area.x + area.width / 2, y: area.y + area.height - 40 };
    // 70 px, then 300 more: the first within what the grid keeps drawn beyond the area, the second past it.
    await drag(spot, { x: spot.x + 70, y: spot.y - 30 }, { button: 'right', target: EMPTY });
    await check('after a short pan');
    await drag(spot, { x: spot.x + 300, y: spot.y - 10 }, { button: 'right', target: EMPTY });
    await check('after a long pan');
    await page.evaluate(() => setEditorTheme('light'));
    try {
      const light = await until(async () => (await row()).colour, (c) => c.join() !== dark.join());
      assert.notDeepEqual(light, dark, 'the light theme colours the grid');
      await check('in the light theme');
    } finally {
      await page.evaluate(() => setEditorTheme('dark'));
    }
    assert.deepEqual(errors, []);
  });

  test('zoomed out past half by the wheel, nodes lose their blurred shadow and keep the selection and search rings, in both themes',
    async () => {
    const ids = await fresh(THREE);
    const b = await box(`#node-${ids.b} .flow-node-header`);
    await aim(page, { x: b.cx, y: b.cy }, b.target);
    await page.mouse.click(b.cx, b.cy);
    await page.waitForSelector(`#node-${ids.b}.selected`);
    await page.evaluate((id) => document.getElementById('node-' + id).classList.add('flow-node-search-match'), ids.c);
    const shadows = () => page.evaluate((list) => list.map((id) => getComputedStyle(document.getElementById('node-' + id)).boxShadow),
      [ids.a, ids.b, ids.c]);
    const ring = (colour, width) => `${colour} 0px 0px 0px ${width}px`;
    const area = await box('#flow-editor');
    await page.mouse.move(area.x + 400, area.y + 150);
    try {
      for (const light of [false, true]) {
        await page.evaluate((on) => document.documentElement.classList.toggle('theme-light', on), light);
        await page.evaluate(() => _flowApplyView({ x: 0, y: 0, zoom: 0.6 }));
        const near = await shadows();
        assert.match(near[0], /14px/, 'a plain node casts its shadow');
        assert.ok(near[1].startsWith(ring('rgb(245, 158, 11)', 2) + ','), near[1]);
        assert.ok(near[2].startsWith(ring('rgb(250, 204, 21)', 3) + ','), near[2]);
        for (let i = 0; i < 4 && (await page.evaluate(() => _flowEditor.zoom)) >= 0.5; i++) {
          await page.mouse.wheel(0, 100);
          await shown();
        }
        assert.ok(await page.evaluate(() => _flowEditor.zoom < 0.5));
        const far = ['none', ring('rgb(245, 158, 11)', 2), ring('rgb(250, 204, 21)', 3)];
        assert.deepEqual(await settled(shadows, far), far, light ? 'light' : 'dark');
      }
    } finally {
      await page.evaluate(() => document.documentElement.classList.remove('theme-light'));
    }
  });

  test('zoomed out below 35 % by the wheel, nodes leave out their words and icons, every box, dot and cable stays; zooming in shows them',
    async () => {
    const ids = await fresh(THREE);
    await page.evaluate((n) => {
      __flow.cable(n.b, 'output_1', n.c, 'input_1');
      updateAllFlowNodeTitles();
    }, ids);
    await shown();
    const shape = () => page.evaluate((list) => {
      const out = {};
      for (const id of list) {
        const el = document.getElementById('node-' + id);
        out[id] = [el.offsetWidth, el.offsetHeight, ...[...el.querySelectorAll('.input, .output')].map((d) => d.offsetTop + ':' + d.offsetLeft)];
      }
      out.cable = document.querySelector('#flow-editor svg.connection path.main-path').getAttribute('d');
      return out;
    }, [ids.a, ids.b, ids.c, ids.d]);
    // What a user can read on a node: port names, the header's icon and its prefix.
    const words = () => page.evaluate((id) => [...document.querySelectorAll(`#node-${id} .flow-cell-in, #node-${id} .flow-cell-out, ` +
      `#node-${id} .flow-node-subtitle-prefix, #node-${id} .flow-node-icon`)]
      .filter((w) => (w.textContent.trim() || w.classList.contains('flow-node-icon')) && w.getClientRects().length).length, ids.b);
    const area = await box('#flow-editor');
    await page.mouse.move(area.x + 300, area.y + 150);
    await page.evaluate(() => _flowApplyView({ x: 0, y: 0, zoom: 0.4 }));
    await shown();
    const near = await shape();
    assert.ok((await words()) >= 4, 'port names, the icon and the prefix show at 40 %');
    for (let i = 0; i < 4 && (await page.evaluate(() => _flowEditor.zoom)) >= 0.35; i++) {
      await page.mouse.wheel(0, 100);
      await shown();
    }
    assert.ok(await page.evaluate(() => _flowEditor.zoom < 0.35));
    assert.equal(await settled(words, 0), 0, 'no words or icon below 35 %');
    assert.deepEqual(await shape(), near, 'the same boxes, dots and cable');
    for (let i = 0; i < 4 && (await page.evaluate(() => _flowEditor.zoom)) < 0.35; i++) {
      await page.mouse.wheel(0, -100);
      await shown();
    }
    assert.ok((await until(words, (n) => n >= 4)) >= 4, 'the words and the icon are back');
    assert.deepEqual(errors, []);
  });

  test('zoomed out below 1/8 by the wheel, nodes and dots are drawn square and look as they did, in both themes; zooming in rounds them',
    async () => {
    const ids = await fresh(THREE);
    await page.evaluate((n) => __flow.cable(n.b, 'output_1', n.c, 'input_1'), ids);
    await shown();
    const look = () => page.evaluate((id) => {
      const node = document.getElementById('node-' + id);
      const dot = node.querySelector('.input');
      const s = getComputedStyle(dot);
      return [getComputedStyle(node).borderTopLeftRadius, getComputedStyle(node.querySelector('.flow-node-header')).borderTopLeftRadius,
        s.borderTopLeftRadius, s.borderTopWidth];
    }, ids.b);
    const area = await box('#flow-editor');
    // Zoomed about the middle of the four nodes.
    const middle = await page.evaluate((list) => {
      const r = list.map((id) => document.getElementById('node-' + id).getBoundingClientRect());
      return { x: (Math.min(...r.map((b) => b.left)) + Math.max(...r.map((b) => b.right))) / 2,
        y: (Math.min(...r.map((b) => b.top)) + Math.max(...r.map((b) => b.bottom))) / 2 };
    }, [ids.a, ids.b, ids.c, ids.d]);
    await page.mouse.move(middle.x, middle.y);
    for (let i = 0; i < 40 && (await page.evaluate(() => _flowEditor.zoom)) >= 0.125; i++) {
      await page.mouse.wheel(0, 100);
      await shown();
    }
    assert.ok(await page.evaluate(() => _flowEditor.zoom < 0.125));
    assert.deepEqual(await settled(look, ['0px', '0px', '0px', '0px']), ['0px', '0px', '0px', '0px']);
    // The same view drawn square and drawn round: a shade apart in a few pixels, nothing gone or moved.
    const clip = { x: middle.x - 60, y: middle.y - 40, width: 120, height: 80 };
    assert.ok(clip.x > area.x && clip.y > area.y && clip.x + clip.width < area.x + area.width);
    // How far two pictures are apart: the largest difference of a channel, the pixels more than 40 apart, and
    // the pixels of the first that stand out of its backdrop (its corner) by more than 40.
    const unlike = (a, b) => {
      const out = { worst: 0, changed: 0, visible: 0 };
      const backdrop = a.pixel(1, 1);
      for (let y = 0; y < a.height; y++) {
        for (let x = 0; x < a.width; x++) {
          const p = a.pixel(x, y);
          const q = b.pixel(x, y);
          const d = Math.max(...[0, 1, 2].map((k) => Math.abs(p[k] - q[k])));
          out.worst = Math.max(out.worst, d);
          if (d > 40) out.changed++;
          if ([0, 1, 2].some((k) => Math.abs(p[k] - backdrop[k]) > 40)) out.visible++;
        }
      }
      return out;
    };
    const picture = async (square) => {
      await page.evaluate((on) => document.getElementById('flow-editor').classList.toggle('ql-flow-dots', on), square);
      await settled(async () => (await look())[0], square ? '0px' : '8px');
      return readPng(await page.screenshot({ clip }));
    };
    try {
      for (const light of [false, true]) {
        await page.evaluate((on) => document.documentElement.classList.toggle('theme-light', on), light);
        const round = await picture(false);
        const square = await picture(true);
        // Laid out in their nodes there, the dots are drawn as positioned boxes would be (Chromium blends a few
        // edges of other boxes a level or three apart when the layers change).
        await page.addStyleTag({ content: `#flow-editor.ql-flow-dots .drawflow .drawflow-node:not(.container) { display: block !important; }
          #flow-editor.ql-flow-dots .drawflow .drawflow-node:not(.container) > :is(.inputs, .outputs) { display: block !important; }
          #flow-editor.ql-flow-dots .drawflow .drawflow-node .input, #flow-editor.ql-flow-dots .drawflow .drawflow-node .output {
            position: absolute !important; z-index: 3 !important; margin: 0 !important; }` });
        const positioned = readPng(await page.screenshot({ clip }));
        await page.evaluate(() => document.head.lastElementChild.remove());
        const theme = light ? 'light' : 'dark';
        assert.ok(unlike(square, positioned).worst <= 4, `a pixel ${unlike(square, positioned).worst} levels unlike positioned dots (${theme})`);
        const { worst, changed, visible } = unlike(round, square);
        assert.ok(visible > 40, `the nodes show (${visible} pixels, ${theme})`);
        assert.ok(changed <= visible / 40 && worst < 80, `${changed} of ${visible} pixels changed, by up to ${worst} (${theme})`);
      }
    } finally {
      await page.evaluate(() => document.documentElement.classList.remove('theme-light'));
    }
    for (let i = 0; i < 10 && (await page.evaluate(() => _flowEditor.zoom)) < 0.125; i++) {
      await page.mouse.wheel(0, -100);
      await shown();
    }
    assert.deepEqual(await settled(look, ['8px', '7px', '50%', '2px']), ['8px', '7px', '50%', '2px']);
    assert.deepEqual(errors, []);
  });

  test('a rectangle drawn in a group\'s body selects the members under it, not the group', async () => {
    const ids = await fresh(() => {
      const m1 = __flow.node('Action_ConsoleLog', 200, 120, ['flow_in'], ['flow_out']);
      const m2 = __flow.node('Action_ConsoleLog', 480, 120, ['flow_in'], ['flow_out']);
      const g = __flow.group('G', [m1, m2]);
      return { m1, m2, g };
    });
    const g = await box(`#node-${ids.g}`);
    const m1 = await box(`#node-${ids.m1}`);
    await drag({ x: m1.x - 10, y: g.y + g.height - 8 }, { x: m1.cx, y: m1.cy }, { target: `#node-${ids.g}` });
    const selectedShown = () => page.evaluate(() => [...document.querySelectorAll('#flow-editor .drawflow-node.selected')].map((n) => n.id.slice(5)));
    assert.deepEqual(await settled(selectedShown, [ids.m1]), [ids.m1], 'the member shows selected, the group not');
    assert.deepEqual(await page.evaluate(() => [..._flowSelectedNodes]), [ids.m1]);
    // Dragging the group by its header moves its members with it.
    const before = await nodePos(ids.m2);
    const h = await box(`#node-${ids.g} .container-header`);
    const d0 = await depth();
    await drag({ x: h.x + 30, y: h.cy }, { x: h.x + 90, y: h.cy + 40 }, { target: h.target });
    assert.deepEqual(await nodePos(ids.m2), [before[0] + 60, before[1] + 40]);
    assert.equal(await depth(), d0 + 1, 'one undo step');
  });

  test('dragging one node of a selection moves them all by the same amount; undo puts them back', async () => {
    const ids = await fresh(THREE);
    await page.evaluate((i) => _flowApplyMultiSelect([i.b, i.c, i.d]), ids);
    const before = await graph();
    const start = await Promise.all([ids.b, ids.c, ids.d].map(nodePos));
    const h = await box(`#node-${ids.c} .flow-node-header`);
    const d0 = await depth();
    await drag({ x: h.cx, y: h.cy }, { x: h.cx + 50, y: h.cy + 30 }, { target: h.target });
    const end = await Promise.all([ids.b, ids.c, ids.d].map(nodePos));
    for (let i = 0; i < 3; i++) assert.deepEqual([end[i][0] - start[i][0], end[i][1] - start[i][1]], [50, 30]);
    assert.equal(await page.evaluate(() => _flowSelectedNodes.size), 3, 'the selection stays');
    assert.equal(await depth(), d0 + 1);
    await page.evaluate(() => undo());
    assert.equal(await graph(), before);
  });

  test('one selection: a plain click selects a node, Ctrl+click adds and removes, and Ctrl+G and Ctrl+N take the whole selection', async () => {
    const header = async (id) => box(`#node-${id} .flow-node-header`);
    const click = async (id, modifiers = []) => {
      const h = await header(id);
      await aim(page, { x: h.cx, y: h.cy }, h.target);
      const before = await shownSelected();
      for (const m of modifiers) await page.keyboard.down(m);
      await page.mouse.click(h.cx, h.cy);
      for (const m of modifiers) await page.keyboard.up(m);
      // What the click shows: the selection's rings change, or stay as they were where the click keeps them.
      await until(() => page.evaluate(() => [..._flowSelectedNodes].sort()), (now) => JSON.stringify(now) !== JSON.stringify(before) ||
        (modifiers.length === 0 && now.length === 1 && now[0] === id));
      const model = await page.evaluate(() => [..._flowSelectedNodes].sort());
      assert.deepEqual(await settled(shownSelected, model), model, 'the nodes that show selected are the selection');
    };
    // The nodes that show selected.
    const shownSelected = () => page.evaluate(() => [...document.querySelectorAll('#flow-editor .drawflow-node.selected')].map((n) => n.id.slice(5)).sort());
    const selected = () => page.evaluate(() => [..._flowSelectedNodes].sort());
    const ids = await fresh(THREE);
    await click(ids.b);
    assert.deepEqual(await selected(), [ids.b], 'a plain click selects the node');
    await click(ids.c, ['Control']);
    assert.deepEqual(await selected(), [ids.b, ids.c].sort(), 'Ctrl+click adds to the node the plain click selected');
    await click(ids.d, ['Control']);
    await click(ids.c, ['Control']);
    assert.deepEqual(await selected(), [ids.b, ids.d].sort(), 'Ctrl+click removes');
    await click(ids.c);
    assert.deepEqual(await selected(), [ids.c], 'a plain click on another node selects it alone');
    await click(ids.b, ['Control']);
    await click(ids.b);
    assert.deepEqual(await selected(), [ids.b], 'a plain click on a member of the selection leaves it alone selected');
    // Ctrl+G groups the plain click and the Ctrl+click together.
    await click(ids.c, ['Control']);
    const area = await box('#flow-editor');
    await page.mouse.move(area.x + area.width - 30, area.y + area.height - 30);
    await page.keyboard.press('Control+g');
    await page.waitForSelector('#flow-editor .drawflow-node.container');
    await shown();
    const groups = await page.evaluate(() => Object.values(_flowEditor.drawflow.drawflow.Home.data)
      .filter((n) => n.name === 'Container').map((n) => n.data.childIds.map(String).sort()));
    assert.deepEqual(groups, [[ids.b, ids.c].sort()]);
    // Ctrl+N after a plain click packs that node.
    await click(ids.d);
    await page.mouse.move(area.x + area.width - 30, area.y + area.height - 30);
    await page.keyboard.press('Control+n');
    await until(() => page.evaluate(() => document.querySelectorAll('#flow-editor .drawflow-node').length), (n) => n === 5);
    await shown();
    const after = await page.evaluate(() => ({
      home: Object.values(_flowEditor.drawflow.drawflow.Home.data).map((n) => n.name).sort(),
      toasts: [...document.querySelectorAll('#toast-container > *')].map((t) => t.textContent.trim()),
    }));
    assert.deepEqual(after.toasts, []);
    assert.deepEqual(after.home, ['Action_ConsoleLog', 'Action_ConsoleLog', 'Container', 'Event_OnInit', 'SuperNode']);
    assert.deepEqual(errors, []);
  });

  test('an Alt-drop on empty canvas takes a node out of its group and keeps its cables; a plain drop keeps it in', async () => {
    const ids = await fresh(() => {
      const a = __flow.node('Event_OnInit', 40, 60, [], ['flow_out']);
      const m1 = __flow.node('Action_ConsoleLog', 360, 120, ['flow_in'], ['flow_out']);
      const m2 = __flow.node('Action_ConsoleLog', 360, 260, ['flow_in'], ['flow_out']);
      __flow.cable(a, 'output_1', m1, 'input_1');
      const g = __flow.group('G', [m1, m2]);
      return { a, m1, m2, g };
    });
    const h = await box(`#node-${ids.m1} .flow-node-header`);
    await drag({ x: h.cx, y: h.cy }, { x: h.cx, y: h.cy + 340 }, { target: h.target });
    assert.equal(await page.evaluate((i) => _flowChildToContainer.get(i), ids.m1), ids.g, 'a plain drop keeps the group');
    const h2 = await box(`#node-${ids.m1} .flow-node-header`);
    const d0 = await depth();
    const g = await box(`#node-${ids.g}`);
    await drag({ x: h2.cx, y: h2.cy }, { x: g.x + g.width + 120, y: h2.cy }, { modifiers: ['Alt'], target: h2.target });
    assert.equal(await page.evaluate((i) => _flowChildToContainer.has(i), ids.m1), false);
    assert.deepEqual(await page.evaluate((i) => _flowEditor.drawflow.drawflow.Home.data[i].data.childIds, ids.g), [ids.m2]);
    assert.deepEqual(await cables(), [`${ids.a}.output_1>${ids.m1}.input_1`]);
    assert.equal(await depth(), d0 + 1);
  });

  test('Delete with the pointer outside the panel removes nothing; over the panel it removes the selection', async () => {
    const ids = await fresh(THREE);
    await page.evaluate((i) => _flowApplyMultiSelect([i.b]), ids);
    const canvas = await box('#canvas-container');
    await page.mouse.move(canvas.cx, canvas.y + 20);
    await page.keyboard.press('Delete');
    assert.equal(await page.evaluate(() => Object.keys(_flowEditor.drawflow.drawflow.Home.data).length), 4);
    const area = await box('#flow-editor');
    await page.mouse.move(area.cx, area.y + area.height - 20);
    await page.keyboard.press('Delete');
    await page.waitForSelector(`#node-${ids.b}`, { state: 'detached' });
    assert.equal(await page.evaluate((i) => Boolean(_flowEditor.drawflow.drawflow.Home.data[i]), ids.b), false);
  });

  test('cables: drawn by the pointer, a flow output\'s old cable marked and replaced, an input re-plugged or let go', async () => {
    const ids = await fresh(THREE);
    const port = (id, cls) => box(`#node-${id} .${cls.startsWith('in') ? 'inputs' : 'outputs'} .${cls}`);
    const out = await port(ids.a, 'output_1');
    const inB = await port(ids.b, 'input_1');
    await drag({ x: out.cx, y: out.cy }, { x: inB.cx, y: inB.cy }, { target: out.target });
    assert.deepEqual(await cables(), [`${ids.a}.output_1>${ids.b}.input_1`]);
    // A second drag from the same flow output marks the old cable while it lasts, then replaces it.
    const inC = await port(ids.c, 'input_1');
    await aim(page, { x: out.cx, y: out.cy }, out.target);
    await page.mouse.move(out.cx, out.cy);
    await page.mouse.down();
    await page.mouse.move(inC.cx - 40, inC.cy, { steps: 6 });
    assert.equal(await settled(() => page.evaluate((i) => document.querySelector(`svg.connection.node_in_node-${i}`).classList.contains('flow-replace-pending'), ids.b), true), true);
    assert.ok(await until(() => page.locator('svg.flow-ghost path').count(), (n) => n > 0), 'the ghost follows the pointer');
    await page.mouse.move(inC.cx, inC.cy, { steps: 3 });
    const d0 = await depth();
    await page.mouse.up();
    assert.equal(await settled(() => page.locator('.flow-replace-pending, svg.flow-ghost').count(), 0), 0);
    await shown();
    assert.deepEqual(await cables(), [`${ids.a}.output_1>${ids.c}.input_1`]);
    assert.equal(await depth(), d0 + 1);
    // Grabbing the connected input re-plugs the cable from its source.
    const inD = await port(ids.d, 'input_1');
    const inC2 = await port(ids.c, 'input_1');
    await drag({ x: inC2.cx, y: inC2.cy }, { x: inD.cx, y: inD.cy }, { target: inC2.target });
    assert.deepEqual(await cables(), [`${ids.a}.output_1>${ids.d}.input_1`]);
    // Let go on empty canvas: the cable is gone, in one undo step.
    const inD2 = await port(ids.d, 'input_1');
    const d1 = await depth();
    await drag({ x: inD2.cx, y: inD2.cy }, { x: inD2.cx + 60, y: inD2.cy + 200 }, { target: inD2.target });
    assert.deepEqual(await cables(), []);
    assert.equal(await depth(), d1 + 1);
    await page.evaluate(() => undo());
    assert.deepEqual(await cables(), [`${ids.a}.output_1>${ids.d}.input_1`]);
  });

  test('with snapping on, a dragged node shows its grid target while it moves and lands on the grid', async () => {
    const ids = await fresh(THREE);
    await page.evaluate(() => { onFlowGridToggle(true); onFlowGridSizeChange(32); });
    const h = await box(`#node-${ids.b} .flow-node-header`);
    const d0 = await depth();
    const others = await Promise.all([ids.a, ids.c, ids.d].map(nodePos));
    await aim(page, { x: h.cx, y: h.cy }, h.target);
    await page.mouse.move(h.cx, h.cy);
    await page.mouse.down();
    for (let i = 1; i <= 15; i++) await page.mouse.move(h.cx + 3 * i, h.cy + 1.4 * i);
    assert.equal(await settled(() => page.locator('.flow-snap-preview').count(), 1), 1, 'the target is shown');
    assert.equal(await page.evaluate((i) => document.getElementById('node-' + i).classList.contains('flow-snap-dragging'), ids.b), true);
    await page.mouse.up();
    assert.equal(await settled(() => page.locator('.flow-snap-preview').count(), 0), 0);
    await shown();
    const [x, y] = await nodePos(ids.b);
    assert.deepEqual([x % 32, y % 32], [0, 0], `${x}, ${y}`);
    assert.ok(Math.abs(x - 345) <= 32 && Math.abs(y - 61) <= 32, `${x}, ${y}`);
    assert.equal(await page.locator('.flow-snap-preview').count(), 0);
    assert.equal(await page.evaluate((i) => document.getElementById('node-' + i).style.transform, ids.b), '');
    assert.equal(await depth(), d0 + 1, 'the drag is one undo step');
    assert.deepEqual(await Promise.all([ids.a, ids.c, ids.d].map(nodePos)), others, 'the nodes not dragged stay where they were');
    await page.evaluate(() => onFlowGridToggle(false));
  });

  test('focus on select centres the flow node of the element selected on the canvas', async () => {
    const id = await fresh(() => __flow.node('Data_UI_GetText', 1600, 1200, ['elementId'], ['text'], { elementId: 'btn1' }));
    await page.evaluate(() => { selectedIds = ['btn1']; onFlowFocusOnSelectToggle(true); });
    await shown();
    const area = await box('#flow-editor');
    const n = await box(`#node-${id}`);
    assert.ok(Math.abs(n.cx - area.cx) < 2 && Math.abs(n.cy - area.cy) < 2, `${n.cx},${n.cy} vs ${area.cx},${area.cy}`);
    assert.equal(await page.evaluate(() => document.getElementById('flow-focus-on-select').classList.contains('active')), true);
    await page.evaluate(() => { onFlowFocusOnSelectToggle(false); selectedIds = []; });
    // Fit brings every node into the area.
    await page.evaluate(() => { __flow.node('Event_OnInit', -900, -400, [], ['flow_out']); flowZoomCenter(); });
    await shown();
    for (const el of await page.locator('#flow-editor .drawflow-node').all()) {
      const b = await el.boundingBox();
      assert.ok(b.x >= area.x && b.x + b.width <= area.x + area.width && b.y >= area.y && b.y + b.height <= area.y + area.height);
    }
  });

  test('a cable dragged near the inspector column pans the view once within 40 px of its edge', async () => {
    const ids = await fresh(THREE, null, { columns: true });
    const out = await box(`#node-${ids.b} .outputs .output_1`);
    const inspector = await box('#flow-inspector');
    await aim(page, { x: out.cx, y: out.cy }, out.target);
    await page.mouse.move(out.cx, out.cy);
    await page.mouse.down();
    // A little below the port's row: a cable drawn level has a box with no height, which is never "visible".
    const y = out.cy + 12;
    await page.mouse.move(inspector.x - 60, y, { steps: 5 });
    await page.locator('svg.flow-ghost path').first().waitFor();
    // Where the graph shows: the node the cable comes from.
    const nodeX = () => page.evaluate((i) => document.getElementById('node-' + i).getBoundingClientRect().left, ids.b);
    const shownX0 = await nodeX();
    const x0 = await page.evaluate(() => _flowEditor.canvas_x);
    await page.mouse.move(inspector.x - 20, y, { steps: 2 });
    // The view pans while the pointer stays at the edge: the graph moves left on the screen.
    await until(nodeX, (x) => x < shownX0 - 20);
    const x1 = await page.evaluate(() => _flowEditor.canvas_x);
    await page.mouse.up();
    await shown();
    assert.ok(x1 < x0 - 20, `${x0} -> ${x1}`);
    assert.deepEqual(await cables(), []);
    fs.mkdirSync(artifacts, { recursive: true });
    await page.screenshot({ path: path.join(artifacts, 'flow-canvas.png') });
    assert.deepEqual(errors, []);
  });
});
