// Build step: writes the start page the program serves at "/". It is editor/shell/index.html with each
// of the page's own scripts (those under /editor/) put inside it, so that start-up makes one request
// for them instead of one per file (about 125, which the web view asks for a handful at a time). Each
// script stays a script element of its own, in the same place and order, so the page runs exactly as
// with separate files: one global scope, and a script that fails stops only itself. A "sourceURL" line
// keeps each script's own name in error reports and stack traces. The style sheets (a dozen, asked for at
// once, and the flow editor finds its own by address) and the library files (Internal_lib/, Fonts/) are
// still asked for by the page.
// Each markup fragment goes inside its mark, a template (data-ql-inline), with its generated tags already
// expanded: start-up moves it into place without a request or a second parse, and the template keeps it
// inert (not laid out, nothing loaded) until then.
// The scripts marked data-ql-later (those start-up does not use) are left out: they go, in page order,
// into a file of their own (LATER_KEY, a JSON list of [file, text]), and where the first of them stood the
// page tells editor/shell/later.js that file and the functions they declare.
//
// The page runs no script it did not bring. The on<event> attributes of its markup (the page's and the
// fragments') become listeners: each element keeps only the id of its handler (data-ql-on-<event>), and a
// script right after editor/shell/listeners.js makes the handlers from the attributes' code. The host's
// content policy admits the page's inline scripts by their hashes, written one per line into HASHES_KEY:
// the start page's scripts, the later scripts as later.js puts them in, and the help frame's script.
//
// usage: node cmake/start_page.mjs <repository> <output .html> <output later scripts .json> <generated folder>
//   <output hashes .txt>
// (the generated folder holds the fragments the build expands, under the same relative names)
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { opensClosure, readHeader } from '../tools/page-source.mjs';

const SCRIPT_TAG = /<script src="\/(editor\/[^"]+\.js)"( data-ql-later)?><\/script>(\n?)/g;
// An empty fragment mark as index.html writes it.
export const FRAGMENT_MARK = /<template data-ql-fragment="\/(editor\/[^"]+\.html)"><\/template>/g;

// Where the page finds the scripts left for later.
export const LATER_KEY = 'editor/shell/later-scripts.json';

// Where the hashes of the page's scripts are packed.
export const HASHES_KEY = 'editor/shell/script-hashes.txt';

// The script after which the markup's handlers are made.
const LISTENERS = 'editor/shell/listeners.js';

// A script's text made safe inside a script element. "</script" would end the element early; written
// "<\/script" it is the same text in a string, a regular expression or a comment. "<!--" followed later by
// "<script" would change how the rest of the element is read, so such a file is refused.
export function inlineScript(text, name) {
  if (/<!--/.test(text) && /<script/i.test(text)) {
    throw new Error(`${name} holds "<!--" and "<script": it cannot be put inside the start page`);
  }
  const safe = text.replace(/<\/(script)/gi, '<\\/$1');
  return `<script>${safe}${safe.endsWith('\n') ? '' : '\n'}//# sourceURL=/${name}\n</script>`;
}

// A fragment's mark with the fragment inside it. The fragment must come expanded; "</template" would end
// the mark early, so such a fragment is refused.
export function inlineFragment(text, name) {
  if (/<ql-[a-z]/.test(text)) throw new Error(`${name} holds generated tags: expand it first`);
  if (/<\/template/i.test(text)) throw new Error(`${name} holds "</template": it cannot be put inside its mark`);
  return `<template data-ql-fragment="/${name}" data-ql-inline>${text}</template>`;
}

// A tag of the markup (group 1 its attributes), a comment, or a script element (left as they are).
const MARKUP_TAG = /<!--[\s\S]*?-->|<script\b[^>]*>[\s\S]*?<\/script>|<[a-zA-Z][\w-]*((?:\s+[^\s"'>/=]+(?:="[^"]*")?)*)\s*\/?>/g;
const HANDLER_ATTR = /(\s)on([a-z]+)="([^"]*)"/g;

function decodeAttribute(text) {
  return text.replace(/&quot;/g, '"').replace(/&#39;/g, "'").replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
}

// {html, table}: `html` with every on<event>="code" attribute of its tags written as data-ql-on-<event>="s<n>",
// and the script text that makes those handlers (table entry s<n>: [event, function (event) { code }]).
export function markupHandlers(html) {
  const entries = [];
  const ids = new Map();
  const out = html.replace(MARKUP_TAG, (tag, attrs) => {
    if (attrs === undefined || !/\son[a-z]+=/.test(attrs)) return tag;
    if (/\son[a-z]+=(?!")/.test(attrs)) throw new Error(`a handler without double quotes: ${tag}`);
    return tag.replace(HANDLER_ATTR, (attr, space, type, code) => {
      const key = type + ' ' + code;
      if (!ids.has(key)) {
        ids.set(key, 's' + (ids.size + 1));
        entries.push(`${JSON.stringify(ids.get(key))}: [${JSON.stringify(type)}, function (event) {\n${decodeAttribute(code)}\n}]`);
      }
      return `${space}data-ql-on-${type}="${ids.get(key)}"`;
    });
  });
  const left = /\son[a-z]+\s*=.{0,40}/.exec(out.replace(/<!--[\s\S]*?-->|<script\b[^>]*>[\s\S]*?<\/script>/g, ''));
  if (left) throw new Error(`a handler attribute the build cannot read: ${left[0]}`);
  return { html: out, table: entries.length ? `_qlOn.add({\n${entries.join(',\n')}\n});\n` : '' };
}

// The text the help viewer gives its frame as its script: _qlHelpFrameScript's own text, called.
export function helpFrameScript(helpSource) {
  const fn = /^function _qlHelpFrameScript\(\) \{\n[\s\S]*?\n\}$/m.exec(helpSource);
  if (!fn) throw new Error('editor/shell/help.js has no _qlHelpFrameScript() ending at a "}" of its own line');
  return '(' + fn[0] + ')();';
}

// The CSP source of a script's text ('sha256-...'), as the page's parser reads it (line ends as line feeds).
export function scriptHash(text) {
  return `'sha256-${crypto.createHash('sha256').update(text.replace(/\r\n?/g, '\n'), 'utf8').digest('base64')}'`;
}

// The hashes of the page's inline scripts, of the later scripts as later.js runs them, and of `extra`.
export function pageScriptHashes(page, later, extra = []) {
  const texts = [...page.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
  for (const [file, text] of JSON.parse(later)) texts.push(text + '\n//# sourceURL=/' + file + '\n');
  return [...new Set([...texts, ...extra].map(scriptHash))];
}

// The names a script wrapped in one closure publishes: its header's Provides list; null for a script
// whose top-level names are all globals.
function publishedNames(text) {
  return opensClosure(text) ? new Set(readHeader(text).provides) : null;
}

// The page globals among `names`: all of them, or for a closure only those it publishes.
function globalsOf(text, names) {
  const published = publishedNames(text);
  return published ? names.filter((name) => published.has(name)) : names;
}

// Functions a script makes page globals (as the page's files are written: declared at the start of a line),
// by `function` or by a `var` given a function.
export function declaredFunctions(text) {
  const names = [];
  for (const m of text.matchAll(/^(?:async\s+)?function\*?\s+([A-Za-z_$][\w$]*)|^var\s+([A-Za-z_$][\w$]*)\s*=\s*(?:async\s+)?(?:function\b|\([^()]*\)\s*=>|[A-Za-z_$][\w$]*\s*=>)/gm)) {
    names.push(m[1] ?? m[2]);
  }
  return globalsOf(text, names);
}

// Every page global a script declares (function, var, let, const, class).
function declaredNames(text) {
  return globalsOf(text, [...text.matchAll(/^(?:async\s+)?(?:function\*?|var|let|const|class)\s+([A-Za-z_$][\w$]*)/gm)].map((m) => m[1]));
}

// {page, later}: the start page for `skeleton` (index.html's text), reading each page file once through
// `readFile(relativePath)` and each expanded fragment through `readFragment(relativePath)` (without it the
// marks stay empty), and the text of the later scripts' file ("[]" when none is marked). A function of a
// later script that a start-up script also declares is refused: which of the two wins would change.
export function startPageParts(skeleton, readFile, readFragment = null) {
  // The fragments first: a script's text may quote a mark.
  const expanded = readFragment ? skeleton.replace(FRAGMENT_MARK, (mark, rel) => inlineFragment(readFragment(rel), rel)) : skeleton;
  const { html, table } = markupHandlers(expanded);
  const texts = new Map();
  const read = (rel) => {
    if (!texts.has(rel)) texts.set(rel, readFile(rel));
    return texts.get(rel);
  };
  const later = [];
  const startNames = new Set();
  for (const [, rel, isLater] of html.matchAll(SCRIPT_TAG)) {
    if (isLater) later.push([rel, read(rel).replace(/\n$/, '')]);
    else for (const name of declaredNames(read(rel))) startNames.add(name);
  }
  const names = [];
  for (const [rel, text] of later) {
    for (const name of declaredFunctions(text)) {
      if (startNames.has(name)) throw new Error(`${rel} declares ${name}, which a start-up script also declares`);
      if (!names.includes(name)) names.push(name);
    }
  }
  let first = true;
  let handlers = false;
  const page = html.replace(SCRIPT_TAG, (tag, rel, isLater, newline) => {
    if (rel === LISTENERS && !isLater && table) {
      handlers = true;
      return inlineScript(read(rel), rel) + newline + inlineScript(table, 'editor/shell/markup-handlers.js') + newline;
    }
    if (!isLater) return inlineScript(read(rel), rel) + newline;
    if (!first) return '';
    first = false;
    return inlineScript(`_qlLater(${JSON.stringify('/' + LATER_KEY)}, ${JSON.stringify(names)});`, 'editor/shell/later-names.js') + newline;
  });
  if (table && !handlers) throw new Error(`${LISTENERS} is not a start-up script of the page: the markup's handlers need it`);
  return { page, later: JSON.stringify(later) };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [root, out, laterOut, generated, hashesOut] = process.argv.slice(2);
  if (!root || !out || !laterOut || !generated || !hashesOut) {
    console.error('usage: node cmake/start_page.mjs <repository> <output .html> <output later scripts .json> <generated folder> ' +
      '<output hashes .txt>');
    process.exit(2);
  }
  try {
    const read = (rel) => fs.readFileSync(path.join(root, rel), 'utf8');
    const readFragment = (rel) => {
      const made = path.join(generated, rel);
      return fs.existsSync(made) ? fs.readFileSync(made, 'utf8') : read(rel);
    };
    const { page, later } = startPageParts(read('editor/shell/index.html'), read, readFragment);
    const hashes = pageScriptHashes(page, later, [helpFrameScript(read('editor/shell/help.js'))]).join('\n') + '\n';
    for (const [file, text] of [[laterOut, later], [hashesOut, hashes], [out, page]]) {
      fs.mkdirSync(path.dirname(file), { recursive: true });
      fs.writeFileSync(file + '.part', text);
      fs.renameSync(file + '.part', file);
    }
  } catch (e) {
    console.error(`start page: ${e.message}`);
    process.exit(1);
  }
}
