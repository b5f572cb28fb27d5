// What a paste or a drop hands editable text of the page: rich regions get the markup as the rich-text
// sanitizer keeps it without the look of the page it was copied from, every other region the plain text.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { loadPage } from '../page/jsdom-page.mjs';

const page = await loadPage({ scripts: ['editor/model/text.js', 'editor/canvas/safe.js', 'editor/shell/pasted-markup.js'] });

test('a rich region keeps emphasis and line breaks, never the copied look or anything that loads or runs', () => {
  const CASES = [
    [{ 'text/html': '<b style="color:rgb(0,0,0);font-weight:700">Bold</b> <span style="font-weight:400">plain</span>', 'text/plain': 'Bold plain' },
      { html: '<b>Bold</b> plain' }],
    [{ 'text/html': '<p>one</p><div>two <i>it</i></div><p>three</p>', 'text/plain': 'x' }, { html: 'one<br>two <i>it</i><br>three' }],
    [{ 'text/html': 'a<iframe src="/ext:/x.html"></iframe><img src=x onerror="go()"><script>go()</script><a href="javascript:go()">b</a>',
      'text/plain': 'ab' }, { text: 'ab' }],
    [{ 'text/html': '<svg onload="go()"></svg><object data="x"></object><meta http-equiv="refresh" content="0;url=x">c', 'text/plain': '' },
      { text: 'c' }],
    [{ 'text/plain': 'only text' }, { text: 'only text' }],
    [{}, null],
  ];
  for (const [data, want] of CASES) {
    page.run(`window.__region = document.createElement('h2'); __region.setAttribute('data-ql-rich-text', '');`);
    assert.deepEqual(page.json(`_qlPastedMarkup(__region, { getData: (type) => (${JSON.stringify(data)})[type] || '' })`), want,
      JSON.stringify(data));
  }
});

test('a plain region (a group title) takes the plain text alone', () => {
  page.run(`window.__region = document.createElement('span');`);
  assert.deepEqual(page.json(`_qlPastedMarkup(__region, { getData: (type) => ({ 'text/html': '<b>Bold</b>', 'text/plain': 'Bold' })[type] })`),
    { text: 'Bold' });
});
