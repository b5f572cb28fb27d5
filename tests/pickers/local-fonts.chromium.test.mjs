// A local font in the real page in Chromium: the table's header font select offers the local families, and
// the one chosen shows on the table's header cells (not its body), in the editor and in the table
// configuration that exported pages carry, and it counts among the fonts a design uses.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { openEditorPage, whyNoEditorPage } from '../page/editor-browser.mjs';
import { CASE_MS, settled } from '../page/browser.mjs';

const skip = whyNoEditorPage();
let ed;

before(async () => { if (!skip) ed = await openEditorPage(); });
after(async () => { await ed?.close(); });

test('a local font chosen as a table\'s header font shows on its header cells only', { skip: skip || false, timeout: CASE_MS }, async () => {
  const { page } = ed;
  const id = await page.evaluate(() => {
    injectFontMeta([{ family: 'Header Face', dirName: 'Header_Face', fileName: 'HeaderFace-Bold.ttf', weight: '700', italic: false }]);
    const rec = createElement('table');
    selectElement(rec.id);
    return rec.id;
  });
  // The form as it shows once its frame has come.
  const want = [["'Header Face', sans-serif", 'Header Face']];
  const offered = await settled(() => page.evaluate(() => [...document.querySelectorAll('#input-tableHeaderFontFamily optgroup[data-local-fonts] option')]
    .map((o) => [o.value, o.textContent])), want);
  assert.deepEqual(offered, want);
  assert.equal(await page.isVisible('#input-tableHeaderFontFamily'), true);
  await page.selectOption('#input-tableHeaderFontFamily', "'Header Face', sans-serif");
  assert.equal(await page.evaluate((i) => _findElement(i).tableHeaderFontFamily, id), "'Header Face', sans-serif");
  const fonts = await page.waitForFunction((i) => {
    const th = document.querySelector(`#${i} .gridjs-th:nth-child(2)`);
    const td = document.querySelector(`#${i} .gridjs-td:nth-child(2)`);
    return th && td && getComputedStyle(th).fontFamily.includes('Header Face')
      ? [getComputedStyle(th).fontFamily, getComputedStyle(td).fontFamily] : null;
  }, id).then((h) => h.jsonValue());
  assert.doesNotMatch(fonts[1], /Header Face/, 'the body keeps the table\'s own font');
  assert.deepEqual(await page.evaluate((i) => [_gridConfig(_findElement(i), true).headerFont, _usedLocalFonts()], id),
    ["'Header Face', sans-serif", ['Header Face']]);
  assert.deepEqual(ed.errors, []);
});
