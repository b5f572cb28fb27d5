// Media, custom components and project archives in the real window, used as a person would: a picture
// chosen through the inspector's file field lands in the project folder and shows on the canvas; a
// component is saved from its dialog and inserted from its toolbox tile; the project goes out as a zip
// through the host's save dialog and comes back through its open dialog and overwrite question, typed
// and answered with the X keyboard. The project keeps its pictures in one folder: the default image
// placed from the toolbox and exported as a web page joins the picked picture in "images/", once, in
// the folder, the page and the zip; a project an earlier version left with "Images/" beside "images/"
// opens from the project list with its pictures shown and in one folder. A bitmap and an icon picked, saved
// and opened again show again, and picked once more are the same files, not copies. Screenshots of the whole screen
// (dialogs included) go to tests/artifacts/.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startXvfb } from '../tools/xvfb.mjs';
import { desktop } from './desktop.mjs';
import { artifacts, clickOn, missingTools, painted, startEditor, until, WATCH_TOASTS } from './editor.mjs';
import { importThroughDialogs } from './zip-import.mjs';

const skip = missingTools();
let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

// The working overlay of a save or an export says it is busy while its work runs; after that it takes no input.
const NOT_BUSY = '!document.querySelector(\'.ql-working-overlay[aria-busy="true"]\')';

// A small PNG: 2 x 2 pixels, red, green, blue and white.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==', 'base64');

// A 2 x 2 bitmap of 24-bit pixels (rows of 6 bytes padded to 8), red, green, blue and white.
function bitmap() {
  const b = Buffer.alloc(70);
  b.write('BM', 0, 'latin1');
  b.writeUInt32LE(70, 2);
  b.writeUInt32LE(54, 10);
  b.writeUInt32LE(40, 14);
  b.writeInt32LE(2, 18);
  b.writeInt32LE(2, 22);
  b.writeUInt16LE(1, 26);
  b.writeUInt16LE(24, 28);
  b.writeUInt32LE(16, 34);
  Buffer.from([0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0]).copy(b, 54);
  return b;
}
// An icon holding the PNG above as its one 2 x 2 picture.
function icon() {
  const head = Buffer.alloc(22);
  head.writeUInt16LE(1, 2);
  head.writeUInt16LE(1, 4);
  head.writeUInt8(2, 6);
  head.writeUInt8(2, 7);
  head.writeUInt16LE(1, 10);
  head.writeUInt16LE(32, 12);
  head.writeUInt32LE(PNG.length, 14);
  head.writeUInt32LE(22, 18);
  return Buffer.concat([head, PNG]);
}

test('a picked picture, a saved component and the project as a zip, in the real window',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await startEditor({ display });
    const s = ed.session;
    const desk = desktop(display);
    const { answerDialog, screenshot } = desk;
    try {
      await ed.waitFor('window._canvasReady && window._welcomeShown && typeof _doNewWithName === "function"');
      await s.executeScript('_dismissWelcomeModal(); return true;');
      assert.equal(await s.executeScript('return _doNewWithName("Zip me");'), true);
      const project = path.join(ed.tmp.documents, 'Quorlin', 'Zip me');

      // A picture, chosen in the inspector's hidden file field.
      const picture = path.join(ed.tmp.root, 'red dot.png');
      fs.writeFileSync(picture, PNG);
      const imageId = await s.executeScript(`saveHistoryState(); const box = createElement('container');
        const img = createElement('image', box.id); selectElement(img.id); renderProperties(); return img.id;`);
      await s.sendKeys(await s.findElement('#input-src-file'), picture);
      await ed.waitFor(`_qlMediaPicksRunning === 0 && _findElement(${JSON.stringify(imageId)}).src === "images/red dot.png"`);
      await until('the upload on disk', () => fs.existsSync(path.join(project, 'images', 'red dot.png')));
      assert.deepEqual(fs.readFileSync(path.join(project, 'images', 'red dot.png')), PNG);
      await ed.waitFor(`(document.querySelector('#wrap-${imageId} img') || {}).naturalWidth === 2`);

      // The container saved as a component from its dialog, then inserted from its tile.
      await s.executeScript(`selectElement(_findElement(${JSON.stringify(imageId)}).parentId); return true;`);
      // Notices lie over the inspector's header for a few seconds.
      await ed.waitFor('!document.querySelector(".ql-toast")', { timeoutMs: 20000 });
      await s.click(await s.findElement('#btn-save-comp'));
      await ed.waitFor('document.activeElement && document.activeElement.id === "input-component-name"');
      await s.sendKeys(await s.findElement('#input-component-name'), 'Picture card\uE007');
      await ed.waitFor('document.querySelectorAll("#custom-toolbox [data-ql-custom]").length === 1 && !document.getElementById("save-component-modal")');
      await ed.waitFor('!document.querySelector(".ql-toast")', { timeoutMs: 20000 });
      await s.click(await s.findElement('#custom-toolbox [data-ql-custom]'));
      assert.equal(await s.executeScript('return elements.filter((e) => e.type === "image").length;'), 2);
      await s.screenshot(path.join(artifacts, 'media-component.png'));

      // Out as a zip: saved first, then the host's save dialog, typed into.
      const zip = path.join(ed.tmp.root, 'out', 'zip-me.pqui');
      fs.mkdirSync(path.dirname(zip));
      await s.executeScript('exportProjectZip(); return true;');
      await answerDialog('Export project', [['key', 'ctrl+a'], ['paste', zip], ['key', 'Return']], 'media-export-dialog.png');
      await until('the zip', () => fs.existsSync(zip), { timeoutMs: 20000 });
      await ed.waitFor(NOT_BUSY, { timeoutMs: 20000 });
      const names = execFileSync('python3', ['-c', 'import sys, zipfile; print("\\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))', zip],
        { encoding: 'utf8' }).trim().split('\n');
      assert.deepEqual(names.slice(0, 2), ['Zip me.qui', 'Zip me/Zip me.qui']);
      assert.ok(names.includes('Zip me/images/red dot.png'), names.join(', '));
      const saved = JSON.parse(fs.readFileSync(path.join(project, 'Zip me.qui'), 'utf8'));
      assert.equal(saved.elements.filter((e) => e.type === 'image').length, 2, 'the zip holds what the user saw');

      // The project changes on disk, then comes back from the zip: open dialog, overwrite question.
      fs.rmSync(path.join(project, 'images', 'red dot.png'));
      await s.executeScript('closeProject(); return true;');
      await ed.waitFor('!currentProjectName');
      await importThroughDialogs(desk, s, zip, { replace: true, shot: 'media-import-question.png' });
      await ed.waitFor('currentProjectName === "Zip me" && !_isDirty', { timeoutMs: 20000 });
      assert.deepEqual(fs.readFileSync(path.join(project, 'images', 'red dot.png')), PNG);
      assert.equal(await s.executeScript('return elements.filter((e) => e.type === "image").length;'), 2);
      await ed.waitFor(`(document.querySelector('#wrap-${imageId} img') || {}).naturalWidth === 2`);
      await painted(ed);
      screenshot('media-imported.png');

      // The default image, placed with the pointer from the toolbox, and the page exported from the
      // export dialog with the pointer: one picture folder, named so in the page.
      const click = (selector) => clickOn(ed, display, selector);
      await s.executeScript('selectElement(null); return true;');
      await click('#toolbox .ql-tool-tile[data-ql-type="image"]');
      await ed.waitFor('elements.some((e) => e.type === "image" && e.src === "Images/placeholder255x255.png")');
      await click('#btn-export-webapp');
      await ed.waitFor('!document.getElementById("export-modal").hidden && !document.getElementById("btn-download").disabled', { timeoutMs: 20000 });
      await click('#btn-download');
      const pagePath = path.join(project, 'Zip me.html');
      const pictureFolders = () => fs.readdirSync(project).filter((n) => /^images$/i.test(n)).sort();
      await until('the page and its pictures', () => fs.existsSync(pagePath) &&
        pictureFolders().some((folder) => fs.existsSync(path.join(project, folder, 'placeholder255x255.png'))), { timeoutMs: 20000 });
      assert.deepEqual(pictureFolders(), ['images']);
      assert.deepEqual(fs.readdirSync(path.join(project, 'images')).sort(), ['placeholder255x255.png', 'red dot.png']);
      const pageSources = [...fs.readFileSync(pagePath, 'utf8').matchAll(/<img [^>]*\bsrc="([^"]*)"/g)].map((m) => m[1]);
      assert.ok(pageSources.includes('images/placeholder255x255.png') && pageSources.includes('images/red%20dot.png'), pageSources.join(', '));
      assert.ok(!pageSources.some((src) => src.startsWith('Images/')), pageSources.join(', '));
      await ed.waitFor('!document.querySelector(".ql-toast")', { timeoutMs: 20000 });
      await s.executeScript('closeExportModal(); return true;');

      // The zip carries each picture once, in that folder.
      const zip2 = path.join(ed.tmp.root, 'out', 'zip-me-2.pqui');
      await s.executeScript('exportProjectZip(); return true;');
      await answerDialog('Export project', [['key', 'ctrl+a'], ['paste', zip2], ['key', 'Return']]);
      await until('the second zip', () => fs.existsSync(zip2), { timeoutMs: 20000 });
      await ed.waitFor(NOT_BUSY, { timeoutMs: 20000 });
      const names2 = execFileSync('python3', ['-c', 'import sys, zipfile; print("\\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))', zip2],
        { encoding: 'utf8' }).trim().split('\n');
      const zipped = names2.filter((n) => /^Zip me\/images\//i.test(n)).sort();
      assert.deepEqual(zipped, ['Zip me/images/placeholder255x255.png', 'Zip me/images/red dot.png']);

      // A project an earlier version left with its pictures in two folders, opened from the project list.
      const old = path.join(ed.tmp.documents, 'Quorlin', 'Old pics');
      fs.mkdirSync(path.join(old, 'images'), { recursive: true });
      fs.mkdirSync(path.join(old, 'Images'), { recursive: true });
      fs.writeFileSync(path.join(old, 'images', 'dot.png'), PNG);
      fs.writeFileSync(path.join(old, 'Images', 'dot.png'), PNG);
      fs.writeFileSync(path.join(old, 'Images', 'logo.png'), PNG);
      fs.writeFileSync(path.join(old, 'Old pics.qui'), JSON.stringify({ version: 2, canvasSettings: {}, animations: [], elements: [
        { id: 'img_aaaaaaaaa', parentId: null, type: 'image', src: 'Images/logo.png', width: '40px', height: '40px' },
        { id: 'img_bbbbbbbbb', parentId: null, type: 'image', src: 'images/dot.png', width: '40px', height: '40px' },
        { id: 'img_ccccccccc', parentId: null, type: 'image', src: 'Images/dot.png', width: '40px', height: '40px' }] }));
      await click('#btn-load-project');
      await ed.waitFor('document.querySelector(\'._proj-item[data-project="Old pics"] .ql-picker-open\')', { timeoutMs: 20000 });
      await click('._proj-item[data-project="Old pics"] .ql-picker-open');
      await ed.waitFor('currentProjectName === "Old pics"', { timeoutMs: 20000 });
      for (const id of ['img_aaaaaaaaa', 'img_bbbbbbbbb', 'img_ccccccccc']) {
        await ed.waitFor(`(document.querySelector('#wrap-${id} img') || {}).naturalWidth === 2`, { timeoutMs: 10000 });
      }
      assert.deepEqual(fs.readdirSync(old).filter((n) => /^images$/i.test(n)), ['images']);
      assert.deepEqual(fs.readdirSync(path.join(old, 'images')).sort(), ['dot.png', 'logo.png']);
      screenshot('media-old-project.png');
    } finally {
      await ed.stop();
    }
  });

test('a bitmap and an icon picked, saved and opened again show again; picked once more they are the same files',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await startEditor({ display });
    const s = ed.session;
    const click = (selector) => clickOn(ed, display, selector);
    try {
      await ed.waitFor('window._canvasReady && window._welcomeShown && typeof _doNewWithName === "function"');
      await s.executeScript('_dismissWelcomeModal(); return true;');
      assert.equal(await s.executeScript('return _doNewWithName("Pics");'), true);
      const project = path.join(ed.tmp.documents, 'Quorlin', 'Pics');
      const kinds = [['red dot ü.bmp', bitmap()], ['dot.ico', icon()]];
      const ids = [];
      for (const [name, bytes] of kinds) {
        const file = path.join(ed.tmp.root, name);
        fs.writeFileSync(file, bytes);
        const id = await s.executeScript('saveHistoryState(); const img = createElement("image"); selectElement(img.id); renderProperties(); return img.id;');
        await s.sendKeys(await s.findElement('#input-src-file'), file);
        await ed.waitFor(`_qlMediaPicksRunning === 0 && _findElement(${JSON.stringify(id)}).src === ${JSON.stringify('images/' + name)}`);
        await ed.waitFor(`(document.querySelector('#wrap-${id} img') || {}).naturalWidth === 2`);
        ids.push(id);
      }
      await ed.waitFor('!document.querySelector(".ql-toast")', { timeoutMs: 20000 });
      await click('#btn-save-project');
      await ed.waitFor('!_isDirty', { timeoutMs: 30000 });
      assert.equal(await s.executeScript('return _doNewWithName("Other");'), true);
      await click('#btn-load-project');
      await click('._proj-item[data-project="Pics"] .ql-picker-open');
      await ed.waitFor('currentProjectName === "Pics" && _toolboxEnabled', { timeoutMs: 30000 });
      await s.executeScript(`${WATCH_TOASTS} return true;`);
      for (const [i, [name, bytes]] of kinds.entries()) {
        await ed.waitFor(`(document.querySelector('#wrap-${ids[i]} img') || {}).naturalWidth === 2`);
        await s.executeScript(`selectElement(${JSON.stringify(ids[i])}); renderProperties(); return true;`);
        await s.sendKeys(await s.findElement('#input-src-file'), path.join(ed.tmp.root, name));
        await ed.waitFor(`_qlMediaPicksRunning === 0`);
        assert.equal(await s.executeScript(`return _findElement(${JSON.stringify(ids[i])}).src;`), 'images/' + name);
        assert.deepEqual(fs.readdirSync(path.join(project, 'images')).sort(), kinds.map(([n]) => n).sort(), `${name}: no copy`);
        assert.deepEqual(fs.readFileSync(path.join(project, 'images', name)), bytes);
        assert.deepEqual((await s.executeScript('return window.__qlToastsSeen;')).filter((m) => /different file/i.test(m)), [], name);
      }
    } finally {
      await ed.stop();
    }
  });
