// Controls of exported pages under the real keyboard and pointer in headless Chromium (the editor page
// builds the design's page, which is served beside the program's libraries, or written to a folder and
// opened from the disk):
// - a drop-down opens with Enter or Space as with a click, moves its mark with the arrows and takes the
//   marked item with Enter or Space;
// - a splitter element dragged by the pointer starts from sizes raised to its minimum, shows the resize
//   cursor on the page while it drags and gives it back at release, and stops at its minimum;
// - an HTML export opened from the disk shows the media player's icons.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { describe, test } from 'node:test';

import { CASE_MS, aim, patient, settled, until } from '../page/browser.mjs';
import { whyNoEditorPage } from '../page/editor-browser.mjs';
import { defaultBuildDir } from '../page/page-server.mjs';
import { openExported, withEditorAndExportServer } from './export-browser.mjs';

const skip = whyNoEditorPage();

let editor;
let server;
withEditorAndExportServer(skip, (e, s) => { editor = e; server = s; });

async function exportTab(name, design, viewport) {
  const ids = await editor.page.evaluate(design);
  const html = await editor.page.evaluate(() => buildExportHTML('pb', null, false));
  const tab = await openExported(editor.page.context().browser(), server.put(name, html, { rewrite: true }), viewport);
  return { ids, tab };
}

describe('exported controls under the real keyboard and pointer', { skip: skip || false, timeout: CASE_MS }, () => {
  test('Enter and Space open a drop-down as a click does; the arrows move the mark; Enter or Space takes it', async () => {
    const { ids, tab } = await exportTab('select-keys.html', () => {
      elements = [];
      const before = createElement('input', null);
      const sel = createElement('select', null);
      Object.assign(sel, { listItems: 'Red\nGreen\nBlue', exportEvents: true });
      selectedIds = [];
      renderCanvas();
      return { before: before.id, sel: sel.id };
    });
    const { page, messages } = tab;
    try {
      const state = () => page.evaluate((id) => {
        const root = document.getElementById(id);
        const menu = root.querySelector('.ql-select-menu');
        return { open: !menu.hidden && getComputedStyle(menu).display !== 'none', value: root.getAttribute('data-value') };
      }, ids.sel);
      const sent = () => messages.filter((m) => m.id === ids.sel).map((m) => `${m.type}:${m.value}`);
      // What the page sends its host arrives on the browser's own time.
      const heard = (want) => settled(sent, want);

      // What a click does: the menu opens and the host hears one click with the value.
      await page.locator(`#${ids.sel} .ql-select-btn`).click();
      assert.deepEqual(await state(), { open: true, value: 'Red' });
      assert.deepEqual(await heard(['click:Red']), ['click:Red']);
      await page.locator(`#${ids.sel} .ql-select-btn`).click();
      assert.equal((await state()).open, false);
      messages.length = 0;

      // Tab from the field before it onto the drop-down's button.
      await page.locator('#' + ids.before).click();
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate((id) => document.activeElement === document.querySelector(`#${id} .ql-select-btn`), ids.sel), true);
      for (const key of ['Enter', ' ']) {
        messages.length = 0;
        await page.keyboard.press(key);
        assert.deepEqual(await heard(['click:Red']), ['click:Red'], `${JSON.stringify(key)}: as a click`);
        assert.deepEqual(await state(), { open: true, value: 'Red' }, `${JSON.stringify(key)} opens it`);
        await page.keyboard.press('Escape');
        assert.equal((await state()).open, false);
      }

      // Open, two steps down, Enter takes Blue; Space on the open menu takes the mark too.
      messages.length = 0;
      await page.keyboard.press('Enter');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Enter');
      assert.deepEqual(await heard(['click:Red', 'change:Blue']), ['click:Red', 'change:Blue']);
      assert.deepEqual(await state(), { open: false, value: 'Blue' });
      messages.length = 0;
      await page.keyboard.press(' ');
      await page.keyboard.press('ArrowUp');
      await page.keyboard.press(' ');
      assert.deepEqual(await heard(['click:Blue', 'change:Green']), ['click:Blue', 'change:Green']);
      assert.deepEqual(await state(), { open: false, value: 'Green' });
      assert.deepEqual(tab.problems, []);
    } finally {
      await tab.close();
    }
  });

  test('a splitter drag starts from sizes raised to the minimum, shows the resize cursor while it lasts and stops at the minimum', async () => {
    const { ids, tab } = await exportTab('splitter.html', () => {
      elements = [];
      Object.assign(canvasSettings, { resolution: '1000x800' });
      const row = createElement('container', null);
      Object.assign(row, { layout: 'flex-row', width: '300px', height: '60px', flexChild: '', gap: 'gap-0', padding: 'p-0' });
      const a = createElement('container', row.id);
      Object.assign(a, { width: '20px', minWidth: '', flexChild: '', bgColor: '#b91c1c' });
      const split = createElement('splitter', row.id);
      Object.assign(split, { splitDir: 'vertical', splitMinSize: 40, width: '20px' });
      const b = createElement('container', row.id);
      Object.assign(b, { width: '200px', minWidth: '', flexChild: '', bgColor: '#1d4ed8' });
      selectedIds = [];
      renderCanvas();
      return { split: split.id, a: a.id, b: b.id };
    });
    const { page, messages } = tab;
    try {
      const sizes = await page.evaluate((list) => list.map((id) => document.getElementById('wrap-' + id).getBoundingClientRect().width), [ids.a, ids.b]);
      assert.ok(sizes[0] < 40 && Math.abs(sizes[1] - 200) < 1, `the first pane starts below the minimum: ${sizes}`);
      const cursors = () => page.evaluate((id) => [document.body.style.cursor, document.getElementById('wrap-' + id).style.cursor], ids.b);
      const before = await cursors();
      const bar = await page.locator('#' + ids.split).boundingBox();
      const y = bar.y + bar.height / 2;
      await aim(page, { x: bar.x + bar.width / 2, y }, '#' + ids.split);
      await page.mouse.move(bar.x + bar.width / 2, y);
      await page.mouse.down();
      await page.mouse.move(bar.x + bar.width / 2 + 12, y, { steps: 3 });
      const drags = () => messages.filter((m) => m.type === 'drag');
      const lastDrag = () => drags().at(-1)?.value;
      // From 40 (raised) of 240: 12 px further is 52 px, 21.7 %. What the host is told arrives on its own time.
      assert.equal(await settled(lastDrag, '21.7%'), '21.7%', JSON.stringify(drags()));
      assert.ok(drags().every((m) => m.id === ids.split));
      assert.deepEqual(await settled(cursors, ['col-resize', 'col-resize']), ['col-resize', 'col-resize'], 'the resize cursor while dragging');
      await page.mouse.move(bar.x + 600, y, { steps: 5 });
      await page.mouse.up();
      assert.equal(await settled(lastDrag, '83.3%'), '83.3%', 'stops at 240 - 40 = 200 px');
      assert.deepEqual(await settled(cursors, before), before, 'the cursors are given back');
      const flexes = () => page.evaluate((list) => list.map((id) => document.getElementById('wrap-' + id).style.flex), [ids.a, ids.b]);
      const flex = await settled(flexes, ['0 1 83%', '0 1 17%']);
      assert.deepEqual(flex, ['0 1 83%', '0 1 17%']);
      assert.deepEqual(tab.problems, []);
    } finally {
      await tab.close();
    }
  });

  test('an HTML export opened from the disk shows the media player\'s icons', async () => {
    await editor.page.evaluate(() => {
      elements = [];
      Object.assign(createElement('avplayer', null), { height: '160px' });
      selectedIds = [];
      renderCanvas();
    });
    const html = await editor.page.evaluate(() => buildExportHTML('html', null, false));
    // The export's folder: the page and, beside it, the files it loads (as Save writes them).
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quorlin-export-disk-'));
    const context = patient(await editor.page.context().browser().newContext({ viewport: { width: 900, height: 600 } }));
    try {
      fs.writeFileSync(path.join(folder, 'page.html'), html);
      const files = await editor.page.evaluate((text) => collectEmbedAssets(text).then((a) => [...a.libs, ...a.fonts]), html);
      for (const rel of files) {
        fs.mkdirSync(path.dirname(path.join(folder, rel)), { recursive: true });
        fs.copyFileSync(path.join(defaultBuildDir, rel), path.join(folder, rel));
      }
      // Nothing leaves the machine.
      await context.route((u) => u.protocol !== 'file:', (route) => route.abort('blockedbyclient'));
      const page = await context.newPage();
      const problems = [];
      page.on('pageerror', (e) => problems.push('page error: ' + e.message));
      page.on('console', (m) => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
      page.on('requestfailed', (r) => problems.push('failed: ' + r.url()));
      await page.goto(pathToFileURL(path.join(folder, 'page.html')).href);
      await page.waitForFunction(() => document.querySelectorAll('.plyr__controls svg use').length > 3);
      // Every icon shown draws: its <use> finds its symbol (the icons of the other state are hidden). The
      // symbols arrive on their own time: the icons are waited for.
      const icons = await until(() => page.evaluate(() => [...document.querySelectorAll('.plyr__controls svg use')]
        .filter((u) => u.closest('svg').getBoundingClientRect().width > 0).map((u) => {
          const box = u.getBBox();
          return { href: u.getAttribute('href') || u.getAttribute('xlink:href'), drawn: box.width > 0 && box.height > 0 };
        })), (list) => list.length >= 5 && list.every((i) => i.drawn));
      assert.ok(icons.length >= 5, JSON.stringify(icons));
      assert.ok(icons.every((i) => i.drawn), JSON.stringify(icons.filter((i) => !i.drawn).slice(0, 3)));
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
});
