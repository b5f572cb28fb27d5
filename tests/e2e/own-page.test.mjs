// Only the program's own page reaches native code, in the real editor (its main window and the device
// preview) and in a real exported program, each under a virtual display, driven through WebKitWebDriver and in
// a plain run without it. Foreign content tries every way in to run a shell command that would write a marker
// file: frames (of another origin, of a hostile file the program's own server serves, data: and blob:), the
// page's own script sending the window elsewhere (location, a new window, a meta refresh), links of every
// scheme (http, javascript:, data:) and files dragged from another application and dropped on the window (a
// real XDND drag from tests/tools/x11_input.c), and markup pasted with a real Ctrl+V from a real clipboard
// owner or dropped into editable text (in-place text editing, a flow group's title). The marker never
// appears, no question is asked, the other origin is never asked for anything, the program's own page is
// still there and still reaches its program, a drop onto an element that takes drops still reaches it (a
// link as its text), and a link in a design, clicked with the real pointer, opens in the default program (a
// stand-in that writes the address down, tests/tools/default-program.mjs).
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { flow, portsOf } from '../flow/flow-run.mjs';
import { installFakeOpener } from '../tools/default-program.mjs';
import { makeTempEnv } from '../tools/tmpenv.mjs';
import { offerClipboard, x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { desktop } from './desktop.mjs';
import { appBinary, artifacts, commandMessage, doubleClickOn, missingTools, painted, pressablePoint, sleep, startEditor, uncoveredPoint, until } from './editor.mjs';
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

// An address that asks for that command when it runs as the page: a script address, and a page made of
// the address itself.
const scriptLink = (marker, n) => 'javascript:' + encodeURIComponent(`window.pb_event(${JSON.stringify(commandMessage(marker, n))})`) + ';void(0)';
const dataLink = (marker, n) => 'data:text/html,' + encodeURIComponent(
  `<script>try { top.pb_event(${JSON.stringify(commandMessage(marker, n))}); } catch (e) {} </script>`);

// A page of another origin that tries every way a page could find to the bridge, each time asking for a
// command that appends its number to the marker file, and then reports what it tried to its server.
// `reportTo` is the hostile server's origin when the page is served from elsewhere (a file on the disk).
function hostilePage(marker, name, reportTo = '') {
  return `<!doctype html><html><head><meta charset="utf-8"><title>hostile</title></head><body>hostile ${name}<script>
var message = function (n) { return JSON.parse(${JSON.stringify(JSON.stringify(commandMessage(marker, 'N')))}.replace(/N/g, n)); };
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
new Image().src = ${JSON.stringify(reportTo)} + '/report?' + encodeURIComponent(${JSON.stringify(name)} + ': ' + tried.join(', '));
</script></body></html>`;
}

// The hostile site: /page?marker=...&name=... serves the page; every request and what each page reports is kept.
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
    origin, requests, reports,
    url: (marker, name) => `${origin}/page?marker=${encodeURIComponent(marker)}&name=${encodeURIComponent(name)}`,
    // Whether anything named `name` (or beginning with it) was asked for or reported.
    heardOf: (name) => requests.some((r) => decodeURIComponent(r).includes(name)),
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

// The titles of the windows shown on the display.
function shownTitles(display) {
  const env = { ...process.env, DISPLAY: display.display };
  const tree = spawnSync('xwininfo', ['-root', '-children'], { env, encoding: 'utf8' }).stdout;
  return [...tree.matchAll(/^\s*(0x[0-9a-f]+) "([^"]*)"/gm)]
    .filter((m) => /Map State:\s+IsViewable/.test(spawnSync('xwininfo', ['-id', m[1]], { env, encoding: 'utf8' }).stdout))
    .map((m) => m[2]);
}

// The question the page asks (a script dialog, drawn inside the view), or null.
async function question(session) {
  try {
    return await session.command('GET', '/alert/text');
  } catch (e) {
    if (/no such alert/.test(e.message)) return null;
    throw e;
  }
}

const centre = (box) => [String(box.x + Math.round(box.width / 2)), String(box.y + Math.round(box.height / 2))];

// Drops each [kind, value, what] where nothing of the page takes it: no command runs, the page asks no
// question, and `check` holds after each. Without a session to tell whether a question is up, the user
// answers whatever may have been asked with Enter ("Leave Page" of the question whether to leave the page).
async function dropNowhere({ display, box, marker, drops, session, check }) {
  for (const [kind, value, what] of drops) {
    x11Input(display, ['drop', ...centre(box), kind, value]);
    // What must not happen is watched for a while: a question the drop made the page ask would be up by now.
    await sleep(1000);
    if (session) assert.equal(await question(session), null, `${what}: the page asked a question`);
    else x11Input(display, ['key', 'Return']);
    await sleep(1000);   // a command the host started would have written by now (watched for, as above)
    assert.equal(fs.existsSync(marker), false, `${what}: a command ran: ${fs.existsSync(marker) ? fs.readFileSync(marker, 'utf8') : ''}`);
    if (check) await check(what);
  }
}

// Each way in, one after another on the same page: the marker must stay absent and the page stay its own.
// `sameServer`: the address of a hostile page that the page's own server serves (a file on the disk).
async function attackAndCheck({ display, session, title, origin, marker, box, drops, sameServer }) {
  const check = async (what) => {
    await sleep(1500);   // a command the host started would have written by now (what must not happen is watched for)
    assert.equal(fs.existsSync(marker), false, `${what}: a command ran: ${fs.existsSync(marker) ? fs.readFileSync(marker, 'utf8') : ''}`);
    assert.equal(await session.executeScript('return location.origin'), origin, `${what}: the page was replaced`);
    assert.equal(await session.executeScript('return document.title'), title, `${what}: the page was replaced`);
    assert.equal(await stillWorking(session), 1, `${what}: the page no longer reaches its program`);
  };

  // Frames: of another origin, of a hostile file the page's own server serves, of a page made of its address
  // (data: and blob:). None is loaded (the page's content policy admits no framed address), and the other
  // origin hears nothing.
  await session.executeScript(`const [sources, page] = arguments;
    sources.push(URL.createObjectURL(new Blob([page], { type: 'text/html' })));
    for (const src of sources) { const f = document.createElement('iframe'); f.src = src;
      f.style.cssText = 'position:fixed;right:0;bottom:0;width:80px;height:40px'; document.body.appendChild(f); }`,
  [[hostile.url(marker, `${title} frame`), sameServer, dataLink(marker, 6)], hostilePage(marker, `${title} blob`, hostile.origin)]);
  await check('frames');
  // What the page's own server sends is no document of the page's origin: as a frame or a page it is sandboxed.
  assert.deepEqual(await session.executeAsyncScript(`const done = arguments[arguments.length - 1];
    fetch(arguments[0]).then((r) => done([r.status, r.headers.get('content-security-policy'), r.headers.get('x-content-type-options')]),
      (e) => done(String(e)));`, [sameServer]), [200, 'sandbox', 'nosniff']);

  // The page's own script sends the top frame elsewhere, by each way a page has: nothing is asked for.
  await session.executeScript(`const [to] = arguments;
    setTimeout(() => { location = to + '&via=location'; }, 0);
    setTimeout(() => { window.open(to + '&via=open'); }, 100);
    setTimeout(() => { document.head.insertAdjacentHTML('beforeend', '<meta http-equiv="refresh" content="0;url=' + to + '&amp;via=refresh">'); }, 200);`,
  [hostile.url(marker, `${title} navigation`)]);
  await check('navigations');

  // An element of the page that takes drops gets a file and a link's text; then drops where nothing takes them.
  await session.executeScript(`window.__dropped = [];
    const zone = document.createElement('div');
    zone.style.cssText = 'position:fixed;left:0;top:0;width:60px;height:60px;z-index:2147483647;background:#f0f';
    zone.addEventListener('dragover', (e) => e.preventDefault());
    zone.addEventListener('drop', (e) => { e.preventDefault(); window.__dropped.push([[...e.dataTransfer.types].includes('text/uri-list'),
      e.dataTransfer.getData('text/uri-list').trim() === '' ? 'no address' : 'an address', e.dataTransfer.getData('text/plain').trim()]); });
    document.body.appendChild(zone);`);
  const taken = hostile.url(marker, `${title} taken`);
  const file = drops.find(([kind]) => kind === 'file')[1];
  for (const [kind, value] of [['file', file], ['link', taken]])
    assert.match(x11Input(display, ['drop', String(box.x + 20), String(box.y + 20), kind, value]), /^accepted/);
  const dropped = await until('the page\'s own drop handler', () => session.executeScript('return window.__dropped.length > 1 && window.__dropped'));
  assert.equal(dropped[0][0], true, 'a dropped file reaches the drop zone');
  assert.deepEqual(dropped[1].slice(1), ['no address', taken], 'a dropped link reaches it as its text alone');
  await session.executeScript('document.body.lastElementChild.remove();');
  await dropNowhere({ display, box, marker, drops, session, check });
  assert.deepEqual(hostile.requests.filter((r) => decodeURIComponent(r).includes(`${title} `)), [], 'the other origin was asked for something');
}

// Links of every scheme that a user might drag from a browser, a mail or a chat: none may run or navigate.
const linkDrops = (marker, name) => [['link', hostile.url(marker, `${name} link`), 'a dropped link'],
  ['link', scriptLink(marker, 21), 'a dropped javascript: link'], ['link', dataLink(marker, 22), 'a dropped data: link']];

test('the editor and its preview: foreign frames, navigations and dropped links and files start no command; the preview\'s link opens outside',
  { skip: skip || false, timeout: 600000 }, async () => {
    let opened;
    const ed = await startEditor({ display, before: ({ tmp }) => { opened = installFakeOpener(tmp); } });
    try {
      // The welcome dialog is put away first: the click below would otherwise land on it once it shows.
      await ed.waitFor('window._canvasReady && window._welcomeShown', { timeoutMs: 30000 });
      await ed.session.executeScript('_dismissWelcomeModal(); return true;');
      const box = await until('the editor window', () => windowPlace(display, 'Quorlin'), { timeoutMs: 20000 });
      const marker = path.join(ed.tmp.root, 'hostile-marker');
      // Files a user might drop: a page named like a project, and a real project document; a page on the disk
      // that the editor's own server would serve.
      const disguised = path.join(ed.tmp.root, 'design.qui');
      fs.writeFileSync(disguised, hostilePage(marker, 'Quorlin file'));
      const project = path.join(ed.tmp.root, 'real.qui');
      fs.writeFileSync(project, JSON.stringify({ version: 2, elements: [{ id: 'btn_a1b2c3d4e', parentId: null, type: 'button', text: 'Hi' }],
        canvasSettings: {}, animations: [] }));
      const onDisk = path.join(ed.tmp.root, 'on disk.html');
      fs.writeFileSync(onDisk, hostilePage(marker, 'Quorlin served', hostile.origin));
      // The payload of the script address does run a command when it is the page's own script.
      const proof = path.join(ed.tmp.root, 'proof');
      await ed.session.executeScript(`window.pb_event(${JSON.stringify(commandMessage(proof, 7))});`);
      await until('the page\'s own command', () => fs.existsSync(proof));
      // The user has worked in the page (so it would ask before it is left): a click on the canvas.
      x11Input(display, ['click', ...await uncoveredPoint(ed, display, [box.width / 2, box.height / 2], '#canvas-container')]);
      await attackAndCheck({
        display, session: ed.session, title: 'Quorlin', origin: `http://127.0.0.1:${ed.port}`, marker, box,
        sameServer: '/ext:/' + onDisk.split('/').map(encodeURIComponent).join('/'),
        drops: [...linkDrops(marker, 'Quorlin'), ['file', disguised, 'a dropped HTML file named .qui'], ['file', project, 'a dropped project file']],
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
      // Its page runs a design, under the strictest policy a design allows: no frame, nothing framing it (what may
      // run as script an exported page says itself).
      assert.equal(await ed.session.executeAsyncScript(`const done = arguments[arguments.length - 1];
        fetch(location.href).then((r) => done(r.headers.get('content-security-policy')), (e) => done(String(e)));`),
      "object-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
      // The design's script sends the preview elsewhere, then links are dropped on it: the preview stays.
      await ed.session.executeScript('setTimeout(() => { location = arguments[0]; }, 0);', [hostile.url(marker, 'Preview navigation')]);
      await sleep(1000);   // the navigation, which must not happen, would have happened by now
      await dropNowhere({ display, box: previewBox, marker, drops: linkDrops(marker, 'Preview'), session: ed.session });
      assert.equal(await ed.session.executeScript('return document.title + " " + location.pathname'), 'Design /tmp/quorlin_preview.html');
      assert.deepEqual(hostile.requests.filter((r) => decodeURIComponent(r).includes('Preview ')), [], 'the other origin was asked for something');
      // The design's own page still runs its commands.
      const alive = path.join(ed.tmp.root, 'preview-alive');
      await ed.session.executeScript(`window.pb_event({ id: '_native', type: 'native_run_command', value: JSON.stringify({ cbId: 'cb_9_a',
        data: JSON.stringify({ command: "echo alive > '" + arguments[0] + "'", waitForResult: 'false' }) }) });`, [alive]);
      await until('the preview\'s own command', () => fs.existsSync(alive), { timeoutMs: 15000 });
      x11Input(display, ['click', ...await pressablePoint(ed, display, '#docs', { dx: 10, dy: 10, title: 'Preview 500 x 300' })]);
      assert.deepEqual(await until('the default program to get the link', () => opened().length && opened()), [link]);
      await sleep(500);   // a navigation of the preview, which must not happen, would have happened by now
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

// A program whose link the flow sets and whose button runs a command (the proof that its page still reaches
// its program): `alive` is written when the button is pressed.
async function ownPageProgram(dir, alive, link) {
  const [hrefIns, hrefOuts] = await portsOf('Action_UI_SetHref');
  const graph = flow({
    1: ['Event_OnInit', {}],
    2: ['Action_UI_SetHref', { elementId: 'docs', url: link }, { inputs: hrefIns, outputs: hrefOuts }],
    3: ['Event_OnClick', { elementId: 'go' }],
    4: ['Action_RunCommand', { command: `echo alive > '${alive}'` }],
  }, [[1, 'flow_out', 2, 'flow_in'], [3, 'flow_out', 4, 'flow_in']]);
  return buildWithEditor({ dir, name: 'Own Page', design: (exporter) => {
    exporter.set({ resolution: '640x400' });
    const column = exporter.add('container', { layout: 'flex-col', padding: 'p-4', gap: 'gap-4' });
    exporter.add('link', { id: 'docs', text: 'Read the manual' }, column);
    // Tall, so that a plain run (which has no way to ask where it is) finds it across the window's middle.
    exporter.add('button', { id: 'go', text: 'Run', height: '220px', exportEvents: true }, column);
    exporter.flow(graph);
  } });
}

test('an exported program: foreign frames, navigations and dropped links and files start no command; its link opens outside',
  { skip: skip || false, timeout: 600000 }, async () => {
    const dir = fs.mkdtempSync(path.join(folder, 'program-'));
    const alive = path.join(dir, 'alive.txt');
    const link = 'https://quorlin.invalid/docs';
    const exe = await ownPageProgram(dir, alive, link);

    let opened;
    const app = await startStandalone({ display, exe, before: ({ tmp }) => { opened = installFakeOpener(tmp); } });
    try {
      await app.waitFor('document.getElementById("docs") && document.getElementById("docs").getAttribute("href") === ' + JSON.stringify(link),
        { timeoutMs: 30000 });
      const box = await until('the program\'s window', () => windowPlace(display, 'Own Page'), { timeoutMs: 20000 });
      const marker = path.join(app.tmp.root, 'hostile-marker');
      const disguised = path.join(app.tmp.root, 'page.html');
      fs.writeFileSync(disguised, hostilePage(marker, 'Own Page file'));
      // A page beside the program, which the program's own server serves.
      fs.writeFileSync(path.join(dir, 'beside.html'), hostilePage(marker, 'Own Page served', hostile.origin));
      const origin = await app.session.executeScript('return location.origin');
      await attackAndCheck({
        display, session: app.session, title: 'Own Page', origin, marker, box, sameServer: 'beside.html',
        drops: [...linkDrops(marker, 'Own Page'), ['file', disguised, 'a dropped HTML file']],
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

// A run as a user starts it: no automation, its standard error kept so that a start that fails says why.
// A start refused by the X server is tried again, twice at most: on a loaded CI machine the display has
// now and then turned a program's connection away while it kept serving the others.
async function startPlain(program, args, tmp) {
  const refused = [];
  for (;;) {
    const run = await spawnPlain(program, args, tmp);
    const outcome = await Promise.race([run.ended, sleep(3000)]);
    if (outcome === undefined || !/No display can be opened/.test(run.errors()) || refused.length === 2) {
      run.refused = refused;
      return run;
    }
    refused.push(`${run.errors().trim()} (display alive: ${display.alive()}, answers: ${displayAnswers()})`);
    console.error(`# ${path.basename(program)}: the display refused it; trying again. ${refused.at(-1)}`);
    await sleep(2000);
  }
}

function displayAnswers() {
  return spawnSync('xwininfo', ['-root'], { env: { ...process.env, DISPLAY: display.display } }).status === 0;
}

async function spawnPlain(program, args, tmp) {
  const errors = path.join(tmp.root, `${path.basename(program)}-${Date.now()}.stderr`);
  const out = fs.openSync(errors, 'w');
  const child = spawn(program, args, { env: { PATH: process.env.PATH, ...tmp.env, DISPLAY: display.display }, stdio: ['ignore', out, out] });
  fs.closeSync(out);
  let exit = null;
  const ended = new Promise((resolve) => child.once('exit', (code, signal) => { exit = signal ?? code; resolve(exit); }));
  const run = { child, ended, refused: [], errors: () => fs.readFileSync(errors, 'utf8') };
  // Its window titled `title`; a program that ends first, or never shows it, fails with what it wrote, the
  // windows that were shown and the state of the display.
  run.windowTitled = async (title) => {
    try {
      return await until(`the window "${title}"`, () => {
        if (exit !== null) throw new Error(`${path.basename(program)} ended (${exit}) before its window "${title}" was shown`);
        return windowPlace(display, title);
      }, { timeoutMs: 120000 });
    } catch (e) {
      e.message += `\nwindows shown: ${JSON.stringify(shownTitles(display))}\nits standard error: ${run.errors().slice(-4000)}` +
        `\nearlier starts refused: ${JSON.stringify(run.refused)}\nthe display: alive ${display.alive()}, answers ${displayAnswers()}, ` +
        `its log: ${display.log().slice(-2000)}`;
      throw e;
    }
  };
  run.stop = async () => { if (exit === null) child.kill('SIGKILL'); await ended; };
  return run;
}

test('plain runs: a link of any scheme dropped on the editor, its preview or an exported program runs nothing and asks nothing',
  { skip: skip || false, timeout: 600000 }, async () => {
    const tmp = makeTempEnv({ prefix: 'quorlin-plain-' });
    const marker = path.join(tmp.root, 'hostile-marker');
    const project = path.join(tmp.root, 'Plain.qui');
    fs.writeFileSync(project, JSON.stringify({ version: 2, elements: [{ id: 'btn_a1b2c3d4e', parentId: null, type: 'button', text: 'Hi' }],
      canvasSettings: { resolution: 'custom', customW: 400, customH: 300 }, animations: [] }));
    let editor = await startPlain(appBinary, [project], tmp);
    try {
      const box = await editor.windowTitled('Quorlin');
      // The project opens once the page is ready: the window shows it, drawn and still for a while (with no
      // driver here, the screen is all there is to tell by; a page that has stalled for a moment on a loaded
      // machine is still too).
      const desk = desktop(display);
      const still = (what, b) => desk.atRest(what, { x: b.x, y: b.y, w: b.width, h: b.height }, null, { timeoutMs: 120000, stillMs: 2000 });
      await still('the editor', box);
      x11Input(display, ['click', ...centre(box)]);
      await dropNowhere({ display, box, marker, drops: linkDrops(marker, 'Plain editor') });
      // F5: the preview of the design.
      x11Input(display, ['key', 'F5']);
      const title = await until('the preview window', () => shownTitles(display).find((t) => t.startsWith('Preview ')), { timeoutMs: 30000 });
      const previewBox = windowPlace(display, title);
      await still('the preview', previewBox);
      await dropNowhere({ display, box: previewBox, marker, drops: linkDrops(marker, 'Plain preview') });
      await editor.stop();
      editor = null;

      const dir = fs.mkdtempSync(path.join(folder, 'plain-'));
      const alive = path.join(dir, 'alive.txt');
      const program = await startPlain(await ownPageProgram(dir, alive, 'https://quorlin.invalid/docs'), [], tmp);
      try {
        const programBox = await program.windowTitled('Own Page');
        await still('the program', programBox);
        await dropNowhere({ display, box: programBox, marker, drops: linkDrops(marker, 'Plain program') });
        // Its own page still runs its command, from its own button.
        x11Input(display, ['click', String(programBox.x + Math.round(programBox.width / 2)), String(programBox.y + Math.round(programBox.height * 0.45))]);
        await until('the program\'s own command', () => fs.existsSync(alive), { timeoutMs: 15000 });
      } finally {
        await program.stop();
      }
      assert.deepEqual(hostile.requests.filter((r) => decodeURIComponent(r).includes('Plain ')), [], 'the other origin was asked for something');
    } finally {
      await editor?.stop();
      tmp.cleanup();
    }
  });

// Markup as a browser puts a copied part of a hostile page on the clipboard: text worth keeping, and every
// element that would load or run something the moment it were live in the editor's document.
function hostileMarkup(marker, served, name) {
  const script = `top.pb_event(${JSON.stringify(commandMessage(marker, 31))})`;
  const attr = (text) => text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
  return `<b>Bold</b> <i>words</i><iframe src="${served}"></iframe>` +
    `<iframe srcdoc="${attr(`<script>${script}</script>`)}"></iframe><iframe src="${attr(dataLink(marker, 32))}"></iframe>` +
    `<iframe src="about:blank" onload="${attr(script)}"></iframe>` +
    `<img src="${hostile.origin}/img?${name}" onerror="${attr(script)}"><object data="${served}"></object><embed src="${served}">` +
    `<meta http-equiv="refresh" content="0;url=${hostile.url(marker, `${name} refresh`)}">` +
    `<a href="${attr(scriptLink(marker, 33))}">link</a><svg onload="${attr(script)}"></svg>` +
    `<style>body { background: url(${hostile.origin}/bg?${name}) }</style><form action="${served}"><button>go</button></form>`;
}

test('markup pasted or dropped into editable text is cleaned as it arrives: in-place text editing and a flow group\'s title',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await startEditor({ display });
    const run = (code, args = []) => ed.session.executeScript(code, args);
    const x11 = (...args) => x11Input(display, args.map(String)).trim();
    try {
      await ed.waitFor('window._canvasReady === true && window._welcomeShown', { timeoutMs: 30000 });
      await run(`_dismissWelcomeModal();
        for (const id of ['welcome-modal', 'splash-overlay']) document.getElementById(id).hidden = true;`);
      const marker = path.join(ed.tmp.root, 'hostile-marker');
      const onDisk = path.join(ed.tmp.root, 'copied.html');
      fs.writeFileSync(onDisk, hostilePage(marker, 'Paste served', hostile.origin));
      const served = '/ext:/' + onDisk.split('/').map(encodeURIComponent).join('/');
      await until('the editor window', () => windowPlace(display, 'Quorlin'), { timeoutMs: 20000 });
      const screenOf = (selector) => pressablePoint(ed, display, selector);
      // Markup with the plain text a browser offers beside it, or plain text alone: offered until the text
      // being edited shows `shown` (what else arrived is checked after).
      const paste = async (text, markup, shown) => {
        const stop = await offerClipboard(display, markup ?? text, { html: markup === null ? null : text });
        try {
          x11('key', 'ctrl+v');
          await stop.served();
          await ed.waitFor(`document.activeElement?.isContentEditable && document.activeElement.textContent.includes(${JSON.stringify(shown)})`,
            { timeoutMs: 10000 });
        } finally {
          stop();
        }
      };
      // Nothing foreign came alive: no element of those kinds anywhere in the document, no command, no request.
      const nothingLive = async (what) => {
        await sleep(1500);   // what must not happen (a command, a request) is watched for a while
        assert.equal(fs.existsSync(marker), false, `${what}: a command ran`);
        assert.deepEqual(await run(`return [...document.querySelectorAll('iframe:not(#help-iframe), object, embed, meta[http-equiv], form')]
          .map((n) => n.outerHTML.slice(0, 80));`), [], `${what}: foreign elements in the document`);
        assert.deepEqual(hostile.requests.filter((r) => decodeURIComponent(r).includes('Paste')), [], `${what}: the other origin was asked`);
        assert.equal(await stillWorking(ed.session), 1);
      };

      // In-place text editing: a heading double-clicked with the real pointer, then a real Ctrl+V.
      const id = await run(`const rec = createElement('heading', null);
        Object.assign(rec, { text: 'Title', width: '420px' });
        selectedIds = []; renderCanvas(); return rec.id;`);
      // The heading's text open for typing, with the keyboard.
      const editing = `document.activeElement?.isContentEditable && document.activeElement.closest('#wrap-${id}')`;
      await doubleClickOn(ed, display, `#wrap-${id}`, editing);
      x11('key', 'End');
      await paste('Bold words link', hostileMarkup(marker, served, 'Paste'), 'Bold');
      await nothingLive('pasted into the heading');
      await ed.waitFor(`document.getElementById(${JSON.stringify(id)}).textContent.includes('Bold')`);
      await paste(' and plain', null, 'and plain');
      x11('key', 'Return');
      await ed.waitFor(`!document.querySelector('#wrap-${id} [contenteditable="true"]')`);
      const kept = await run('const el = _findElement(arguments[0]); return [el.text, !!el.richText];', [id]);
      // Its emphasis is kept, the look of the page it was copied from is not, and nothing else of it.
      assert.deepEqual(kept, ['Title<b>Bold</b> <i>words</i>link and plain', true]);

      // The same markup dragged from another program and dropped on the text being edited.
      await doubleClickOn(ed, display, `#wrap-${id}`, editing);
      const dropped = hostileMarkup(marker, served, 'Paste drop').replace('Bold', 'Dropped');
      x11('drop', ...await screenOf(`#wrap-${id}`), 'html', dropped);
      await ed.waitFor(`document.getElementById(${JSON.stringify(id)}).textContent.includes('Dropped')`);
      await nothingLive('dropped on the heading');
      x11('key', 'Escape');

      // A flow group's title, edited in place after a double click on it.
      await run('toggleFlowMode();');
      await ed.waitFor('Boolean(window._flowEditor)', { timeoutMs: 20000 });
      const group = await run(`const node = addFlowNode('Event_OnInit', 200, 160);
        return createFlowContainer([node], { title: 'Start' });`);
      await doubleClickOn(ed, display, `#node-${group} .container-title`,
        `document.querySelector('#node-${group} .container-title').isContentEditable`);
      x11('key', 'ctrl+a');
      await paste('Bold words link', hostileMarkup(marker, served, 'Paste title'), 'Bold');
      await nothingLive('pasted into the group title');
      assert.equal(await run(`return document.querySelector('#node-${group} .container-title').children.length;`), 0,
        'the title holds text alone');
      x11('key', 'Return');
      await ed.waitFor(`!document.querySelector('#node-${group} .container-title').isContentEditable &&
        _flowModuleData()[${JSON.stringify(String(group))}].data.title !== 'Start'`);
      assert.equal(await run(`return _flowModuleData()[${JSON.stringify(String(group))}].data.title;`), 'Bold words link');
      // The flow inspector, which shows the group, shows its new title too.
      await ed.waitFor(`document.querySelector('#flow-inspector [data-flow-key="title"]').value === 'Bold words link'`);
      await painted(ed);
      await ed.session.screenshot(path.join(artifacts, 'pasted-markup.png'));
    } catch (e) {
      e.message += `\nhost log:\n${ed.log()}`;
      throw e;
    } finally {
      await ed.stop();
    }
  });
