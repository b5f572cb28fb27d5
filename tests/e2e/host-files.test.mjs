// The host and the user's files under a virtual display, through the real dialogs: a chosen file whose
// name is not UTF-8 text is named as such instead of coming back as a path that names no file; the
// standalone program's save dialog opens in the open project's folder. On a screen smaller than the
// editor's first size (1280 x 720, 1024 x 768), the window opens whole and in sight, also when its stored
// place no longer fits.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startXvfb } from '../tools/xvfb.mjs';
import { desktop } from './desktop.mjs';
import { missingTools, startEditor, until } from './editor.mjs';

const skip = missingTools();
let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

async function startReady() {
  const ed = await startEditor({ display });
  await ed.waitFor('window._canvasReady && window._welcomeShown && typeof _doNewWithName === "function"');
  await ed.session.executeScript('_dismissWelcomeModal(); return true;');
  return ed;
}

test('the dialogs: a file name that is not UTF-8 gets a clear error, the standalone program is offered the project folder',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await startReady();
    const s = ed.session;
    const { answerDialog } = desktop(display);
    try {
      assert.equal(await s.executeScript('return _doNewWithName("Dialogs");'), true);

      // Browse for the standalone program's path: a bare name typed in the dialog lands in the project's folder.
      await s.executeScript('window._chosen = null; _browseStandaloneExePath().then((p) => { window._chosen = p; }); return true;');
      await answerDialog('Save the standalone application', [['key', 'ctrl+a'], ['paste', 'Program'], ['key', 'Return']],
        'host-files-standalone-dialog.png');
      const chosen = await ed.waitFor('window._chosen');
      assert.equal(chosen, path.join(ed.tmp.documents, 'Quorlin', 'Dialogs', 'Program'));

      // A page's open dialog on a folder whose only file is named in Latin-1: chosen from the list.
      const folder = path.join(ed.tmp.root, 'latin1');
      fs.mkdirSync(folder);
      fs.writeFileSync(Buffer.concat([Buffer.from(`${folder}/caf`), Buffer.from([0xe9]), Buffer.from('.txt')]), 'hello');
      await s.executeScript(`window._answers = {}; window._qlNativeCallback = (id, r) => { window._answers[id] = r; };
        window.pb_event({ id: '_native', type: 'native_open_file_dialog',
          value: JSON.stringify({ cbId: 'cb_1_a', data: JSON.stringify({ defaultName: arguments[0] + '/' }) }) });
        return true;`, [folder]);
      await answerDialog('Open file', [['key', 'Down'], ['key', 'Return']], 'host-files-latin1-dialog.png');
      // (As text: WebDriver would take an object with an "error" member for its own error.)
      const answer = JSON.parse(await ed.waitFor('window._answers.cb_1_a && JSON.stringify(window._answers.cb_1_a)'));
      assert.equal(answer.data, undefined, `no path that names no file: ${JSON.stringify(answer)}`);
      assert.match(answer.error, /not UTF-8 text.*caf\uFFFD\.txt.*rename the file/);
    } finally {
      await ed.stop();
    }
  });

// The main window's outer frame as the X server has it, once it is shown.
function mainWindow(screen) {
  const out = spawnSync('xwininfo', ['-name', 'Quorlin'], { env: { ...process.env, DISPLAY: screen.display }, encoding: 'utf8' });
  if (!/Map State:\s+IsViewable/.test(out.stdout ?? '')) return null;
  const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(out.stdout)[1]);
  return { x: number('Absolute upper-left X'), y: number('Absolute upper-left Y'), width: number('Width'), height: number('Height') };
}

test('on a 1280 x 720 and a 1024 x 768 screen the first window fits, and a stored one that no longer fits is brought inside',
  { skip: skip || false, timeout: 600000 }, async () => {
    for (const [width, height] of [[1280, 720], [1024, 768]]) {
      const small = await startXvfb({ screen: `${width}x${height}x24` });
      try {
        for (const stored of [null, '"x":600,"y":400,"w":1600,"h":1000,"zoom":1.00}']) {
          const ed = await startEditor({
            display: small,
            before({ settingsPath }) {
              if (!stored) return;
              fs.mkdirSync(path.dirname(settingsPath), { recursive: true });
              fs.writeFileSync(settingsPath, stored + '\n');
            },
          });
          try {
            const frame = await until('the main window', () => mainWindow(small), { timeoutMs: 30000 });
            const what = `${stored ? 'stored' : 'first'} window on ${width} x ${height}: ${JSON.stringify(frame)}`;
            assert.ok(frame.x >= 0 && frame.y >= 0 && frame.x + frame.width <= width && frame.y + frame.height <= height,
              `inside the screen: ${what}`);
            assert.ok(frame.width >= width - 280 && frame.height >= height - 120, `and as large as fits: ${what}`);
          } finally {
            await ed.stop();
          }
        }
      } finally {
        await small.stop();
      }
    }
  });
