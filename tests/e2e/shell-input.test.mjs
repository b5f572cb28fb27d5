// The editor frame under real X input in the real window (WebKitGTK under a virtual display), where events
// arrive as WebKitGTK makes them and not as a test would synthesise them: Shift+Tab (which WebKitGTK
// delivers as the key "Unidentified") cycles each zone backwards and the selection follows; Tab into the
// component tree lands on its selected row; Escape closes every dialog; Ctrl+wheel zooms the editor;
// a Ctrl+drag of a handle or a tree row drops into a container; the canvas's selection overlays hide while
// the pointer is over the inspector; a drag across the frame, of a grip, a tree row or the toolbar strip
// selects no text; axe-core finds no field or button without a name. One editor serves all of them.
// Pictures of the screen go to tests/artifacts/.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { AXE_CRITICAL_ASYNC, axeSource } from '../page/axe.mjs';
import { grabScreen, x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import {
  artifacts, dragAnsweredAt, missingTools, painted, pressablePointOf, settled, sleep, startEditor, until, WATCH_PAGE_ERRORS,
} from './editor.mjs';

const skip = missingTools() ?? (spawnSync('xwininfo', ['-version']).error ? 'xwininfo is not installed (Debian package x11-utils)' : null);
let display;
let ed;

const x11 = (...args) => x11Input(display, args.map(String)).trim();
const run = (code, args = []) => ed.session.executeScript(code, args);

// The screen point at the middle of the element the page expression names (or at a fraction of it), once a
// user could press it there: scrolled into view, shown, enabled, nothing over it.
const screenPoint = (expression, fx = 0.5, fy = 0.5) => pressablePointOf(ed, display, expression, { fx, fy });

// Counts the releases of a pointer button the page has seen: a drag is over for the page once its count grows.
async function releases() {
  return run(`if (!window.__qlUps) { window.__qlUps = { n: 0 }; window.addEventListener('mouseup', () => { window.__qlUps.n++; }, true); }
    return window.__qlUps.n;`);
}
async function released(before) {
  await until('the page to see the release', async () => (await releases()) > before, { timeoutMs: 10000 });
}

// A short description of the focused element: its zone, its id, the tree row it is or lies in.
const focused = () => run(`const a = document.activeElement;
  const zone = a.closest('#left-aside') ? 'left' : a.closest('#canvas-container') ? 'canvas' : a.closest('#inspector-aside') ? 'inspector' : a.tagName;
  const row = a.closest('.tree-node');
  return { zone, id: a.id, row: row ? row.dataset.treeId : null, tag: a.tagName, selected: selectedIds.slice() };`);

before(async () => {
  if (skip) return;
  display = await startXvfb();
  ed = await startEditor({ display });
  await ed.waitFor('window._canvasReady === true && window._welcomeShown', { timeoutMs: 30000 });
  await run(`_dismissWelcomeModal();
    for (const id of ['welcome-modal', 'splash-overlay']) document.getElementById(id).hidden = true;
    ${WATCH_PAGE_ERRORS}
    return true;`);
});
after(async () => {
  await ed?.stop();
  await display?.stop();
});

const pageErrors = () => run('return window.__qlPageErrors.splice(0);');

// Runs `work` with Ctrl held down on the X keyboard.
async function holdingCtrl(work) {
  x11('down', 'Control_L');
  try {
    return await work();
  } finally {
    x11('up', 'Control_L');
  }
}

// A fresh design: a container holding a button, then two buttons and a heading at the root. The first tree
// row (the container) has a fold button.
async function freshDesign() {
  // Screen points are worked out at zoom 1, with the flow panel closed.
  await run(`if (!document.getElementById('flow-panel').hidden) toggleFlowMode();
    if (currentZoom !== 1) setZoomLevel(0, true); return true;`);
  await ed.waitFor(`document.getElementById('flow-panel').hidden && Math.abs(window.outerWidth / window.innerWidth - 1) < 0.01`, { timeoutMs: 10000 });
  const ids = await run(`selectedIds = [];
    elements = [];
    const box = createElement('container', null);
    Object.assign(box, { width: '360px', height: '140px' });
    const inner = createElement('button', box.id);
    const ids = { box: box.id, inner: inner.id, a: createElement('button', null).id, b: createElement('button', null).id,
      title: createElement('heading', null).id };
    selectedIds = [];
    _canvasFocusRestore = null;
    renderCanvas();
    renderComponentTree();
    historyStack.length = 0;
    return ids;`);
  // The design and its tree rows are shown.
  await ed.waitFor(`!_qlChangesPending() && Object.values(${JSON.stringify(ids)}).every((id) =>
    document.getElementById('wrap-' + id) && document.querySelector('#tree-content [data-tree-id="' + id + '"]'))`);
  // The pointer rests over the canvas's empty part, where a selection's grips show (they hide while it is over
  // the inspector, where an earlier test may have left it).
  x11('move', ...await screenPoint(`document.getElementById('canvas')`, 0.9, 0.9));
  await ed.waitFor(`!document.getElementById('canvas-container').classList.contains('inspector-focus')`);
  return ids;
}

test('Shift+Tab on the X keyboard cycles each zone backwards, and the canvas selection follows the focus; Tab into the tree lands on the selected row',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ids = await freshDesign();
    // A click on a wrapper gives the window the keyboard and the canvas the focus.
    const [ax, ay] = await screenPoint(`document.getElementById('wrap-' + ${JSON.stringify(ids.b)})`);
    x11('move', ax, ay);
    x11('button', 1, 'click');
    await ed.waitFor(`document.activeElement?.id === 'wrap-' + ${JSON.stringify(ids.b)}`);

    // Canvas: from b back to a, which is selected; from the first wrapper around to the last.
    x11('key', 'shift+Tab');
    await ed.waitFor(`document.activeElement?.id === 'wrap-' + ${JSON.stringify(ids.a)}`);
    assert.deepEqual((await focused()).selected, [ids.a], 'the wrapper Shift+Tab reached is selected');
    const canvasStops = await run('return _qlCanvasStops().map((w) => w.id);');
    await run(`document.getElementById(arguments[0]).focus(); return true;`, [canvasStops[0]]);
    x11('key', 'shift+Tab');
    await ed.waitFor(`document.activeElement?.id === ${JSON.stringify(canvasStops[canvasStops.length - 1])}`);
    assert.equal((await focused()).zone, 'canvas');

    // Left column: backwards from its second stop, then around from its first to its last.
    const leftStops = await run(`const s = _qlFocusables(document.getElementById('left-aside'));
      s[1].focus(); return s.map((e, i) => e.id || i);`);
    x11('key', 'shift+Tab');
    await ed.waitFor(`_qlFocusables(document.getElementById('left-aside')).indexOf(document.activeElement) === 0`);
    x11('key', 'shift+Tab');
    await ed.waitFor(`_qlFocusables(document.getElementById('left-aside')).indexOf(document.activeElement) === ${leftStops.length - 1}`);
    assert.equal((await focused()).zone, 'left');

    // Inspector: the tree is one stop, entered on its selected row (the second row: the first, the
    // container, has a fold button in front of it), by Tab from the stop before it and by Shift+Tab from
    // the stop after it; around from the first stop to the last.
    await run(`selectElement(arguments[0]); _qlFlushChanges(); return true;`, [ids.inner]);
    const treeAt = await run(`const stops = _qlInspectorStops(); const tree = document.getElementById('tree-content');
      const at = stops.findIndex((s) => tree.contains(s));
      stops[at - 1].focus();
      return [at, stops.length];`);
    x11('key', 'Tab');
    await ed.waitFor(`document.activeElement?.classList.contains('tree-node')`);
    assert.deepEqual(await focused(), { zone: 'inspector', id: '', row: ids.inner, tag: 'DIV', selected: [ids.inner] },
      'Tab enters the tree on its selected row, not on a fold button');
    if (treeAt[0] + 1 < treeAt[1]) {
      await run(`_qlInspectorStops()[arguments[0]].focus(); return true;`, [treeAt[0] + 1]);
      x11('key', 'shift+Tab');
      await ed.waitFor(`document.activeElement?.classList.contains('tree-node')`);
      assert.equal((await focused()).row, ids.inner);
    }
    await run(`_qlInspectorStops()[0].focus(); return true;`);
    x11('key', 'shift+Tab');
    await ed.waitFor(`(() => { const s = _qlInspectorStops(); const last = s[s.length - 1];
      return document.activeElement === last || (last.closest('#tree-content') && document.activeElement.closest('#tree-content')); })()`);
    assert.equal((await focused()).zone, 'inspector');
    assert.deepEqual(await pageErrors(), []);
  });

// Each dialog: how it is opened, and whether it is open. Escape on the X keyboard closes it, the top one first.
const DIALOGS = [
  ['export', `openExportModal('html')`, `!document.getElementById('export-modal').hidden`],
  ['clear canvas', `vaciarLienzo()`, `_isShown(document.getElementById('confirm-clear-modal'))`],
  ['alert', `pb_alert('A notice', 'info')`, `Boolean(document.getElementById('_pb_alert_modal'))`],
  // (Asked only while something is unsaved: with nothing unsaved the window closes at once.)
  ['close question', `_setDirty(); _pbConfirmClose()`, `Boolean(document.getElementById('_pb_close_modal'))`],
  ['project question', `_qlConfirmProject('confirm-delete-project-modal', { title: 'modal.deleteProject.title',
    body: 'modal.deleteProject.body', confirm: 'modal.deleteProject.confirm' }, () => {})`,
  `Boolean(document.getElementById('confirm-delete-project-modal'))`],
  ['icon picker', `openIconPicker()`, `_isShown(document.getElementById('icon-modal'))`],
  ['welcome', `window._welcomeShown = false; showWelcomeModal()`, `!document.getElementById('welcome-modal').hidden`],
  ['shortcuts', `openShortcuts()`, `_qlOverlayOpen('shortcuts-overlay')`],
  ['about', `openAbout()`, `_qlOverlayOpen('about-overlay')`],
  ['help', `openHelp()`, `_qlOverlayOpen('help-overlay')`],
  ['project picker', `_showProjectPicker(['first', 'second'])`, `Boolean(document.getElementById('_pb_picker_modal'))`],
  ['component name', `selectElement(elements[0].id); promptSaveComponent()`, `Boolean(document.getElementById('save-component-modal'))`],
  ['nine-slice editor', `openNineSliceModal(createElement('nineslice').id)`, `_isShown(document.getElementById('nineslice-modal'))`],
  ['add keyframe', `selectElement(elements[0].id); if (document.getElementById('timeline-panel').hidden) toggleTimelineMode();
    _lastInspectorProp = 'opacity';
    openAddKeyframeModal()`, `!document.getElementById('tl-addkf-overlay').hidden`],
  ['script editor', `if (document.getElementById('flow-panel').hidden) toggleFlowMode();
    (function open() { if (window._flowEditor) openFunctionJSModal(addFlowNode('FunctionJS', 200, 120, {})); else setTimeout(open, 100); })()`,
  `!document.getElementById('functionjs-modal').hidden`],
];

test('Escape on the X keyboard closes every dialog, the colour picker too, and a dialog over another first',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ids = await freshDesign();
    await run(`selectElement(arguments[0]); return true;`, [ids.a]);
    // The window takes the keyboard with a click on the canvas's empty part, which clears the selection.
    const [cx, cy] = await screenPoint(`document.getElementById('canvas')`, 0.9, 0.9);
    x11('click', cx, cy);
    await ed.waitFor('selectedIds.length === 0 && !document.querySelector("#canvas-content .element-wrapper.selected")');
    for (const [name, open, isOpen] of DIALOGS) {
      await run(`${open}; return true;`);
      await ed.waitFor(isOpen, { timeoutMs: 10000 });
      // Escape once the dialog is on the screen.
      await painted(ed);
      x11('key', 'Escape');
      await ed.waitFor(`!(${isOpen})`).catch(() => { throw new Error(`Escape left the ${name} dialog open`); });
    }

    // The help page, in a frame of its own origin that the editor cannot reach into: a click inside it and
    // Escape there, which the page tells the editor, close it too.
    await run(`openHelp(); return true;`);
    await ed.waitFor(`/<h1/.test(document.getElementById('help-iframe').srcdoc)`, { timeoutMs: 10000 });
    assert.equal(await run(`return document.getElementById('help-iframe').getAttribute('sandbox');`), 'allow-scripts');
    // The help page shows in its frame (the editor cannot look inside it; the screen can): text on its ground.
    const [fx0, fy0] = await screenPoint(`document.getElementById('help-iframe')`, 0, 0);
    const [fw, fh] = await run(`const r = document.getElementById('help-iframe').getBoundingClientRect(); return [Math.floor(r.width) - 1, Math.floor(r.height) - 1];`);
    await until('the help page to show', () => {
      const ppm = x11Input(display, ['grab', fx0, fy0, fw, fh].map(String), { encoding: 'buffer' });
      const colours = new Set();
      for (let i = ppm.length - 3 * 20000; i < ppm.length; i += 3) colours.add((ppm[i] << 16) | (ppm[i + 1] << 8) | ppm[i + 2]);
      return colours.size >= 8;
    });
    x11('click', ...await screenPoint(`document.getElementById('help-iframe')`, 0.5, 0.6));
    // The click put the keyboard in the frame.
    await ed.waitFor(`document.activeElement === document.getElementById('help-iframe')`);
    x11('key', 'Escape');
    await ed.waitFor(`!_qlOverlayOpen('help-overlay')`).catch(() => { throw new Error('Escape inside the help page left it open'); });

    // An alert over the export dialog: the alert goes first, then the dialog.
    await run(`openExportModal('html'); pb_alert('On top', 'info'); return true;`);
    await ed.waitFor(`${DIALOGS[0][2]} && ${DIALOGS[2][2]}`, { timeoutMs: 10000 });
    x11('key', 'Escape');
    await ed.waitFor(`!(${DIALOGS[2][2]})`);
    assert.equal(await run(`return ${DIALOGS[0][2]};`), true, 'the export dialog under the alert stays');
    x11('key', 'Escape');
    await ed.waitFor(`!(${DIALOGS[0][2]})`);

    // The colour picker, opened with the pointer from the inspector's colour button.
    await run(`selectElement(arguments[0]); return true;`, [ids.a]);
    await ed.waitFor('!_qlChangesPending()');
    const [bx, by] = await screenPoint(`[...document.querySelectorAll('[id^="__cpBtn-"]')].find((b) => b.getClientRects().length)`);
    x11('click', bx, by);
    // The picker is made at its first opening.
    await ed.waitFor(`document.getElementById('__cpPicker')?.hidden === false`);
    x11('key', 'Escape');
    await ed.waitFor(`document.getElementById('__cpPicker').hidden`);
    assert.deepEqual(await run('return selectedIds;'), [ids.a], 'the Escape that closed the picker cleared no selection');
    assert.deepEqual(await pageErrors(), []);
  });

test('Ctrl+wheel on the X pointer zooms the editor a step per notch, the host applies it; over the flow view it zooms the flow only',
  { skip: skip || false, timeout: 600000 }, async () => {
    await freshDesign();
    const zoomOf = () => run(`return [currentZoom, document.getElementById('zoom-value').textContent];`);
    await run(`setZoomLevel(0, true); return true;`);
    await ed.waitFor(`document.getElementById('zoom-value').textContent === '100%'`);
    const [cx, cy] = await screenPoint(`document.getElementById('canvas')`, 0.5, 0.5);
    x11('move', cx, cy);
    await holdingCtrl(async () => {
      for (const [button, zoom] of [[4, 1.1], [4, 1.2], [5, 1.1]]) {
        x11('button', button, 'click');
        await ed.waitFor(`document.getElementById('zoom-value').textContent === '${Math.round(zoom * 100)}%' && currentZoom === ${zoom}`);
      }
    });
    assert.deepEqual(await zoomOf(), [1.1, '110%']);
    // The web view itself is at that zoom (its CSS pixels are larger), and the host says so when asked.
    await ed.waitFor('Math.abs(window.outerWidth / window.innerWidth - 1.1) < 0.01');
    await run(`window.__qlZoomSeen = null; const was = window._onZoomChange;
      window._onZoomChange = (z) => { window.__qlZoomSeen = String(z); was(z); }; _qlSendToHost('get_zoom', '', true); return true;`);
    assert.equal(await ed.waitFor('window.__qlZoomSeen'), '1.10');
    // A plain wheel zooms nothing (looked at once the page has had the wheel).
    await run(`window.__qlWheels = 0; window.addEventListener('wheel', () => { window.__qlWheels++; }); return true;`);
    x11('button', 4, 'click');
    await ed.waitFor('window.__qlWheels > 0');
    await painted(ed);
    assert.deepEqual(await zoomOf(), [1.1, '110%']);

    // Over the flow view the wheel zooms the graph, not the editor.
    await run(`if (document.getElementById('flow-panel').hidden) toggleFlowMode(); return true;`);
    await ed.waitFor(`Boolean(window._flowEditor) && !document.getElementById('flow-panel').hidden`, { timeoutMs: 20000 });
    const flowZoom = await run('return document.getElementById("flow-zoom-label").textContent;');
    const [fx, fy] = await screenPoint(`document.getElementById('flow-editor')`, 0.5, 0.5);
    x11('move', fx, fy);
    await holdingCtrl(() => x11('button', 4, 'click'));
    await ed.waitFor(`document.getElementById('flow-zoom-label').textContent !== ${JSON.stringify(flowZoom)}`);
    assert.deepEqual(await zoomOf(), [1.1, '110%']);
    await run(`toggleFlowMode(); setZoomLevel(0, true); return true;`);
    await ed.waitFor(`currentZoom === 1 && document.getElementById('flow-panel').hidden`);
    assert.deepEqual(await pageErrors(), []);
  });

test('while the X pointer is over the inspector the selection box, handles, pivot dot and drag handle are hidden; a drag across the frame selects no text, a field\'s text still can be',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ids = await freshDesign();
    // A button inside the container shows the pivot dot and the wrapper's own resize handles.
    await run(`selectElement(arguments[0]); return true;`, [ids.inner]);
    // What of the selection shows: the box, the drag handle, the wrapper's grips and pivot dot (an element
    // in the flow of the page), the box's grips and the pivot dot on the page (a floating element).
    const shown = () => run(`return ['#selection-box', '#drag-handle', '#pivot-handle', '.sel-handle',
      '.element-wrapper.selected .resize-handle', '.element-wrapper.selected .pivot-handle']
      .flatMap((s) => [...document.querySelectorAll(s)]).filter((el) => { const s = getComputedStyle(el);
        return s.display !== 'none' && s.visibility !== 'hidden' && Number(s.opacity) > 0 && el.getClientRects().length; })
      .map((el) => el.id || el.className.split(' ')[0]);`);
    const [cx, cy] = await screenPoint(`document.getElementById('canvas')`, 0.9, 0.9);
    const [ix, iy] = await screenPoint(`document.getElementById('properties-panel')`, 0.5, 0.4);
    const floating = `const el = _findElement(arguments[0]); makeElementFloating(el); el.floatLeft = '420px'; el.floatTop = '260px';
      renderCanvas(); selectElement(arguments[0]); return true;`;
    for (const [what, select, expected] of [
      ['a button in a container', [`selectElement(arguments[0]); return true;`, [ids.inner]], ['selection-box', 'drag-handle', 'resize-handle', 'pivot-handle']],
      ['a floating button', [floating, [ids.a]], ['selection-box', 'drag-handle', 'pivot-handle', 'sel-handle']],
    ]) {
      await run(...select);
      x11('move', cx, cy);
      await ed.waitFor(`!document.getElementById('canvas-container').classList.contains('inspector-focus')`);
      // The selection's parts fade in and out: looked at once they are at rest.
      await settled(ed);
      const onCanvas = await shown();
      for (const name of expected) assert.ok(onCanvas.includes(name), `${what}: ${name} shows over the canvas (${onCanvas})`);
      x11('move', ix, iy);
      await ed.waitFor(`document.getElementById('canvas-container').classList.contains('inspector-focus')`);
      await settled(ed);
      assert.deepEqual(await shown(), [], `${what}: nothing of the selection shows while the pointer is over the inspector`);
    }
    fs.mkdirSync(artifacts, { recursive: true });
    grabScreen(display, path.join(artifacts, 'shell-inspector-focus-webkit.png'));
    x11('move', cx, cy);
    await ed.waitFor(`!document.getElementById('canvas-container').classList.contains('inspector-focus')`);
    await settled(ed);
    assert.ok((await shown()).includes('selection-box'), 'back over the canvas the selection shows again');

    // A drag from a label of the inspector up across its section title.
    await run(`getSelection().removeAllRanges(); document.getElementById('properties-panel').scrollTop = 0; return true;`);
    const label = await screenPoint(`[...document.querySelectorAll('#properties-panel .ql-insp-label')].find((l) => l.getClientRects().length)`, 0.1, 0.5);
    let ups = await releases();
    x11('move', ...label);
    x11('press', 1);
    // A hand's drag: the pointer goes there in steps, over time.
    for (let i = 1; i <= 8; i++) {
      x11('move', label[0] + i * 20, label[1] - i * 12);
      await sleep(40);
    }
    x11('release', 1);
    await released(ups);
    assert.equal(await run('return getSelection().toString();'), '', 'the frame\'s text is not selected');
    // The text of a field is selected by a drag.
    const FIELD = `[...document.querySelectorAll('#properties-panel input[type="text"]')].find((f) => f.getClientRects().length && !f.disabled)`;
    await run(`const f = ${FIELD}; f.value = 'Selectable text'; return true;`);
    const field = await screenPoint(FIELD, 0.05, 0.5);
    ups = await releases();
    x11('move', ...field);
    x11('press', 1);
    for (let i = 1; i <= 6; i++) {
      x11('move', field[0] + i * 25, field[1]);
      await sleep(40);
    }
    x11('release', 1);
    await released(ups);
    assert.ok(await run(`const f = ${FIELD}; return f === document.activeElement && f.selectionEnd > f.selectionStart;`),
      'a field\'s text is selected by a drag');
    assert.deepEqual(await pageErrors(), []);
  });

test('drags of a resize grip, of a tree row and of the toolbar strip leave no text of the frame selected',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ids = await freshDesign();
    // The selection's grips on the screen at once (the canvas draws a change with the next frame otherwise).
    await run(`selectElement(arguments[0]); _qlFlushChanges(); getSelection().removeAllRanges(); return true;`, [ids.a]);
    const selected = () => run('return getSelection().toString();');
    // A plain drag of the pointer from `from` by (dx, dy) in small moves.
    const drag = async (from, dx, dy) => {
      const ups = await releases();
      x11('move', ...from);
      x11('press', 1);
      // A hand's drag: the pointer goes there in steps, over time.
      for (let i = 1; i <= 8; i++) {
        x11('move', from[0] + Math.round((dx * i) / 8), from[1] + Math.round((dy * i) / 8));
        await sleep(40);
      }
      x11('release', 1);
      await released(ups);
      await painted(ed);
    };
    await drag(await screenPoint(`document.querySelector('.element-wrapper.selected .handle-e')`), 60, 40);
    assert.equal(await selected(), '', 'after a grip\'s drag');
    await xDrag(await screenPoint(`document.querySelector('[data-tree-id="${ids.title}"]')`),
      await screenPoint(`document.querySelector('[data-tree-id="${ids.a}"]')`), { over: ids.a });
    await painted(ed);
    assert.equal(await selected(), '', 'after a tree row\'s drag');
    await drag(await screenPoint(`document.getElementById('canvas-header-content')`, 0.6, 0.5), -200, 30);
    assert.equal(await selected(), '', 'after a drag along the toolbar strip');
    fs.mkdirSync(artifacts, { recursive: true });
    grabScreen(display, path.join(artifacts, 'shell-drags-no-selection-webkit.png'));
    assert.deepEqual(await pageErrors(), []);
  });

// A drag with the X pointer from one screen point to another, Ctrl held throughout when asked. The release
// waits until the page has seen a dragover on the target (`over`: its id, or a tree row's element id; a
// busy machine delivers the drag's motion late); the drag has ended (or dropped) before the test goes on.
async function xDrag(from, to, { ctrl = false, over }) {
  await run(`const target = String(arguments[0]);
    window.__qlDrag = [];
    window.__qlDragSeen = [];
    window.__qlDragOvers = 0;
    for (const k of ['dragstart', 'dragover', 'drop', 'dragend']) {
      document.addEventListener(k, (e) => {
        if (window.__qlDrag[window.__qlDrag.length - 1] !== k) window.__qlDrag.push(k);
        const t = e.target.closest ? (e.target.closest('[id], [data-tree-id]') || e.target) : e.target;
        const what = k + ' ' + (t.id || t.dataset?.treeId || t.nodeName) + ' ' + (e.dataTransfer ? e.dataTransfer.effectAllowed + '/' + e.dataTransfer.dropEffect : '') + ' ' + e.defaultPrevented;
        if (window.__qlDragSeen[window.__qlDragSeen.length - 1] !== what) window.__qlDragSeen.push(what);
        if (k === 'dragover' && what.startsWith('dragover ' + target + ' ')) window.__qlDragOvers++;
      }, true);
    }
    return true;`, [over]);
  x11('move', ...from);
  // The page has answered a dragover on the target since the pointer was put at (x, y) (moved a little to and
  // fro meanwhile: a busy machine delivers the drag's motion late).
  const answeredAt = (x, y) => dragAnsweredAt(ed, display, [x, y], 'window.__qlDragOvers')
    .catch(async (e) => { throw new Error(`${e.message}: ${await run('return window.__qlDragSeen;')}`); });
  const drag = async () => {
    x11('press', 1);
    // A hand's drag: the pointer goes there in steps, over time, as the drag session expects its motion.
    for (let i = 1; i <= 12; i++) {
      x11('move', Math.round(from[0] + ((to[0] - from[0]) * i) / 12), Math.round(from[1] + ((to[1] - from[1]) * i) / 12));
      await sleep(50);
    }
    await answeredAt(to[0] + 1, to[1]);
    await answeredAt(...to);
    x11('release', 1);
  };
  await (ctrl ? holdingCtrl(drag) : drag());
  // A drop that redraws the source (a tree row) ends the drag on a node no longer in the page.
  await until('the drag to end', async () => (await run('return window.__qlDrag;')).some((k) => k === 'dragend' || k === 'drop'))
    .catch(async (e) => { throw new Error(`${e.message}: ${await run('return window.__qlDragSeen;')}`); });
  return run('return window.__qlDrag;');
}

test('a Ctrl+drag of a floating element\'s handle, and of a tree row, drops into a container (the desktop offers only a copy with Ctrl)',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ids = await freshDesign();
    await run(`const el = _findElement(arguments[0]); makeElementFloating(el); el.floatLeft = '420px'; el.floatTop = '260px';
      selectedIds = [arguments[0]]; renderCanvas(); renderProperties(); return true;`, [ids.a]);
    await ed.waitFor(`document.getElementById('drag-handle').classList.contains('visible')`);
    await settled(ed);
    const handle = await screenPoint(`document.getElementById('drag-handle')`);
    const box = await screenPoint(`document.getElementById('wrap-' + ${JSON.stringify(ids.box)})`, 0.3, 0.5);
    const events = await xDrag(handle, box, { ctrl: true, over: ids.box });
    assert.ok(events.includes('drop'), `the handle's drop happened: ${await run('return window.__qlDragSeen;')}`);
    // The element is drawn inside the container.
    await ed.waitFor(`document.querySelector('#wrap-${ids.box} #wrap-${ids.a}') && _findElement(${JSON.stringify(ids.a)}).parentId === ${JSON.stringify(ids.box)}`);

    // A tree row dragged with Ctrl into the middle of the container's row.
    await run(`selectedIds = []; renderCanvas(); renderComponentTree(); return true;`);
    const row = await screenPoint(`document.querySelector('#tree-content .tree-node[data-tree-id=' + JSON.stringify(${JSON.stringify(ids.title)}) + ']')`, 0.5, 0.5);
    const into = await screenPoint(`document.querySelector('#tree-content .tree-node[data-tree-id=' + JSON.stringify(${JSON.stringify(ids.box)}) + ']')`, 0.5, 0.5);
    const rowEvents = await xDrag(row, into, { ctrl: true, over: ids.box });
    assert.ok(rowEvents.includes('drop'), `the row's drop happened: ${await run('return window.__qlDragSeen;')}`);
    await ed.waitFor(`document.querySelector('#wrap-${ids.box} #wrap-${ids.title}') && _findElement(${JSON.stringify(ids.title)}).parentId === ${JSON.stringify(ids.box)}`);
    assert.deepEqual(await pageErrors(), []);
  });

test('a working overlay takes no input once its work has ended: a press held while the work ends, and a click just after, reach the About button',
  { skip: skip || false, timeout: 600000 }, async () => {
    const about = await screenPoint("document.getElementById('btn-about')");
    const aboutShown = "!document.getElementById('about-overlay').hidden";
    const busy = '.ql-working-overlay[aria-busy="true"]';
    // What a save does: the overlay while its work runs, dismissed when it ends.
    const startWork = () => run('window.__endWork = showToast("Working", "info", 0, { centered: true }); return true;');
    const endWork = () => run('window.__endWork(); return true;');
    x11('move', ...about);

    // A press made while the work runs is the overlay's; the work ends before the release; the next click is the user's.
    await startWork();
    await ed.waitFor(`document.querySelector('${busy}')`);
    // The clicks that reach the About button, counted as they come.
    await run(`window.__qlAboutClicks = 0;
      window.addEventListener('click', (e) => { if (e.target.closest && e.target.closest('#btn-about')) window.__qlAboutClicks++; }, true);
      return true;`);
    x11('button', 1, 'down');
    await endWork();
    await ed.waitFor(`!document.querySelector('${busy}')`);
    x11('button', 1, 'up');
    assert.equal(await run(`return ${aboutShown};`), false, 'the press made under the busy overlay opened nothing');
    x11('button', 1, 'click');
    await ed.waitFor(aboutShown);
    // The release came before this click: had it made a click on the button, that would have been counted first.
    assert.equal(await run('return window.__qlAboutClicks;'), 1, 'the press made under the busy overlay made no click of the button');
    x11('key', 'Escape');
    await ed.waitFor(`!(${aboutShown}) && !document.querySelector('.ql-working-overlay')`);

    // The work ends and the user clicks at once, while the overlay is still in sight (it stays at least
    // 600 ms; a busy overlay would take this click).
    await startWork();
    await ed.waitFor(`document.querySelector('${busy}')`);
    await endWork();
    x11('button', 1, 'click');
    await ed.waitFor(aboutShown);
    x11('key', 'Escape');
    await ed.waitFor(`!(${aboutShown}) && !document.querySelector('.ql-working-overlay')`);
    assert.deepEqual(await pageErrors(), []);
  });

test('axe-core\'s critical rules find nothing in the real window: the idle editor, a selection, the flow panel, the export dialog',
  { skip: skip || false, timeout: 600000 }, async () => {
    await freshDesign();
    await run(`${axeSource()}; return typeof axe;`);
    // (A loaded machine takes a while over the whole frame.)
    const critical = () => ed.session.executeAsyncScript(AXE_CRITICAL_ASYNC, [], { timeoutMs: 120000 });
    await run(`selectElement(null); elements = []; renderCanvas(); renderComponentTree(); renderProperties(); return true;`);
    assert.deepEqual(await critical(), [], 'the idle editor');
    const fresh = await freshDesign();
    await run(`selectElement(arguments[0]); return true;`, [fresh.inner]);
    await ed.waitFor('!_qlChangesPending()');
    assert.deepEqual(await critical(), [], 'a selection');
    grabScreen(display, path.join(artifacts, 'shell-input-named-fields.png'));
    await run(`if (document.getElementById('flow-panel').hidden) toggleFlowMode(); return true;`);
    await ed.waitFor(`Boolean(window._flowEditor) && !document.getElementById('flow-panel').hidden`, { timeoutMs: 20000 });
    assert.deepEqual(await critical(), [], 'the flow panel');
    await run(`toggleFlowMode(); openExportModal('html'); return true;`);
    await ed.waitFor(`!document.getElementById('export-modal').hidden && document.getElementById('export-code').value !== ''`, { timeoutMs: 10000 });
    assert.deepEqual(await critical(), [], 'the export dialog');
    await run(`closeExportModal(); return true;`);
    assert.deepEqual(await pageErrors(), []);
  });
