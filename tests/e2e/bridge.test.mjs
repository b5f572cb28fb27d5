// The real editor host under a virtual display, driven through its web view: the window-level bridge
// messages (page ready, clipboard, zoom, drag-scrubbing), what the page keeps across ports (its local
// storage, its font store) and the window's colour before the page paints.
// Recorders are installed from the test, so nothing here depends on the page's own code.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { offerClipboard, x11Input as x11InputOn } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import {
  firstFreePortFrom, holdPort, missingTools, painted, pressCloseButton, startEditor, until,
} from './editor.mjs';

const skip = missingTools();
let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

// The pointer helper on this test's display.
const x11Input = (args, options) => x11InputOn(display, args, options);

const pointer = () => x11Input(['position']).trim().split(' ').map(Number);
// What the pointer shows: the host blanks it while a capture holds it.
const cursor = () => x11Input(['cursor']).trim();

function windowViewable(title) {
  const out = spawnSync('xwininfo', ['-name', title], { env: { ...process.env, DISPLAY: display.display }, encoding: 'utf8' });
  return /Map State:\s+IsViewable/.test(out.stdout ?? '');
}

// Sends one bridge message as the page does.
const send = (ed, type, value = '') =>
  ed.session.executeScript('window.pb_event({id: "quorlin", type: arguments[0], value: arguments[1]}); return true;', [type, value]);

// Messages are handled in order and their answers run in order, so once get_zoom's answer is in,
// every answer to an earlier message is in too.
async function settle(ed) {
  await ed.session.executeScript('window._qlSettled = false; window._onZoomChange = () => { window._qlSettled = true; };');
  await send(ed, 'get_zoom');
  await ed.waitFor('window._qlSettled');
}

test('page_ready shows the window and offers the last project only while its document exists; clipboard, zoom and scrub answers reach the page',
  { skip: skip || false, timeout: 600000 }, async () => {
    // Quotes and letters outside ASCII reach the page intact (a backslash can name no project).
    const name = 'It\'s "mine" ü <b>';
    let documentPath;
    const ed = await startEditor({
      display,
      before({ tmp }) {
        const config = path.join(tmp.env.XDG_CONFIG_HOME, 'quorlin');
        fs.mkdirSync(config, { recursive: true });
        fs.writeFileSync(path.join(config, 'registry.json'), JSON.stringify({ 'Software\\Quorlin': { LastProject: name } }));
        documentPath = path.join(tmp.documents, 'Quorlin', name, `${name}.qui`);
        fs.mkdirSync(path.dirname(documentPath), { recursive: true });
        fs.writeFileSync(documentPath, JSON.stringify({ version: 2, elements: [] }));
      },
    });
    try {
      await until('the main window to be shown', () => windowViewable('Quorlin'));

      // A later page_ready repeats its steps; the recorder sees what it hands over.
      await ed.session.executeScript('window._qlLast = []; window._onLastProject = (n) => window._qlLast.push(n);');
      await send(ed, 'page_ready');
      assert.deepEqual(await ed.waitFor('window._qlLast.length && window._qlLast'), [name]);
      fs.rmSync(documentPath);
      await ed.session.executeScript('window._qlLast = [];');
      await send(ed, 'page_ready');
      await settle(ed);
      assert.deepEqual(await ed.session.executeScript('return window._qlLast'), []);
      assert.ok(windowViewable('Quorlin'));

      // Clipboard text from another program, with backslashes, quotes and line ends of both kinds.
      const text = 'back\\slash \'single\' "double"\nsecond line\r\nthird é </script>';
      const stopOffering = await offerClipboard(display, text);
      try {
        await ed.session.executeScript('window._clipboardText = null;');
        await send(ed, 'read_clipboard');
        assert.equal(await ed.waitFor('window._clipboardText'), text);
      } finally {
        stopOffering();
      }

      // Zoom: applied within 0.1..10, read back with two decimals.
      await send(ed, 'zoom', '1.25');
      await send(ed, 'zoom', '10.5');
      await ed.session.executeScript('window._qlZoom = []; window._onZoomChange = (z) => window._qlZoom.push(z);');
      await send(ed, 'get_zoom');
      assert.equal(await ed.waitFor('window._qlZoom[0]'), '1.25');
      await send(ed, 'zoom', '1');

      // A native request is answered in the editor's view; one whose callback id could break out of
      // the reply script gets no answer at all.
      await ed.session.executeScript(`window._qlNative = [];
        window._qlNativeCallback = (id, result) => window._qlNative.push([id, result]);`);
      await send(ed, 'native_read_file', JSON.stringify({ cbId: "cb_'1'", data: '{"path":"/x"}' }));
      await send(ed, 'native_read_file', JSON.stringify({ cbId: 'cb_1_x', data: '{"path":"/no/such/file"}' }));
      assert.deepEqual(await ed.waitFor('window._qlNative.length && window._qlNative'), [['cb_1_x', { error: 'file not found' }]]);

      // The URL window opens for http addresses only, and its close button closes it.
      await send(ed, 'open_external_url', 'file:///etc/passwd');
      await send(ed, 'open_external_url', `http://127.0.0.1:${ed.port}/`);
      await until('the URL window to be shown', () => windowViewable('Quorlin: web page'));
      pressCloseButton(display, 'Quorlin: web page');
      await until('the URL window to close', () => !windowViewable('Quorlin: web page'));
      assert.ok(windowViewable('Quorlin'), 'the editor stays open');

      // Drag-scrubbing: the host reads the real pointer, hands the movement over and puts it back. A
      // capture lasts while a button is held (the middle one: it does nothing on the page).
      const [originX, originY] = [700, 400];
      x11Input(['warp', String(originX), String(originY)]);
      x11Input(['press', '2']);
      await ed.session.executeScript(`window._qlDeltas = [];
        Object.defineProperty(window, '_scrubDelta', { configurable: true,
          get() { return 0; }, set(v) { window._qlDeltas.push(v); } });`);
      await send(ed, 'scrub_cursor_start', `${originX},${originY}`);
      // The capture takes its origin at its first tick, and blanks the cursor then.
      await until('the capture to hide the cursor', () => cursor() === 'hidden');
      x11Input(['warp', String(originX + 60), String(originY)]);
      assert.deepEqual(await ed.waitFor('window._qlDeltas.length && window._qlDeltas'), [60]);
      await until('the pointer to be put back at the origin', () => pointer()[0] === originX && pointer()[1] === originY);
      x11Input(['warp', String(originX - 25), String(originY)]);
      await until('the movement to the left', async () =>
        (await ed.session.executeScript('return window._qlDeltas')).join() === '60,-25');
      await send(ed, 'scrub_cursor_end');
      // The end shows the cursor again and stops the capture's timer in the same tick.
      await until('the cursor to be shown again', () => cursor() === 'shown');
      x11Input(['warp', String(originX + 200), String(originY)]);
      await settle(ed);
      assert.deepEqual(await ed.session.executeScript('return window._qlDeltas'), [60, -25]);

      // The end message never comes: letting the button go ends the capture all the same.
      x11Input(['warp', String(originX), String(originY)]);
      await send(ed, 'scrub_cursor_start', `${originX},${originY}`);
      await until('the second capture to hide the cursor', () => cursor() === 'hidden');
      x11Input(['warp', String(originX + 30), String(originY)]);
      await until('the movement of the second capture', async () =>
        (await ed.session.executeScript('return window._qlDeltas')).join() === '60,-25,30');
      x11Input(['release', '2']);
      await until('the release to end the capture', () => cursor() === 'shown');
      x11Input(['warp', String(originX + 300), String(originY)]);
      await settle(ed);
      assert.deepEqual(await ed.session.executeScript('return window._qlDeltas'), [60, -25, 30]);
      assert.deepEqual(pointer(), [originX + 300, originY], 'the pointer is left where it was put');
    } catch (e) {
      e.message += `\nhost log:\n${ed.log()}`;
      throw e;
    } finally {
      await ed.stop();
    }
  });

// Watches the editor's window from the moment it is shown: stop() ends the watch and gives one
// {ms, light, dark} per picture taken of it (shares of its pixels in thousandths). The watch lasts as long as
// the test may: a busy machine can take more than a minute from the window's showing to the page's paint.
function watchShownWindow() {
  const child = x11Input(['shown', 'Quorlin', '600000'], { background: true });
  let out = '';
  child.stdout.on('data', (chunk) => { out += chunk; });
  // 'close', not 'exit': the pictures still in the pipe when the watcher ends are read before it.
  let exit = null;
  const ended = new Promise((resolve) => child.once('close', (code, signal) => { exit = signal ?? code; resolve(); }));
  const stop = async () => {
    // A watcher that a busy machine has kept waiting gets its first picture before it is stopped.
    await until('a picture of the shown window', () => out.trim() !== '', { timeoutMs: 15000 }).catch(() => {});
    child.kill();
    await ended;
    return out.trim().split('\n').filter(Boolean).map((line) => {
      const [ms, light, dark] = line.split(' ').map(Number);
      return { ms, light, dark };
    });
  };
  // Waits until the watch has taken a picture after this call (so one of what the window shows now).
  stop.pictured = () => {
    const taken = out.split('\n').length;
    return until('a picture of the window as it shows now', () => {
      if (exit !== null) throw new Error('the window\'s watcher ended before a picture of the window as it shows now');
      return out.split('\n').length > taken + 1;
    }, { timeoutMs: 15000 })
      .catch((e) => {
        const tree = spawnSync('xwininfo', ['-root', '-tree'], { env: { ...process.env, DISPLAY: display.display }, encoding: 'utf8' });
        e.message += `\nthe watcher ${exit === null ? 'still runs' : `ended (${exit})`}; its last pictures: ${out.trim().split('\n').slice(-3).join(' | ') || 'none'}` +
          `\nwindows:\n${tree.stdout}`;
        throw e;
      });
  };
  return stop;
}

test('what the page keeps (its settings, its font store) is there when the editor lands on the next port; each start shows the stored theme from its first picture',
  { skip: skip || false, timeout: 600000 }, async () => {
    const data = fs.mkdtempSync(path.join(os.tmpdir(), 'quorlin-e2e-data-'));
    const shareData = ({ env }) => { env.XDG_DATA_HOME = data; };
    const value = 'kept "across" ports \\ é\nline two';
    const mirror = path.join(data, 'quorlin', 'page-storage.json');
    const meta = [{ family: "It's Kept", dirName: "It's_Kept", fileName: 'Kept-Bold.woff2', weight: '700', italic: false }];
    let holder;
    try {
      // A first start knows no theme: the dark one, and no picture of the window is light before the page paints.
      let stopWatch = watchShownWindow();
      const first = await startEditor({ display, before: shareData });
      let firstPort;
      try {
        firstPort = first.port;
        await first.waitFor('window._canvasReady');
        // Watched until the screen has shown the page as it paints it.
        await painted(first);
        await stopWatch.pictured();
        const pictures = await stopWatch();
        assert.ok(pictures.length > 0, 'the window was seen');
        assert.deepEqual(pictures.filter((p) => p.light > 500), [], 'a dark start shows no light picture');

        await first.session.executeScript(
          'localStorage.setItem("quorlin_e2e_setting", arguments[0]); localStorage.setItem("e2e_other", "x"); setEditorTheme("light");', [value]);
        await first.session.executeAsyncScript('const done = arguments[arguments.length - 1]; dbPut("fontMeta", arguments[0]).then(() => done(true));', [meta]);
        // The value and the theme are written one after the other: the next start may only begin once both are kept.
        await until('the mirror file to hold the value and the theme', () => {
          const items = fs.existsSync(mirror) ? JSON.parse(fs.readFileSync(mirror, 'utf8')).items : null;
          return items?.quorlin_e2e_setting === value && items?.quorlin_editor_theme === 'light';
        });
        assert.equal((fs.statSync(mirror).mode & 0o777), 0o600);
        const kept = path.join(data, 'quorlin', 'page-store', 'fontMeta.json');
        assert.deepEqual(JSON.parse(fs.readFileSync(kept, 'utf8')), meta);
        assert.equal((fs.statSync(kept).mode & 0o777), 0o600);
      } finally {
        await first.stop();
      }

      // The first editor may still be releasing its port for a moment after it was ended, and its window may
      // still show, its page gone and its ground dark: the second start is watched once that window is gone.
      holder = await until(`port ${firstPort} to be free`, () => holdPort(firstPort).catch(() => null));
      await until('the first editor\'s window to close', () => (windowViewable('Quorlin') ? null : true), { timeoutMs: 30000 });
      stopWatch = watchShownWindow();
      const second = await startEditor({ display, before: shareData }).catch(async (e) => {
        await stopWatch();
        throw e;
      });
      try {
        assert.notEqual(second.port, firstPort, 'another port, so another origin');
        await second.waitFor('window._canvasReady');
        await painted(second);
        await stopWatch.pictured();
        const pictures = await stopWatch();
        assert.ok(pictures.length > 0, 'the window was seen');
        assert.deepEqual(pictures.filter((p) => p.dark > 500), [], 'a light start shows no dark picture');
        assert.equal(await second.session.executeScript('return document.documentElement.classList.contains("theme-light")'), true);

        assert.equal(await second.session.executeScript('return localStorage.getItem("quorlin_e2e_setting")'), value);
        // Only the editor's own keys travel; WebKit's storage of the new origin is otherwise empty.
        assert.equal(await second.session.executeScript('return localStorage.getItem("e2e_other")'), null);
        // The font store too: the family the first editor stored is offered again.
        assert.deepEqual(await second.session.executeAsyncScript(
          'const done = arguments[arguments.length - 1]; dbGet("fontMeta").then(done, (e) => done(String(e)));'), meta);
        assert.deepEqual(await second.waitFor(`[...document.querySelectorAll('#input-fontFamily optgroup[data-local-fonts] option')]
          .map((o) => o.textContent).join() || null`), "It's Kept");
      } finally {
        await second.stop();
      }
    } finally {
      holder?.close();
      fs.rmSync(data, { recursive: true, force: true });
    }
  });
