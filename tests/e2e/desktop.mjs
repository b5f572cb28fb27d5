// The desktop around the real programs under test, as a user meets it: the windows on a test display by
// title, screenshots of the whole screen (dialogs included), and the host's dialogs answered with the X
// keyboard and a pasted path.
//
//   const desk = desktop(display);
//   desk.windowTitles()                      // the title of every top-level window
//   desk.screenshot('name.png')              // the whole screen into tests/artifacts/
//   await desk.answerDialog('Import project', [['key', 'ctrl+l'], ['paste', file], ['key', 'Return']], 'shot.png')
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { offerClipboard, x11Input } from '../tools/x11-input.mjs';
import { artifacts, sleep, until } from './editor.mjs';

export function desktop(display) {
  const env = { ...process.env, DISPLAY: display.display };
  const x11 = (...args) => x11Input(display, args);

  function windowTitles() {
    let tree;
    try {
      tree = execFileSync('xwininfo', ['-root', '-tree'], { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    } catch {
      return [];   // a window closed while the tree was read: the caller asks again
    }
    return [...tree.matchAll(/^\s+0x[0-9a-f]+ "([^"]*)"/gm)].map((m) => m[1]);
  }

  function screenshot(name) {
    fs.mkdirSync(artifacts, { recursive: true });
    execFileSync('import', ['-window', 'root', path.join(artifacts, name)], { env });
  }

  // Waits for the host's dialog titled `title`, then answers it with the keyboard as a user would; a path
  // is pasted (typed, the dialog's completion would take letters of it for its own).
  async function answerDialog(title, keys, shot) {
    await until(`the dialog "${title}"`, () => windowTitles().includes(title), { timeoutMs: 20000 });
    await sleep(700);   // mapped is not yet drawn and focused
    // Over the dialog (it opens over the middle of the screen), as a user's pointer would be.
    x11('move', '960', '540');
    await sleep(100);
    for (const [how, what] of keys) {
      if (how === 'key' && what === 'Return') {
        // The pasted path is taken in before Return chooses it.
        await sleep(800);
        if (shot) screenshot(shot);
      }
      if (how === 'paste') {
        const stop = await offerClipboard(display, what);
        x11('key', 'ctrl+v');
        assert.ok(await stop.served(), 'the dialog took the pasted path');
        await sleep(100);
        stop();
      } else {
        x11(how, what);
      }
    }
    if (keys.length === 1 && shot) screenshot(shot);
  }

  return { windowTitles, screenshot, answerDialog, x11 };
}
