// The real editor host under a virtual display: start, page, bridge, second start, ports, close; a
// project file given to a second start opens in the running editor, asked about unsaved changes first;
// one the editor refuses, at the first start or a second, leaves the host on what it had open.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { desktop } from './desktop.mjs';
import {
  appBinary, artifacts, buildDir, clickOn, firstFreePortFrom, holdPort, missingTools, pressCloseButton, repo, softwareGl, startEditor,
  until, WATCH_TOASTS,
} from './editor.mjs';

const skip = missingTools();
let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

const projectVersion = fs.readFileSync(path.join(repo, 'CMakeLists.txt'), 'utf8').match(/project\(quorlin VERSION ([\d.]+)/)[1];

// A German locale writes numbers with a decimal comma; the host must not.
function commaLocaleEnv(root) {
  const dir = path.join(root, 'locale');
  const made = spawnSync('localedef', ['-i', 'de_DE', '-f', 'UTF-8', path.join(dir, 'de_DE.UTF-8')], { stdio: 'ignore' });
  return made.status === 0 || fs.existsSync(path.join(dir, 'de_DE.UTF-8')) ? { LOCPATH: dir, LC_ALL: 'de_DE.UTF-8' } : null;
}

function windowViewable(title) {
  const out = spawnSync('xwininfo', ['-name', title], { env: { ...process.env, DISPLAY: display.display }, encoding: 'utf8' });
  return /Map State:\s+IsViewable/.test(out.stdout ?? '');
}

test('the editor starts, serves its page, shows its window on page_ready and closes only when the page confirms',
  { skip: skip || false, timeout: 600000 }, async () => {
    let locale = null;
    const ed = await startEditor({
      display,
      async before({ tmp, settingsPath, env }) {
        locale = commaLocaleEnv(tmp.root);
        if (locale) Object.assign(env, locale);
        fs.mkdirSync(path.dirname(settingsPath), { recursive: true });
        fs.writeFileSync(settingsPath,
          `"x":30,"y":40,"w":1000,"h":700,"zoom":1.25,"projectsFolder":"${tmp.documents}/Elsewhere/"}\n`);
      },
    });
    try {
      const versionText = 'document.getElementById("quorlin-version").textContent';
      assert.equal(await ed.waitFor(versionText), `${projectVersion} (build 1646)`);
      await until('the main window to be shown', () => windowViewable('Quorlin'));
      // The real web view started with the frame's own styles only and reported ready once; a design with
      // a chart, a table, a list and icons of other families then loads what it needs from the host.
      assert.equal(await ed.waitFor('window._twBlockerReady && window._canvasReady && typeof window.Chart === "undefined" ' +
        '&& typeof window.tailwind === "undefined"'), true);
      assert.equal(ed.log().match(/page_ready after/g)?.length, 1, 'one page_ready');
      // Without a GPU render node the editor's view paints without compositing layers.
      assert.equal(ed.log().includes('the editor paints without compositing layers'), softwareGl());
      await ed.session.executeScript(`
        const row = createElement('container', null);
        for (const iconClass of ['ph-fill ph-star', 'fa-solid fa-house', 'bi bi-alarm', 'icon ion-md-heart']) {
          createElement('icon', row.id).iconClass = iconClass;
        }
        createElement('chart', null); createElement('table', null);
        const list = createElement('list', null); createElement('text', list.id);
        renderCanvas();`);
      assert.equal(await ed.waitFor('_qlDesignStylesReady && !!(window.Chart && window.Sortable && window.gridjs) && ' +
        '[...document.styleSheets].filter((s) => /fontawesome|bootstrap-icons|ionicons|phosphor\\/fill/.test(s.href || "")).length === 4'), true);
      const library = await fetch(`http://127.0.0.1:${ed.port}/Internal_lib/chartjs/chart.umd.min.js`);
      assert.equal(library.headers.get('cache-control'), 'public, max-age=31536000, immutable');
      const styles = await fetch(`http://127.0.0.1:${ed.port}/editor/shell/utilities.css`);
      assert.equal(styles.status, 200);
      assert.match(await styles.text(), /tailwindcss/);
      // The zoom of the settings file reaches the page's indicator; the page's own choice reaches the host.
      await ed.waitFor('document.getElementById("zoom-value").textContent === "125%"');
      await ed.session.executeScript('setZoomFactor(1.5)');
      fs.mkdirSync(artifacts, { recursive: true });
      await ed.session.screenshot(path.join(artifacts, 'editor-started.png'));

      // The start page (the skeleton with the page's scripts inside it) comes from the program's memory,
      // byte for byte as the build made it.
      const page = await fetch(`http://127.0.0.1:${ed.port}/?t=1`);
      assert.equal(page.status, 200);
      assert.equal(await page.text(), fs.readFileSync(path.join(buildDir, 'generated', 'start-page.html'), 'utf8'));
      assert.equal(page.headers.get('access-control-allow-origin'), null);
      // So do the scripts start-up leaves for later, which the real web view has run by now.
      const later = await fetch(`http://127.0.0.1:${ed.port}/editor/shell/later-scripts.json`);
      assert.equal(later.status, 200);
      assert.equal(await later.text(), fs.readFileSync(path.join(buildDir, 'generated', 'editor', 'shell', 'later-scripts.json'), 'utf8'));
      assert.equal(await ed.waitFor('window._qlLaterLoaded && typeof openExportModal === "function" && typeof _FLOW_BUILTIN_NODE_TYPES'), 'object');

      // A second start brings this one forward and ends at once.
      const second = spawn(appBinary, [], { env: { PATH: process.env.PATH, ...ed.env }, stdio: 'ignore' });
      const code = await new Promise((resolve) => second.once('exit', resolve));
      assert.equal(code, 0);
      await until('the running editor to hear of the second start', () => ed.log().includes('another start asked'));

      // The close button only asks the page (which asks the user while something is unsaved); "Cancel"
      // keeps the editor running.
      const modalShown = '!!document.getElementById("_pb_close_modal")';
      await ed.session.executeScript('_setDirty(); return true;');
      pressCloseButton(display, 'Quorlin');
      await ed.waitFor(modalShown);
      // Clicked from the page: WebKit's driver places pointer clicks without the page zoom set here.
      await ed.session.executeScript('document.getElementById("_pb_close_cancel").click()');
      assert.equal(await ed.session.executeScript(`return ${modalShown}`), false);
      // The host answers a question asked after the Cancel: it has handled what the Cancel told it.
      assert.equal((await ed.session.executeScript('return _qlAskHost("_checkNewResultPromise", "check_new", "After cancel", 20000);')).answered, true);
      assert.ok(windowViewable('Quorlin'), 'the editor is still open after Cancel');

      pressCloseButton(display, 'Quorlin');
      await ed.waitFor(modalShown);
      // The editor ends while the driver waits for the script's answer.
      await ed.session.executeScript('document.getElementById("_pb_close_confirm").click()').catch(() => {});
      assert.equal(await ed.exitCode().catch((e) => { throw new Error(`${e.message}\nhost log:\n${ed.log()}`); }), 0);

      const settings = fs.readFileSync(ed.settingsPath, 'utf8');
      assert.match(settings, /^"x":-?\d+,"y":-?\d+,"w":1000,"h":700,"zoom":1\.50,"projectsFolder":"[^"]+\/Elsewhere\/"}/);
      assert.ok(!settings.includes('1,5'));
      assert.ok(ed.log().includes('server stopped'), 'the server thread was stopped before the end');
      if (!locale) test.diagnostic?.('no German locale could be built here: the decimal-point check ran in the C locale');
    } finally {
      await ed.stop();
    }
  });

test('a busy first port gives the next one, and a project named on the command line opens once the page is ready',
  { skip: skip || false, timeout: 600000 }, async () => {
    // Other programs (other editors among them) may take and free ports of the range meanwhile: the
    // editor is only known to pass the one held here.
    const busy = await firstFreePortFrom(56789);
    const holder = await holdPort(busy);
    const document = { version: 2, elements: [], note: "it's \"quoted\"\nand ünïcødé" };
    const inbox = fs.mkdtempSync(path.join(os.tmpdir(), 'quorlin-e2e-in-'));
    const file = path.join(inbox, 'My Project.QUI');
    fs.writeFileSync(file, JSON.stringify(document));
    let ed;
    try {
      ed = await startEditor({ display, args: [file] });
      assert.notEqual(ed.port, busy, 'the held port is passed');
      assert.ok(ed.port >= 56789 && ed.port <= 57099, `a port of the editor's range: ${ed.port}`);
      const opened = await ed.waitFor('window._cliProjectName && {name: window._cliProjectName, document: window._cliProjectJson}');
      assert.equal(opened.name, 'My Project');
      assert.deepEqual(opened.document, document);
      // A project handed over from the command line keeps the welcome dialog away.
      await ed.waitFor('window._splashGone', { timeoutMs: 10000 });
      assert.equal(await ed.session.executeScript('return document.getElementById("welcome-modal").hidden'), true);
      const copied = path.join(ed.tmp.documents, 'Quorlin', 'My Project', 'My Project.qui');
      assert.equal(fs.readFileSync(copied, 'utf8'), JSON.stringify(document));
    } finally {
      await ed?.stop();
      holder.close();
      fs.rmSync(inbox, { recursive: true, force: true });
    }
  });

// A second start with a project file, as a double click in a file manager makes it: the file reaches the
// running editor, which asks about its unsaved changes as before any open, then copies the file into the
// projects folder and opens it. The second start's folder is not the editor's: a relative name still works.
test('a project file given to a second start opens in the running editor, after the question about unsaved changes',
  { skip: skip || false, timeout: 600000 }, async () => {
    const inbox = fs.mkdtempSync(path.join(os.tmpdir(), 'quorlin-e2e-in-'));
    const documentOf = (id) => ({ version: 2, elements: [{ id, type: 'text', parentId: null, text: id }] });
    fs.writeFileSync(path.join(inbox, 'From files ü.qui'), JSON.stringify(documentOf('txt_fromfile')));
    fs.writeFileSync(path.join(inbox, 'Next one.qui'), JSON.stringify(documentOf('txt_next')));
    const ed = await startEditor({ display });
    const run = (code) => ed.session.executeScript(code);
    const x11 = (...args) => x11Input(display, args.map(String));
    const secondStart = async (file) => {
      const second = spawn(appBinary, [file], { cwd: inbox, env: { PATH: process.env.PATH, ...ed.env }, stdio: 'ignore' });
      assert.equal(await new Promise((resolve) => second.once('exit', resolve)), 0);
    };
    const copied = (name) => path.join(ed.tmp.documents, 'Quorlin', name, `${name}.qui`);
    try {
      await ed.waitFor('window._splashGone && window._canvasReady && typeof _doNewWithName === "function"', { timeoutMs: 60000 });
      await run('return I18n.setLang("en").then(() => true)');
      if (await run('return !document.getElementById("welcome-modal").hidden')) {
        x11('key', 'Escape');
        await ed.waitFor('document.getElementById("welcome-modal").hidden');
      }
      // A project with an unsaved change, made as a user makes it.
      await clickOn(ed, display, '#btn-new-project');
      await desktop(display).answerDialog('New project', [['key', 'ctrl+a'], ['paste', 'Open one'], ['key', 'Return']]);
      await ed.waitFor('currentProjectName === "Open one" && _toolboxEnabled && !_newProjectRunning', { timeoutMs: 30000 });
      await clickOn(ed, display, '#toolbox .ql-tool-tile[data-ql-type="text"]');
      await ed.waitFor('_isDirty && elements.length === 1');

      await secondStart('From files ü.qui');
      const question = '#confirm-load-project-modal [data-role="confirm"]';
      await ed.waitFor(`!!document.querySelector(${JSON.stringify(question)})`);
      assert.equal(fs.existsSync(copied('From files ü')), false, 'nothing is copied before the user goes on');
      assert.equal(await run('return currentProjectName'), 'Open one');
      await clickOn(ed, display, question);
      await ed.waitFor('currentProjectName === "From files ü" && elements.some((e) => e.id === "txt_fromfile") && !_isDirty');
      assert.deepEqual(JSON.parse(fs.readFileSync(copied('From files ü'), 'utf8')), documentOf('txt_fromfile'));

      // Nothing unsaved: the next file opens at once, by its full path.
      await secondStart(path.join(inbox, 'Next one.qui'));
      await ed.waitFor('currentProjectName === "Next one" && elements.some((e) => e.id === "txt_next")');
      assert.equal(await run('return !!document.getElementById("confirm-load-project-modal")'), false);
      assert.ok(fs.existsSync(copied('Next one')));
    } finally {
      await ed.stop();
      fs.rmSync(inbox, { recursive: true, force: true });
    }
  });

// A file from a newer version, given while project A is open: the editor says it cannot open it and keeps A.
// The host copied it and made it current before the page refused it; it must go back to A and take its copy
// back, or A's pictures are no longer served, its zip export is refused and a folder of the refused file stays.
// At the first start (nothing open) the same file leaves no folder either.
test('a project file the editor refuses leaves the open project served and exported, and no folder of its own',
  { skip: skip || false, timeout: 600000 }, async () => {
    const inbox = fs.mkdtempSync(path.join(os.tmpdir(), 'quorlin-e2e-in-'));
    const refused = path.join(inbox, 'B.qui');
    fs.writeFileSync(refused, JSON.stringify({ version: 999, elements: [] }));
    const picture = fs.readFileSync(path.join(buildDir, 'Images', 'placeholder255x255.png'));
    const projectsOf = (ed) => path.join(ed.tmp.documents, 'Quorlin');
    let ed = await startEditor({ display, before({ tmp }) {
      const folder = path.join(tmp.documents, 'Quorlin', 'A');
      fs.mkdirSync(path.join(folder, 'images'), { recursive: true });
      fs.writeFileSync(path.join(folder, 'images', 'pic.png'), picture);
      fs.writeFileSync(path.join(folder, 'A.qui'), JSON.stringify({ version: 2, elements: [
        { id: 'img1', type: 'image', parentId: null, src: 'images/pic.png', width: '200px', height: '200px' }] }));
    } });
    const run = (code) => ed.session.executeScript(code);
    const served = 'fetch("images/pic.png?t=" + Date.now()).then((r) => r.status)';
    try {
      await ed.waitFor('window._splashGone && window._canvasReady && typeof _doNewWithName === "function"', { timeoutMs: 60000 });
      await run('return I18n.setLang("en").then(() => true)');
      if (await run('return !document.getElementById("welcome-modal").hidden')) {
        x11Input(display, ['key', 'Escape']);
        await ed.waitFor('document.getElementById("welcome-modal").hidden');
      }
      await clickOn(ed, display, '#btn-load-project');
      const openA = '#_pb_picker_modal ._proj-item[data-project="A"] .ql-picker-open';
      await ed.waitFor(`!!document.querySelector(${JSON.stringify(openA)})`);
      await clickOn(ed, display, openA);
      await ed.waitFor('currentProjectName === "A" && !_isDirty && (document.querySelector("#canvas-content img") || {}).naturalWidth > 0',
        { timeoutMs: 30000 });
      assert.equal(await run(`return ${served}`), 200);

      await run(`${WATCH_TOASTS}; return true;`);
      const second = spawn(appBinary, [refused], { env: { PATH: process.env.PATH, ...ed.env }, stdio: 'ignore' });
      assert.equal(await new Promise((resolve) => second.once('exit', resolve)), 0);
      await ed.waitFor('window._cliProjectName === "B" && __qlToastsSeen.some((text) => /unchanged/.test(text))');
      assert.equal(await run('return currentProjectName'), 'A');

      // The zip is asked for after the refusal reached the host: the host packs A, with its picture.
      await run('__qlToastsSeen.length = 0; return true;');
      await clickOn(ed, display, '#btn-export-zip');
      const zip = path.join(ed.tmp.root, 'out', 'A.pqui');
      fs.mkdirSync(path.dirname(zip));
      await desktop(display).answerDialog('Export project', [['key', 'ctrl+a'], ['paste', zip], ['key', 'Return']])
        .catch(async (e) => { e.message += `\n  notices: ${JSON.stringify(await run('return __qlToastsSeen'))}`; throw e; });
      await until('the zip', () => fs.existsSync(zip), { timeoutMs: 20000 });
      const names = spawnSync('python3', ['-c', 'import sys, zipfile; print("\\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))', zip],
        { encoding: 'utf8' }).stdout.trim().split('\n');
      assert.ok(names.includes('A/images/pic.png'), names.join(', '));
      assert.equal(await run(`return ${served}`), 200, 'the open project\'s picture is still served');
      assert.deepEqual(fs.readdirSync(projectsOf(ed)).sort(), ['A']);
      const first = ed;
      ed = null;
      await first.stop();

      // The first start, given the same file: nothing was open, nothing is left.
      ed = await startEditor({ display, args: [refused] });
      await ed.waitFor('window._cliProjectName === "B" && window._splashGone', { timeoutMs: 60000 });
      assert.equal(await run('return currentProjectName || ""'), '');
      await until('the refused copy taken back', () => !fs.existsSync(path.join(projectsOf(ed), 'B')));
    } finally {
      await ed?.stop();
      fs.rmSync(inbox, { recursive: true, force: true });
    }
  });
