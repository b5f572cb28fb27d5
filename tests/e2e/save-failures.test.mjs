// Every failure of a build or a save reaches the user as the host's own answer, in the real window: a
// standalone program built (the export dialog's Save pressed with the X pointer, its path typed on the X
// keyboard) over a copy of itself that is running shows the "in use" warning, onto a folder's path
// without a final "/" says that the path is a folder, onto a full disk says there is no space; Ctrl+S and
// the page's export onto a full disk say there is no space, and Ctrl+S saves again once there is room. The
// web view sends each body whole before it reads, so none of these may be answered by a connection closed
// under the body ("Load failed"). A full disk is a folder whose writes fail with ENOSPC (tests/tools/full_disk.c).
// Screenshots go to tests/artifacts/.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { fullDiskLibrary, makeFull, makeRoomIn } from '../tools/full-disk.mjs';
import { x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { artifacts, clickOn as pressOn, missingTools, painted, startEditor, until } from './editor.mjs';

const skip = missingTools() ?? (spawnSync('xwininfo', ['-version']).error ? 'xwininfo is not installed (Debian package x11-utils)' : null);
let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

test('a build or save that fails tells why: the program is running, the path is a folder, the disk is full',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await startEditor({ display, env: { LD_PRELOAD: fullDiskLibrary() } });
    const x11 = (...args) => x11Input(display, args.map(String)).trim();
    const run = (code, args = []) => ed.session.executeScript(code, args);
    let running;
    try {
      await ed.waitFor('window._canvasReady === true && window._welcomeShown && typeof _doNewWithName === "function"', { timeoutMs: 20000 });
      await run(`_dismissWelcomeModal();
        for (const id of ['welcome-modal', 'splash-overlay']) document.getElementById(id).hidden = true;
        return true;`);
      assert.equal(await run('return _doNewWithName("Full");'), true);
      await run(`saveHistoryState();
        Object.assign(createElement('button'), { text: 'Go' });
        selectedIds = [];
        renderCanvas();
        return true;`);
      // Pressed once it is shown, live and nothing lies over it.
      const clickOn = (selector) => pressOn(ed, display, selector);
      // Notices shown so far are marked; newToast waits for a later one that passes `test`.
      const toastCount = () => run(`const shown = document.querySelectorAll('.ql-toast');
        shown.forEach((n) => { n.dataset.qlSeen = '1'; });
        return shown.length;`);
      const newToast = async (_count, test, what) => {
        let texts = [];
        try {
          return await until(what, async () => {
            texts = await run('return [...document.querySelectorAll(".ql-toast:not([data-ql-seen])")].map((n) => n.textContent.trim());');
            return texts.find(test) ?? null;
          }, { timeoutMs: 60000 });
        } catch (e) {
          throw new Error(`${e.message}; the notices shown: ${JSON.stringify(texts)}`);
        }
      };

      // Builds through the export dialog as the user does: the Standalone button, the path typed, Save; a file
      // already there that is not the project's own last build is replaced once the user agrees.
      const build = async (target, { replace = false } = {}) => {
        await clickOn('#btn-export-standalone');
        await ed.waitFor('!document.getElementById("export-modal").hidden && currentExportMode === "standalone"', { timeoutMs: 20000 });
        await clickOn('#standalone-path-input');
        await ed.waitFor('document.activeElement && document.activeElement.id === "standalone-path-input"');
        x11('key', 'ctrl+a');
        x11('type', target);
        await ed.waitFor(`document.getElementById('standalone-path-input').value === ${JSON.stringify(target)}`, { timeoutMs: 10000 });
        const before = await toastCount();
        await clickOn('#btn-download');
        if (replace) await clickOn('#confirm-replace-program-modal [data-role=confirm]');
        return before;
      };
      const shot = async (name) => {
        await painted(ed);
        fs.mkdirSync(artifacts, { recursive: true });
        await ed.session.screenshot(path.join(artifacts, name));
      };

      // A copy of the program at the target, running.
      const program = path.join(ed.tmp.root, 'running', 'Full');
      fs.mkdirSync(path.dirname(program), { recursive: true });
      fs.copyFileSync('/bin/sleep', program);
      running = spawn(program, ['120'], { stdio: 'ignore' });
      await until('the copy to run', () => {
        try { return fs.readlinkSync(`/proc/${running.pid}/exe`) === program; } catch { return false; }
      });
      const locked = await run('return t("modal.exportModal.standaloneLocked");');
      let before = await build(program, { replace: true });
      const lockedToast = await newToast(before, (text) => text.includes(locked) || /could not be built/.test(text), "the build to end");
      assert.ok(lockedToast.includes(locked), lockedToast);
      await shot('save-failure-locked-webkit.png');
      assert.ok(fs.readFileSync(program).equals(fs.readFileSync('/bin/sleep')), 'the running program is untouched');

      // A folder's path without its final "/".
      const folder = path.join(ed.tmp.root, 'out');
      fs.mkdirSync(folder);
      before = await build(folder);
      const folderToast = await newToast(before, (text) => /could not be built/.test(text), 'the build to end');
      assert.match(folderToast, /is a folder/, folderToast);
      assert.doesNotMatch(folderToast, /Load failed/);
      assert.ok(fs.statSync(folder).isDirectory());

      // A full disk.
      const full = path.join(ed.tmp.root, 'full');
      makeFull(full);
      before = await build(path.join(full, 'Full'));
      const fullToast = await newToast(before, (text) => /could not be built/.test(text), 'the build to end');
      assert.match(fullToast, /No space left on the disk/, fullToast);
      await shot('save-failure-full-disk-webkit.png');
      assert.deepEqual(fs.readdirSync(full), ['.full-disk'], 'nothing is left behind');

      // Ctrl+S onto a full disk, then again once there is room.
      const project = path.join(ed.tmp.documents, 'Quorlin', 'Full');
      const document = path.join(project, 'Full.qui');
      const saved = fs.readFileSync(document, 'utf8');
      await run(`Object.assign(createElement('heading'), { text: 'More' }); renderCanvas(); _setDirty(); return true;`);
      await clickOn('#canvas-content');
      makeFull(project);
      before = await toastCount();
      x11('key', 'ctrl+s');
      const saveToast = await newToast(before, (text) => /could not be saved/.test(text), 'the save to end');
      assert.match(saveToast, /507/, saveToast);
      assert.match(saveToast, /No space left on the disk/, saveToast);
      await shot('save-failure-save-webkit.png');
      assert.equal(fs.readFileSync(document, 'utf8'), saved, 'the document on disk is unchanged');
      assert.equal(await run('return _isDirty;'), true, 'the project stays unsaved');

      // The page exported onto the full disk: the dialog's Save says why, and the dialog stays.
      await clickOn('#btn-export-webapp');
      await ed.waitFor(`!document.getElementById('export-modal').hidden && currentExportMode === 'html' &&
        document.getElementById('export-code').value.length > 1000`, { timeoutMs: 60000 });
      before = await toastCount();
      await clickOn('#btn-download');
      const exportFailed = await run('return t("toast.exportSaveError");');
      const exportToast = await newToast(before, (text) => text.startsWith(exportFailed), 'the export to end');
      assert.match(exportToast, /No space left on the disk/, exportToast);
      await shot('save-failure-export-webkit.png');
      assert.equal(fs.existsSync(path.join(project, 'Full.html')), false);
      assert.equal(await run('return document.getElementById("export-modal").hidden;'), false, 'the dialog stays for another try');
      x11('key', 'Escape');
      await ed.waitFor('document.getElementById("export-modal").hidden');
      await clickOn('#canvas-content');

      makeRoomIn(project);
      before = await toastCount();
      x11('key', 'ctrl+s');
      const savedText = await run('return t("toast.projectSaved");');
      await newToast(before, (text) => text === savedText, 'the save once there is room');
      assert.match(fs.readFileSync(document, 'utf8'), /More/);
    } finally {
      running?.kill('SIGKILL');
      await ed.stop();
    }
  });
