// Text styles chosen in the inspector of the real page (Chromium) show on the canvas and in the exported
// page alike: a table's header text size (a preset and a custom size), and local font families whose
// names hold non-ASCII characters, a backslash, quotes or CSS punctuation, as a text's font, an
// accordion's header font and a table's header font.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { whyNoEditorPage } from '../page/editor-browser.mjs';
import { defaultBuildDir } from '../page/page-server.mjs';
import { openExported, withEditorAndExportServer } from './export-browser.mjs';
import { CASE_MS } from '../page/browser.mjs';

const skip = whyNoEditorPage();
let editor;
let server;
withEditorAndExportServer(skip, (e, s) => { editor = e; server = s; });

// The computed font size and family of the first header cell of each table, by table id.
const headerCells = (page, ids) => page.evaluate((list) => Object.fromEntries(list.map((id) => {
  const th = document.querySelector(`[id="${id}"] .gridjs-th:nth-child(2)`);
  const td = document.querySelector(`[id="${id}"] .gridjs-td:nth-child(2)`);
  return [id, th && td ? { th: [getComputedStyle(th).fontSize, getComputedStyle(th).fontFamily], tdSize: getComputedStyle(td).fontSize } : null];
})), ids);

async function exportedTab(name) {
  const html = await editor.page.evaluate(() => buildExportHTML('html', null, false));
  return openExported(editor.page.context().browser(), server.put(name, html, { rewrite: true }));
}

describe('text styles from the inspector on the canvas and in the exported page', { skip: skip || false, timeout: CASE_MS }, () => {
  test('a table\'s header text size, preset or custom, shows on its header cells only', async () => {
    const { page } = editor;
    const [preset, custom] = await page.evaluate(() => {
      elements = [];
      const a = createElement('table');
      const b = createElement('table');
      renderCanvas();
      return [a.id, b.id];
    });
    const waitSize = (id, size) => page.waitForFunction(([i, s]) => {
      const th = document.querySelector(`[id="${i}"] .gridjs-th:nth-child(2)`);
      return th && getComputedStyle(th).fontSize === s;
    }, [id, size]);

    // The form shows the element selected before its fields are used.
    const select = async (id) => {
      await page.evaluate((i) => selectElement(i), id);
      await page.waitForFunction((i) => document.getElementById('input-element-id').value === i, id);
    };
    await select(preset);
    await page.selectOption('#input-tableHeaderFontSize', 'text-2xl');
    await waitSize(preset, '24px');

    await select(custom);
    await page.selectOption('#input-tableHeaderFontSize', '__custom__');
    await page.fill('#input-tableHeaderFontSize-custom', '30');
    await page.press('#input-tableHeaderFontSize-custom', 'Enter');
    await waitSize(custom, '30px');
    assert.deepEqual(await page.evaluate((ids) => ids.map((i) => _findElement(i).tableHeaderFontSize), [preset, custom]),
      ['text-2xl', 'text-[30px]']);

    const onCanvas = await headerCells(page, [preset, custom]);
    assert.equal(onCanvas[preset].th[0], '24px');
    assert.equal(onCanvas[custom].th[0], '30px');
    assert.notEqual(onCanvas[preset].tdSize, '24px', 'the body keeps its own size');
    const tab = await exportedTab('header-size.html');
    try {
      assert.deepEqual(tab.problems, []);
      assert.deepEqual(await headerCells(tab.page, [preset, custom]), onCanvas);
    } finally {
      await tab.close();
    }
    assert.deepEqual(editor.errors, []);
  });

  test('local families with any name are kept, the same on the canvas and in the exported page', async () => {
    const { page } = editor;
    const FAMILIES = ['Café Noir', 'Foo\\Bar', 'Bob\'s "Font"; } <b>'];
    // The exported page asks for the families' files beside it: some real font's bytes.
    const font = fs.readFileSync(path.join(defaultBuildDir, 'Fonts', 'phosphor', 'thin', 'Phosphor-Thin.woff2'));
    FAMILIES.forEach((f, i) => server.put(`Fonts/F${i}/F${i}.woff2`, font));
    const ids = await page.evaluate((families) => {
      elements = [];
      injectFontMeta(families.map((family, i) => ({ family, dirName: 'F' + i, fileName: 'F' + i + '.woff2', weight: '400', italic: false })));
      const out = { text: createElement('text').id, accordion: createElement('accordion').id, table: createElement('table').id };
      renderCanvas();
      return out;
    }, FAMILIES);
    // Chromium writes a family name back as a string: quotes and backslashes escaped.
    const asComputed = (family) => '"' + family.replace(/[\\"]/g, '\\$&') + '"';
    const SELECTS = [['text', '#input-fontFamily', '[id="ID"]'], ['accordion', '#input-headerFontFamily', '[id="ID"] .acc-header'],
      ['table', '#input-tableHeaderFontFamily', '[id="ID"] .gridjs-th:nth-child(2)']];
    const read = (p) => p.evaluate((list) => list.map(([sel]) => {
      const node = document.querySelector(sel);
      return node ? getComputedStyle(node).fontFamily : null;
    }), SELECTS.map(([kind, , sel]) => [sel.replace('ID', ids[kind])]));

    for (const family of FAMILIES) {
      for (const [kind, select] of SELECTS) {
        // The form shows the element selected before its fields are used.
        await page.evaluate((id) => selectElement(id), ids[kind]);
        await page.waitForFunction((i) => document.getElementById('input-element-id').value === i, ids[kind]);
        const value = await page.evaluate(([sel, name]) => [...document.querySelectorAll(`${sel} optgroup[data-local-fonts] option`)]
          .find((o) => o.textContent === name)?.value, [select, family]);
        assert.ok(value, `${select} offers ${family}`);
        await page.selectOption(select, value);
      }
      const expected = asComputed(family) + ', sans-serif';
      await page.waitForFunction(([list, want]) => list.every((sel) => {
        const node = document.querySelector(sel);
        return node && getComputedStyle(node).fontFamily === want;
      }), [SELECTS.map(([kind, , sel]) => sel.replace('ID', ids[kind])), expected])
        .catch(async () => assert.fail(`${family}: the canvas shows ${JSON.stringify(await read(page))}, not ${expected}`));
      const tab = await exportedTab('families.html');
      try {
        assert.deepEqual(tab.problems, [], family);
        assert.deepEqual(await read(tab.page), [expected, expected, expected], family);
      } finally {
        await tab.close();
      }
    }
    assert.deepEqual(editor.errors, []);
  });
});
