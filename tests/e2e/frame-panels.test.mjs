// The canvas's theme editor, the component tree and the frame under real X input in the real window: one
// press of the theme's delete button deletes one theme, and on a project's own theme the same button keeps
// it; each committed theme name is its own undo step, and a blank one is refused; rows dragged into a
// container in the tree are all drawn; the fold arrow of a row holding the selection folds it and selects it;
// the tree's divider stops where the tree still shows its head and a row; a window too small for the three
// columns scrolls the frame, and no column lies over another or takes its presses. One editor serves all
// (the small window comes last); pictures of the screen go to tests/artifacts/.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { readPng } from '../tools/png.mjs';
import { grabScreen, x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import {
  artifacts, missingTools, painted, pressablePoint, sleep, startEditor, until, WATCH_PAGE_ERRORS, WATCH_TOASTS, windowOrigin,
} from './editor.mjs';

const skip = missingTools();
let display;
let ed;

const x11 = (...args) => x11Input(display, args.map(String)).trim();
const run = (code, args = []) => ed.session.executeScript(code, args);

before(async () => {
  if (skip) return;
  display = await startXvfb();
  ed = await startEditor({ display });
  await ed.waitFor('window._canvasReady === true && window._welcomeShown && window._qlLaterLoaded', { timeoutMs: 60000 });
  await run(`_dismissWelcomeModal();
    for (const id of ['welcome-modal', 'splash-overlay']) document.getElementById(id).hidden = true;
    ${WATCH_PAGE_ERRORS}
    ${WATCH_TOASTS}
    return I18n.setLang('en').then(() => true);`);
});
after(async () => {
  await ed?.stop();
  await display?.stop();
});

async function click(selector, options) {
  const [x, y] = await pressablePoint(ed, display, selector, options);
  x11('move', x, y);
  await sleep(60);
  x11('button', 1, 'click');
}
const toasts = () => run('return window.__qlToastsSeen.slice();');
async function noPageErrors() {
  assert.deepEqual(await run('return window.__qlPageErrors;'), []);
}

async function newProject(name) {
  await run(`return _doNewWithName(${JSON.stringify(name)});`);
  await ed.waitFor(`currentProjectName === ${JSON.stringify(name)} && _toolboxEnabled && !_isDirty`, { timeoutMs: 30000 });
}

// The canvas's own settings in the inspector: a press on the canvas's empty part.
async function canvasSettingsShown() {
  await click('#canvas-container', { fx: 0.9, fy: 0.9 });
  await ed.waitFor('selectedIds.length === 0 && !document.getElementById("props-canvas").hidden');
}

const themeState = () => run(`return { names: canvasSettings.themes.map((t) => t.name), active: canvasSettings.activeTheme,
  shown: document.getElementById('input-active-theme').selectedOptions[0]?.text, field: document.getElementById('input-theme-name').value,
  steps: historyStack.length };`);

// Types a theme's name in its field and commits it with Enter, then leaves the field by a press on the canvas.
async function typeThemeName(text) {
  await click('#input-theme-name');
  x11('key', 'ctrl+a');
  if (text) x11('type', text);
  else x11('key', 'BackSpace');
  await ed.waitFor(`document.getElementById('input-theme-name').value === ${JSON.stringify(text)}`);
  x11('key', 'Return');
  await canvasSettingsShown();
}

test('one press on the theme\'s delete button deletes one theme; on a project\'s own theme it keeps the theme',
  { skip: skip || false, timeout: 600000 }, async () => {
    await newProject('Themes A');
    await canvasSettingsShown();
    const before = await themeState();
    const seen = (await toasts()).length;
    await click('#btn-theme-delete');
    // Both of the button's actions, had it two, would have run in the one click the page answered.
    await until('the theme to go', async () => (await themeState()).names.length < before.names.length);
    await painted(ed);
    const after = await themeState();
    assert.equal(after.names.length, before.names.length - 1, 'one theme deleted');
    assert.equal(after.steps, before.steps + 1, 'one undo step');
    assert.deepEqual((await toasts()).slice(seen), ['Theme deleted']);
    x11('key', 'ctrl+z');
    await until('the undo', async () => (await themeState()).names.length === before.names.length);
    assert.deepEqual((await themeState()).names, before.names);

    // A theme of this project only: made here, saved with the project, then deleted in another project.
    await click('#btn-theme-new');
    await ed.waitFor(`canvasSettings.themes.length === ${before.names.length + 1}`);
    await typeThemeName('Mine');
    x11('key', 'ctrl+s');
    await ed.waitFor('!_isDirty', { timeoutMs: 30000 });
    await newProject('Themes B');
    await canvasSettingsShown();
    await ed.waitFor('canvasSettings.themes[canvasSettings.activeTheme].name === "Mine"');
    await click('#btn-theme-delete');
    await ed.waitFor('!canvasSettings.themes.some((t) => t.name === "Mine")');
    x11('key', 'ctrl+s');
    await ed.waitFor('!_isDirty', { timeoutMs: 30000 });
    await click('#btn-load-project');
    await click('._proj-item[data-project="Themes A"] .ql-picker-open');
    await ed.waitFor('currentProjectName === "Themes A" && _toolboxEnabled', { timeoutMs: 30000 });
    await canvasSettingsShown();
    await ed.waitFor('_ephemeralThemeIdx >= 0 && _ephemeralThemeIdx === canvasSettings.activeTheme && document.querySelector("#btn-theme-delete .ph-floppy-disk")');
    const kept = (await toasts()).length;
    await click('#btn-theme-delete');
    await ed.waitFor('_ephemeralThemeIdx === -1');
    await painted(ed);
    assert.ok(await run('return canvasSettings.themes.some((t) => t.name === "Mine") && JSON.parse(localStorage.getItem("quorlin_themes")).themes.some((t) => t.name === "Mine");'),
      'the theme is in the design and among the editor\'s themes');
    assert.deepEqual((await toasts()).slice(kept), ['Theme saved']);
    await noPageErrors();
  });

test('each theme name typed and committed is its own undo step; a blank name is refused with a notice',
  { skip: skip || false, timeout: 600000 }, async () => {
    await newProject('Theme names');
    await canvasSettingsShown();
    await click('#btn-theme-new');
    const made = await themeState();
    const first = made.names[made.active];
    await typeThemeName('Alpha');
    await typeThemeName('Beta');
    assert.deepEqual(await run('return [canvasSettings.themes[canvasSettings.activeTheme].name, historyStack.length];'), ['Beta', made.steps + 2]);
    const seen = (await toasts()).length;
    await typeThemeName('');
    const blank = await themeState();
    assert.deepEqual([blank.names[blank.active], blank.shown, blank.field, blank.steps], ['Beta', 'Beta', 'Beta', made.steps + 2]);
    assert.deepEqual((await toasts()).slice(seen), ['Name cannot be empty']);
    fs.mkdirSync(artifacts, { recursive: true });
    grabScreen(display, path.join(artifacts, 'theme-name-refused.png'));
    for (const name of ['Alpha', first]) {
      x11('key', 'ctrl+z');
      await until(`the name ${name} back`, async () => {
        const s = await themeState();
        return s.names[s.active] === name && s.shown === name && s.field === name;
      });
    }
    await noPageErrors();
  });

// How many pixels of the row's box differ clearly from its most common colour: a drawn row shows its icon
// and words, a row left undrawn shows none.
async function inkOfRow(id, file) {
  await painted(ed);
  const r = await run(`const r = document.querySelector('#tree-content .tree-node[data-tree-id="' + arguments[0] + '"]').getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];`, [id]);
  const [ox, oy] = windowOrigin(display);
  const rect = [Math.round(ox + r[0]) + 2, Math.round(oy + r[1]) + 2, Math.round(r[2]) - 4, Math.round(r[3]) - 4];
  grabScreen(display, file, rect);
  const png = readPng(fs.readFileSync(file));
  const pixels = [];
  for (let y = 0; y < png.height; y++) for (let x = 0; x < png.width; x++) pixels.push(png.pixel(x, y));
  const counts = new Map();
  for (const [r, g, b] of pixels) counts.set(`${r},${g},${b}`, (counts.get(`${r},${g},${b}`) ?? 0) + 1);
  const common = [...counts.entries()].sort((a, b) => b[1] - a[1])[0][0].split(',').map(Number);
  let ink = 0;
  for (const p of pixels) if (Math.abs(p[0] - common[0]) + Math.abs(p[1] - common[1]) + Math.abs(p[2] - common[2]) > 60) ink++;
  return ink;
}

// Drags the tree row of `from` onto the middle of the row of `to` with the X pointer.
async function dragRowOnto(from, to) {
  const row = (id) => `#tree-content .tree-node[data-tree-id="${id}"]`;
  const [x1, y1] = await pressablePoint(ed, display, row(from));
  const [x2, y2] = await pressablePoint(ed, display, row(to));
  x11('move', x1, y1);
  await sleep(80);
  x11('press', 1);
  for (let i = 1; i <= 10; i++) {
    x11('move', x1 + Math.round((x2 - x1) * i / 10), y1 + Math.round((y2 - y1) * i / 10));
    await sleep(40);
  }
  x11('move', x2 + 1, y2);
  await sleep(200);
  x11('move', x2, y2);
  await sleep(200);
  x11('release', 1);
  await ed.waitFor(`elements.find((e) => e.id === ${JSON.stringify(from)}).parentId === ${JSON.stringify(to)} && !_qlChangesPending()`);
}

test('rows dragged into a container in the component tree are all drawn', { skip: skip || false, timeout: 600000 }, async () => {
  await newProject('Tree rows');
  const ids = {};
  for (const type of ['container', 'button', 'heading']) {
    const count = await run('return elements.length;');
    await click(`#toolbox .ql-tool-tile[data-ql-type="${type}"]`);
    await ed.waitFor(`elements.length > ${count} && document.querySelector('#tree-content [data-tree-id="' + selectedIds[0] + '"]')`);
    ids[type] = await run('return selectedIds[0];');
  }
  await dragRowOnto(ids.button, ids.container);
  await dragRowOnto(ids.heading, ids.container);
  fs.mkdirSync(artifacts, { recursive: true });
  // Away from the rows, so that no hover background shows.
  x11('move', ...await pressablePoint(ed, display, '#canvas-container', { fx: 0.9, fy: 0.9 }));
  for (const [type, id] of Object.entries(ids)) {
    const ink = await inkOfRow(id, path.join(artifacts, `tree-row-${type}.png`));
    assert.ok(ink > 40, `the ${type}'s row shows its icon and words (${ink} pixels of ink)`);
  }
  await noPageErrors();
});

test('the fold arrow of a container holding the selection folds it and selects the container', { skip: skip || false, timeout: 600000 }, async () => {
  await newProject('Tree fold');
  const ids = {};
  for (const type of ['container', 'button']) {
    const count = await run('return elements.length;');
    await click(`#toolbox .ql-tool-tile[data-ql-type="${type}"]`);
    await ed.waitFor(`elements.length > ${count} && document.querySelector('#tree-content [data-tree-id="' + selectedIds[0] + '"]')`);
    ids[type] = await run('return selectedIds[0];');
  }
  await dragRowOnto(ids.button, ids.container);
  await click(`#tree-content .tree-node[data-tree-id="${ids.button}"]`);
  await ed.waitFor(`selectedIds.length === 1 && selectedIds[0] === ${JSON.stringify(ids.button)}`);
  await click(`#tree-content .tree-node[data-tree-id="${ids.container}"] [data-tree-fold]`);
  await ed.waitFor(`selectedIds.length === 1 && selectedIds[0] === ${JSON.stringify(ids.container)}
    && !document.querySelector('#tree-content [data-tree-id="${ids.button}"]')`);
  await click(`#tree-content .tree-node[data-tree-id="${ids.container}"] [data-tree-fold]`);
  await ed.waitFor(`document.querySelector('#tree-content [data-tree-id="${ids.button}"]') && selectedIds[0] === ${JSON.stringify(ids.container)}`);
  await noPageErrors();
});

test('the tree\'s divider dragged down as far as it goes leaves the tree its head and a row', { skip: skip || false, timeout: 600000 }, async () => {
  const [x, y] = await pressablePoint(ed, display, '#tree-divider');
  x11('move', x, y);
  await sleep(80);
  x11('press', 1);
  for (let i = 1; i <= 10; i++) {
    x11('move', x, Math.min(1079, y + 100 * i));
    await sleep(40);
  }
  x11('release', 1);
  await ed.waitFor('!document.body.classList.contains("ql-dragging")');
  await painted(ed);
  const box = await run(`const r = (sel) => document.querySelector(sel).getBoundingClientRect();
    return { filter: r('#tree-filter').bottom, content: r('#tree-content').top, tree: r('#component-tree-panel').bottom, view: innerHeight };`);
  assert.ok(box.filter <= box.tree && box.tree <= box.view, `the filter field is whole and in the window (${JSON.stringify(box)})`);
  assert.ok(box.content + 22 <= box.tree, `a row's room is left below the head (${JSON.stringify(box)})`);
});

test('a window too small for the three columns scrolls the frame; no column lies over another', { skip: skip || false, timeout: 600000 }, async () => {
  const [width, height] = await run('return [outerWidth, outerHeight];');
  try {
    x11('resize', 'Quorlin', 400, 300);
    await ed.waitFor('innerWidth <= 400 && innerHeight <= 300');
    await painted(ed);
    const boxes = await run(`const r = (id) => document.getElementById(id).getBoundingClientRect();
      return { left: r('left-aside').right, centreLeft: r('canvas-container').left, centreRight: r('canvas-container').right,
        inspector: r('inspector-aside').left };`);
    assert.ok(boxes.left <= boxes.centreLeft && boxes.centreRight <= boxes.inspector, `the columns lie side by side (${JSON.stringify(boxes)})`);
    fs.mkdirSync(artifacts, { recursive: true });
    grabScreen(display, path.join(artifacts, 'frame-400x300.png'), [...windowOrigin(display), 400, 300]);
    // The tree's filter, scrolled into sight, takes a press on its left part and then the keys.
    await click('#tree-filter', { fx: 0.1 });
    await ed.waitFor('document.activeElement === document.getElementById("tree-filter")');
    x11('type', 'btn');
    await ed.waitFor('document.getElementById("tree-filter").value === "btn"');
  } finally {
    x11('resize', 'Quorlin', width, height);
  }
  await ed.waitFor(`innerWidth > 400`);
  await noPageErrors();
});
