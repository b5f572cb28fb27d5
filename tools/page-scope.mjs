// What the page's scripts share, read from their files, for the linter (eslint.config.js and
// tools/lint-page.mjs): the page runs its files as plain scripts in one global scope, so a name one file
// declares or publishes is defined in every other.
//
// A file's names: those its header lists under "Provides:" and "Creates:" and those it declares at its top
// level, or at its closure's top level for a file wrapped in one (both read by tools/page-source.mjs). A
// closure publishes its Provides on window, so its header names them for the other files.
//
// The script shim: the files of editor/flow-compiler/ list the shim's functions as tables (name: function);
// the shim writes each as a window function, in the editor (which runs it) and in exported pages alike,
// and the functions call each other by those names.
//
// Pieces: a file may hold a piece of a generated script as the body of `var _QL_NAME = function () {`,
// closed by `};` at the start of a line. The editor never calls it; its text is written into exported
// pages (the flow script, the export runtime blocks), where it shares a scope with the other pieces.
// Such a body is linted as part of the script it becomes, not in its file.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { readHeader, topDeclarations } from './page-source.mjs';

export const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

// What the libraries the page and the exported pages load define.
export const LIBRARY_GLOBALS = Object.freeze({
  Chart: 'readonly', // chart.js
  Drawflow: 'readonly', // drawflow
  Plyr: 'readonly', // plyr
  Sortable: 'readonly', // sortablejs
  gridjs: 'readonly', // gridjs
  html2canvas: 'readonly', // html2canvas
  tailwind: 'writable', // the utility engine, configured by assigning tailwind.config
});

// The rules both passes apply on top of ESLint's recommended set.
export const PAGE_RULES = Object.freeze({
  'no-unused-vars': ['error', {
    // A top-level name is a page global that other files use; only names inside functions are checked.
    vars: 'local',
    // `catch (e) { /* why nothing is done */ }` is how the page says an error is expected.
    caughtErrors: 'none',
    // Every UI procedure takes the window handle `g` first, as generated programs call it, used or not.
    argsIgnorePattern: '^g$',
  }],
  // A closure publishes a function that others may replace as an accessor on window whose setter
  // assigns the file's own binding, so the file's calls reach the replacement: that assignment is meant;
  // any other assignment to a function declaration is still reported.
  'no-func-assign': 'off',
  'page/no-func-assign': 'error',
  // The page gives a variable its fallback before a `try` and again in the `catch`, so that it reads
  // right on every path; this rule counts the first as wasted.
  'no-useless-assignment': 'off',
});

// Inside `set` of a property of the object given to Object.defineProperties(window, ...)?
function inWindowSetter(node) {
  for (let n = node; n; n = n.parent) {
    const fn = n.type === 'ArrowFunctionExpression' || n.type === 'FunctionExpression' ? n : null;
    if (!fn) continue;
    const prop = fn.parent;
    if (prop && prop.type === 'Property' && !prop.computed && prop.key.name === 'set' && prop.value === fn) {
      const descriptor = prop.parent;
      const entry = descriptor && descriptor.parent;
      const table = entry && entry.type === 'Property' ? entry.parent : null;
      const call = table && table.parent;
      if (call && call.type === 'CallExpression' && call.arguments[0] && call.arguments[0].type === 'Identifier'
        && call.arguments[0].name === 'window' && call.callee.type === 'MemberExpression'
        && call.callee.object.name === 'Object' && call.callee.property.name === 'defineProperties') return true;
    }
    return false;
  }
  return false;
}

// The page's own rules (plugin "page").
export const PAGE_PLUGIN_RULES = Object.freeze({
  'no-func-assign': {
    meta: { type: 'problem', schema: [], messages: { assigned: "'{{name}}' is a function." } },
    create(context) {
      return {
        FunctionDeclaration(node) {
          for (const variable of context.sourceCode.getDeclaredVariables(node)) {
            if (!variable.defs.some((def) => def.type === 'FunctionName')) continue;
            for (const ref of variable.references) {
              if (ref.isWrite() && !inWindowSetter(ref.identifier)) {
                context.report({ node: ref.identifier, messageId: 'assigned', data: { name: variable.name } });
              }
            }
          }
        },
      };
    },
  },
});

const SHIM_ENTRY = /^  ([A-Za-z_$][\w$]*): function\b/gm;
const PIECE_START = /^var (_QL_[A-Z0-9_]+) = function \(\) \{$/;

// The page's script files, relative to the repository, sorted.
export function pageFiles(dir = 'editor') {
  const found = [];
  const walk = (rel) => {
    for (const entry of fs.readdirSync(path.join(REPO, rel), { withFileTypes: true })) {
      const child = rel + '/' + entry.name;
      if (entry.isDirectory()) walk(child);
      else if (entry.name.endsWith('.js')) found.push(child);
    }
  };
  walk(dir);
  return found.sort();
}

// The page's shared names (name -> 'writable' | 'readonly'), per file the names it declares itself, and
// the files that hold pieces.
export function pageScope(files = pageFiles()) {
  const shared = new Map();
  const declaredBy = new Map();
  const withPieces = new Set();
  for (const file of files) {
    const text = fs.readFileSync(path.join(REPO, file), 'utf8');
    const own = new Map(topDeclarations(text).map((d) => [d.name, d.keyword === 'const' || d.keyword === 'class' ? 'readonly' : 'writable']));
    declaredBy.set(file, own);
    if (pieces(text).length) withPieces.add(file);
    const header = readHeader(text);
    for (const name of [...header.provides, ...header.creates]) if (!shared.has(name)) shared.set(name, 'writable');
    if (file.startsWith('editor/flow-compiler/')) {
      for (const m of text.matchAll(SHIM_ENTRY)) if (!shared.has(m[1])) shared.set(m[1], 'writable');
    }
    for (const [name, access] of own) shared.set(name, access);
  }
  return { shared, declaredBy, withPieces };
}

// The pieces of a file: [{name, start, end}] with the 1-based lines of `var _QL_... = function () {` and
// of its closing `};`.
export function pieces(text) {
  const lines = text.split('\n');
  const found = [];
  for (let i = 0; i < lines.length; i++) {
    const m = lines[i].match(PIECE_START);
    if (!m) continue;
    let end = i + 1;
    while (end < lines.length && !/^\};?\s*$/.test(lines[end])) end++;
    found.push({ name: m[1], start: i + 1, end: end + 1 });
    i = end;
  }
  return found;
}

// The text with the bodies of its closures (`(function () {` to `})();`, each at the start of a line)
// blanked: what is left declares in the global scope.
export function outsideClosures(text) {
  const lines = text.split('\n');
  let inside = false;
  return lines.map((line) => {
    if (!inside && line === '(function () {') { inside = true; return ''; }
    if (inside) { if (line === '})();') inside = false; return ''; }
    return line;
  }).join('\n');
}

// The text with the bodies of its pieces blanked (line breaks kept, so positions stay where they were).
export function withoutPieces(text) {
  const spans = pieces(text);
  if (!spans.length) return text;
  const lines = text.split('\n');
  for (const { start, end } of spans) {
    for (let i = start; i < end - 1; i++) lines[i] = '';
  }
  return lines.join('\n');
}
