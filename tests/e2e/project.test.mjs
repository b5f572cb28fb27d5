// Projects with the real host and page under a virtual display: a new project is created, designed,
// saved, closed and opened again through the project picker with the same design; and a host killed
// while it receives a large save leaves either the old or the new document, never a broken one; one
// killed while a standalone program is uploaded beside the user's files leaves nothing there after
// the next start.
// The host's own dialog for the new project's name is skipped: the page continues from its answer.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { readPng } from '../tools/png.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { artifacts, editorPid, missingTools, sleep, startEditor, until } from './editor.mjs';

const skip = missingTools();
let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

const projectDocument = (ed, name) => path.join(ed.tmp.documents, 'Quorlin', name, `${name}.qui`);
const designState = (ed) => ed.session.executeScript('return JSON.stringify(buildProjectDocument());');

async function startReady() {
  const ed = await startEditor({ display });
  await ed.waitFor('window._canvasReady && window._welcomeShown && typeof _doNewWithName === "function"');
  await ed.session.executeScript('_dismissWelcomeModal(); return true;');
  return ed;
}

async function newProject(ed, name) {
  const check = await ed.session.executeScript(
    'return _qlAskHost("_checkNewResultPromise", "check_new", arguments[0], 20000);', [name]);
  assert.deepEqual(check, { answered: true, value: { name, exists: false } });
  assert.equal(await ed.session.executeScript('return _doNewWithName(arguments[0]);', [name]), true);
}

// The process this test started: the one whose environment names this run's exit file.
test('new project, add elements, save, close, reopen through the picker: the same design',
  { skip: skip || false, timeout: 600000 }, async () => {
    // GTK's default, animations on: the page is not asked for less motion.
    const ed = await startEditor({ display, reducedMotion: false });
    // New and Load glow at start, New again whenever no project is open; neither beside an open project. Under
    // the welcome dialog their glow waits, and it plays once the dialog is gone.
    const glowing = () => ed.session.executeScript('return [...document.querySelectorAll(".wb-btn-glow")].map((b) => b.id);');
    const glows = () => ed.session.executeScript(`return document.getAnimations()
      .filter((a) => a.animationName === 'ql-glow').map((a) => a.effect.target.id + ' ' + a.playState);`);
    try {
      // The welcome dialog as the user sees it (it opens once the canvas is shown).
      await ed.waitFor('!document.getElementById("welcome-modal").hidden && typeof _doNewWithName === "function"');
      assert.deepEqual(await glows(), ['btn-new-project paused', 'btn-load-project paused'], 'under the welcome dialog');
      await ed.session.executeScript('_dismissWelcomeModal(); return true;');
      assert.deepEqual(await glows(), ['btn-new-project running', 'btn-load-project running'], 'once it is gone');
      assert.deepEqual(await glowing(), ['btn-new-project', 'btn-load-project'], 'at start');
      await newProject(ed, 'Round trip');
      assert.deepEqual(await glowing(), [], 'with a new project');
      assert.ok(fs.existsSync(projectDocument(ed, 'Round trip')), 'the first document is on disk');
      await ed.session.executeScript(`
        saveHistoryState();
        const box = createElement('container');
        createElement('button', box.id);
        createElement('heading');
        _qlSetCanvas('padding', 'p-6');
        renderCanvas();
        return true;`);
      assert.equal(await ed.session.executeScript('return _isDirty;'), true);
      assert.equal(await ed.session.executeScript('return saveProject();'), true);
      assert.equal(await ed.session.executeScript('return _isDirty;'), false);
      // The thumbnail follows once the editor is idle, painted from the design in the real web view.
      const thumbnail = path.join(ed.tmp.documents, 'Quorlin', 'Round trip', '.thumbnail.png');
      await until('the thumbnail to be written', () => fs.existsSync(thumbnail), { timeoutMs: 30000 });
      await until('the thumbnail to be whole', () => !ed.session || fs.statSync(thumbnail).size > 0);
      const picture = readPng(fs.readFileSync(thumbnail));
      const colours = new Set();
      for (let y = 0; y < picture.height; y += 2) for (let x = 0; x < picture.width; x += 2) colours.add(picture.pixel(x, y).join());
      assert.ok(colours.size > 10, `the thumbnail shows the design, not a flat picture (${colours.size} colours)`);
      fs.mkdirSync(artifacts, { recursive: true });
      fs.copyFileSync(thumbnail, path.join(artifacts, 'project-thumbnail.png'));
      const design = await designState(ed);
      assert.deepEqual(JSON.parse(fs.readFileSync(projectDocument(ed, 'Round trip'), 'utf8')), JSON.parse(design));
      assert.equal(JSON.parse(design).elements.length, 3);

      await ed.session.executeScript('closeProject(); return true;');
      assert.equal(await ed.session.executeScript('return elements.length + ":" + currentProjectName;'), '0:');
      assert.deepEqual(await glowing(), ['btn-new-project'], 'with the project closed');

      await ed.session.executeScript('openProject(); return true;');
      await ed.waitFor('document.querySelector(\'#_pb_picker_modal ._proj-item[data-project="Round trip"]\')');
      await ed.session.executeScript(
        'document.querySelector(\'._proj-item[data-project="Round trip"] .ql-picker-open\').click(); return true;');
      await ed.waitFor('!document.getElementById("_pb_picker_modal") && currentProjectName === "Round trip" && !_isDirty');
      assert.deepEqual(await glowing(), [], 'with the project opened again');
      const reopened = JSON.parse(await designState(ed));
      for (const key of Object.keys(JSON.parse(design))) {
        assert.deepEqual(reopened[key], JSON.parse(design)[key], key);
      }
      assert.equal(await ed.session.executeScript('return document.querySelectorAll("#canvas-content [id^=wrap-]").length;'), 3);
    } finally {
      await ed.stop();
    }
  });

test('a project named with "|" gets its thumbnail, which the picker is served', { skip: skip || false, timeout: 600000 }, async () => {
  const name = 'Before | after (1)';
  const ed = await startReady();
  try {
    await newProject(ed, name);
    await ed.session.executeScript(`saveHistoryState();
      Object.assign(createElement('container'), { bgColor: '#e11d48', height: '200px' });
      renderCanvas();
      return saveProject();`);
    const thumbnail = path.join(ed.tmp.documents, 'Quorlin', name, '.thumbnail.png');
    await until('the thumbnail to be written', () => fs.existsSync(thumbnail) && fs.statSync(thumbnail).size > 0, { timeoutMs: 30000 });
    assert.ok(readPng(fs.readFileSync(thumbnail)).width > 0);
    // The picker asks for it by the encoded name.
    const served = await ed.session.executeScript(`return _qlHostFetch(_qlRoute('thumb/', arguments[0]))
      .then((r) => r.arrayBuffer().then((b) => [r.status, b.byteLength]));`, [name]);
    assert.deepEqual(served, [200, fs.statSync(thumbnail).size]);
  } finally {
    await ed.stop();
  }
});

test('kill -9 while a large design is being saved leaves the old or the new document, never a broken one',
  { skip: skip || false, timeout: 600000 }, async (t) => {
    const ed = await startReady();
    let killed = false;
    try {
      await newProject(ed, 'Big');
      // Three hundred elements take a while to create on a machine that other programs load.
      await ed.session.executeScript(`
        saveHistoryState();
        for (let i = 0; i < 300; i++) createElement('text');
        return saveProject();`, [], { timeoutMs: 180000 });
      const file = projectDocument(ed, 'Big');
      const folder = path.dirname(file);
      const uploading = () => fs.readdirSync(folder).some((n) => n.startsWith('.ql-upload-'));
      // A save puts a new file in the document's place: another inode, size or time says it ended.
      const stamp = () => { const st = fs.statSync(file); return `${st.ino} ${st.size} ${st.mtimeMs}`; };
      let oldText = fs.readFileSync(file, 'utf8');
      let oldStamp = stamp();
      let counts = { old: 300, new: 20300 };
      // About 40 MB of text: the body takes a while to arrive and be written.
      await ed.session.executeScript(`
        const filler = 'x'.repeat(2000);
        for (let i = 0; i < 20000; i++) elements.push({ id: 'big' + i, type: 'text', parentId: null, text: filler });
        _setDirty();
        window._bigSave = saveProject();
        return true;`);
      // On a loaded machine the page may take minutes to write its text out, and the upload may then end
      // between two looks at the folder: the design is changed and saved again until one is caught.
      for (let attempt = 1; ; attempt++) {
        await until('the upload to start or the save to end',
          () => uploading() || stamp() !== oldStamp, { timeoutMs: 480000, everyMs: 5 });
        if (uploading()) break;
        assert.ok(attempt < 5, 'an upload is seen in five saves');
        oldText = fs.readFileSync(file, 'utf8');
        oldStamp = stamp();
        counts = { old: counts.new, new: counts.new + 1 };
        await ed.session.executeScript(`
          elements.push({ id: 'again' + arguments[0], type: 'text', parentId: null, text: 'again' });
          _setDirty();
          window._bigSave = saveProject();
          return true;`, [attempt]);
      }
      await sleep(20);   // the kill lands a moment into the upload: the moment is what this case is about
      const pid = editorPid(ed);
      assert.ok(pid, 'the editor process is found');
      process.kill(pid, 'SIGKILL');
      killed = true;
      const text = fs.readFileSync(file, 'utf8');
      const doc = JSON.parse(text);
      const which = text === oldText ? 'old' : 'new';
      assert.equal(doc.version, 2);
      assert.equal(doc.elements.length, counts[which]);
      t.diagnostic(`the ${which} document is on disk`);
    } finally {
      await ed.stop().catch(() => {});
      if (!killed) console.warn('the editor was not killed');
    }
  });

test('what an upload cut short by a crash left behind is gone at the next start, and never listed',
  { skip: skip || false, timeout: 600000 }, async () => {
    let project;
    const ed = await startEditor({
      display,
      before({ tmp }) {
        project = path.join(tmp.documents, 'Quorlin', 'Crashed');
        fs.mkdirSync(path.join(project, 'images'), { recursive: true });
        fs.writeFileSync(path.join(project, 'Crashed.qui'), JSON.stringify({ version: 2, elements: [] }));
        fs.writeFileSync(path.join(project, 'images', 'photo.png'), 'PNG');
        fs.writeFileSync(path.join(project, '.ql-upload-a1b2c3.qltmp'), 'x'.repeat(100000));
        fs.writeFileSync(path.join(project, 'images', '.ql-upload-d4e5f6.qltmp'), 'half a picture');
      },
    });
    try {
      await ed.waitFor('window._canvasReady');
      const left = fs.readdirSync(project, { recursive: true }).filter((n) => n.includes('.ql-upload-'));
      assert.deepEqual(left, []);
      assert.equal(fs.readFileSync(path.join(project, 'images', 'photo.png'), 'utf8'), 'PNG');
      assert.ok(fs.existsSync(path.join(project, 'Crashed.qui')));
    } finally {
      await ed.stop();
    }
  });

test('kill -9 while a standalone program is uploaded to a folder of the user: the next start removes what the upload left',
  { skip: skip || false, timeout: 600000 }, async () => {
    const data = fs.mkdtempSync(path.join(os.tmpdir(), 'quorlin-e2e-data-'));
    const desktop = fs.mkdtempSync(path.join(os.tmpdir(), 'quorlin-e2e-desktop-'));
    const shareData = ({ env }) => { env.XDG_DATA_HOME = data; };
    const leftovers = () => fs.readdirSync(desktop).filter((n) => n.startsWith('.ql-upload-'));
    fs.writeFileSync(path.join(desktop, 'notes.txt'), 'the user\'s own file');
    let socket;
    try {
      const ed = await startEditor({ display, before: shareData });
      try {
        await ed.waitFor('window._canvasReady');
        const token = await ed.session.executeScript('return window._qlHostToken;');
        // An 8 MiB program whose body stops after its first MiB, as a build the host is killed in.
        const MiB = 1 << 20;
        socket = net.connect({ port: ed.port, host: '127.0.0.1' });
        socket.on('error', () => {});
        await new Promise((resolve, reject) => socket.once('connect', resolve).once('error', reject));
        const target = encodeURIComponent(path.join(desktop, 'My App'));
        socket.write(`POST /saveexe?path=${target} HTTP/1.1\r\nHost: 127.0.0.1:${ed.port}\r\nX-Quorlin-Token: ${token}\r\n` +
          `Content-Type: application/octet-stream\r\nContent-Length: ${8 * MiB}\r\n\r\n`);
        socket.write(Buffer.alloc(MiB, 0x50));
        await until('the upload to be written', () => {
          const [name] = leftovers();
          return name && fs.statSync(path.join(desktop, name)).size === MiB;
        }, { timeoutMs: 30000 });
        const pid = editorPid(ed);
        assert.ok(pid, 'the editor process is found');
        process.kill(pid, 'SIGKILL');
        await until('the editor to be gone', () => !fs.existsSync(`/proc/${pid}`) ||
          /^State:\s+Z/m.test(fs.readFileSync(`/proc/${pid}/status`, 'utf8')));
        const [left] = leftovers();
        assert.ok(left, 'the crash left the upload behind');
        assert.equal(fs.statSync(path.join(desktop, left)).mode & 0o777, 0o600, 'and it is no program anyone can start');
      } finally {
        socket?.destroy();
        await ed.stop().catch(() => {});
      }

      const again = await startEditor({ display, before: shareData });
      try {
        await again.waitFor('window._canvasReady');
        assert.deepEqual(leftovers(), []);
        assert.deepEqual(fs.readdirSync(desktop), ['notes.txt']);
      } finally {
        await again.stop();
      }
    } finally {
      fs.rmSync(data, { recursive: true, force: true });
      fs.rmSync(desktop, { recursive: true, force: true });
    }
  });
