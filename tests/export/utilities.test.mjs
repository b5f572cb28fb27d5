// The utility-class styles made at export time, in jsdom with the pinned engine: which classes a built page
// can hold, that a sheet depends only on its classes (the engine kept warm between exports forgets the
// last page), that a sheet's text cannot end its style element, and that a page whose styles cannot be made
// runs the engine itself as before (and then needs no later loading).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { repoFetch } from '../page/jsdom-page.mjs';
import { loadExporter } from './export-page.mjs';

let page;
let fetchStub;
before(async () => {
  page = await loadExporter({ before: (w) => { fetchStub = repoFetch(); w.fetch = (url) => fetchStub(url); } });
});
after(() => page.close());

const sheet = (classes) => {
  page.window.__classes = classes;
  return page.run('_exportUtilityCss(window.__classes)');
};
const rules = (css) => css.slice(css.indexOf('}.') + 1);

describe('utility styles made at export time', () => {
  test('a page\'s classes: its markup\'s as they are, in document order, then the class-like words of its scripts', () => {
    page.window.__html = '<!DOCTYPE html><html><head><script>el.classList.add(\'ring-2\'); // the wrapper\'s\n' +
      'var x = "hover:bg-red-500 text-xs";</script><script src="lib.js">var hidden = "no-src";</script></head>' +
      '<body class="m-0 flex"><div class="p-4 before:content-[\'*\']"><span class="flex p-[3px]"></span></div></body></html>';
    const classes = page.json('_exportUtilityClasses(window.__html)');
    assert.deepEqual(classes.slice(0, 5), ['m-0', 'flex', 'p-4', "before:content-['*']", 'p-[3px]']);
    for (const c of ['ring-2', 'hover:bg-red-500', 'text-xs']) assert.ok(classes.includes(c), c);
    assert.ok(!classes.includes('no-src'), 'a script read from a file is not the page\'s');
  });

  test('a sheet depends on its classes alone: the engine kept between exports forgets the last page', async () => {
    const first = await sheet(['p-4', 'text-[13px]', 'hover:bg-accent']);
    assert.match(first, /\/\* ! tailwindcss v/, 'the engine\'s base styles come first');
    assert.match(first, /\.text-\\\[13px\\\]\{font-size:13px\}/);
    assert.match(first, /\.hover\\:bg-accent:hover\{background-color:var\(--th-accent1\)\}/, 'the page\'s configuration');
    const other = await sheet(['m-2', 'ring']);
    assert.doesNotMatch(other, /\.p-4|text-\\\[13px\\\]/, 'nothing of the page before');
    assert.equal(await sheet(['p-4', 'text-[13px]', 'hover:bg-accent']), first, 'warm as cold');
    page.run('_exportDropEngine()');
    assert.equal(await sheet(['p-4', 'text-[13px]', 'hover:bg-accent']), first, 'after the engine went');
    assert.equal(rules(await sheet(['not-a-utility', 'gridjs-td'])), rules(await sheet([])), 'words that are no utility give no rule');
  });

  test('a class whose value holds "</style>" cannot end the page\'s style element', async () => {
    page.run('elements = []; selectedIds = [];');
    page.add('text', { text: 'Quoted', className: "before:content-['</style><b>']" });
    const html = await page.build('html');
    const doc = page.parseDocument(html);
    const styles = [...doc.querySelectorAll('head style')].map((s) => s.textContent);
    assert.ok(styles.some((s) => s.includes("--tw-content:'<\\/style><b>'")), 'the rule is in the sheet, escaped');
    assert.equal(doc.querySelectorAll('b').length, 0);
    assert.equal(doc.querySelectorAll('main [id^="wrap-"]').length, 1);
  });

  test('when the styles cannot be made, the page runs the engine itself as before and has nothing to load later', async () => {
    page.run('elements = []; selectedIds = []; _exportDropEngine(); _exportEngineCode = null;');
    page.add('button', { text: 'Go' });
    page.flow({ drawflow: { Home: { data: { 1: { id: 1, name: 'Action_UI_AddClass', data: {}, inputs: {}, outputs: {} } } } } });
    const realFetch = fetchStub;
    fetchStub = repoFetch({ missing: ['/Internal_lib/tailwind.min.js'] });
    try {
      const html = await page.build('pb');
      assert.match(html, /<script src="http:\/\/localhost:56789\/Libraries\/tailwind\.min\.js"><\/script>\n<script>tailwind\.config = \{"theme":/);
      assert.doesNotMatch(html, /tailwindcss v|_qlUtilityEngine/);
      assert.ok(html.indexOf('tailwind.min.js') < html.indexOf('</head>'));
      assert.equal(page.json('_exportLastNeeds.utilityEngine'), true);
    } finally {
      fetchStub = realFetch;
      page.flow(null);
    }
    assert.match(await page.build('pb'), /tailwindcss v/, 'made again once the engine is there');
  });

  test('the engine\'s frame is let go a minute after the last run, never during one, and a run whose frame went still ends', async () => {
    const w = page.window;
    const expected = await sheet(['p-4', 'text-[13px]']);
    // The timers that would let the frame go, as the page sets and clears them.
    const setTimer = w.setTimeout;
    const clearTimer = w.clearTimeout;
    const drops = new Set();
    w.setTimeout = (fn, ms) => {
      const id = setTimer(fn, ms);
      if (fn === w._exportDropEngine) drops.add(id);
      return id;
    };
    w.clearTimeout = (id) => { drops.delete(id); clearTimer(id); };
    try {
      await sheet(['m-2']);
      assert.equal(drops.size, 1, 'let go after the run');
      const during = [];
      const frameDoc = () => w.document.querySelector('iframe[aria-hidden="true"]').contentDocument;
      // The moment the next run gives the engine its classes.
      const watch = new w.MutationObserver(() => { during.push(drops.size); });
      watch.observe(frameDoc().getElementById('ql-engine-classes'), { attributes: true });
      const [a, b] = await Promise.all([sheet(['ring']), sheet(['p-4', 'text-[13px]'])]);
      watch.disconnect();
      assert.deepEqual(during, [0, 0], 'no timer runs out during either run');
      assert.match(a, /\.ring\{/);
      assert.equal(b, expected);
      assert.equal(drops.size, 1, 'one timer after both');

      // A frame taken away while the engine works: the run still ends, with the engine's answer or
      // without, and the next run has a frame again.
      const gone = new w.MutationObserver(() => { gone.disconnect(); w._exportDropEngine(); });
      gone.observe(frameDoc().getElementById('ql-engine-probe'), { childList: true, characterData: true, subtree: true });
      const outcome = await sheet(['m-2']).then((css) => (/\.m-2\{/.test(css) ? 'sheet' : 'no rule'), (e) => `failed: ${e.message}`);
      assert.ok(['sheet', 'failed: the utility-class engine wrote no styles in time'].includes(outcome), outcome);
      assert.equal(await sheet(['p-4', 'text-[13px]']), expected, 'a new frame afterwards');
    } finally {
      w.setTimeout = setTimer;
      w.clearTimeout = clearTimer;
    }
  });
});
