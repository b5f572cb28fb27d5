// The page's contracts: every script's Provides/Needs/Calls header holds in the order the start page loads
// the scripts, page globals are declared once and with one keyword, and every name a control or a hook
// call uses is a page function. Small fixtures show that a misspelt hook and a duplicated global fail.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  checkContracts, checkNames, checkScopes, markupHandlers, pageFiles, pageGlobals, publishedNames, readHeader,
} from './contracts.mjs';
import { loadPage, pageMarkup, pageScripts, repoFetch } from './jsdom-page.mjs';

const SCRIPTS = pageScripts();
const FILES = pageFiles(SCRIPTS);
// Names the browser, the host or a library provides (the page tests for them before use).
const OUTSIDE = new Set(['pb_event', 'quorlin_store', 'pb_alert', 'showSaveFilePicker', 'showDirectoryPicker', 'html2canvas', 'Sortable',
  'Chart', 'gridjs', 'Plyr', 'ResizeObserver', 'requestAnimationFrame', 'requestIdleCallback', 'IntersectionObserver', 'structuredClone',
  'scrollTo', 'MessageChannel']);

// The whole page, once its start-up has ended.
async function startedPage(before) {
  const page = await loadPage({ scripts: SCRIPTS.filter((f) => f !== 'editor/shell/libs.js'), fetch: repoFetch(), console: 'none', before });
  for (let i = 0; i < 400 && !page.window._canvasReady; i++) await new Promise((r) => setTimeout(r, 25));
  assert.equal(page.window._canvasReady, true, 'start-up ended');
  return page;
}

describe('script contracts', () => {
  test('every page script keeps its header: provided names declared in it, needs met by earlier files', () => {
    assert.ok(FILES.length > 70, 'the start page lists the editor scripts');
    const { problems, providedAt } = checkContracts(FILES);
    assert.deepEqual(problems, []);
    assert.ok(providedAt.has('renderCanvas') && providedAt.has('t'), 'the headers were read');
  });

  test('every handler of the markup and every name called through a hook is a page function', () => {
    const { declaredBy, createdBy } = checkContracts(FILES);
    const markup = pageMarkup();
    assert.ok(markupHandlers(markup).length > 200, 'the scan found the markup\'s handlers');
    const problems = checkNames({ markup, files: FILES, defined: new Set([...declaredBy.keys(), ...createdBy.keys()]),
      outside: OUTSIDE });
    assert.deepEqual(problems, []);
  });

  test('in the loaded page the handlers are functions', async () => {
    const page = await startedPage();
    const names = [...new Set(markupHandlers(pageMarkup()).map((h) => h.name))];
    const notFunctions = names.filter((n) => page.run(`typeof ${n}`) !== 'function');
    assert.deepEqual(notFunctions, []);
    page.close();
  });
});

// Small fixtures: what the checks report for a misspelt hook, a duplicated global and the other faults.
describe('the checks catch what they are for', () => {
  const script = (file, text) => ({ file, text });
  const A = script('a.js', '// Provides: t, showToast, renderComponentTree\nfunction t() {}\nfunction showToast() {}\n' +
    'function renderComponentTree() {}\n');
  const defined = (files) => new Set(checkContracts(files).declaredBy.keys());
  const names = ({ markup = '', files }) => checkNames({ markup, files, defined: defined(files) });

  const NAME_CASES = [
    ['a misspelt data-ql-call', '<button data-ql-call="showToas"></button>', [], /"showToas" is not a page function/],
    ['a misspelt hook in an onclick', `<button onclick="_qlCallIfDefined('openHepl')"></button>`, [], /"openHepl" is not a page function/],
    ['a direct call of a name no file defines', '<button onclick="openHelp()"></button>', [], /calls openHelp\(\) directly/],
    ['a misspelt hook in a script', '', [script('b.js', "// Provides:\n_qlCallIfDefined('renderComponentTre');\n")], /renderComponentTre/],
    ['a misspelt guard in a script', '', [script('b.js', "// Provides:\nif (typeof showToats === 'function') showToats();\n")], /"showToats"/],
  ];
  for (const [what, markup, extra, expected] of NAME_CASES) {
    test(`names: ${what} fails`, () => {
      const problems = names({ markup, files: [A, ...extra] });
      assert.equal(problems.length, 1, problems.join('\n'));
      assert.match(problems[0], expected);
    });
  }

  test('names: defined functions pass', () => {
    const markup = `<button data-ql-call="renderComponentTree"></button><button onclick="_qlCallIfDefined('showToast', 'x')"></button>
      <button onclick="t('k')"></button><input onchange="parseFloat(this.value)">`;
    const b = script('b.js', "// Provides:\n_qlCallIfDefined('renderComponentTree');\nfunction f(cb) { if (typeof cb === 'function') cb(); }\n");
    assert.deepEqual(checkNames({ markup, files: [A, b], defined: defined([A, b]), outside: new Set(['parseFloat']) }), []);
  });

  const CONTRACT_CASES = [
    ['a global defined twice', [A, script('b.js', '// Provides: showToast\nvar showToast = null;\n')], /"showToast" is defined twice/],
    ['a need that only a later file provides', [script('b.js', '// Provides:\n// Needs: t\n'), A], /needs "t", which a\.js provides only after it/],
    ['a need nobody provides', [A, script('b.js', '// Provides:\n// Needs: renderCanvas\n')], /needs "renderCanvas", which no earlier file/],
    ['a call nobody provides', [A, script('b.js', '// Provides:\n// Calls: renderCanvas\n')], /calls "renderCanvas", which no file/],
    ['a provided name the file does not declare', [script('b.js', '// Provides: renderCanvas\n')], /provides "renderCanvas", which it does not declare/],
    ['a page global declared with const', [script('b.js', '// Provides: LIMIT\nconst LIMIT = 3;\n')], /"LIMIT" is declared with const/],
    ['a global made by assigning window', [script('b.js', '// Provides:\nwindow._madeUp = 1;\n')], /window\._madeUp is assigned/],
    ['a header without Provides', [script('b.js', '// Needs: t\n')], /no "\/\/ Provides:" line/],
  ];
  for (const [what, files, expected] of CONTRACT_CASES) {
    test(`contracts: ${what} fails`, () => {
      const { problems } = checkContracts(files);
      assert.ok(problems.some((p) => expected.test(p)), problems.join('\n') || 'no problem reported');
    });
  }

  const closure = (provides, body, publish) => `// Provides: ${provides}\n(function () {\n${body}\n${publish}\n})();\n`;
  const SCOPE_CASES = [
    ['a closure that publishes a name not in its Provides', closure('a', 'function a() {}\nfunction b() {}', 'Object.assign(window, { a, b });'),
      /publishes b, not in its Provides/],
    ['a closure that leaves a provided name unpublished', closure('a, b', 'function a() {}\nvar b = 1;', 'window.a = a;'),
      /provides b without publishing it/],
    ['a script that is not a closure', '// Provides: a\nfunction a() {}\n', /not wrapped in one closure/],
  ];
  for (const [what, text, expected] of SCOPE_CASES) {
    test(`scopes: ${what} fails`, () => {
      const problems = checkScopes([script('b.js', text)], new Set());
      assert.equal(problems.length, 1, problems.join('\n'));
      assert.match(problems[0], expected);
    });
  }

  test('scopes: a closure publishing its Provides, live and once; a state file declaring its Provides', () => {
    const text = closure('a, b, c', 'function a() {}\nvar b = 1;\nlet c = 2;\nfunction own() { b++; }',
      'Object.assign(window, { a });\nObject.defineProperties(window, {\n  b: { get: () => b, set: (v) => { b = v; } },\n});\nwindow.c = c;');
    assert.deepEqual(publishedNames(text), ['a', 'b', 'c']);
    const state = script('state.js', '// Provides: x, y, f\nvar x = 1, y = [];\nfunction f() { var z; }\n');
    assert.deepEqual(checkScopes([script('b.js', text), state], new Set(['state.js'])), []);
    assert.match(checkScopes([script('state.js', state.text + 'var stray;\n')], new Set(['state.js']))[0], /declares stray at the global scope/);
    assert.deepEqual([...pageGlobals([script('b.js', text), state]).keys()], ['a', 'b', 'c', 'x', 'y', 'f']);
  });

  test('contracts: a header read with notes and continuation lines; needs met by earlier files', () => {
    const header = '// What it does.\n// Provides: a (the first), b,\n//   c\n// Needs: t (a.js), renderComponentTree\n// Calls: d\n' +
      '// Creates: shimmed (made by a script it runs)\n\n';
    assert.deepEqual(readHeader(header),
      { provides: ['a', 'b', 'c'], needs: ['t', 'renderComponentTree'], calls: ['d'], creates: ['shimmed'], problems: [] });
    const b = script('b.js', header + 'function a() {}\nfunction b() {}\nvar c = 1;\nwindow.shimmed = () => {};\n' +
      'var text = "window.inText = 1";\n');
    const d = script('d.js', '// Provides: d\nasync function d() {}\n');
    assert.deepEqual(checkContracts([A, b, d]).problems, []);
  });
});
