// The export dialog as a quick user drives it with the real X pointer and keys, and what it says when the
// export cannot be written: a folder path typed into the Executable dialog's "Save in" field and Save
// pressed at once builds the program into the whole typed folder (keys still on their way when the press
// came reach the field), and the notice names where the program went; a Web export into a project folder
// that cannot be written (made immutable) says so in words that name the folder and the file, never in
// numbers, and nothing is said to be saved.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startXvfb } from '../tools/xvfb.mjs';
import { x11Input } from '../tools/x11-input.mjs';
import { clickOn, missingTools, pressablePoint, startEditor, until } from './editor.mjs';

const skip = missingTools();
const PROJECT = 'Quick one';
let display;
let ed;
before(async () => {
  if (skip) return;
  display = await startXvfb();
  ed = await startEditor({ display });
  await ed.waitFor('window._canvasReady === true && window._welcomeShown && typeof _doNewWithName === "function"', { timeoutMs: 30000 });
  await ed.session.executeScript(`_dismissWelcomeModal();
    for (const id of ['welcome-modal', 'splash-overlay']) document.getElementById(id).hidden = true;
    return true;`);
  assert.equal((await ed.session.executeScript('return _qlAskHost("_checkNewResultPromise", "check_new", arguments[0], 20000);', [PROJECT])).answered, true);
  assert.equal(await ed.session.executeScript('return _doNewWithName(arguments[0]);', [PROJECT]), true);
  await ed.waitFor('window._qlLaterLoaded');
  await clickOn(ed, display, '#toolbox [data-ql-type="button"]');
  await ed.waitFor('elements.length === 1');
  // Every notice the page shows, in order, as its text.
  await ed.session.executeScript(`window.__notices = []; const show = window.showToast;
    window.showToast = function (text, kind) { window.__notices.push(kind + ': ' + text); return show.apply(this, arguments); };
    return true;`);
});
after(async () => {
  await ed?.stop();
  await display?.stop();
});

// The next notice of one of `kinds` the page shows.
const nextNotice = (kinds) => until('a notice', () => ed.session.executeScript(
  'const i = window.__notices.findIndex((n) => arguments[0].some((k) => n.startsWith(k + ": "))); return i < 0 ? null : window.__notices.splice(0, i + 1).pop();',
  [kinds]));

test('a folder typed into the Executable dialog and saved at once gets the program, and the notice says where', { skip: skip || false, timeout: 600000 }, async () => {
  for (const n of [1, 2, 3]) {
    const folder = path.join(ed.tmp.root, `exe out ${n}`);
    fs.mkdirSync(folder);
    const before = new Set(execFileSync('find', [ed.tmp.root, '-type', 'f'], { encoding: 'utf8' }).split('\n'));
    await clickOn(ed, display, '#btn-export-standalone');
    await ed.waitFor('!document.getElementById("export-modal").hidden && !document.getElementById("standalone-path-row").hidden');
    const save = await pressablePoint(ed, display, '#btn-download');
    await clickOn(ed, display, '#standalone-path-input');
    await ed.waitFor('document.activeElement.id === "standalone-path-input"');
    // As a quick user: select what the field holds, type the folder, press Save straight after.
    x11Input(display, ['key', 'ctrl+a']);
    x11Input(display, ['type', folder + '/']);
    x11Input(display, ['move', String(save[0]), String(save[1])]);
    x11Input(display, ['button', '1', 'click']);
    const notice = await nextNotice(['success', 'error']);
    const program = path.join(folder, PROJECT);
    const written = execFileSync('find', [ed.tmp.root, '-type', 'f', '-perm', '-u+x'], { encoding: 'utf8' })
      .split('\n').filter((f) => f && !before.has(f));
    assert.deepEqual(written, [program], `try ${n}: the program is written into the typed folder, nowhere else (${notice})`);
    assert.equal(notice, `success: Standalone application "${PROJECT}" saved to ${program}`, `try ${n}: the notice names where the program went`);
  }
});

test('a Web export into a folder that cannot be written says why, naming the folder and the file', { skip: skip || false, timeout: 600000 }, async () => {
  const folder = path.join(ed.tmp.documents, 'Quorlin', PROJECT);
  assert.equal(await ed.session.executeScript('return saveProject({ silent: true });'), true);
  await nextNotice(['success']);
  execFileSync('chattr', ['+i', folder]);
  try {
    await clickOn(ed, display, '#btn-export-webapp');
    await ed.waitFor('!document.getElementById("export-modal").hidden && document.getElementById("export-code").value.startsWith("<!DOCTYPE html>")');
    await clickOn(ed, display, '#btn-download');
    const notice = await nextNotice(['success', 'error']);
    assert.equal(notice, `error: The export could not be saved: The project folder "${PROJECT}" cannot be written, so "${PROJECT}.html" was not saved; `
      + 'the folder may be read-only or locked.');
    assert.equal(fs.existsSync(path.join(folder, `${PROJECT}.html`)), false);
    assert.equal(await ed.session.executeScript('return document.getElementById("export-modal").hidden'), false, 'the dialog stays open');
  } finally {
    execFileSync('chattr', ['-i', folder]);
  }
});
