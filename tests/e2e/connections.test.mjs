// Whatever a process of the same user does to a program's local server, the program's own page is
// still served: crowds of 300 connections, each opened again as soon as it ends (GETs whose declared
// body trickles, authorised saves whose body trickles, slow readers of a large file, 50 pipelined GETs
// read slowly), against the real editor and a real standalone program. The page's own requests are made
// by the page itself in the web view (its start page, a library file and, in the editor, a save) and
// must all succeed while each crowd is at work.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startXvfb } from '../tools/xvfb.mjs';
import { missingTools, startEditor, until } from './editor.mjs';
import { FLOODS, PAGE_REQUESTS, startCrowd } from './floods.mjs';
import { loaderBinary, startStandalone, writeStandalone } from './standalone.mjs';

const skip = missingTools() ?? (fs.existsSync(loaderBinary) ? null : `${loaderBinary} is not built`);
let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

async function underEachFlood(session, port, floods, requests) {
  for (const flood of floods) {
    const crowd = startCrowd(port, flood, { count: 300 });
    try {
      // The crowd is in and busy: each of its connections has reached the server with its request.
      await until(`${flood.name}: the crowd to reach the server`, () => crowd.sent >= 300, { timeoutMs: 30000 });
      assert.ok(crowd.opened >= 300, `${flood.name}: the crowd opened ${crowd.opened} connections`);
      const results = await session.executeScript(PAGE_REQUESTS, requests, { timeoutMs: 60000 });
      for (const r of results) assert.ok(r.ok, `${flood.name}: the page's ${r.what} failed`);
    } finally {
      await crowd.stop();
    }
  }
}

test("the editor's page is served whatever fills its connections", { skip: skip || false, timeout: 600000 }, async () => {
  const ed = await startEditor({ display });
  try {
    await ed.waitFor('window._canvasReady === true && window._welcomeShown && typeof _doNewWithName === "function"', { timeoutMs: 20000 });
    await ed.session.executeScript(`_dismissWelcomeModal();
      for (const id of ['welcome-modal', 'splash-overlay']) document.getElementById(id).hidden = true;
      return true;`);
    assert.equal(await ed.session.executeScript('return _doNewWithName("Crowded");'), true);
    const project = path.join(ed.tmp.documents, 'Quorlin', 'Crowded');
    fs.mkdirSync(path.join(project, 'images'), { recursive: true });
    const large = path.join(project, 'images', 'large.png');
    fs.writeFileSync(large, Buffer.alloc(33 * 1024 * 1024, 7));
    const token = await ed.session.executeScript('return window._qlHostToken;');
    const port = ed.port;
    await underEachFlood(ed.session, port, [
      FLOODS.trickledGetBody({ port, target: 'Internal_lib/tailwind.min.js' }),
      FLOODS.trickledPost({ port, token, project: 'Crowded' }),
      FLOODS.slowReader({ port, target: 'images/large.png' }),
      FLOODS.pipelined({ port, target: '' }),
    ], ['', 'Internal_lib/tailwind.min.js', true]);
    assert.equal(await ed.session.executeScript('return saveProject();'), true, 'the editor saves once the crowds are gone');
  } finally {
    await ed.stop();
  }
});

test("a standalone program's page is served whatever fills its connections", { skip: skip || false, timeout: 600000 }, async () => {
  const dir = fs.mkdtempSync(path.join(fs.realpathSync('/tmp'), 'quorlin-crowded-'));
  let app;
  try {
    const html = `<!DOCTYPE html><html><head><meta charset="utf-8"><title>Crowded</title>
<script src="http://localhost:56789/lib.js"></script></head><body><h1>Crowded</h1>
<script>window.pb_event({ id: 'crowded', type: 'page_ready', value: '' });</script></body></html>`;
    const exe = writeStandalone(dir, 'Crowded App', { meta: { appName: 'Crowded App' }, html,
      resources: [['lib.js', `window.__lib = true; // ${'l'.repeat(200000)}`]] });
    app = await startStandalone({ display, exe });
    const port = Number(await app.waitFor('location.port'));
    await app.waitFor('window.__lib === true');
    await underEachFlood(app.session, port, [
      FLOODS.trickledGetBody({ port, target: 'lib.js' }),
      FLOODS.trickledPost({ port, token: '', project: 'x' }),
      FLOODS.slowReader({ port, target: encodeURIComponent('Crowded App'), what: 'the program itself' }),
      FLOODS.pipelined({ port, target: 'app.html' }),
    ], ['app.html', 'lib.js', false]);
  } finally {
    await app?.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
