// A second project as a new user makes it, in the real window with the X pointer and keys and the host's own
// dialogs: Greeter's program, built first, is left as it is by LoginForm's build (the dialog offers
// LoginForm's own folder and name; a typed path to a file that is not LoginForm's own last build is asked
// about first, its own last build is replaced without a question); the exported page says the editor's
// language; a page container pasted from one project into another, or inserted from a custom component
// saved from it, is numbered as a page of its own and shown, also after a save and reopening; the project's
// picture, taken while an element is selected, shows the design on its own background and no editor marks;
// the "Language" tooltip never covers the language list; and closing the window right after a save ends
// the editor at once, while an edit still asks. One editor serves all (the close comes last).
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { readPng } from '../tools/png.mjs';
import { grabScreen, x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { desktop } from './desktop.mjs';
import {
  artifacts, missingTools, painted, pressCloseButton, sleep, startEditor, until, WATCH_PAGE_ERRORS, WATCH_TOASTS, windowOrigin,
} from './editor.mjs';

const skip = missingTools();
let display;
let ed;
let desk;
let origin;

const x11 = (...args) => x11Input(display, args.map(String)).trim();
const run = (code, args = []) => ed.session.executeScript(code, args);
const projects = () => path.join(ed.tmp.documents, 'Quorlin');
const digest = (file) => crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');

before(async () => {
  if (skip) return;
  display = await startXvfb();
  ed = await startEditor({ display });
  await ed.waitFor('window._splashGone && window._canvasReady && typeof _doNewWithName === "function"', { timeoutMs: 30000 });
  await run(`_dismissWelcomeModal();
    ${WATCH_PAGE_ERRORS}
    ${WATCH_TOASTS}
    return I18n.setLang('en').then(() => true);`);
  origin = windowOrigin(display);
  desk = desktop(display);
});
after(async () => {
  await ed?.stop();
  await display?.stop();
});

// The screen point at the middle of the element the selector names, scrolled into its box's view first,
// once the page has drawn what it was doing.
async function screenPoint(selector) {
  await until(selector, () => run('const e = document.querySelector(arguments[0]); return !!e && e.getClientRects().length > 0;', [selector]));
  const r = await run(`return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => {
    const el = document.querySelector(arguments[0]); el.scrollIntoView({ block: 'nearest' });
    const r = el.getBoundingClientRect(); done([r.left + r.width / 2, r.top + r.height / 2]); })));`, [selector]);
  return [Math.round(origin[0] + r[0]), Math.round(origin[1] + r[1])];
}
async function click(selector) {
  x11('move', ...await screenPoint(selector));
  await sleep(80);
  x11('button', 1, 'click');
}
// Every notice shown so far, in order (one may be gone again before a look at the screen would find it).
const toasts = () => run('return window.__qlToastsSeen.slice();');
const SAVED = (name) => (t) => t.includes(`Standalone application "${name}" saved`);

// New, the host's dialog answered with the name; the project is open once its name shows and its toolbox is on.
async function newProject(name) {
  if (await run('return _isDirty;')) {
    x11('key', 'ctrl+s');
    await ed.waitFor('!_isDirty', { timeoutMs: 15000 });
  }
  await click('#btn-new-project');
  await desk.answerDialog('New project', [['key', 'ctrl+a'], ['paste', name], ['key', 'Return']]);
  await ed.waitFor(`currentProjectName === ${JSON.stringify(name)} && _toolboxEnabled && !_newProjectRunning`, { timeoutMs: 30000 });
}

async function addFromToolbox(type) {
  const before = await run('return elements.length;');
  await click(`#toolbox .ql-tool-tile[data-ql-type="${type}"]`);
  await ed.waitFor(`elements.length > ${before}`, { timeoutMs: 10000 });
  return run('return selectedIds[0];');
}

// Whatever dialog a test before left open is closed with Escape.
async function closeDialogs() {
  for (let i = 0; i < 3 && await run('return !!_qlTopDialog();'); i++) {
    x11('key', 'Escape');
    await sleep(300);
  }
}

// The Executable dialog opened by its button; Save pressed. What the path field showed.
async function openExecutableDialog() {
  await click('#btn-export-standalone');
  await ed.waitFor('!document.getElementById("export-modal").hidden && !document.getElementById("standalone-path-row").hidden', { timeoutMs: 10000 });
  return run('return document.getElementById("standalone-path-input").value;');
}

// The Executable dialog with `file` typed into its path field, and Save pressed.
async function buildAt(file) {
  await openExecutableDialog();
  await click('#standalone-path-input');
  x11('key', 'ctrl+a');
  x11('type', file);
  await ed.waitFor(`document.getElementById('standalone-path-input').value === ${JSON.stringify(file)}`, { timeoutMs: 10000 });
  await click('#btn-download');
}

test('a second project\'s build leaves the first project\'s program as it is; a path that is not its own last build is asked about',
  { skip: skip || false, timeout: 600000 }, async () => {
    await newProject('Greeter');
    await addFromToolbox('button');
    assert.equal(await openExecutableDialog(), '', 'a first project has no path');
    await click('#btn-download');
    // The program's path is given whole, under a name no file beside it starts with: the toolkit's name field
    // completes "Greeter" to the project's "Greeter.qui" once it has read the folder (the page then asks
    // before it replaces that file).
    const greeter = path.join(projects(), 'Greeter', 'Greeter app');
    await desk.answerDialog('Save the standalone application', [['key', 'ctrl+a'], ['paste', greeter], ['key', 'Return']],
      'second-project-greeter-dialog.png');
    await until('Greeter\'s program', async () => fs.existsSync(greeter) && (await toasts()).some(SAVED('Greeter')), { timeoutMs: 120000 });
    const greeterBytes = digest(greeter);

    await newProject('LoginForm');
    await addFromToolbox('text');
    const offered = await openExecutableDialog();
    await click('#btn-download');
    // Without a path the host asks where, in the new project's own folder with its own name.
    await until('the save dialog (or a build without one)', () => desk.windowTitles().includes('Save the standalone application') || digest(greeter) !== greeterBytes,
      { timeoutMs: 60000 });
    assert.equal(digest(greeter), greeterBytes, 'Greeter\'s program was replaced without a question');
    assert.equal(offered, '', 'a new project starts with no path of another project');
    const login = path.join(projects(), 'LoginForm', 'LoginForm app');
    await desk.answerDialog('Save the standalone application', [['key', 'ctrl+a'], ['paste', login], ['key', 'Return']],
      'second-project-loginform-dialog.png');
    await until('LoginForm\'s program', () => fs.existsSync(login), { timeoutMs: 60000 });
    await until('the build to end', async () => (await toasts()).some(SAVED('LoginForm')), { timeoutMs: 120000 });
    assert.equal(digest(greeter), greeterBytes);

    // Greeter's path typed into the field: the build asks first, and No leaves Greeter's program alone.
    await buildAt(greeter);
    await ed.waitFor('document.querySelector("#confirm-replace-program-modal [data-role=cancel]")', { timeoutMs: 30000 });
    desk.screenshot('second-project-replace-question.png');
    assert.match(await run('return document.getElementById("confirm-replace-program-modal").textContent;'), /Greeter/);
    await click('#confirm-replace-program-modal [data-role=cancel]');
    await ed.waitFor('!document.getElementById("confirm-replace-program-modal")', { timeoutMs: 5000 });
    await sleep(1500);
    assert.equal(digest(greeter), greeterBytes, 'No keeps Greeter\'s program');

    // LoginForm's own last build is replaced without a question.
    const before = fs.statSync(login).mtimeMs;
    await buildAt(login);
    await until('LoginForm\'s program built again', () => fs.statSync(login).mtimeMs !== before, { timeoutMs: 60000 });
    assert.equal(await run('return !!document.getElementById("confirm-replace-program-modal");'), false);
    assert.equal(digest(greeter), greeterBytes);
    assert.deepEqual(await run('return window.__qlPageErrors;'), []);
  });

test('the exported page says the editor\'s language, Spanish as "es"', { skip: skip || false, timeout: 600000 }, async () => {
  await closeDialogs();
  if (!await run('return currentProjectName;')) await newProject('LoginForm');
  const name = await run('return currentProjectName;');
  const page = path.join(projects(), name, `${name}.html`);
  for (const [code, name] of [['en', 'English'], ['es', 'Español'], ['fr', 'Français']]) {
    await click('#lang-dropdown-btn');
    await click(`#lang-dropdown-menu .lang-option[data-lang="${code}"]`);
    await ed.waitFor(`I18n.lang === ${JSON.stringify(code)}`, { timeoutMs: 10000 });
    assert.match(await run('return document.getElementById("lang-dropdown-label").textContent;'), new RegExp(name));
    if (fs.existsSync(page)) fs.rmSync(page);
    await click('#btn-export-webapp');
    await ed.waitFor('!document.getElementById("export-modal").hidden && document.getElementById("export-code").value.length > 0', { timeoutMs: 30000 });
    await click('#btn-download');
    await until(`the page exported in ${code}`, () => fs.existsSync(page) && fs.statSync(page).size > 0, { timeoutMs: 30000 });
    const head = fs.readFileSync(page, 'utf8').slice(0, 200);
    assert.match(head, new RegExp(`<html lang="${code}"`), head);
  }
  await click('#lang-dropdown-btn');
  await click('#lang-dropdown-menu .lang-option[data-lang="en"]');
  await ed.waitFor('I18n.lang === "en"', { timeoutMs: 10000 });
});

// What the page strip and the canvas show of the page containers: [pageId, shown] per page, in array order.
const pagesShown = () => run(`return elements.filter((el) => el.pageMode === true).map((el) => {
  const w = document.getElementById('wrap-' + el.id);
  return [el.pageId, !!w && w.getClientRects().length > 0];
});`);
const stripButtons = () => run('return [...document.querySelectorAll("#page-mode-buttons button")].map((b) => b.textContent.trim());');
// Waits until the canvas and the strip show the pages as expected (they are drawn a frame or more after the
// record changes); the caller then asserts each, so that a failure names what is shown instead.
const pagesDrawn = (shown, buttons) => until(`the pages ${JSON.stringify(shown)} to be drawn`, async () =>
  JSON.stringify([await pagesShown(), await stripButtons()]) === JSON.stringify([shown, buttons]), { timeoutMs: 10000 });

// The pointer over the canvas area's margin, outside the design; `press` clicks there (which clears the selection).
async function pointerOverCanvas(press = false) {
  const r = await run(`const r = document.getElementById('canvas-container').getBoundingClientRect(); return [r.left + 8, r.top + 8];`);
  x11('move', Math.round(origin[0] + r[0]), Math.round(origin[1] + r[1]));
  await sleep(100);
  if (!press) return;
  x11('button', 1, 'click');
  await ed.waitFor('selectedIds.length === 0', { timeoutMs: 5000 });
}

test('a page carried into another project by paste or as a custom component is numbered as a page of its own and shown, also once reopened',
  { skip: skip || false, timeout: 600000 }, async () => {
    await closeDialogs();
    await newProject('Pages');
    // Two pages; the second shown, so the first is hidden in the editor when it is copied.
    const first = await addFromToolbox('container');
    await click('#input-page-mode');
    await ed.waitFor(`_findElement(${JSON.stringify(first)}).pageMode === true`, { timeoutMs: 10000 });
    await pointerOverCanvas(true);
    const second = await addFromToolbox('container');
    await click('#input-page-mode');
    await ed.waitFor(`_findElement(${JSON.stringify(second)}).pageMode === true`, { timeoutMs: 10000 });
    await click(`#page-mode-buttons button[data-page-el="${second}"]`);
    await ed.waitFor(`activePageModeId === ${JSON.stringify(second)}`, { timeoutMs: 10000 });
    assert.deepEqual(await pagesShown(), [['Pag-1', false], ['Pag-2', true]]);
    await click(`#tree-content .tree-node[data-tree-id="${first}"]`);
    await ed.waitFor(`selectedIds.length === 1 && selectedIds[0] === ${JSON.stringify(first)}`, { timeoutMs: 10000 });
    await pointerOverCanvas();
    x11('key', 'ctrl+c');
    await until('the copy', async () => (await toasts()).some((t) => /copied/i.test(t)), { timeoutMs: 10000 });

    await newProject('Pages pasted');
    await pointerOverCanvas();
    x11('key', 'ctrl+v');
    await ed.waitFor('elements.some((el) => el.pageMode === true)', { timeoutMs: 10000 });
    await pagesDrawn([['Pag-1', true]], ['Pag-1']);
    assert.deepEqual(await pagesShown(), [['Pag-1', true]], 'the pasted page shows');
    assert.deepEqual(await stripButtons(), ['Pag-1']);

    // Saved as a custom component and inserted: a page of its own, shown, and the pasted one hidden behind it.
    const pasted = await run('return elements.find((el) => el.pageMode === true).id;');
    await click(`#tree-content .tree-node[data-tree-id="${pasted}"]`);
    await ed.waitFor(`selectedIds[0] === ${JSON.stringify(pasted)}`, { timeoutMs: 10000 });
    await click('#btn-save-comp');
    await ed.waitFor('document.activeElement && document.activeElement.id === "input-component-name"', { timeoutMs: 10000 });
    x11('type', 'Page');
    x11('key', 'Return');
    await ed.waitFor('customComponents.some((c) => c.name === "Page") && !document.getElementById("save-component-modal")', { timeoutMs: 10000 });
    const component = await run('return customComponents.find((c) => c.name === "Page").id;');
    await pointerOverCanvas(true);
    await click(`#custom-toolbox .ql-tool-tile[data-ql-custom="${component}"]`);
    await ed.waitFor('elements.filter((el) => el.pageMode === true).length === 2', { timeoutMs: 10000 });
    await pagesDrawn([['Pag-1', false], ['Pag-2', true]], ['Pag-1', 'Pag-2']);
    assert.deepEqual(await stripButtons(), ['Pag-1', 'Pag-2'], 'the inserted page is numbered as a page of its own');
    assert.deepEqual(await pagesShown(), [['Pag-1', false], ['Pag-2', true]], 'the inserted page shows, one page at a time');
    desk.screenshot('second-project-pages.png');

    // Saved, closed and opened again: the same page shows.
    x11('key', 'ctrl+s');
    await ed.waitFor('!_isDirty', { timeoutMs: 15000 });
    await click('#btn-close-project');
    await ed.waitFor('currentProjectName === ""', { timeoutMs: 10000 });
    await click('#btn-load-project');
    await click('#_pb_picker_modal ._proj-item[data-project="Pages pasted"] .ql-picker-open');
    await ed.waitFor('currentProjectName === "Pages pasted" && !_isDirty', { timeoutMs: 20000 });
    await pagesDrawn([['Pag-1', false], ['Pag-2', true]], ['Pag-1', 'Pag-2']);
    assert.deepEqual(await stripButtons(), ['Pag-1', 'Pag-2']);
    assert.deepEqual(await pagesShown(), [['Pag-1', false], ['Pag-2', true]], 'after reopening');
    assert.deepEqual(await run('return window.__qlPageErrors;'), []);
  });

test('the project\'s picture, taken while an element is selected, shows the design on its own background and no editor marks',
  { skip: skip || false, timeout: 600000 }, async () => {
    await closeDialogs();
    await newProject('Light design');
    // A light theme of the design (its page background nearly white); the editor keeps its dark theme.
    const ground = await run(`const themes = canvasSettings.themes;
      const light = (c) => parseInt(c.slice(1, 3), 16) + parseInt(c.slice(3, 5), 16) + parseInt(c.slice(5, 7), 16);
      const i = themes.reduce((best, th, k) => (/^#[0-9a-f]{6}$/i.test(th.bgPage) && light(th.bgPage) > light(themes[best].bgPage) ? k : best), 0);
      saveHistoryState();
      canvasSettings.activeTheme = i;
      _qlNoteCanvas();
      applyCanvasSettings();
      _setDirty();
      return themes[i].bgPage;`);
    await addFromToolbox('heading');
    await addFromToolbox('button');
    assert.equal(await run('return selectedIds.length;'), 1, 'an element is selected');
    const thumbnail = path.join(projects(), 'Light design', '.thumbnail.png');
    const saveAndCapture = async () => {
      const before = fs.existsSync(thumbnail) ? fs.statSync(thumbnail).mtimeMs : 0;
      await pointerOverCanvas();
      x11('key', 'ctrl+s');
      await until('the picture', () => fs.existsSync(thumbnail) && fs.statSync(thumbnail).mtimeMs !== before && fs.statSync(thumbnail).size > 0,
        { timeoutMs: 60000 });
      await sleep(300);
      return readPng(fs.readFileSync(thumbnail));
    };
    const selected = await saveAndCapture();
    fs.mkdirSync(artifacts, { recursive: true });
    fs.copyFileSync(thumbnail, path.join(artifacts, 'second-project-thumbnail.png'));
    const want = [1, 3, 5].map((i) => parseInt(ground.slice(i, i + 2), 16));
    const corners = [[0, 0], [selected.width - 1, 0], [0, selected.height - 1], [selected.width - 1, selected.height - 1]];
    for (const [x, y] of corners) {
      const got = selected.pixel(x, y).slice(0, 3);
      assert.ok(got.every((v, i) => Math.abs(v - want[i]) <= 2), `the picture's ground at ${x},${y} is ${got}, the design's is ${want}`);
    }
    // The same design with nothing selected, under the editor's light theme: the same picture.
    await pointerOverCanvas(true);
    await click('#btn-theme-light');
    await ed.waitFor('document.documentElement.classList.contains("theme-light")', { timeoutMs: 5000 });
    const plain = await saveAndCapture();
    await click('#btn-theme-dark');
    assert.deepEqual([plain.width, plain.height], [selected.width, selected.height]);
    let differ = 0;
    for (let y = 0; y < plain.height; y++) {
      for (let x = 0; x < plain.width; x++) if (plain.pixel(x, y).join() !== selected.pixel(x, y).join()) differ++;
    }
    assert.equal(differ, 0, 'the picture taken with an element selected shows marks the plain one does not');
    // The welcome dialog's card and the project picker are given this picture.
    const served = await run(`return _qlHostFetch('thumb/' + encodeURIComponent('Light design')).then((r) => r.arrayBuffer()).then((b) => b.byteLength);`);
    assert.equal(served, fs.statSync(thumbnail).size);
  });

test('the "Language" tooltip does not cover the language list', { skip: skip || false, timeout: 600000 }, async () => {
  await closeDialogs();
  await click('#lang-dropdown-btn');
  await ed.waitFor('!document.getElementById("lang-dropdown-menu").hidden', { timeoutMs: 5000 });
  const r = await run(`const r = document.getElementById('lang-dropdown-menu').getBoundingClientRect();
    return [r.left, r.top, r.width, r.height].map(Math.round);`);
  const rect = [origin[0] + r[0], origin[1] + r[1], r[2], r[3]];
  const shot = (name) => {
    const file = path.join(artifacts, name);
    grabScreen(display, file, rect);
    return readPng(fs.readFileSync(file));
  };
  fs.mkdirSync(artifacts, { recursive: true });
  await painted(ed);
  const open = shot('second-project-languages-open.png');
  // The pointer rests on the button, as it does once the list has opened, long enough for a tooltip.
  const [bx, by] = await screenPoint('#lang-dropdown-btn');
  x11('move', bx + 3, by + 1);
  await sleep(200);
  x11('move', bx + 5, by + 2);
  await sleep(2500);
  const rested = shot('second-project-languages-rested.png');
  let differ = 0;
  for (let y = 0; y < open.height; y++) for (let x = 0; x < open.width; x++) if (open.pixel(x, y).join() !== rested.pixel(x, y).join()) differ++;
  assert.equal(differ, 0, 'something was drawn over the language list while the pointer rested on its button');
  await click('#lang-dropdown-btn');
  await ed.waitFor('document.getElementById("lang-dropdown-menu").hidden', { timeoutMs: 5000 });
});

test('closing the window right after a save ends the editor at once; after an edit it still asks', { skip: skip || false, timeout: 600000 }, async () => {
  await closeDialogs();
  await addFromToolbox('text');
  assert.equal(await run('return _isDirty;'), true);
  pressCloseButton(display, 'Quorlin');
  await ed.waitFor('document.getElementById("_pb_close_modal")', { timeoutMs: 10000 });
  await click('#_pb_close_cancel');
  await ed.waitFor('!document.getElementById("_pb_close_modal")', { timeoutMs: 5000 });

  await pointerOverCanvas();
  x11('key', 'ctrl+s');
  await ed.waitFor('!_isDirty', { timeoutMs: 15000 });
  assert.deepEqual(await run('return window.__qlPageErrors;'), []);
  pressCloseButton(display, 'Quorlin');
  assert.equal(await ed.exitCode(20000), 0, 'the editor ended at once');
});
