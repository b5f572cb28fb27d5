// Project zips imported through the real editor window, as a user does it (the page's import, the host's
// open dialog and overwrite question answered with the X keyboard): zips that declare too much are
// refused at once; a long import leaves the window and the bridge answering; kill -9 in the middle of
// an import, or between the two renames that put a project in place, leaves nothing behind once the
// editor starts again, and no project missing; a document the page would not open (also for ids it
// reads as one, as 1 and "1") replaces nothing;
// entries that are not unpacked are told to the user.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startXvfb } from '../tools/xvfb.mjs';
import { desktop } from './desktop.mjs';
import { clickOn, editorPid, missingTools, startEditor, until } from './editor.mjs';
import {
  importThroughDialogs, longestSilence, makeZip, manyEntriesZip, startRecorder, zerosZip,
} from './zip-import.mjs';

const skip = missingTools();
let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

const DOC = JSON.stringify({ version: 2, elements: [{ id: 'old', type: 'text', parentId: null, text: 'old' }] });

const projectsOf = (ed) => path.join(ed.tmp.documents, 'Quorlin');

// Every path below the projects folder with its bytes (folders as "<folder>").
function tree(folder) {
  const out = {};
  for (const rel of fs.readdirSync(folder, { recursive: true })) {
    const full = path.join(folder, rel);
    out[rel] = fs.statSync(full).isDirectory() ? '<folder>' : fs.readFileSync(full, 'latin1');
  }
  return out;
}

// An editor whose projects folder holds the project "Demo" (document, a picture), ready for a user.
async function startWithDemo(env = {}, seed) {
  const ed = await startEditor({
    display, env,
    before({ tmp }) {
      const projects = path.join(tmp.documents, 'Quorlin');
      if (seed) fs.cpSync(seed, projects, { recursive: true });
      else {
        fs.mkdirSync(path.join(projects, 'Demo', 'images'), { recursive: true });
        fs.writeFileSync(path.join(projects, 'Demo', 'Demo.qui'), DOC);
        fs.writeFileSync(path.join(projects, 'Demo', 'images', 'old.png'), 'old picture');
      }
    },
  });
  // The import's handlers, which the recorder wraps, come with the scripts run after start-up.
  await ed.waitFor('window._canvasReady && window._welcomeShown && window._qlLaterLoaded && typeof importProjectZip === "function"');
  await ed.session.executeScript('_dismissWelcomeModal(); return true;');
  return ed;
}

test('zips that declare too many entries or too many bytes are refused at once, writing nothing',
  { skip: skip || false, timeout: 600000 }, async (t) => {
    const ed = await startWithDemo();
    const desk = desktop(display);
    try {
      const many = path.join(ed.tmp.root, 'many.zip');
      manyEntriesZip(many, 'Many', 100000);
      // 300 MiB of zeros in about 300 KB: beyond what one project file may be.
      const bomb = path.join(ed.tmp.root, 'bomb.zip');
      zerosZip(bomb, 'Bomb', 300 * 1024 * 1024);
      const before = tree(projectsOf(ed));
      for (const [zip, says] of [[many, '100001 entries'], [bomb, 'larger than a project file may be']]) {
        const rec = await startRecorder(ed.session);
        const pressed = await importThroughDialogs(desk, ed.session, zip);
        await until('the refusal', async () => (await rec.notices()).some(([, , text]) => text.includes(says)),
          { timeoutMs: 20000 });
        const { notices } = await rec.stop();
        const refusal = notices.find(([, , text]) => text.includes(says));
        t.diagnostic(`${path.basename(zip)} refused ${refusal[0] - pressed} ms after the dialog's Return`);
        assert.equal(notices.some(([, name]) => name === '_onImportProjectZipStart'), false, 'refused before Start');
        assert.deepEqual(tree(projectsOf(ed)), before);
      }
    } finally {
      await ed.stop();
    }
  });

test('the bridge keeps answering while a long import unpacks, and the imported project opens',
  { skip: skip || false, timeout: 600000 }, async (t) => {
    const ed = await startWithDemo();
    const desk = desktop(display);
    try {
      const zip = path.join(ed.tmp.root, 'Long.pqui');
      manyEntriesZip(zip, 'Long', 60000, 64);
      const rec = await startRecorder(ed.session);
      await importThroughDialogs(desk, ed.session, zip);
      // How far it got, in the window while it unpacks.
      await until('a progress notice', async () => (await rec.notices()).some(([, name]) => name === '_onImportProjectZipProgress'),
        { timeoutMs: 60000 });
      desk.screenshot('zip-import-progress.png');
      await ed.waitFor('currentProjectName === "Long"', { timeoutMs: 120000 });
      const { answers, notices } = await rec.stop();
      const start = notices.find(([, name]) => name === '_onImportProjectZipStart')[0];
      const done = notices.find(([, name]) => name === '_onImportProjectZipDone')[0];
      const silence = longestSilence(answers, start, done);
      t.diagnostic(`import ${done - start} ms, longest wait for a bridge answer ${silence} ms`);
      t.diagnostic(`answers (ms after Start): ${answers.filter((a) => a > start && a <= done).map((a) => a - start).join(' ')}`);
      t.diagnostic(`notices (ms after Start): ${notices.map(([at, name]) => `${at - start} ${name}`).join(', ')}`);
      // Generous for a loaded machine (the final sync of the disk can hold it up a while): a UI thread
      // busy with the unpack would not answer at all until the import is over.
      const during = answers.filter((at) => at > start && at < done).length;
      assert.ok(during >= (done - start) / 1000, `${during} answers in ${done - start} ms`);
      assert.ok(silence < (done - start) * 0.75, `the bridge answered through the import (longest wait ${silence} ms)`);
      assert.equal(fs.readdirSync(path.join(projectsOf(ed), 'Long', 'files')).length, 60000);
      assert.ok(fs.existsSync(path.join(projectsOf(ed), 'Long.qui')), 'the document beside the folder too');
      assert.ok(fs.existsSync(path.join(projectsOf(ed), 'Long', 'Long.qui')));
    } finally {
      await ed.stop();
    }
  });

// kill -9 at two moments; the editor then starts again on the same projects folder.
for (const moment of ['while the zip is unpacked', 'between the two renames']) {
  test(`kill -9 ${moment}: after the next start nothing is left behind and no project is missing`,
    { skip: skip || false, timeout: 600000 }, async () => {
      const hold = moment === 'between the two renames';
      let ed = null;
      let seed = null;
      try {
        const holdFile = path.join('/tmp', `quorlin-hold-${process.pid}-${Date.now()}`);
        ed = await startWithDemo(hold ? { QUORLIN_TEST_IMPORT_HOLD: holdFile } : {});
        const desk = desktop(display);
        const projects = projectsOf(ed);
        const old = tree(projects);
        const zip = path.join(ed.tmp.root, 'Demo.pqui');
        if (hold) makeZip(zip, [['Demo.qui', JSON.stringify({ version: 2, elements: [] })], ['Demo/images/new.png', 'new']]);
        else manyEntriesZip(zip, 'Demo', 90000, 16);
        await importThroughDialogs(desk, ed.session, zip, { replace: true });
        if (hold) {
          await until('the import to stop between the renames', () => fs.existsSync(holdFile), { timeoutMs: 60000 });
          fs.rmSync(holdFile);
          assert.equal(fs.existsSync(path.join(projects, 'Demo')), false, 'the old project is moved aside');
        } else {
          const work = () => fs.readdirSync(projects).find((n) => n.startsWith('.quorlin-import-'));
          await until('files in the work folder', () => work() &&
            fs.readdirSync(path.join(projects, work()), { recursive: true }).length > 100, { timeoutMs: 60000, everyMs: 5 });
        }
        process.kill(editorPid(ed), 'SIGKILL');
        assert.ok(fs.readdirSync(projects).some((n) => n.startsWith('.quorlin-')), 'the crash left a hidden folder');
        seed = path.join('/tmp', `quorlin-seed-${process.pid}-${Date.now()}`);
        fs.cpSync(projects, seed, { recursive: true });
        await ed.stop().catch(() => {});
        ed = null;

        ed = await startWithDemo({}, seed);
        const after = tree(projectsOf(ed));
        assert.deepEqual(Object.keys(after).filter((n) => n.includes('.quorlin-')), []);
        assert.deepEqual(after, old, 'the old project is back as it was');
        // And it opens.
        await ed.session.executeScript('_qlSendToHost("load_project", "Demo"); return true;');
        await ed.waitFor('currentProjectName === "Demo" && elements.some((e) => e.id === "old")', { timeoutMs: 20000 });
      } finally {
        if (seed) fs.rmSync(seed, { recursive: true, force: true });
        await ed?.stop().catch(() => {});
      }
    });
}

test('a document the editor would not open replaces nothing; skipped entries are told',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await startWithDemo();
    const desk = desktop(display);
    try {
      const projects = projectsOf(ed);
      const before = tree(projects);
      const nested = '{"a":'.repeat(100000) + '1' + '}'.repeat(100000);
      // Ids the page reads as one: its text of each ("[object Object]" for any object, "1" for 1 and [1]).
      const withIds = (...ids) => JSON.stringify({ version: 2, elements: ids.map((id) => ({ id, type: 'text', parentId: null })) });
      for (const [document, key, id = ''] of [[JSON.stringify({ version: 999, elements: [] }), 'project.errorVersion'],
        [nested, 'project.errorNesting'],
        [withIds({ a: 1 }, { b: 2 }), 'project.errorIds', '[object Object]'],
        [withIds(1, '1'), 'project.errorIds', '1'],
        [withIds([1], '1'), 'project.errorIds', '1']]) {
        const zip = path.join(ed.tmp.root, 'Demo.pqui');
        makeZip(zip, [['Demo.qui', document], ['Demo/images/new.png', 'new']]);
        const rec = await startRecorder(ed.session);
        await importThroughDialogs(desk, ed.session, zip, { replace: true, press: () => clickOn(ed, display, '#btn-import-zip') });
        const expected = await ed.session.executeScript(
          'return t("toast.zipImportError", { msg: t(arguments[0], { id: arguments[1] }) });', [key, id]);
        await ed.waitFor(`window._zipRec.notices.some(([, name, text]) => name === "showToast" && text === ${JSON.stringify(expected)})`,
          { timeoutMs: 30000 });
        await rec.stop();
        assert.deepEqual(tree(projects), before, `${key} ${id}: Demo and its picture are kept`);
        assert.equal(await ed.session.executeScript('return currentProjectName;'), '');
      }

      const zip = path.join(ed.tmp.root, 'Fresh.pqui');
      makeZip(zip, [['Fresh.qui', DOC], ['../escape.txt', 'x'], ['/abs.txt', 'x'], ['Fresh/ok.txt', 'ok']]);
      await importThroughDialogs(desk, ed.session, zip);
      await ed.waitFor('currentProjectName === "Fresh"', { timeoutMs: 30000 });
      const told = await ed.session.executeScript('return t("toast.zipImportSkipped", { count: "2" });');
      await ed.waitFor(`[...document.querySelectorAll(".ql-toast")].some((n) => n.textContent.includes(${JSON.stringify(told)}))`,
        { timeoutMs: 10000 });
      assert.equal(fs.readFileSync(path.join(projects, 'Fresh', 'ok.txt'), 'utf8'), 'ok');
      assert.equal(fs.readFileSync(path.join(projects, 'Fresh.qui'), 'utf8'), DOC);
      assert.equal(fs.readFileSync(path.join(projects, 'Fresh', 'Fresh.qui'), 'utf8'), DOC);
      desk.screenshot('zip-import-skipped.png');
    } finally {
      await ed.stop();
    }
  });
