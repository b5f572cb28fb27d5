// Projects' questions and names in the real window, with the X pointer and keys: New pressed over unsaved
// changes and given up at the close question leaves nothing behind, so a later close of the project opens
// no "New project" dialog; the project's name field refuses "." and ".." with a notice that says so, and
// a rename to a taken name says that a project of that name exists; a name ending in ".fnjs" (the code
// folder of the project it names otherwise: not listed, deleted with that project) is refused by the
// name field, New and Import ZIP with a notice that says so, and nothing is made. One editor serves all.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { desktop } from './desktop.mjs';
import { clickOn, missingTools, painted, sleep, startEditor, WATCH_PAGE_ERRORS, WATCH_TOASTS } from './editor.mjs';
import { importThroughDialogs, makeZip } from './zip-import.mjs';

const skip = missingTools();
let display;
let ed;
let desk;

const x11 = (...args) => x11Input(display, args.map(String)).trim();
const run = (code, args = []) => ed.session.executeScript(code, args);
const click = (selector) => clickOn(ed, display, selector);
const projects = () => path.join(ed.tmp.documents, 'Quorlin');

before(async () => {
  if (skip) return;
  display = await startXvfb();
  ed = await startEditor({ display });
  desk = desktop(display);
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

const toasts = () => run('return window.__qlToastsSeen.slice();');

async function newProject(name) {
  await run(`return _doNewWithName(${JSON.stringify(name)});`);
  await ed.waitFor(`currentProjectName === ${JSON.stringify(name)} && _toolboxEnabled && !_isDirty`, { timeoutMs: 30000 });
}
async function addText() {
  const count = await run('return elements.length;');
  await click('#toolbox .ql-tool-tile[data-ql-type="text"]');
  await ed.waitFor(`elements.length > ${count} && _isDirty`);
}

test('New given up at the close question leaves no New behind: a later close opens no "New project" dialog',
  { skip: skip || false, timeout: 600000 }, async () => {
    for (const giveUp of ['cancel', 'Escape']) {
      await newProject(`Alpha ${giveUp}`);
      await addText();
      await click('#btn-new-project');
      await ed.waitFor('document.getElementById("confirm-close-project-modal")');
      if (giveUp === 'cancel') await click('#confirm-close-project-modal [data-role=cancel]');
      else x11('key', 'Escape');
      await ed.waitFor(`!document.getElementById("confirm-close-project-modal") && currentProjectName === "Alpha ${giveUp}"`);
      await click('#btn-close-project');
      await ed.waitFor('document.getElementById("confirm-close-project-modal")');
      await click('#confirm-close-project-modal [data-role=confirm]');
      await ed.waitFor('currentProjectName === "" && !_toolboxEnabled');
      // A dialog the host opens shows within a moment of the close; none may come.
      await painted(ed);
      await sleep(1500);
      assert.ok(!desk.windowTitles().includes('New project'), `${giveUp}: no New project dialog`);
      assert.equal(await run('return _newProjectRunning;'), false, giveUp);
    }
    assert.deepEqual(await run('return window.__qlPageErrors;'), []);
  });

test('the project name field refuses ".", ".." and a name ending in ".fnjs" and says why; a taken name is said to be taken',
  { skip: skip || false, timeout: 600000 }, async () => {
    await newProject('Other');
    await newProject('Named');
    const rename = async (name) => {
      const seen = (await toasts()).length;
      await click('#input-filename');
      await ed.waitFor('document.activeElement === document.getElementById("input-filename") && !document.getElementById("input-filename").readOnly');
      x11('key', 'ctrl+a');
      x11('type', name);
      await ed.waitFor(`document.getElementById('input-filename').value === ${JSON.stringify(name)}`);
      x11('key', 'Return');
      await ed.waitFor(`window.__qlToastsSeen.length > ${seen}`);
      return (await toasts()).slice(seen);
    };
    for (const name of ['.', '..']) {
      assert.deepEqual(await rename(name), ['A project cannot be named "." or "..": choose another name'], name);
      assert.equal(await run('return currentProjectName;'), 'Named');
    }
    assert.deepEqual(await rename('Other.fnjs'),
      ['"Other.fnjs" cannot name a project: a name ending in ".fnjs" is kept for the code folder of a project. Choose another name']);
    assert.equal(await run('return currentProjectName;'), 'Named');
    const said = await rename('Other');
    assert.ok(said.some((t) => t.includes('a project of that name exists already')), said.join(' / '));
    assert.equal(await run('return currentProjectName;'), 'Named');
    assert.ok(fs.existsSync(path.join(projects(), 'Named', 'Named.qui')) && fs.existsSync(path.join(projects(), 'Other', 'Other.qui')), 'both projects stay');
    assert.deepEqual(await run('return window.__qlPageErrors;'), []);
  });

// Every path below the projects folder.
const listing = () => fs.readdirSync(projects(), { recursive: true }).sort();

// Waits for the notice that refuses `name`, or for the project `name` opened instead; says which came.
async function refusedAsCodeFolder(name, seen) {
  const said = await run('return t("toast.projectNameCodeFolder", { name: arguments[0] });', [name]);
  await ed.waitFor(`window.__qlToastsSeen.slice(${seen}).includes(${JSON.stringify(said)}) || currentProjectName === ${JSON.stringify(name)}`,
    { timeoutMs: 30000 });
  return { said, toasts: (await toasts()).slice(seen) };
}

test('New refuses a name ending in ".fnjs" and says why; nothing is made',
  { skip: skip || false, timeout: 600000 }, async () => {
    await ed.waitFor('!_isDirty && !_newProjectRunning');
    const before = listing();
    const seen = (await toasts()).length;
    await click('#btn-new-project');
    await desk.answerDialog('New project', [['key', 'ctrl+a'], ['paste', 'Demo.fnjs'], ['key', 'Return']]);
    const { said, toasts: told } = await refusedAsCodeFolder('Demo.fnjs', seen);
    assert.ok(told.includes(said), told.join(' / '));
    await ed.waitFor('!_newProjectRunning');
    assert.equal(await run('return currentProjectName;'), '');
    assert.deepEqual(listing(), before);
    assert.deepEqual(await run('return window.__qlPageErrors;'), []);
  });

test('Import ZIP refuses a project named "Keep.fnjs" and says why; nothing is written',
  { skip: skip || false, timeout: 600000 }, async () => {
    fs.mkdirSync(path.join(projects(), 'Keep'), { recursive: true });
    fs.writeFileSync(path.join(projects(), 'Keep', 'Keep.qui'), JSON.stringify({ version: 2, elements: [] }));
    const zip = path.join(ed.tmp.root, 'gift.pqui');
    makeZip(zip, [['Keep.fnjs.qui', JSON.stringify({ version: 2, elements: [{ id: 't', type: 'text', parentId: null }] })],
      ['Keep.fnjs/images/photo.png', 'picture']]);
    const before = listing();
    const seen = (await toasts()).length;
    await importThroughDialogs(desk, ed.session, zip, { press: () => click('#btn-import-zip') });
    const { said, toasts: told } = await refusedAsCodeFolder('Keep.fnjs', seen);
    assert.ok(told.includes(said), told.join(' / '));
    assert.notEqual(await run('return currentProjectName;'), 'Keep.fnjs');
    assert.deepEqual(listing(), before);
    assert.deepEqual(await run('return window.__qlPageErrors;'), []);
  });
