// The editor frame under real X input in the real window (WebKitGTK under a virtual display), where events
// arrive as WebKitGTK makes them and not as a test would synthesise them: Shift+Tab (which WebKitGTK
// delivers as the key "Unidentified") cycles each zone backwards and the selection follows; Tab into the
// component tree lands on its selected row; Escape closes every dialog; Ctrl+wheel zooms the editor;
// a Ctrl+drag of a handle or a tree row drops into a container; the canvas's selection overlays hide while
// the pointer is over the inspector; a drag across the frame selects no text. One editor serves all of
// them. Screenshots go to tests/artifacts/.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { artifacts, missingTools, sleep, startEditor } from './editor.mjs';

const skip = missingTools() ?? (spawnSync('xwininfo', ['-version']).error ? 'xwininfo is not installed (Debian package x11-utils)' : null);
let display;
let ed;
let origin;

const x11 = (...args) => x11Input(display, args.map(String)).trim();
const run = (code, args = []) => ed.session.executeScript(code, args);

// Where the window's web view begins on the screen (the window has no frame under a bare X server).
function windowOrigin() {
  const out = spawnSync('xwininfo', ['-name', 'Quorlin'], { env: { ...process.env, DISPLAY: display.display }, encoding: 'utf8' }).stdout;
  return [Number(/Absolute upper-left X:\s+(-?\d+)/.exec(out)[1]), Number(/Absolute upper-left Y:\s+(-?\d+)/.exec(out)[1])];
}

// The screen point at the middle of the element the page expression names (or at a fraction of it).
async function screenPoint(expression, fx = 0.5, fy = 0.5) {
  const r = await run(`const el = ${expression}; el.scrollIntoView({ block: 'nearest' });
    const r = el.getBoundingClientRect(); return [r.left, r.top, r.width, r.height];`);
  return [Math.round(origin[0] + r[0] + r[2] * fx), Math.round(origin[1] + r[1] + r[3] * fy)];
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
    window.__qlPageErrors = [];
    window.addEventListener('error', (e) => __qlPageErrors.push(String(e.message)));
    window.addEventListener('unhandledrejection', (e) => __qlPageErrors.push(String(e.reason)));
    return true;`);
  origin = windowOrigin();
});
after(async () => {
  await ed?.stop();
  await display?.stop();
});

const pageErrors = () => run('return window.__qlPageErrors.splice(0);');

// A fresh design: a container holding a button, then two buttons and a heading at the root. The first tree
// row (the container) has a fold button.
async function freshDesign() {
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
  await sleep(300);
  return ids;
}

test('Shift+Tab on the X keyboard cycles each zone backwards, and the canvas selection follows the focus; Tab into the tree lands on the selected row',
  { skip: skip || false, timeout: 240000 }, async () => {
    const ids = await freshDesign();
    // A click on a wrapper gives the window the keyboard and the canvas the focus.
    const [ax, ay] = await screenPoint(`document.getElementById('wrap-' + ${JSON.stringify(ids.b)})`);
    x11('move', ax, ay);
    await sleep(100);
    x11('button', 1, 'click');
    await ed.waitFor(`document.activeElement?.id === 'wrap-' + ${JSON.stringify(ids.b)}`, { timeoutMs: 5000 });

    // Canvas: from b back to a, which is selected; from the first wrapper around to the last.
    x11('key', 'shift+Tab');
    await ed.waitFor(`document.activeElement?.id === 'wrap-' + ${JSON.stringify(ids.a)}`, { timeoutMs: 5000 });
    assert.deepEqual((await focused()).selected, [ids.a], 'the wrapper Shift+Tab reached is selected');
    const canvasStops = await run('return _qlCanvasStops().map((w) => w.id);');
    await run(`document.getElementById(arguments[0]).focus(); return true;`, [canvasStops[0]]);
    x11('key', 'shift+Tab');
    await ed.waitFor(`document.activeElement?.id === ${JSON.stringify(canvasStops[canvasStops.length - 1])}`, { timeoutMs: 5000 });
    assert.equal((await focused()).zone, 'canvas');

    // Left column: backwards from its second stop, then around from its first to its last.
    const leftStops = await run(`const s = _qlFocusables(document.getElementById('left-aside'));
      s[1].focus(); return s.map((e, i) => e.id || i);`);
    x11('key', 'shift+Tab');
    await ed.waitFor(`_qlFocusables(document.getElementById('left-aside')).indexOf(document.activeElement) === 0`, { timeoutMs: 5000 });
    x11('key', 'shift+Tab');
    await ed.waitFor(`_qlFocusables(document.getElementById('left-aside')).indexOf(document.activeElement) === ${leftStops.length - 1}`,
      { timeoutMs: 5000 });
    assert.equal((await focused()).zone, 'left');

    // Inspector: the tree is one stop, entered on its selected row (the second row: the first, the
    // container, has a fold button in front of it), by Tab from the stop before it and by Shift+Tab from
    // the stop after it; around from the first stop to the last.
    await run(`selectElement(arguments[0]); return true;`, [ids.inner]);
    await sleep(200);
    const treeAt = await run(`const stops = _qlInspectorStops(); const tree = document.getElementById('tree-content');
      const at = stops.findIndex((s) => tree.contains(s));
      stops[at - 1].focus();
      return [at, stops.length];`);
    x11('key', 'Tab');
    await ed.waitFor(`document.activeElement?.classList.contains('tree-node')`, { timeoutMs: 5000 });
    assert.deepEqual(await focused(), { zone: 'inspector', id: '', row: ids.inner, tag: 'DIV', selected: [ids.inner] },
      'Tab enters the tree on its selected row, not on a fold button');
    if (treeAt[0] + 1 < treeAt[1]) {
      await run(`_qlInspectorStops()[arguments[0]].focus(); return true;`, [treeAt[0] + 1]);
      x11('key', 'shift+Tab');
      await ed.waitFor(`document.activeElement?.classList.contains('tree-node')`, { timeoutMs: 5000 });
      assert.equal((await focused()).row, ids.inner);
    }
    await run(`_qlInspectorStops()[0].focus(); return true;`);
    x11('key', 'shift+Tab');
    await ed.waitFor(`(() => { const s = _qlInspectorStops(); const last = s[s.length - 1];
      return document.activeElement === last || (last.closest('#tree-content') && document.activeElement.closest('#tree-content')); })()`,
    { timeoutMs: 5000 });
    assert.equal((await focused()).zone, 'inspector');
    assert.deepEqual(await pageErrors(), []);
  });

// Each dialog: how it is opened, and whether it is open. Escape on the X keyboard closes it, the top one first.
const DIALOGS = [
  ['export', `openExportModal('html')`, `!document.getElementById('export-modal').hidden`],
  ['clear canvas', `vaciarLienzo()`, `_isShown(document.getElementById('confirm-clear-modal'))`],
  ['alert', `pb_alert('A notice', 'info')`, `Boolean(document.getElementById('_pb_alert_modal'))`],
  ['close question', `_pbConfirmClose()`, `Boolean(document.getElementById('_pb_close_modal'))`],
  ['project question', `_qlConfirmProject('confirm-delete-project-modal', { title: 'modal.deleteProject.title',
    body: 'modal.deleteProject.body', confirm: 'modal.deleteProject.confirm' }, () => {})`,
  `Boolean(document.getElementById('confirm-delete-project-modal'))`],
  ['icon picker', `openIconPicker()`, `_isShown(document.getElementById('icon-modal'))`],
  ['welcome', `window._welcomeShown = false; showWelcomeModal()`, `!document.getElementById('welcome-modal').hidden`],
  ['shortcuts', `openShortcuts()`, `_qlOverlayOpen('shortcuts-overlay')`],
  ['about', `openAbout()`, `_qlOverlayOpen('about-overlay')`],
];

test('Escape on the X keyboard closes every dialog, the colour picker too, and a dialog over another first',
  { skip: skip || false, timeout: 240000 }, async () => {
    const ids = await freshDesign();
    await run(`selectElement(arguments[0]); return true;`, [ids.a]);
    // The window takes the keyboard with a click on the canvas's empty part.
    const [cx, cy] = await screenPoint(`document.getElementById('canvas')`, 0.9, 0.9);
    x11('click', cx, cy);
    await sleep(300);
    for (const [name, open, isOpen] of DIALOGS) {
      await run(`${open}; return true;`);
      await ed.waitFor(isOpen, { timeoutMs: 10000 });
      await sleep(150);
      x11('key', 'Escape');
      await ed.waitFor(`!(${isOpen})`, { timeoutMs: 5000 }).catch(() => { throw new Error(`Escape left the ${name} dialog open`); });
    }

    // An alert over the export dialog: the alert goes first, then the dialog.
    await run(`openExportModal('html'); pb_alert('On top', 'info'); return true;`);
    await ed.waitFor(`${DIALOGS[0][2]} && ${DIALOGS[2][2]}`, { timeoutMs: 10000 });
    x11('key', 'Escape');
    await ed.waitFor(`!(${DIALOGS[2][2]})`, { timeoutMs: 5000 });
    assert.equal(await run(`return ${DIALOGS[0][2]};`), true, 'the export dialog under the alert stays');
    x11('key', 'Escape');
    await ed.waitFor(`!(${DIALOGS[0][2]})`, { timeoutMs: 5000 });

    // The colour picker, opened with the pointer from the inspector's colour button.
    await run(`selectElement(arguments[0]); return true;`, [ids.a]);
    await sleep(300);
    const [bx, by] = await screenPoint(`[...document.querySelectorAll('[id^="__cpBtn-"]')].find((b) => b.getClientRects().length)`);
    x11('click', bx, by);
    // The picker is made at its first opening.
    await ed.waitFor(`document.getElementById('__cpPicker')?.hidden === false`, { timeoutMs: 5000 });
    x11('key', 'Escape');
    await ed.waitFor(`document.getElementById('__cpPicker').hidden`, { timeoutMs: 5000 });
    assert.deepEqual(await run('return selectedIds;'), [ids.a], 'the Escape that closed the picker cleared no selection');
    assert.deepEqual(await pageErrors(), []);
  });
