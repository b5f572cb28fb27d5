// One design through every export, from the real window: a transparent design whose title bar shows a
// picture, a nine-slice box, checkbox, radio and toggle with their own images, a slider thumb, the default
// image, a picture with effects whose blur and zoom are animated, a heading in a local font and a timeline
// animation; the pictures are named with blanks, parentheses, apostrophes, ampersands and accents. The
// real X pointer exports it as an HTML page, as a standalone program with its files beside it and with
// everything inside, and as source. Then:
// - the page, opened from disk in Chromium, and both programs, run by the real loader, load every picture
//   and the local font (nothing missing, no broken picture);
// - the computed filter and transform of the animated picture, and the animated width, equal the canvas's
//   at the first frame and mid-way;
// - the module holds the timeline procedures and passes the lexical check.
// Screenshots: tests/artifacts/roundtrip-*.png.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { chromium } from 'playwright-core';

import { checkPb } from '../codegen/pb-lexer.mjs';
import { CHROMIUM, CHROMIUM_ARGS, whyNoBrowser } from '../page/browser.mjs';
import { openFromDisk } from '../export/export-browser.mjs';
import { writePng } from '../tools/png.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { artifacts, clickOn, missingTools, painted, until } from './editor.mjs';
import { loaderBinary, shownWindow, startEditorCopy, startStandalone } from './standalone.mjs';

const skip = missingTools() ?? whyNoBrowser() ?? (fs.existsSync(loaderBinary) ? null : `${loaderBinary} is not built`);
let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

const PROJECT = 'Round trip';
// The project's pictures, each of its own size so a swapped file shows.
const PICTURES = {
  'images/bg (1).png': [40, 8], "images/l'été.png": [12, 12], 'images/on & off.png': [9, 9], 'images/box (off).png': [10, 10],
  'images/radio on.png': [11, 11], 'images/radio off.png': [13, 13], "images/toggle's on.png": [14, 14], 'images/toggle&off.png': [15, 15],
  'images/thumb (2).png': [16, 16], "images/photo (1) à l'été & co.png": [64, 48],
};
const EXPECTED = Object.keys(PICTURES).map((p) => p.split('/').pop()).concat('placeholder255x255.png').sort();
// A local font: a family folder beside the editor program, named with a blank and parentheses; a text face
// of the system when there is one, else an icon font of the build.
const TEXT_FACE = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
const FONT_DIR = 'Round_Trip';
const FONT_FILE = fs.existsSync(TEXT_FACE) ? 'Round Trip (Regular).ttf' : 'Round Trip (Regular).woff2';

function design() {
  const kf = (a, b) => [{ t: 0, v: a, ease: 'linear' }, { t: 1, v: b, ease: 'linear' }];
  saveHistoryState();
  _qlChangeCanvas((cs) => Object.assign(cs, { resolution: '900x700', transparentBg: true }));
  Object.assign(createElement('container'), { id: 'bar', isTitlebar: true, layout: 'flex-row', height: '48px',
    bgImage: 'images/bg (1).png' });
  const row = createElement('container');
  Object.assign(row, { id: 'controls', layout: 'flex-row', height: '120px', gap: 'gap-4', bgColor: '#1e293b' });
  Object.assign(createElement('nineslice', row.id), { id: 'nine', width: '120px', height: '80px', sliceImage: "images/l'été.png",
    sliceTop: 4, sliceRight: 4, sliceBottom: 4, sliceLeft: 4 });
  Object.assign(createElement('checkbox', row.id), { id: 'chk', text: 'Check', checked: true, checkedImage: 'images/on & off.png',
    uncheckedImage: 'images/box (off).png' });
  Object.assign(createElement('radio', row.id), { id: 'rad', text: 'Radio', checkedImage: 'images/radio on.png',
    uncheckedImage: 'images/radio off.png' });
  Object.assign(createElement('toggle', row.id), { id: 'tog', text: 'Toggle', checkedImage: "images/toggle's on.png",
    uncheckedImage: 'images/toggle&off.png' });
  Object.assign(createElement('slider', row.id), { id: 'sld', width: '140px', thumbImage: 'images/thumb (2).png' });
  const pics = createElement('container');
  Object.assign(pics, { id: 'pictures', layout: 'flex-row', height: '200px', gap: 'gap-8', bgColor: '#0f172a' });
  Object.assign(createElement('image', pics.id), { id: 'placeholder', width: '120px', height: '120px' });
  Object.assign(createElement('image', pics.id), { id: 'photo', src: "images/photo (1) à l'été & co.png", width: '160px', height: '120px',
    imgGrayscale: true, imgBrightness: 'brightness-150', rotation: '20', scale: '1.2', transformOriginX: '30' });
  Object.assign(createElement('heading'), { id: 'title', text: 'Round trip', fontFamily: "'Round Trip', sans-serif" });
  Object.assign(createElement('button'), { id: 'grow', text: 'Grows', width: '100px' });
  animations = [{ id: 'fx', name: 'Effects', duration: 2, loop: false, autoRun: false, muted: {},
    tracks: { photo: { imgBlur: kf(0, 12), imgScale: kf(100, 160) }, grow: { width: kf('100px', '300px') } } }];
  activeAnimationId = 'fx';
  _qlNoteAnimations();
  selectedIds = [];
  applyCanvasSettings();
  renderCanvas();
  return true;
}

// What a page shows of the animation: the picture's computed filter and transform, the button's width.
function frameOf() {
  const cs = getComputedStyle(document.getElementById('photo'));
  return { filter: cs.filter, transform: cs.transform, width: getComputedStyle(document.getElementById('wrap-grow')).width };
}

// Every picture the page refers to (img elements, url()s of its style attributes and style elements),
// loaded once more by the page itself; and the local font's faces. Resolves {pictures: [[file name, width]],
// broken: [images not drawn], font: [statuses], family}.
function pageLoads() {
  const urls = new Set();
  for (const img of document.images) urls.add(img.src);
  const css = [...document.querySelectorAll('[style]')].map((n) => n.getAttribute('style'))
    .concat([...document.querySelectorAll('style')].map((n) => n.textContent)).join('\n');
  for (const m of css.matchAll(/url\(\s*(?:'([^']*)'|"((?:[^"\\]|\\.)*)"|([^)'"\s]*))\s*\)/g)) {
    const raw = (m[1] ?? m[2] ?? m[3]).replace(/\\([0-9a-f]{1,6}) ?/gi, (x, h) => String.fromCodePoint(parseInt(h, 16)));
    const url = new URL(raw, document.baseURI);
    if (/\.(png|jpe?g|gif|webp|svg)$/i.test(url.pathname)) urls.add(url.href);
  }
  const load = (url) => new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve([decodeURIComponent(url.split('/').pop()), img.naturalWidth]);
    img.onerror = () => resolve([decodeURIComponent(url.split('/').pop()), 0]);
    img.src = url;
  });
  return Promise.all([...urls].map(load)).then((pictures) => document.fonts.load("16px 'Round Trip'").then(() => ({
    pictures: pictures.sort(),
    broken: [...document.images].filter((i) => !i.complete || !i.naturalWidth).map((i) => i.src),
    font: [...document.fonts].filter((f) => f.family.replace(/["']/g, '') === 'Round Trip').map((f) => f.status),
    family: getComputedStyle(document.getElementById('title')).fontFamily,
  })));
}

// "matrix(a, b, ...)" -> numbers; filters and widths as their numbers too, compared to 1/1000.
function sameFrame(got, want, label) {
  const nums = (s) => (String(s).match(/-?\d+(\.\d+)?(e-?\d+)?/g) ?? []).map(Number);
  const words = (s) => String(s).replace(/-?\d+(\.\d+)?(e-?\d+)?/g, '#');
  for (const key of Object.keys(want)) {
    assert.equal(words(got[key]), words(want[key]), `${label}: ${key} ${got[key]} against ${want[key]}`);
    const a = nums(got[key]);
    const b = nums(want[key]);
    assert.ok(a.every((v, i) => Math.abs(v - b[i]) < 1e-3), `${label}: ${key} ${got[key]} against ${want[key]}`);
  }
}

function checkLoads(loads, label) {
  assert.deepEqual(loads.broken, [], `${label}: pictures not drawn`);
  assert.deepEqual(loads.pictures.filter(([, w]) => !w).map(([n]) => n), [], `${label}: pictures that did not load`);
  assert.deepEqual([...new Set(loads.pictures.map(([n]) => n))].sort(), EXPECTED, `${label}: the pictures the page refers to`);
  const sizes = Object.fromEntries(loads.pictures);
  for (const [file, [w]] of Object.entries(PICTURES)) assert.equal(sizes[file.split('/').pop()], w, `${label}: ${file} is its own file`);
  assert.ok(loads.font.length > 0 && loads.font.every((s) => s === 'loaded'), `${label}: the local font ${JSON.stringify(loads.font)}`);
  assert.match(loads.family, /Round Trip/);
}

test('one design exported as a page, two programs and source: every picture and font loads, the animation matches the canvas',
  { skip: skip || false, timeout: 600000 }, async () => {
    const { ed } = await startEditorCopy({
      display,
      before: ({ tmp, env, program }) => {
        fs.mkdirSync(path.join(program.folder, 'Fonts', FONT_DIR), { recursive: true });
        fs.copyFileSync(fs.existsSync(TEXT_FACE) ? TEXT_FACE : path.join(program.folder, 'Fonts', 'phosphor', 'regular', 'Phosphor.woff2'),
          path.join(program.folder, 'Fonts', FONT_DIR, FONT_FILE));
        // The source export wants a compiler to be found; it is not run.
        const home = path.join(tmp.root, 'pb home');
        fs.mkdirSync(path.join(home, 'Compilers'), { recursive: true });
        fs.writeFileSync(path.join(home, 'Compilers', 'pbcompiler'), '#!/bin/sh\nexit 1\n', { mode: 0o755 });
        env.QUORLIN_COMPILER_HOME = home + '/';
      },
    });
    let browser;
    const apps = [];
    try {
      await ed.waitFor('window._canvasReady === true && window._welcomeShown && typeof _doNewWithName === "function" && window._pbInstalled',
        { timeoutMs: 30000 });
      await ed.session.executeScript(`_dismissWelcomeModal();
        for (const id of ['welcome-modal', 'splash-overlay']) document.getElementById(id).hidden = true;
        return true;`);
      assert.equal(await ed.session.executeScript('return _doNewWithName(arguments[0]);', [PROJECT]), true);
      const folder = path.join(ed.tmp.documents, 'Quorlin', PROJECT);
      for (const [name, [w, h]] of Object.entries(PICTURES)) {
        fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
        fs.writeFileSync(path.join(folder, name), writePng(w, h, (x, y) => ((x + y) % 2 ? 0x3060c0ff : 0xe0a020ff)));
      }
      // Every notice is kept (a build's warnings must name nothing); the local font as the editor knows a
      // scanned family (the host serves it from the program's Fonts/); the project's pictures shown.
      await ed.session.executeScript(`window.__toasts = [];
        const shown = showToast;
        showToast = function (message, kind) { window.__toasts.push([kind || 'success', String(message)]); return shown.apply(this, arguments); };
        injectFontMeta([{ family: 'Round Trip', dirName: arguments[0], fileName: arguments[1], weight: '400' }]);
        return Promise.resolve(loadProjectImages()).then(() => (${design})());`, [FONT_DIR, FONT_FILE]);
      const canvasFrames = [];
      for (const at of [0, 0.5]) canvasFrames.push(await ed.session.executeScript(`applyTimelineAt(${at}); return (${frameOf})();`));
      await ed.session.executeScript('stopTimeline(); return true;');
      assert.match(canvasFrames[1].filter, /blur\(6px\) brightness\(1\.5\) grayscale\(1\)/, 'the canvas shows every effect');

      // Pressed once it is shown, live and nothing lies over it.
      const press = (id) => clickOn(ed, display, `#${id}`);
      const dialogReady = (mode) => ed.waitFor(`!document.getElementById('export-modal').hidden && currentExportMode === '${mode}' &&
        (currentExportMode === 'standalone' || document.getElementById('export-code').value.length > 1000)`, { timeoutMs: 60000 });
      const toasts = () => ed.session.executeScript('return window.__toasts;');
      const successes = async () => (await toasts()).filter(([kind]) => kind === 'success').length;

      // The page.
      await press('btn-export-webapp');
      await dialogReady('html');
      let done = await successes();
      await press('btn-download');
      const page = path.join(folder, `${PROJECT}.html`);
      await until('the page and its files', () => fs.existsSync(page) && fs.existsSync(path.join(folder, 'images', 'placeholder255x255.png')) &&
        fs.existsSync(path.join(folder, 'Fonts', FONT_DIR, FONT_FILE)), { timeoutMs: 60000 });
      await ed.waitFor('document.getElementById("export-modal").hidden', { timeoutMs: 30000 });
      await until('the page\'s notice', async () => (await successes()) > done, { timeoutMs: 30000 });

      // The programs: files beside, then everything inside.
      const out = path.join(ed.tmp.root, 'out');
      const built = [];
      for (const [where, embed] of [['beside', false], ['inside', true]]) {
        await press('btn-export-standalone');
        await dialogReady('standalone');
        const ticked = await ed.session.executeScript(`document.getElementById('standalone-path-input').value = arguments[0];
          document.getElementById('standalone-path-input').dispatchEvent(new Event('input'));
          return document.getElementById('standalone-embed-check').checked;`, [path.join(out, where) + '/']);
        if (ticked !== embed) {
          await press('standalone-embed-check');
          await ed.waitFor(`document.getElementById('standalone-embed-check').checked === ${embed} &&
            !document.getElementById('export-modal').hidden`);
        }
        done = await successes();
        await press('btn-download');
        await until(`the program ${where}`, async () => (await successes()) > done || (await toasts()).some(([kind]) => kind === 'error'),
          { timeoutMs: 120000 });
        built.push([where, path.join(out, where, PROJECT)]);
      }
      // Switching the resources off with a local font in use is warned; nothing else: no file was left out.
      assert.deepEqual((await toasts()).filter(([kind]) => kind !== 'success'),
        [['warning', await ed.session.executeScript('return t("toast.noEmbeddedAssets");')]]);
      for (const name of Object.keys(PICTURES).concat('images/placeholder255x255.png', `Fonts/${FONT_DIR}/${FONT_FILE}`)) {
        assert.ok(fs.existsSync(path.join(out, 'beside', name)), `${name} beside the program`);
      }
      assert.deepEqual(fs.readdirSync(path.join(out, 'beside')).filter((name) => /^images$/i.test(name)), ['images'],
        'the pictures in one folder');
      assert.deepEqual(fs.readdirSync(path.join(out, 'inside')), [PROJECT], 'the other program is one file');

      // The source.
      await press('btn-export-pb');
      await dialogReady('pb');
      // Saved only: nothing opened or compiled after it.
      await ed.session.executeScript(`for (const id of ['run-after-export-check', 'open-pbp-check']) document.getElementById(id).checked = false;
        onPostExportActionChange();
        return true;`);
      done = await successes();
      await press('btn-download');
      const module = path.join(folder, `${PROJECT}.pbi`);
      await until('the module', async () => fs.existsSync(module) && (await successes()) > done, { timeoutMs: 60000 });
      assert.deepEqual((await toasts()).filter(([kind]) => kind === 'error'), []);
      const source = fs.readFileSync(module, 'utf8').replace(/^\uFEFF/, '');
      assert.deepEqual(checkPb(source), [], 'the module passes the lexical check');
      const procedures = new Set([...source.matchAll(/^Procedure(?:\.\w)? (\w+)\(/gm)].map((m) => m[1]));
      for (const name of ['UI_PlayAnimation', 'UI_PauseAnimation', 'UI_StopAnimation', 'UI_SeekAnimation', 'UI_GetAnimationPosition',
        'UI_GetAnimationState']) assert.ok(procedures.has(name), `the module holds ${name}`);
      await painted(ed);
      fs.mkdirSync(artifacts, { recursive: true });
      await ed.session.screenshot(path.join(artifacts, 'roundtrip-editor.png'));

      // The page from disk in Chromium.
      browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
      const { page: tab, problems } = await openFromDisk(browser, page, { width: 1000, height: 800 });
      sameFrame(await tab.evaluate(`(${frameOf})()`), canvasFrames[0], 'page, first frame');
      checkLoads(await tab.evaluate(`(${pageLoads})()`), 'page');
      sameFrame(await tab.evaluate(`QuorlinAnim.seek('Effects', 1); (${frameOf})()`), canvasFrames[1], 'page, mid-way');
      await tab.screenshot({ path: path.join(artifacts, 'roundtrip-page.png') });
      assert.deepEqual(problems, []);

      // Both programs in the real loader.
      for (const [where, exe] of built) {
        const app = await startStandalone({ display, exe });
        apps.push(app);
        await app.waitFor('window._quorlinPageReadyFired === true && document.readyState === "complete"', { timeoutMs: 60000 });
        sameFrame(await app.session.executeScript(`return (${frameOf})();`), canvasFrames[0], `${where}, first frame`);
        checkLoads(await app.session.executeScript(`return (${pageLoads})();`), where);
        sameFrame(await app.session.executeScript(`QuorlinAnim.seek('Effects', 1); return (${frameOf})();`), canvasFrames[1], `${where}, mid-way`);
        // The program's window as the screen shows it (the web view's own snapshot may lag behind a seek),
        // once the page has painted the seek.
        await painted(app);
        const env = { ...process.env, DISPLAY: display.display };
        const shown = await until('the program window', () => shownWindow(display, PROJECT), { timeoutMs: 15000 });
        const info = spawnSync('xwininfo', ['-id', shown], { env, encoding: 'utf8' }).stdout;
        const [x, y, w, h] = ['Absolute upper-left X', 'Absolute upper-left Y', 'Width', 'Height']
          .map((k) => Number(new RegExp(k + ':\\s+(-?\\d+)').exec(info)[1]));
        spawnSync('import', ['-window', 'root', '-crop', `${w}x${h}+${x}+${y}`, '+repage', path.join(artifacts, `roundtrip-program-${where}.png`)],
          { env });
        await app.stop();
        apps.pop();
      }
    } finally {
      for (const app of apps) await app.stop();
      await browser?.close();
      await ed.stop();
    }
  });
