// The start page the program serves at "/" (cmake/start_page.mjs): the skeleton with the page's scripts
// inside it. The built page is the skeleton with every /editor/ script tag replaced by that file's text,
// in order and nothing else changed; a script's text that would end its element early is written so it
// cannot, without changing what it means. The scripts marked for later go, in order, into a file of their
// own, and the page names the functions they declare where the first of them stood.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { test } from 'node:test';

import { FRAGMENT_MARK, HASHES_KEY, LATER_KEY, declaredFunctions, helpFrameScript, inlineFragment, inlineScript, markupHandlers,
  scriptHash, startPageParts } from '../../cmake/start_page.mjs';
import { pageScripts, readRepoFile } from './jsdom-page.mjs';
import { defaultBuildDir } from './page-server.mjs';

const built = path.join(defaultBuildDir, 'generated', 'start-page.html');
const builtLater = path.join(defaultBuildDir, 'generated', LATER_KEY);
const builtHashes = path.join(defaultBuildDir, 'generated', HASHES_KEY);
const INLINE = /<script>([\s\S]*?)\n\/\/# sourceURL=\/(editor\/[^\n]+)\n<\/script>/g;
const LATER_TAG = /<script src="\/(editor\/[^"]+)" data-ql-later><\/script>\n/g;
const CARRIED = /<template data-ql-fragment="\/(editor\/[^"]+)" data-ql-inline>([\s\S]*?)<\/template>/g;
// A fragment as the build expands it (the inspector's form), else as written.
const expandedFragment = (rel) => {
  const made = path.join(defaultBuildDir, 'generated', rel);
  return fs.existsSync(made) ? fs.readFileSync(made, 'utf8') : readRepoFile(rel);
};

test('the built start page is the skeleton with each start-up script and each fragment inside it, in order, the later ones in their file, and is up to date',
  { skip: fs.existsSync(built) ? false : `${built} is missing (build first)` }, () => {
    const skeleton = readRepoFile('editor/shell/index.html');
    const page = fs.readFileSync(built, 'utf8');
    const later = fs.readFileSync(builtLater, 'utf8');
    const fresh = startPageParts(skeleton, readRepoFile, expandedFragment);
    assert.ok(fresh.page === page && fresh.later === later, 'rebuild: the start page is stale');
    assert.doesNotMatch(page, /<script src="\/editor\//);
    const laterFiles = [...skeleton.matchAll(LATER_TAG)].map((m) => m[1]);
    assert.ok(laterFiles.length > 50, 'the flow editor, export and the rest wait for later');
    const inlined = [...page.matchAll(INLINE)];
    const names = inlined.map((m) => m[2]);
    const made = ['editor/shell/later-names.js', 'editor/shell/markup-handlers.js'];
    const own = pageScripts().filter((f) => !laterFiles.includes(f));
    const firstLater = pageScripts().indexOf(laterFiles[0]);
    assert.deepEqual(names, own.toSpliced(firstLater, 0, made[0]).toSpliced(own.indexOf('editor/shell/listeners.js') + 1, 0, made[1]));
    for (const [, text, name] of inlined) {
      if (made.includes(name)) continue;
      assert.equal(text.replace(/<\\\/(script)/gi, '</$1'), readRepoFile(name).replace(/\n$/, ''), name);
    }
    // The later file holds each later script whole, in page order.
    assert.deepEqual(JSON.parse(later), laterFiles.map((f) => [f, readRepoFile(f).replace(/\n$/, '')]));
    // Each fragment is carried whole and expanded, inside its mark, its handlers made listeners as the
    // skeleton's own.
    const withFragments = markupHandlers(skeleton.replace(FRAGMENT_MARK, (mark, rel) => inlineFragment(expandedFragment(rel), rel))).html;
    const carried = [...page.matchAll(CARRIED)];
    assert.deepEqual(carried.map((m) => m[1]), [...skeleton.matchAll(FRAGMENT_MARK)].map((m) => m[1]));
    assert.deepEqual(carried.map((m) => m[2]), [...withFragments.matchAll(CARRIED)].map((m) => m[2]));
    for (const [, rel, text] of carried) assert.doesNotMatch(text, /<ql-[a-z]/, rel);
    // Put back as tags and empty marks, without the later ones, the page is the skeleton without them.
    const empty = (html) => html.replace(CARRIED, (whole, rel) => `<template data-ql-fragment="/${rel}"></template>`);
    const back = empty(page).replace(INLINE, (whole, text, name) => (made.includes(name) ? '\0' : `<script src="/${name}"></script>`));
    assert.equal(back.replaceAll('\0\n', ''), empty(withFragments).replace(LATER_TAG, ''));
  });

// The page runs no script it did not bring: its markup carries no handler attribute (each element names a
// handler that a script of the page makes), and every script it runs inline, the later ones as later.js
// puts them in and the help frame's, is among the hashes the host's policy admits.
test('the built start page has no handler attribute; every script it runs inline is among the packed hashes',
  { skip: fs.existsSync(built) ? false : `${built} is missing (build first)` }, () => {
    const page = fs.readFileSync(built, 'utf8');
    const hashes = new Set(fs.readFileSync(builtHashes, 'utf8').trim().split('\n'));
    const markup = page.replace(/<script>[\s\S]*?<\/script>/g, '');
    assert.doesNotMatch(markup, /<[a-zA-Z][^>]*\son[a-z]+\s*=/);
    assert.doesNotMatch(markup, /javascript:/i);
    assert.ok((markup.match(/ data-ql-on-[a-z]+="s\d+"/g) || []).length > 200, 'the frame\'s controls name their handlers');
    const inline = [...page.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
    const later = JSON.parse(fs.readFileSync(builtLater, 'utf8')).map(([file, text]) => text + '\n//# sourceURL=/' + file + '\n');
    const frame = helpFrameScript(readRepoFile('editor/shell/help.js'));
    for (const text of [...inline, ...later, frame]) assert.ok(hashes.has(scriptHash(text)), text.slice(0, 120));
    assert.equal(hashes.size, new Set([...inline, ...later, frame]).size);
  });

test('markup handlers become ids of handlers a script makes; a handler the build cannot read is refused', () => {
  const { html, table } = markupHandlers('<div><!-- <b onclick="x()"> --><button type="button" onclick="go(&quot;a&quot;, 1 &amp;&amp; 2)" ' +
    'title="t">Go</button><input onchange="set(this.value)" onclick="go(&quot;a&quot;, 1 &amp;&amp; 2)" disabled></div>' +
    '<script src="/x.js"></script>');
  assert.equal(html, '<div><!-- <b onclick="x()"> --><button type="button" data-ql-on-click="s1" title="t">Go</button>' +
    '<input data-ql-on-change="s2" data-ql-on-click="s1" disabled></div><script src="/x.js"></script>');
  const made = {};
  new Function('_qlOn', table)({ add: (t) => Object.assign(made, t) });
  assert.deepEqual(Object.keys(made), ['s1', 's2']);
  assert.deepEqual(made.s1[0], 'click');
  assert.match(String(made.s1[1]), /go\("a", 1 && 2\)/);
  assert.match(String(made.s2[1]), /set\(this\.value\)/);
  for (const bad of ["<a onclick='x()'>", '<a onclick=x()>', '<a title=\'>\' onclick="x()">'])
    assert.throws(() => markupHandlers(bad), /handler/, bad);
});

test('the later scripts\' functions are named where the first of them stood; one a start-up script also declares is refused', () => {
  const files = {
    'editor/a.js': 'var a = 1;\nfunction early() {}\n',
    'editor/b.js': 'function f() {\n  function inner() {}\n}\nasync function g() {}\nvar h = (x) => x;\nvar k = async function () {};\nvar data = {};\nconst local = () => 1;\n',
    'editor/c.js': 'function* gen() {}\nvar m = y => y;\nfunction f() {}\n',
    'editor/d.js': 'var d = 2;\n',
  };
  const html = [
    '<script src="/editor/a.js"></script>',
    '<script src="/editor/b.js" data-ql-later></script>',
    '<script src="/editor/d.js"></script>',
    '<script src="/editor/c.js" data-ql-later></script>',
    '',
  ].join('\n');
  const { page, later } = startPageParts(html, (rel) => files[rel]);
  assert.equal(page, [
    '<script>var a = 1;\nfunction early() {}\n//# sourceURL=/editor/a.js\n</script>',
    `<script>_qlLater("/${LATER_KEY}", ["f","g","h","k","gen","m"]);\n//# sourceURL=/editor/shell/later-names.js\n</script>`,
    '<script>var d = 2;\n//# sourceURL=/editor/d.js\n</script>',
    '',
  ].join('\n'));
  assert.deepEqual(JSON.parse(later), [['editor/b.js', files['editor/b.js'].replace(/\n$/, '')], ['editor/c.js', files['editor/c.js'].replace(/\n$/, '')]]);
  assert.deepEqual(declaredFunctions(files['editor/b.js']), ['f', 'g', 'h', 'k']);
  assert.deepEqual(startPageParts('<script src="/editor/a.js"></script>\n', (rel) => files[rel]).later, '[]');
  files['editor/c.js'] += 'function early() {}\n';
  assert.throws(() => startPageParts(html, (rel) => files[rel]), /editor\/c\.js declares early, which a start-up script also declares/);
});

test('a script\'s text cannot end its element early and means the same; one that would confuse the parser is refused', () => {
  const cases = [
    // [source, what it evaluates to]
    ["'</script>'", '</script>'],
    ['"a</SCRIPT >b"', 'a</SCRIPT >b'],
    ['/<\\/(script)/i.test("</script>") ? "re" : "no"', 're'],
    ['String(/x<\\/script/.source)', 'x<\\/script'],
    ['`t</script>${1}`', 't</script>1'],
    ['"<!-- only -->"', '<!-- only -->'],
  ];
  for (const [source, value] of cases) {
    const element = inlineScript(`var out = ${source}; // </script> in a comment`, 'editor/x.js');
    assert.match(element, /^<script>[\s\S]*\n\/\/# sourceURL=\/editor\/x\.js\n<\/script>$/);
    const body = element.slice('<script>'.length, -'</script>'.length);
    assert.doesNotMatch(body, /<\/script/i, source);
    const context = vm.createContext({});
    context.window = context; // the page's files publish their names on window
    vm.runInContext(body, context);
    assert.equal(context.out, value, source);
  }
  assert.throws(() => inlineScript('var a = "<!--"; var b = "<script>";', 'editor/bad.js'), /editor\/bad\.js holds "<!--" and "<script"/);
  // A text without a final line break still ends before the name line.
  assert.equal(inlineScript('f()', 'editor/y.js'), '<script>f()\n//# sourceURL=/editor/y.js\n</script>');
});

test('a fragment goes inside its mark only when expanded and when it cannot end the mark early', () => {
  assert.equal(inlineFragment('<div id="a">x</div>\n', 'editor/a.html'), '<template data-ql-fragment="/editor/a.html" data-ql-inline><div id="a">x</div>\n</template>');
  assert.throws(() => inlineFragment('<ql-section title="t"></ql-section>', 'editor/b.html'), /editor\/b\.html holds generated tags/);
  assert.throws(() => inlineFragment('<template><p></p></TEMPLATE >', 'editor/c.html'), /editor\/c\.html holds "<\/template"/);
  // Without a reader the marks stay empty, and a mark quoted inside a script is never filled.
  const html = '<template data-ql-fragment="/editor/a.html"></template>\n<script src="/editor/a.js"></script>\n';
  const files = { 'editor/a.js': 'var m = \'<template data-ql-fragment="/editor/a.html"></template>\';\n' };
  assert.equal(startPageParts(html, (rel) => files[rel]).page.split('\n')[0], '<template data-ql-fragment="/editor/a.html"></template>');
  const page = startPageParts(html, (rel) => files[rel], () => '<p>a</p>').page;
  assert.equal(page.split('\n')[0], '<template data-ql-fragment="/editor/a.html" data-ql-inline><p>a</p></template>');
  assert.match(page, /var m = '<template data-ql-fragment="\/editor\/a\.html"><\/template>';/);
});

test('tags other than the page\'s own scripts stay as they are', () => {
  const html = [
    '<script src="/editor/a.js"></script>',
    '<script src="/Internal_lib/lib.js"></script>',
    '<link rel="stylesheet" href="/editor/a.css">',
    '<script src="/editor/b.js" async></script>',
  ].join('\n');
  const files = { 'editor/a.js': 'var a = 1;\n' };
  const out = startPageParts(html, (rel) => files[rel]).page;
  assert.equal(out, [
    '<script>var a = 1;\n//# sourceURL=/editor/a.js\n</script>',
    '<script src="/Internal_lib/lib.js"></script>',
    '<link rel="stylesheet" href="/editor/a.css">',
    '<script src="/editor/b.js" async></script>',
  ].join('\n'));
});

// The skeleton is read before anything shows: its dialogs and panels live in fragments of their own.
test('the skeleton stays within 30,000 bytes', () => {
  const size = Buffer.byteLength(readRepoFile('editor/shell/index.html'));
  assert.ok(size <= 30000, `editor/shell/index.html is ${size} bytes`);
});
