// The desktop around the real programs under test, as a user meets it: the windows on a test display by
// title, screenshots of the whole screen (dialogs included), and the host's dialogs answered with the X
// keyboard and a pasted path.
//
//   const desk = desktop(display);
//   desk.windowTitles()                      // the title of every top-level window
//   desk.screenshot('name.png')              // the whole screen into tests/artifacts/
//   await desk.answerDialog('Import project', [['key', 'ctrl+l'], ['paste', file], ['key', 'Return']], 'shot.png')
//   await desk.atRest('the editor', box)     // the screen shows that box drawn and still (not one colour, two looks
//                                            // alike): a window whose page has painted and settled
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { offerClipboard, whereKeysGo, x11Input } from '../tools/x11-input.mjs';
import { artifacts, FIRST_TRY_MS, until } from './editor.mjs';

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

  // The shown window titled `title`: its place and size on the screen, or null while it is not shown.
  function shownWindow(title) {
    let out;
    try {
      out = execFileSync('xwininfo', ['-name', title], { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    } catch {
      return null;
    }
    if (!/Map State:\s+IsViewable/.test(out)) return null;
    const number = (text, label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(text)[1]);
    const root = execFileSync('xwininfo', ['-root'], { env, encoding: 'utf8' });
    // The part of it on the screen.
    const x = Math.max(0, number(out, 'Absolute upper-left X'));
    const y = Math.max(0, number(out, 'Absolute upper-left Y'));
    const w = Math.min(number(out, 'Absolute upper-left X') + number(out, 'Width'), number(root, 'Width')) - x;
    const h = Math.min(number(out, 'Absolute upper-left Y') + number(out, 'Height'), number(root, 'Height')) - y;
    return w > 0 && h > 0 ? { x, y, w, h } : null;
  }

  // What the screen shows of the box: its pixels, RGB.
  function picture(box) {
    const ppm = x11Input(display, ['grab', box.x, box.y, box.w, box.h].map(String), { encoding: 'buffer' });
    return ppm.subarray(/^P6\n\d+ \d+\n255\n/.exec(ppm.toString('latin1', 0, 32))[0].length);
  }
  const changed = (a, b) => {
    let n = 0;
    for (let i = 0; i < a.length; i += 3) if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
    return n;
  };
  // A blinking text cursor changes a few pixels of a still dialog; a row marked or a path taken in, many.
  const SEEN = 100;

  // Waits until the box of the screen shows a picture that has come to rest (alike for `stillMs` of looks,
  // drawn, not one colour) and, when `from` is given, one that differs from it by more than a text cursor:
  // what a key or a paste did is on the screen. The picture.
  async function atRest(what, box, from = null, { timeoutMs = 20000, stillMs = 100, retried = false } = {}) {
    let last = null;
    let since = 0;
    return until(`${what} to show ${from ? 'what was done in it' : 'itself, drawn and still'}`, () => {
      const now = picture(box);
      if (last === null || changed(last, now) > SEEN) since = Date.now();
      last = now;
      const drawn = now.some((v, i) => i >= 3 && v !== now[i % 3]);
      return Date.now() - since >= stillMs && drawn && (!from || changed(from, now) > SEEN) ? now : null;
    }, { timeoutMs, everyMs: 100, retried });
  }

  // Waits for the host's dialog titled `title` to be shown and drawn, then answers it with the keyboard as a
  // user would, the pointer over it; a path is pasted (typed, the dialog's completion would take letters of
  // it for its own). Return is pressed once the dialog shows what the keys before it did. Keys that begin
  // with ctrl+a replace the field's text whatever it held: when the dialog shows nothing of them, they are
  // given once more, as a user whose keys went astray would. A dialog left unanswered is named with where
  // the keys went, and a picture of the screen is kept.
  async function answerDialog(title, keys, shot) {
    // (A loaded machine can take a while to show a dialog and draw it.)
    let box = await until(`the dialog "${title}"`, () => shownWindow(title), { timeoutMs: 60000 }).catch((e) => {
      // What showed instead: the windows there are, and a picture of the screen.
      const name = `dialog-never-shown-${title.replace(/\W+/g, '-')}.png`;
      try { screenshot(name); } catch { /* the picture is only a record */ }
      e.message += `\n  the windows: ${JSON.stringify([...new Set(windowTitles())])}\n  the screen: tests/artifacts/${name}`;
      throw e;
    });
    const seen = [];
    // Keys go to the window under the pointer: it is put over the dialog where the dialog is now.
    const pointAtDialog = () => until(`the pointer over the dialog "${title}"`, () => {
      box = shownWindow(title) ?? box;
      x11('move', String(box.x + Math.round(box.w / 2)), String(box.y + Math.round(box.h / 2)));
      return whereKeysGo(display).includes(`pointer "${title}"`);
    }, { timeoutMs: 30000 });
    const returns = keys.length > 0 && keys.at(-1)[0] === 'key' && keys.at(-1)[1] === 'Return';
    const typing = returns ? keys.slice(0, -1) : keys;
    let before = null;
    const type = async () => {
      for (const [how, what] of typing) {
        // What the dialog showed before the last key: what that key did must show.
        before = picture(box);
        seen.push(`${how} ${how === 'paste' ? JSON.stringify(what) : what} (${whereKeysGo(display)})`);
        if (how === 'paste') {
          const stop = await offerClipboard(display, what);
          x11('key', 'ctrl+v');
          assert.ok(await stop.served(), 'the dialog took the pasted path');
          stop();
        } else {
          x11(how, what);
        }
      }
    };
    try {
      await atRest(`the dialog "${title}"`, box, null, { timeoutMs: 60000 });
      await pointAtDialog();
      await type();
      if (returns) {
        // (A Return that comes first takes what the dialog offers: there is nothing before it to show.)
        if (typing.length > 0) {
          const first = before;
          const replaces = typing[0][0] === 'key' && typing[0][1] === 'ctrl+a';
          const shown = await atRest(`the dialog "${title}"`, box, first, { timeoutMs: replaces ? FIRST_TRY_MS : 60000, retried: replaces })
            .catch((e) => { if (!replaces) throw e; return null; });
          if (!shown) {
            seen.push(`nothing of the keys shows after 20 s: given once more (${whereKeysGo(display)})`);
            process.stderr.write(`answering "${title}": ${seen.join('; ')}\n`);
            await pointAtDialog();
            await type();
            await atRest(`the dialog "${title}"`, box, first, { timeoutMs: 60000 });
          }
        }
        if (shot) screenshot(shot);
        x11('key', 'Return');
      } else if (shot) {
        screenshot(shot);
      }
    } catch (e) {
      const name = `dialog-unanswered-${title.replace(/\W+/g, '-')}.png`;
      try { screenshot(name); } catch { /* the picture is only a record */ }
      e.message += `\n  the dialog was at ${JSON.stringify(box)}, now ${JSON.stringify(shownWindow(title))}` +
        `\n  ${seen.join('\n  ')}\n  now: ${whereKeysGo(display)}\n  the screen: tests/artifacts/${name}`;
      throw e;
    }
  }

  return { windowTitles, screenshot, answerDialog, atRest, x11 };
}
