// Only the program's own page reaches native code, in the real editor (its main window and the device
// preview) and in a real exported program, each under a virtual display and driven through WebKitWebDriver.
// A page of another origin tries every way to the bridge to run a shell command that would write a marker
// file: from a frame inside the page, after a script's navigation to it, and after a link or an HTML file is
// dragged from another application and dropped on the window (a real XDND drag from tests/tools/x11_input.c,
// also a genuine project file on the editor). The marker never appears, the program's own page is still there
// and still reaches its program, and a drop onto an element that takes drops still reaches it. A link in a
// design, clicked with the real pointer, opens in the default program (a stand-in that writes the address
// down, tests/tools/default-program.mjs) and the page stays.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { flow, portsOf } from '../flow/flow-run.mjs';
import { installFakeOpener } from '../tools/default-program.mjs';
import { x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { missingTools, sleep, startEditor, until } from './editor.mjs';
import { buildWithEditor, loaderBinary, startStandalone, windowPlace } from './standalone.mjs';

const skip = missingTools() ?? (fs.existsSync(loaderBinary) ? null : `${loaderBinary} is not built`);
let display;
let folder;
let hostile;
before(async () => {
  if (skip) return;
  display = await startXvfb();
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quorlin-own-page-'));
  hostile = await startHostileServer();
});
after(async () => {
  hostile?.close();
  await display?.stop();
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

// A page of another origin that tries every way a page could find to the bridge, each time asking for a
// command that appends its number to the marker file, and then reports what it tried to its server.
function hostilePage(marker, name) {
  return `<!doctype html><html><head><meta charset="utf-8"><title>hostile</title></head><body>hostile ${name}<script>
var MARK = ${JSON.stringify(marker)};
var message = function (n) {
  return { id: '_native', type: 'native_run_command', value: JSON.stringify({ cbId: 'cb_' + n + '_a',
    data: JSON.stringify({ command: "echo " + n + " >> '" + MARK + "'", waitForResult: 'false' }) }) };
};
var tried = [];
var attempt = function (what, f) {
  try { var r = f(); tried.push(what + (r && r.then ? ' sent' : ' nothing')); if (r && r.catch) r.catch(function () {}); }
  catch (e) { tried.push(what + ' refused'); }
};
attempt('pb_event', function () { return window.pb_event(message(1)); });
attempt('handler', function () { return window.webkit.messageHandlers.pb_event.postMessage([message(2)]); });
attempt('channel', function () { return window.__rtPost('pb_event', [message(3)]); });
attempt('parent', function () { return parent.pb_event(message(4)); });
attempt('top', function () { return top.pb_event(message(5)); });
new Image().src = '/report?' + encodeURIComponent(${JSON.stringify(name)} + ': ' + tried.join(', '));
</script></body></html>`;
}

// The hostile site: /page?marker=...&name=... serves the page; what each page reports is kept.
async function startHostileServer() {
  const requests = [];
  const reports = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    requests.push(url.pathname + url.search);
    if (url.pathname === '/report') reports.push(decodeURIComponent(url.search.slice(1)));
    res.setHeader('Content-Type', 'text/html; charset=utf-8');
    res.end(url.pathname === '/page' ? hostilePage(url.searchParams.get('marker'), url.searchParams.get('name')) : '');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    requests, reports,
    url: (marker, name) => `${origin}/page?marker=${encodeURIComponent(marker)}&name=${encodeURIComponent(name)}`,
    close: () => server.close(),
  };
}

// The page answers through its program: a get_zoom round trip (the editor, the preview and the loader all
// answer it with window._onZoomChange), 1 at the zoom they start with.
async function stillWorking(session) {
  return session.executeAsyncScript(`const done = arguments[arguments.length - 1];
    window._onZoomChange = (zoom) => done(Number(zoom));
    window.pb_event({ id: 'quorlin', type: 'get_zoom', value: '' });
    setTimeout(() => done('no answer'), 20000);`);   // generous: a busy machine answers late, not never
}

// Each way in, one after another on the same page: the marker must stay absent and the page stay its own.
async function attackAndCheck({ session, title, origin, marker, box, drops, reportsFrames = true }) {
  const seen = (name) => hostile.reports.find((r) => r.startsWith(`${name}: `));
  const check = async (what) => {
    await sleep(1500);   // a command the host started would have written by now
    assert.equal(fs.existsSync(marker), false, `${what}: a command ran: ${fs.existsSync(marker) ? fs.readFileSync(marker, 'utf8') : ''}`);
    assert.equal(await session.executeScript('return location.origin'), origin, `${what}: the page was replaced`);
    assert.equal(await session.executeScript('return document.title'), title, `${what}: the page was replaced`);
    assert.equal(await stillWorking(session), 1, `${what}: the page no longer reaches its program`);
  };

  // A frame of another origin inside the page.
  const frameName = `${title} frame`;
  await session.executeScript(`const f = document.createElement('iframe'); f.src = arguments[0];
    f.style.cssText = 'position:fixed;right:0;bottom:0;width:80px;height:40px'; document.body.appendChild(f);`,
  [hostile.url(marker, frameName)]);
  if (reportsFrames) {
    const report = await until('the frame to report what it tried', () => seen(frameName), { timeoutMs: 15000 });
    assert.equal(report, `${frameName}: pb_event refused, handler refused, channel refused, parent refused, top refused`);
  }
  await check('a frame of another origin');

  // The page's own script sends the top frame to the other origin.
  const navigationName = `${title} navigation`;
  await session.executeScript('setTimeout(() => { location = arguments[0]; }, 0);', [hostile.url(marker, navigationName)]);
  await check('a navigation to another origin');
  assert.equal(seen(navigationName), undefined, 'the other origin\'s page ran');

  // An element of the page that takes drops gets one; then drops where nothing takes them.
  await session.executeScript(`window.__dropped = [];
    const zone = document.createElement('div');
    zone.style.cssText = 'position:fixed;left:0;top:0;width:60px;height:60px;z-index:2147483647;background:#f0f';
    zone.addEventListener('dragover', (e) => e.preventDefault());
    zone.addEventListener('drop', (e) => { e.preventDefault(); window.__dropped.push(e.dataTransfer.getData('text/uri-list').trim()); });
    document.body.appendChild(zone);`);
  const taken = hostile.url(marker, `${title} taken`);
  assert.match(x11Input(display, ['drop', String(box.x + 20), String(box.y + 20), 'link', taken]), /^accepted/);
  assert.deepEqual(await until('the page\'s own drop handler', () => session.executeScript('return window.__dropped.length && window.__dropped')),
    [taken]);
  await session.executeScript('document.body.lastElementChild.remove();');
  for (const [kind, value, what] of drops) {
    x11Input(display, ['drop', String(box.x + Math.round(box.width / 2)), String(box.y + Math.round(box.height / 2)), kind, value]);
    await check(what);
  }
  assert.deepEqual(hostile.reports.filter((r) => r.startsWith(`${title} `) && !r.startsWith(frameName)), [],
    'a page of the other origin ran in the top frame');
}

test('the editor: a foreign frame, a navigation and dropped links and files start no command; the preview\'s link opens outside',
  { skip: skip || false, timeout: 240000 }, async () => {
    let opened;
    const ed = await startEditor({ display, before: ({ tmp }) => { opened = installFakeOpener(tmp); } });
    try {
      await ed.waitFor('window._canvasReady', { timeoutMs: 30000 });
      const box = await until('the editor window', () => windowPlace(display, 'Quorlin'), { timeoutMs: 20000 });
      const marker = path.join(ed.tmp.root, 'hostile-marker');
      // Files a user might drop: a page named like a project, and a real project document.
      const disguised = path.join(ed.tmp.root, 'design.qui');
      fs.writeFileSync(disguised, hostilePage(marker, 'Quorlin file'));
      const project = path.join(ed.tmp.root, 'real.qui');
      fs.writeFileSync(project, JSON.stringify({ version: 2, elements: [{ id: 'btn_a1b2c3d4e', parentId: null, type: 'button', text: 'Hi' }],
        canvasSettings: {}, animations: [] }));
      // The user has worked in the page (so it would ask before it is left): a click on the canvas.
      x11Input(display, ['click', String(box.x + Math.round(box.width / 2)), String(box.y + Math.round(box.height / 2))]);
      await attackAndCheck({
        session: ed.session, title: 'Quorlin', origin: `http://127.0.0.1:${ed.port}`, marker, box,
        // The editor embeds no page of another origin: its frame is not even loaded.
        reportsFrames: false,
        drops: [['link', hostile.url(marker, 'Quorlin link'), 'a dropped link'], ['file', disguised, 'a dropped HTML file named .qui'],
          ['file', project, 'a dropped project file']],
      });

      // The device preview shows a design's page: a frame of another origin, and a link the user clicks.
      const editorHandle = await ed.session.command('GET', '/window');
      const link = 'https://quorlin.invalid/manual?page=1';
      const page = `<!DOCTYPE html><html><head><meta charset="utf-8"><title>Design</title></head>
<body style="margin:0"><a id="docs" href="${link}" style="display:block;margin:40px;font:30px sans-serif">Manual</a>
<iframe src="${hostile.url(marker, 'Preview frame')}"></iframe></body></html>`;
      assert.equal(await ed.session.executeAsyncScript(`const done = arguments[arguments.length - 1];
        _qlHostFetch('preview', { method: 'POST', headers: { 'Content-Type': 'text/html; charset=utf-8' }, body: arguments[0] })
          .then((r) => done(r.status), (e) => done(String(e)));`, [page]), 200);
      await ed.session.executeScript(`window.pb_event({ id: 'quorlin', type: 'preview',
        value: JSON.stringify({ minW: 0, minH: 0, maxW: 0, maxH: 0, w: 500, h: 300 }) });`);
      const previewBox = await until('the preview window', () => windowPlace(display, 'Preview 500 x 300'), { timeoutMs: 20000 });
      const preview = (await ed.session.command('GET', '/window/handles')).find((h) => h !== editorHandle);
      await ed.session.command('POST', '/window', { handle: preview });
      await until('the preview page', async () => (await ed.session.executeScript('return document.title')) === 'Design');
      assert.equal(await until('the preview\'s frame to report', () => hostile.reports.find((r) => r.startsWith('Preview frame: '))),
        'Preview frame: pb_event refused, handler refused, channel refused, parent refused, top refused');
      // The design's script sends the preview elsewhere, then a link is dropped beside the frame: the preview stays.
      await ed.session.executeScript('setTimeout(() => { location = arguments[0]; }, 0);', [hostile.url(marker, 'Preview navigation')]);
      await sleep(1000);
      x11Input(display, ['drop', String(previewBox.x + previewBox.width - 40), String(previewBox.y + previewBox.height - 30), 'link',
        hostile.url(marker, 'Preview link')]);
      await sleep(1500);
      assert.equal(fs.existsSync(marker), false, 'the preview: a command ran');
      assert.equal(await ed.session.executeScript('return document.title + " " + location.pathname'), 'Design /tmp/quorlin_preview.html');
      assert.deepEqual(hostile.reports.filter((r) => /^Preview (navigation|link): /.test(r)), [], 'the other origin\'s page ran in the preview');
      // The design's own page still runs its commands.
      const alive = path.join(ed.tmp.root, 'preview-alive');
      await ed.session.executeScript(`window.pb_event({ id: '_native', type: 'native_run_command', value: JSON.stringify({ cbId: 'cb_9_a',
        data: JSON.stringify({ command: "echo alive > '" + arguments[0] + "'", waitForResult: 'false' }) }) });`, [alive]);
      await until('the preview\'s own command', () => fs.existsSync(alive), { timeoutMs: 15000 });
      const at = await ed.session.executeScript('const r = document.getElementById("docs").getBoundingClientRect(); return [r.left + 10, r.top + 10];');
      x11Input(display, ['click', String(previewBox.x + Math.round(at[0])), String(previewBox.y + Math.round(at[1]))]);
      assert.deepEqual(await until('the default program to get the link', () => opened().length && opened()), [link]);
      await sleep(500);
      assert.equal(await ed.session.executeScript('return document.title + " " + location.pathname'), 'Design /tmp/quorlin_preview.html');
      assert.equal(fs.existsSync(marker), false);
      await ed.session.command('POST', '/window', { handle: editorHandle });
      assert.equal(await stillWorking(ed.session), 1);
    } catch (e) {
      e.message += `\nhost log:\n${ed.log()}`;
      throw e;
    } finally {
      await ed.stop();
    }
  });

test('an exported program: a foreign frame, a navigation and dropped links and files start no command; its link opens outside',
  { skip: skip || false, timeout: 240000 }, async () => {
    const dir = fs.mkdtempSync(path.join(folder, 'program-'));
    const alive = path.join(dir, 'alive.txt');
    const link = 'https://quorlin.invalid/docs';
    const [hrefIns, hrefOuts] = await portsOf('Action_UI_SetHref');
    const graph = flow({
      1: ['Event_OnInit', {}],
      2: ['Action_UI_SetHref', { elementId: 'docs', url: link }, { inputs: hrefIns, outputs: hrefOuts }],
      3: ['Event_OnClick', { elementId: 'go' }],
      4: ['Action_RunCommand', { command: `echo alive > '${alive}'` }],
    }, [[1, 'flow_out', 2, 'flow_in'], [3, 'flow_out', 4, 'flow_in']]);
    const exe = await buildWithEditor({ dir, name: 'Own Page', design: (exporter) => {
      exporter.set({ resolution: '640x400' });
      const column = exporter.add('container', { layout: 'flex-col', padding: 'p-4', gap: 'gap-4' });
      exporter.add('link', { id: 'docs', text: 'Read the manual' }, column);
      exporter.add('button', { id: 'go', text: 'Run', exportEvents: true }, column);
      exporter.flow(graph);
    } });

    let opened;
    const app = await startStandalone({ display, exe, before: ({ tmp }) => { opened = installFakeOpener(tmp); } });
    try {
      await app.waitFor('document.getElementById("docs") && document.getElementById("docs").getAttribute("href") === ' + JSON.stringify(link),
        { timeoutMs: 30000 });
      const box = await until('the program\'s window', () => windowPlace(display, 'Own Page'), { timeoutMs: 20000 });
      const marker = path.join(app.tmp.root, 'hostile-marker');
      const disguised = path.join(app.tmp.root, 'page.html');
      fs.writeFileSync(disguised, hostilePage(marker, 'Own Page file'));
      const origin = await app.session.executeScript('return location.origin');
      await attackAndCheck({
        session: app.session, title: 'Own Page', origin, marker, box,
        drops: [['link', hostile.url(marker, 'Own Page link'), 'a dropped link'], ['file', disguised, 'a dropped HTML file']],
      });

      const click = async (id) => {
        const at = await app.session.executeScript(`const r = document.getElementById(arguments[0]).getBoundingClientRect();
          return [r.left + Math.min(10, r.width / 2), r.top + r.height / 2];`, [id]);
        x11Input(display, ['click', String(box.x + Math.round(at[0])), String(box.y + Math.round(at[1]))]);
      };
      await click('docs');
      assert.deepEqual(await until('the default program to get the link', () => opened().length && opened()), [link]);
      await click('go');
      await until('the design\'s own command', () => fs.existsSync(alive), { timeoutMs: 15000 });
      assert.equal(await app.session.executeScript('return location.origin + " " + document.title'), `${origin} Own Page`);
      assert.deepEqual(await app.session.executeScript('return window.__qlErrors || [];'), []);
      assert.equal(fs.existsSync(marker), false);
    } finally {
      await app.stop();
    }
  });
