// The pieces of the flow script reach each other only through the runtime object `rt` they are given:
// what a piece uses from it must be added by some piece (or by the compiler ahead of the pieces), and
// each piece's header lists what it adds and what it uses, so a missing or misspelt member fails here
// rather than in a flow that happens to reach it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { tokenize } from '../../tools/page-source.mjs';
import { repo } from '../page/jsdom-page.mjs';

const RUNTIME_DIR = 'editor/flow-compiler/runtime';

// {adds, uses, stray}: members assigned at the piece's top level (the sub-flow runner replaces two that
// the run state starts empty), members read or written anywhere else
// in it (not counting its own adds), and lines where `rt` is used other than as "rt.name".
export function scanPiece(text) {
  const tokens = tokenize(text);
  const adds = [];
  const used = new Set();
  const stray = [];
  for (let k = 0; k < tokens.length; k++) {
    const tok = tokens[k];
    if (tok.type !== 'name' || tok.value !== 'rt') continue;
    const prev = tokens[k - 1];
    if (prev && prev.type === 'punct' && (prev.value === '.' || prev.value === '?.')) continue;
    const dot = tokens[k + 1];
    const member = tokens[k + 2];
    // The piece's own parameter: "function (rt) {".
    if (prev && prev.value === '(' && dot && dot.value === ')' && tokens[k - 2] && tokens[k - 2].value === 'function') continue;
    if (!dot || dot.value !== '.' || !member || member.type !== 'name') { stray.push(tok.line); continue; }
    const statementStart = !prev || (prev.type === 'punct' && [';', '{', '}'].includes(prev.value));
    const assigned = tokens[k + 3] && tokens[k + 3].type === 'punct' && tokens[k + 3].value === '=';
    if (tok.depth === 1 && statementStart && assigned) adds.push(member.value);
    else used.add(member.value);
  }
  return { adds, uses: [...used].filter((name) => !adds.includes(name)).sort(), stray };
}

// The names listed after "// <label>:" in a header, continued on lines indented by three spaces.
export function headerList(text, label) {
  const lines = text.split('\n');
  const start = lines.findIndex((line) => line.startsWith('// ' + label + ':'));
  if (start === -1) return null;
  let body = lines[start].slice(label.length + 4);
  for (let i = start + 1; i < lines.length && lines[i].startsWith('//   '); i++) body += ' ' + lines[i].slice(2);
  return body.split(',').map((item) => item.trim()).filter((item) => item && item !== 'nothing').sort();
}

const pieces = fs.readdirSync(path.join(repo, RUNTIME_DIR)).filter((f) => f.endsWith('.js')).sort()
  .map((file) => ({ file, text: fs.readFileSync(path.join(repo, RUNTIME_DIR, file), 'utf8') }));
// What the compiler writes onto the object ahead of the pieces ("rt.name = " in its script parts).
const compilerAdds = [...fs.readFileSync(path.join(repo, 'editor/flow-compiler/compiler.js'), 'utf8')
  .matchAll(/'rt\.([\w$]+) = /g)].map((m) => m[1]);

test('the scanner: adds at the top level, uses anywhere else, and any other use of rt', () => {
  const text = 'var _QL_X = function (rt) {\n  rt.a = a;\n  rt.b = {};\n  function a() { rt.b = rt.c(rt.d); }\n' +
    '  if (rt.e) rt.f = 1;\n  rt.b.g = 2;\n  var h = rt;\n  rt[\'i\'] = 3;\n};\n';
  const scan = scanPiece(text);
  assert.deepEqual(scan.adds, ['a', 'b']);
  assert.deepEqual(scan.uses, ['c', 'd', 'e', 'f']);
  assert.deepEqual(scan.stray, [7, 8]);
  assert.deepEqual(headerList('// Adds to rt: x,\n//   y, z\n// Uses from rt: nothing\n', 'Adds to rt'), ['x', 'y', 'z']);
  assert.deepEqual(headerList('// Adds to rt: x,\n//   y, z\n// Uses from rt: nothing\n', 'Uses from rt'), []);
});

test('every member a piece uses is added by some piece or by the compiler', () => {
  assert.equal(pieces.length > 0, true);
  const addedBy = new Map(compilerAdds.map((name) => [name, ['compiler.js']]));
  for (const { file, text } of pieces) {
    for (const name of scanPiece(text).adds) addedBy.set(name, (addedBy.get(name) || []).concat(file));
  }
  const missing = [];
  for (const { file, text } of pieces) {
    const scan = scanPiece(text);
    assert.deepEqual(scan.stray, [], `${file}: rt used other than as rt.name`);
    for (const name of scan.uses) if (!addedBy.has(name)) missing.push(`${file}: rt.${name}`);
  }
  assert.deepEqual(missing, []);
});

test('each piece takes the runtime object and its header lists what it adds and what it uses', () => {
  for (const { file, text } of pieces) {
    assert.match(text, /^var _QL_FLOW_RT_\w+ = function \(rt\) \{$/m, file);
    const scan = scanPiece(text);
    assert.deepEqual(headerList(text, 'Adds to rt'), [...scan.adds].sort(), `${file}: "Adds to rt" in its header`);
    assert.deepEqual(headerList(text, 'Uses from rt'), scan.uses, `${file}: "Uses from rt" in its header`);
  }
});
