// A new user's first steps in the real window (WebKitGTK under a virtual display, real X pointer and keys):
// before any project the toolbox's tiles are disabled, say so, take no click and are no Tab stop; a duotone
// icon chosen in the icon picker draws in its own font; the flow palette's list is reached with Tab, walked
// with the arrows and adds its item with Enter, and the flow toolbar counts "1 node"; a media player with
// only a poster previews (F5) without the debug panel opening over the design; and the user guide's first
// application, walked as it says: components placed from the toolbox, their grips dragged into the flow,
// two nodes from the palette, four cables, a preview that shows what was typed (its picture goes to
// tests/artifacts/first-app.png). One editor serves all.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { grabScreen, x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import {
  artifacts, clickOn, dragAnsweredAt, inPreviewWindow, missingTools, painted, pressablePoint, sleep, startEditor, uncoveredPoint, until, WATCH_PAGE_ERRORS, windowOrigin,
} from './editor.mjs';

const skip = missingTools();
let display;
let ed;
let origin;

const x11 = (...args) => x11Input(display, args.map(String)).trim();
const run = (code, args = []) => ed.session.executeScript(code, args);

before(async () => {
  if (skip) return;
  display = await startXvfb();
  ed = await startEditor({ display });
  await ed.waitFor('window._splashGone && window._canvasReady && typeof _doNewWithName === "function"', { timeoutMs: 30000 });
  await run(`_dismissWelcomeModal();
    ${WATCH_PAGE_ERRORS}
    return I18n.setLang('en').then(() => true);`);
  origin = windowOrigin(display);
});
after(async () => {
  await ed?.stop();
  await display?.stop();
});

// The screen point at the middle of the element the selector names, once a user could press it there
// (scrolled into view, shown, enabled, nothing over it).
const screenPoint = (selector) => pressablePoint(ed, display, selector);
const click = (selector) => clickOn(ed, display, selector);
const focusedId = () => run('const a = document.activeElement; return a ? a.id || a.className : null;');
// The tile of the toolbox for `type` once it is live (a project is open).
const liveTile = (type) => `#toolbox .ql-tool-tile[data-ql-type="${type}"]:not([aria-disabled="true"])`;
// The flow graph's nodes as they are drawn.
const drawnNodes = 'document.querySelectorAll("#flow-editor .drawflow-node").length';

// F5 from the canvas: `work` runs in the preview's page (inPreviewWindow), then the editor is driven again.
async function inPreview(work) {
  await click('#canvas-container');
  await inPreviewWindow(ed, display, work);
}

test('before any project the toolbox\'s tiles say they are disabled, take no click and are left out of the Tab ring',
  { skip: skip || false, timeout: 600000 }, async () => {
    assert.equal(await run('return currentProjectName;'), '');
    const tiles = await run(`return [...document.querySelectorAll('#toolbox .ql-tool-tile')].map((t) => [t.getAttribute('aria-disabled'), t.tabIndex]);`);
    assert.ok(tiles.length >= 26 && tiles.every(([disabled, tab]) => disabled === 'true' && tab === -1), JSON.stringify(tiles.slice(0, 2)));
    await click('#toolbox .ql-tool-tile[data-ql-type="button"]');
    // Shift+Tab from the project name field leaves the column's first stops for its last: no tile between.
    await click('#input-filename');
    await ed.waitFor('document.activeElement && document.activeElement.id === "input-filename"');
    // The click on the field came after the one on the tile: the tile's is handled by now.
    assert.equal(await run('return elements.length;'), 0, 'a click on a disabled tile placed a component');
    x11('key', 'shift+Tab');
    await until('the focus to leave the field', async () => (await focusedId()) !== 'input-filename');
    assert.equal(await focusedId(), 'lang-dropdown-btn');
    x11('key', 'Tab');
    await until('the focus to move on', async () => (await focusedId()) !== 'lang-dropdown-btn');
    assert.equal(await focusedId(), 'input-filename');
  });

test('a duotone icon chosen in the icon picker draws in the duotone font on the canvas', { skip: skip || false, timeout: 600000 }, async () => {
  assert.equal(await run('return _doNewWithName("First steps");'), true);
  await ed.waitFor('currentProjectName === "First steps"');
  await click(liveTile('icon'));
  const id = await until('the icon', () => run('const el = elements.find((e) => e.type === "icon"); return el && selectedIds[0] === el.id ? el.id : null;'));
  await click('#btn-pick-icon');
  await ed.waitFor('document.getElementById("icon-modal")?.hidden === false && document.activeElement.id === "icon-search"', { timeoutMs: 10000 });
  x11('type', 'star');
  // The grid shows the stars (each letter filters it again, which a loaded machine takes a while over).
  await ed.waitFor(`document.getElementById('icon-search').value === 'star' && document.querySelector('#icon-grid [data-icon-class]') &&
    [...document.querySelectorAll('#icon-grid [data-icon-class]')].every((c) => c.title.includes('star'))`, { timeoutMs: 20000 });
  // The style: Shift+Tab to its drop-down, "d" for Duotone.
  x11('key', 'shift+Tab');
  await ed.waitFor('document.activeElement.id === "icon-variant-select"');
  x11('key', 'd');
  await ed.waitFor('document.querySelector(\'#icon-grid [data-icon-class="ph ph-star ph-duotone"]\')', { timeoutMs: 10000 });
  await click('#icon-grid [data-icon-class="ph ph-star ph-duotone"]');
  await ed.waitFor(`_findElement(${JSON.stringify(id)}).iconClass === 'ph ph-star ph-duotone'`);
  // The canvas shows the icon in its new style, its font loaded.
  await ed.waitFor(`document.querySelector('#wrap-' + CSS.escape(${JSON.stringify(id)}) + ' i.ph-star.ph-duotone') &&
    [...document.fonts].some((f) => f.family.replace(/["']/g, '') === 'Phosphor-Duotone' && f.status === 'loaded')`, { timeoutMs: 20000 });
  await painted(ed);
  const drawn = await run(`const i = document.querySelector('#wrap-' + CSS.escape(arguments[0]) + ' i.ph-star');
    return [getComputedStyle(i).fontFamily.replace(/"/g, ''), getComputedStyle(i, '::after').content !== 'none'];`, [id]);
  assert.deepEqual(drawn, ['Phosphor-Duotone', true]);
});

test('the flow palette\'s list is reached with Tab, walked with the arrows, and Enter adds its item; the toolbar counts "1 node"',
  { skip: skip || false, timeout: 600000 }, async () => {
    await click('#btn-flow-mode');
    await ed.waitFor('window._flowEditor && !document.getElementById("flow-panel").hidden && document.querySelector("#flow-palette .flow-palette-item")',
      { timeoutMs: 20000 });
    assert.equal(await run('return document.getElementById("flow-node-count").textContent;'), '0 nodes');
    await click('#flow-palette-filter');
    await ed.waitFor('document.activeElement?.id === "flow-palette-filter"');
    x11('type', 'timer');
    await ed.waitFor('document.getElementById("flow-palette-filter").value === "timer"');
    const shown = await run(`return [...document.querySelectorAll('.flow-palette-item')].filter((e) => !e.hidden).map((e) => e.dataset.type);`);
    assert.ok(shown.length >= 3, shown.join(' '));
    x11('key', 'Tab');   // the clear button
    x11('key', 'Tab');
    await ed.waitFor(`document.activeElement.dataset.type === ${JSON.stringify(shown[0])}`);
    x11('key', 'Down');
    x11('key', 'Down');
    x11('key', 'Up');
    await ed.waitFor(`document.activeElement.dataset.type === ${JSON.stringify(shown[1])}`);
    x11('key', 'Return');
    await ed.waitFor(`${drawnNodes} === 1`);
    assert.equal(await run('return Object.values(_flowEditor.drawflow.drawflow.Home.data).map((n) => n.name).join();'), shown[1]);
    assert.equal(await run('return document.getElementById("flow-node-count").textContent;'), '1 node');
    assert.deepEqual(await run('return selectedIds.length;'), 1, 'the arrows left the canvas selection alone');
    await painted(ed);
    await ed.session.screenshot(path.join(artifacts, 'first-steps-palette.png'));
    await click('#btn-flow-mode');
    await ed.waitFor('document.getElementById("flow-panel").hidden');
  });

test('a media player with only a poster previews with F5 without the debug panel opening over the design',
  { skip: skip || false, timeout: 600000 }, async () => {
    await click('#canvas-container');
    await ed.waitFor('selectedIds.length === 0 && !document.querySelector("#canvas-content .element-wrapper.selected")');
    await click(liveTile('avplayer'));
    const id = await until('the player', () => run('const el = elements.find((e) => e.type === "avplayer"); return el && selectedIds[0] === el.id ? el.id : null;'));
    await click('#input-avplayer-poster');
    // Typed once the field has the focus: a busy machine delivers the click late.
    await ed.waitFor('document.activeElement && document.activeElement.id === "input-avplayer-poster"', { timeoutMs: 20000 });
    x11('type', 'Images/placeholder255x255.png');
    x11('key', 'Return');
    await ed.waitFor(`_findElement(${JSON.stringify(id)}).poster === 'Images/placeholder255x255.png' && !_findElement(${JSON.stringify(id)}).src`,
      { timeoutMs: 20000 });
    await inPreview(async () => {
      await until('the debug panel', () => run('return !!document.getElementById("quorlin-debug-overlay");'));
      // The player shows its poster, and has tried its source (it is loading nothing).
      await until('the player with its poster', () => run(`const v = document.querySelector('video');
        const poster = document.querySelector('.plyr__poster');
        return Boolean(v && v.getAttribute('poster') && v.networkState !== HTMLMediaElement.NETWORK_LOADING &&
          (!poster || /placeholder255x255/.test(getComputedStyle(poster).backgroundImage)));`), { timeoutMs: 20000 });
      await painted(ed);
      const state = await run(`return { open: document.getElementById('quorlin-debug-overlay').classList.contains('sdg-open'),
        errors: (window.__QUORLIN_DBG_RING || []).filter((e) => e.lvl === 'error').map((e) => e.msg),
        poster: document.querySelector('video') && document.querySelector('video').getAttribute('poster') };`);
      assert.deepEqual(state.errors, []);
      assert.equal(state.open, false, 'the debug panel opened over the design');
      assert.match(state.poster, /placeholder255x255\.png$/);
    });
    assert.deepEqual(await run('return window.__qlPageErrors;'), []);
  });

// A drag and drop with the X pointer from an element to a page point of the graph: pressed, moved in
// steps, and moved a little where it ends until the page has answered a dragover there (the web view's drag
// session delivers its motion late on a busy machine, and refuses a drop the page has not answered), put
// on the point itself, answered there too, released.
async function drag(from, to) {
  const [fx, fy] = await screenPoint(from);
  const [tx, ty] = await uncoveredPoint(ed, display, to, '#flow-editor');
  await run(`window.__qlDragOvers = 0;
    document.getElementById('flow-editor').addEventListener('dragover', () => { window.__qlDragOvers++; });
    return true;`);
  const answered = (x, y) => dragAnsweredAt(ed, display, [x, y], 'window.__qlDragOvers');
  x11('move', fx, fy);
  x11('button', 1, 'press');
  // A hand's drag: the pointer goes there in steps, over time, as the drag session expects its motion.
  for (let i = 1; i <= 16; i++) {
    x11('move', Math.round(fx + ((tx - fx) * i) / 16), Math.round(fy + ((ty - fy) * i) / 16));
    await sleep(30);
  }
  await answered(tx + 1, ty);
  await answered(tx, ty);
  x11('button', 1, 'release');
}
const nodes = () => run('return Object.values(_flowEditor.drawflow.drawflow.Home.data).map((n) => [String(n.id), n.name]);');
async function newNode(name, add) {
  const before = (await nodes()).length;
  await add();
  return until(`the ${name} node`, async () => {
    const all = await nodes();
    return all.length > before ? (all.find(([, type]) => type === name) || [null])[0] : null;
  });
}

test('the guide\'s first application, walked with the pointer: components, their nodes, two palette nodes, four cables, a preview that answers',
  { skip: skip || false, timeout: 600000 }, async () => {
    // A new, empty project (the New button does so after closing the open one).
    await run('executeCloseProject(); return true;');
    await ed.waitFor('!currentProjectName');
    assert.equal(await run('return _doNewWithName("Greeter");'), true);
    await ed.waitFor('currentProjectName === "Greeter" && elements.length === 0');
    const placed = {};
    for (const type of ['input', 'button', 'text']) {
      await run('selectElement(null); return true;');
      await click(liveTile(type));
      placed[type] = await until(type, () => run('const el = elements.find((e) => e.type === arguments[0]); return el ? el.id : null;', [type]));
    }
    await click('#btn-flow-mode');
    await ed.waitFor('window._flowEditor && !document.getElementById("flow-panel").hidden', { timeoutMs: 20000 });
    await run('_flowApplyView({ x: 0, y: 0, zoom: 1 }); return true;');
    // The graph shows between the palette and the node inspector, which lie over its edges.
    const area = await run(`const r = document.getElementById('flow-editor').getBoundingClientRect();
      const left = document.getElementById('flow-palette').getBoundingClientRect().right;
      const right = document.getElementById('flow-inspector').getBoundingClientRect().left;
      return [left, r.top, right - left, r.height];`);
    const at = (fx, fy) => [Math.round(area[0] + area[2] * fx), Math.round(area[1] + area[3] * fy)];

    // Each component's grip, dragged from the canvas into the graph, makes its node.
    const node = {};
    for (const [type, where] of [['button', at(0.08, 0.12)], ['input', at(0.08, 0.45)], ['text', at(0.08, 0.75)]]) {
      await click(`#wrap-${placed[type]}`);
      // Its selection box shows, with the drag handle beside it.
      await ed.waitFor(`selectedIds.join() === ${JSON.stringify(placed[type])} &&
        document.getElementById('selection-box')?.dataset.targetId === ${JSON.stringify(placed[type])} &&
        document.getElementById('drag-handle')?.classList.contains('visible')`);
      node[type] = await newNode(`Element_${placed[type]}`, () => drag('#drag-handle', where));
    }
    // Two nodes from the palette, found with its filter.
    for (const [type, filter, where] of [['Data_UI_GetValue', 'getvalue', at(0.38, 0.45)], ['Action_UI_SetText', 'settext', at(0.66, 0.2)]]) {
      await click('#flow-palette-filter');
      await ed.waitFor('document.activeElement?.id === "flow-palette-filter"');
      x11('key', 'ctrl+a');
      x11('type', filter);
      await ed.waitFor(`document.getElementById('flow-palette-filter').value === ${JSON.stringify(filter)}`);
      node[type] = await newNode(type, () => drag(`.flow-palette-item[data-type="${type}"]`, where));
    }
    // Four cables, from an output port to an input port.
    const port = (id, side, name) => run(`const n = _flowEditor.drawflow.drawflow.Home.data[arguments[0]];
      return arguments[1] + '_' + (n.data[arguments[1] === 'output' ? '_outputNames' : '_inputNames'].indexOf(arguments[2]) + 1);`, [id, side, name]);
    const cables = [[node.input, 'elementId', node.Data_UI_GetValue, 'elementId'], [node.button, 'onClick', node.Action_UI_SetText, 'flow_in'],
      [node.Data_UI_GetValue, 'value', node.Action_UI_SetText, 'text'], [node.text, 'elementId', node.Action_UI_SetText, 'elementId']];
    for (const [from, out, to, input] of cables) {
      const a = `#node-${from} .outputs .${await port(from, 'output', out)}`;
      const b = `#node-${to} .inputs .${await port(to, 'input', input)}`;
      const [ax, ay] = await screenPoint(a);
      const [bx, by] = await screenPoint(b);
      const cables = await run('return document.querySelectorAll("#flow-editor svg.connection").length;');
      x11('move', ax, ay);
      x11('button', 1, 'press');
      // The hand's drag, over time.
      for (let i = 1; i <= 10; i++) {
        x11('move', Math.round(ax + ((bx - ax) * i) / 10), Math.round(ay + ((by - ay) * i) / 10));
        await sleep(25);
      }
      x11('button', 1, 'release');
      // The ghost is gone with the release, and the cable is drawn.
      await ed.waitFor(`!document.querySelector('svg.flow-ghost') && document.querySelectorAll("#flow-editor svg.connection").length === ${cables + 1}`,
        { timeoutMs: 10000 });
    }
    const wired = await run(`const d = _flowEditor.drawflow.drawflow.Home.data; const out = [];
      for (const n of Object.values(d)) for (const [o, v] of Object.entries(n.outputs)) for (const c of v.connections) {
        out.push([String(n.id), n.data._outputNames[Number(o.split('_')[1]) - 1], String(c.node), d[c.node].data._inputNames[Number(c.output.split('_')[1]) - 1]]);
      }
      return out.map((c) => c.join(' ')).sort();`);
    assert.deepEqual(wired, cables.map((c) => c.join(' ')).sort());
    await run('selectElement(null); _flowClearSelection(); return true;');
    await painted(ed);
    grabScreen(display, path.join(artifacts, 'first-app.png'), [origin[0], origin[1], ...await run('return [innerWidth, innerHeight];')]);

    // The preview answers: what is typed into the field shows in the text once the button is clicked.
    await inPreview(async () => {
      // Its title tells its inner size.
      const [w, h] = await run('return [innerWidth, innerHeight];');
      await until('the preview window on the screen', () => {
        try { return windowOrigin(display, `Preview ${w} x ${h}`); } catch { return null; }
      });
      const point = (id) => pressablePoint(ed, display, `#${id}`, { title: `Preview ${w} x ${h}` });
      x11('click', ...await point(placed.input));
      await until('the field to have the keyboard', () => run('return document.activeElement?.id === arguments[0];', [placed.input]));
      x11('type', 'Ana');
      await until('the typed name', () => run('return document.getElementById(arguments[0]).value === "Ana";', [placed.input]));
      x11('click', ...await point(placed.button));
      await until('the greeting', () => run('return document.getElementById(arguments[0]).textContent.trim() === "Ana";', [placed.text]), { timeoutMs: 10000 });
    });
    assert.deepEqual(await run('return window.__qlPageErrors;'), []);
  });
