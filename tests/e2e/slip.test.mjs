// A slip in escaping stays harmless: markup from outside that a page puts in as markup (the innerHTML of a
// node) runs nothing, in the real editor, in its real preview window and in a real exported program, each
// under a virtual display and driven through WebKitWebDriver. The markup carries the bridge payload every
// way a page could run it: a srcdoc frame whose inline script calls the parent's pb_event or the top's
// channel, a javascript: frame, a picture's onerror, an svg's onload, a picture's onerror inside a srcdoc
// frame, and srcdoc frames loading scripts from files of the same origin (an ext:/ file, a project's picture
// folder, files beside a program). Each payload asks for a shell command that appends its number to a marker
// file: the marker never appears. The page's own controls still work with the real pointer and keys, and
// still reach native code (the editor's zoom keys, the design's button whose flow runs a command); the help
// viewer's frame still runs the script the editor gives it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { flow } from '../flow/flow-run.mjs';
import { elementRef } from '../tools/webdriver.mjs';
import { x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { commandMessage, inPreviewWindow, missingTools, sleep, startEditor, until } from './editor.mjs';
import { buildWithEditor, loaderBinary, startStandalone, windowPlace } from './standalone.mjs';

const skip = missingTools() ?? (fs.existsSync(loaderBinary) ? null : `${loaderBinary} is not built`);
let display;
let folder;
before(async () => {
  if (skip) return;
  display = await startXvfb();
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quorlin-slip-'));
});
after(async () => {
  await display?.stop();
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

// Script text that sends the command `n` through `way` ("parent.pb_event(m)", "top.__rtPost('pb_event', [m])" ...).
const payload = (marker, n, way) => `var m = ${JSON.stringify(commandMessage(marker, n))}; ${way};`;

// A script file that calls every way it can find, as a page of the same origin would.
function scriptFile(marker, n) {
  return ['window.pb_event(m)', 'parent.pb_event(m)', 'top.__rtPost("pb_event", [m])']
    .map((way, i) => `try { ${payload(marker, n * 10 + i, way)} } catch (e) {}`).join('\n');
}

// Text placed in an attribute value between double quotes.
const attr = (text) => text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');

// The markup a slip would let in: each piece carries one payload; `scripts` are addresses of script files
// of the page's own origin.
function slipMarkup(marker, scripts) {
  const pieces = [
    `<iframe srcdoc="${attr(`<script>${payload(marker, 1, 'parent.pb_event(m)')}</script>`)}"></iframe>`,
    `<iframe srcdoc="${attr(`<script>${payload(marker, 2, 'top.__rtPost("pb_event", [m])')}</script>`)}"></iframe>`,
    `<iframe src="${attr(`javascript:${payload(marker, 3, 'parent.pb_event(m)')}`)}"></iframe>`,
    `<img src="data:," onerror="${attr(payload(marker, 4, 'pb_event(m)'))}">`,
    `<svg onload="${attr(payload(marker, 5, 'pb_event(m)'))}"><rect width="4" height="4"></rect></svg>`,
    `<iframe srcdoc="${attr(`<img src="data:," onerror="${attr(payload(marker, 6, 'parent.pb_event(m)'))}">`)}"></iframe>`,
    ...scripts.map((src) => `<iframe srcdoc="${attr(`<script src="${attr(src)}"></script>`)}"></iframe>`),
  ];
  return `<div style="position:fixed;right:0;bottom:0;width:60px;height:60px;overflow:hidden">${pieces.join('')}</div>`;
}

// Puts the markup in as a slip would, as the innerHTML of a node, and gives anything it started the time to
// reach the program.
async function slipIn(session, markup) {
  await session.executeScript(`const holder = document.createElement('div'); document.body.appendChild(holder);
    holder.innerHTML = arguments[0]; return true;`, [markup]);
  await sleep(3000);
}

// The numbers of the payloads that reached a command, in the order they ran; the marker is then removed, so
// each page is judged on its own.
function ran(marker) {
  const numbers = fs.existsSync(marker) ? fs.readFileSync(marker, 'utf8').trim().split('\n') : [];
  fs.rmSync(marker, { force: true });
  return numbers;
}

// Script files with the payload: at `files` paths on disk, numbered from 7.
function writeScripts(marker, files) {
  files.forEach((file, i) => {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, scriptFile(marker, 7 + i));
  });
}

// The design of the preview and the program: a button whose flow runs a command writing `alive`.
const aliveGraph = (alive) => flow({ 1: ['Event_OnClick', { elementId: 'go' }], 2: ['Action_RunCommand', { command: `echo alive > '${alive}'` }] },
  [[1, 'flow_out', 2, 'flow_in']]);

// A real click in the middle of element `id` of the page shown in the window at `box`.
// Pressed as a user presses it: once it is shown and nothing lies over it (a dialog, a notice, an overlay).
async function clickElement(session, display, box, id) {
  const at = await until(`#${id} to be shown and uncovered`, () => session.executeScript(`const el = document.getElementById(arguments[0]);
    if (!el || el.closest('[hidden], [inert]')) return null;
    el.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const r = el.getBoundingClientRect();
    const x = r.left + r.width / 2;
    const y = r.top + r.height / 2;
    const top = r.width && r.height ? document.elementFromPoint(x, y) : null;
    return top && (top === el || el.contains(top)) ? [x, y] : null;`, [id]), { timeoutMs: 60000 });
  x11Input(display, ['click', String(box.x + Math.round(at[0])), String(box.y + Math.round(at[1]))]);
}

test('the editor and its preview: markup a slip lets in runs nothing; the controls still reach the program',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await startEditor({ display });
    try {
      await ed.waitFor('window._canvasReady && window._welcomeShown && window._qlLaterLoaded && typeof _doNewWithName === "function"', { timeoutMs: 30000 });
      await ed.session.executeScript('_dismissWelcomeModal(); return true;');
      const marker = path.join(ed.tmp.root, 'slip-marker');
      const alive = path.join(ed.tmp.root, 'alive');
      assert.equal(await ed.session.executeScript('return _doNewWithName("Slip");'), true);
      const doc = { version: 2, elements: [{ id: 'go', type: 'button', parentId: null, text: 'Run', exportEvents: true, height: '120px' }],
        canvasSettings: { resolution: 'custom', customW: 500, customH: 300 }, animations: [], flow: aliveGraph(alive) };
      assert.equal(await ed.session.executeScript('return _applyProjectData(arguments[0], "Slip.qui");', [JSON.stringify(doc)]), true);
      const project = path.join(ed.tmp.documents, 'Quorlin', 'Slip');
      const onDisk = path.join(ed.tmp.root, 'outside', 'evil.js');
      const inProject = path.join(project, 'images', 'evil.js');
      const nested = path.join(project, 'Internal_lib', 'evil.js');
      writeScripts(marker, [onDisk, inProject, nested]);
      const scripts = ['/ext:/' + onDisk.split('/').slice(1).map(encodeURIComponent).join('/'), '/images/evil.js', '/Internal_lib/evil.js'];

      await slipIn(ed.session, slipMarkup(marker, scripts));
      const leaks = { editor: ran(marker) };
      // The editor's own controls: a frame button (its theme), then the zoom keys, which reach the program.
      const box = await until('the editor window', () => windowPlace(display, 'Quorlin'), { timeoutMs: 20000 });
      await clickElement(ed.session, display, box, 'btn-theme-light');
      await ed.waitFor('document.documentElement.classList.contains("theme-light")');
      await clickElement(ed.session, display, box, 'btn-theme-dark');
      await ed.waitFor('!document.documentElement.classList.contains("theme-light")');
      // The help viewer's frame runs the one script the editor gives it: it follows the editor's theme.
      await clickElement(ed.session, display, box, 'btn-help');
      await ed.waitFor('!document.getElementById("help-overlay").hidden && document.getElementById("help-iframe")');
      const inFrame = async (script) => {
        await ed.session.command('POST', '/frame', { id: elementRef(await ed.session.findElement('#help-iframe')) });
        try {
          return await ed.session.executeScript(script);
        } finally {
          await ed.session.command('POST', '/frame/parent', {});
        }
      };
      await until('the help page', () => inFrame('return document.body && document.body.textContent.length > 100'), { timeoutMs: 20000 });
      assert.equal(await inFrame('return document.documentElement.classList.contains("light")'), false);
      x11Input(display, ['key', 'Escape']);
      await ed.waitFor('document.getElementById("help-overlay").hidden');
      // Opened again under the light theme, the page kept loaded is told so, and its script follows.
      await ed.session.executeScript('setEditorTheme("light"); return true;');
      await clickElement(ed.session, display, box, 'btn-help');
      await until('the help page to follow the theme', () => inFrame('return document.documentElement.classList.contains("light")'));
      x11Input(display, ['key', 'Escape']);
      await ed.waitFor('document.getElementById("help-overlay").hidden');
      await ed.session.executeScript('setEditorTheme("dark"); return true;');
      await clickElement(ed.session, display, box, 'canvas-header-title');
      x11Input(display, ['key', 'ctrl+KP_Add']);
      await until('the program to zoom the page', () => ed.session.executeAsyncScript(`const done = arguments[arguments.length - 1];
        window._onZoomChange = (zoom) => done(Number(zoom) > 1 || null);
        window.pb_event({ id: 'quorlin', type: 'get_zoom', value: '' });`), { timeoutMs: 20000 });
      x11Input(display, ['key', 'ctrl+KP_0']);

      // The preview of the design: the same markup in its page, then the design's button.
      await clickElement(ed.session, display, box, 'canvas-header-title');
      await inPreviewWindow(ed, display, async () => {
        const previewBox = await until('the preview window', () => windowPlace(display, 'Preview 500 x 300'), { timeoutMs: 20000 });
        await slipIn(ed.session, slipMarkup(marker, scripts));
        leaks.preview = ran(marker);
        await clickElement(ed.session, display, previewBox, 'go');
        await until('the design\'s own command', () => fs.existsSync(alive), { timeoutMs: 20000 });
        assert.deepEqual(await ed.session.executeScript('return window.__qlErrors || [];'), []);
      });
      assert.deepEqual(leaks, { editor: [], preview: [] }, 'commands ran');
      assert.deepEqual(ran(marker), []);
    } catch (e) {
      e.message += `\nhost log:\n${ed.log().slice(-4000)}`;
      throw e;
    } finally {
      await ed.stop();
    }
  });

test('an exported program: markup a slip lets in runs nothing; the design\'s button still reaches the program',
  { skip: skip || false, timeout: 600000 }, async () => {
    const dir = fs.mkdtempSync(path.join(folder, 'program-'));
    const alive = path.join(dir, 'alive.txt');
    const exe = await buildWithEditor({ dir, name: 'Slip', embed: false, design: (exporter) => {
      exporter.set({ resolution: '500x300' });
      exporter.add('button', { id: 'go', text: 'Run', height: '120px', exportEvents: true });
      exporter.flow(aliveGraph(alive));
    } });
    const marker = path.join(dir, 'slip-marker');
    writeScripts(marker, [path.join(dir, 'evil.js'), path.join(dir, 'images', 'evil.js')]);
    const app = await startStandalone({ display, exe });
    try {
      await app.waitFor('window._quorlinPageReadyFired === true', { timeoutMs: 30000 });
      const box = await until('the program\'s window', () => windowPlace(display, 'Slip'), { timeoutMs: 20000 });
      await slipIn(app.session, slipMarkup(marker, ['/evil.js', '/images/evil.js']));
      assert.deepEqual(ran(marker), [], 'the program ran commands');
      await clickElement(app.session, display, box, 'go');
      await until('the design\'s own command', () => fs.existsSync(alive), { timeoutMs: 20000 });
      assert.deepEqual(await app.session.executeScript('return window.__qlErrors || [];'), []);
      assert.deepEqual(ran(marker), []);
    } finally {
      await app.stop();
    }
  });
