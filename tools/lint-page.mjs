// Lints the editor page and the scripts it writes into exported pages; prints each finding as
// "file:line:column: message (rule)" and exits 1 when there is any.
//
//   node tools/lint-page.mjs
//
// 1. ESLint over editor/ with eslint.config.js (the pieces of generated scripts left out there).
// 2. An exported page is built by the page's own buildExportHTML in jsdom, from a design with every
//    component type, a title bar, a transparent window, an animation and a flow graph that changes
//    classes, with the debug overlay: every script element of it is linted with the same rules, as the
//    scripts share that page's global scope. A finding there is reported at the line of the page file
//    the script text came from. Every piece must appear in one of those scripts, else it would go unlinted.
import fs from 'node:fs';
import path from 'node:path';

import js from '@eslint/js';
import { ESLint, Linter } from 'eslint';
import globals from 'globals';

import { LIBRARY_GLOBALS, PAGE_PLUGIN_RULES, PAGE_RULES, REPO, outsideClosures, pageFiles, pieces } from './page-scope.mjs';
import { readHeader, topDeclarations } from './page-source.mjs';

const problems = [];

function report(where, message) {
  problems.push(where + ': ' + message);
}

async function lintFiles() {
  const eslint = new ESLint({ cwd: REPO });
  const results = await eslint.lintFiles(['editor']);
  for (const result of results) {
    for (const m of result.messages) {
      report(`${path.relative(REPO, result.filePath)}:${m.line}:${m.column}`, `${m.message} (${m.ruleId || 'eslint'})`);
    }
  }
  return results.length;
}

// The script elements of an exported page with everything in it, and the page's list of whole page
// files it copies into exported pages.
async function exportedScripts() {
  const { loadExporter } = await import('../tests/export/export-page.mjs');
  const page = await loadExporter();
  try {
    page.run(`(function () {
      TOOLBOX_ITEMS.forEach(function (item) { createElement(item.type, null); });
      elements[0].isTitlebar = true;
      elements[0].bgImage = 'images/bar.png';
      canvasSettings.transparentBg = true;
      animations = [{ id: 'a1', name: 'Grow', duration: 2, loop: false, autoRun: true, muted: {},
        tracks: { [elements[0].id]: { width: [{ t: 0, v: '100px' }, { t: 1, v: '300px' }] } } }];
      var node = function (id, name, outputs) {
        return { id: id, name: name, data: {}, class: name, html: '', typenode: false, inputs: {}, outputs: outputs, pos_x: 0, pos_y: 0 };
      };
      _pendingFlowImport = { drawflow: { Home: { data: {
        1: node(1, 'Event_OnClick', { flow_out: { connections: [{ node: '2', output: 'flow_in' }] } }),
        2: node(2, EXPORT_CLASS_CHANGING_NODES[0], {}),
      } } } };
      _qlNoteEverything();
    })()`);
    const html = await page.build('pb', null, true);
    return {
      scripts: [...html.matchAll(/<script>\n([\s\S]*?)\n<\/script>/g)].map((m) => m[1]),
      copied: page.json('EXPORT_PAGE_SOURCES').filter((file) => file.endsWith('.js')),
    };
  } finally {
    page.close();
  }
}

const trimmed = (text) => text.split('\n').map((line) => line.trim());

// Where a line of generated script came from: the page file line whose neighbourhood matches best.
function sourceFinder(files) {
  const byText = new Map();
  for (const file of files) {
    trimmed(fs.readFileSync(path.join(REPO, file), 'utf8')).forEach((text, i, lines) => {
      if (!text) return;
      if (!byText.has(text)) byText.set(text, []);
      byText.get(text).push({ file, line: i + 1, lines });
    });
  }
  return (scriptLines, index) => {
    let best = null;
    let bestScore = -1;
    for (const place of byText.get(scriptLines[index]) || []) {
      let score = 0;
      for (let k = -4; k <= 4; k++) if (scriptLines[index + k] && scriptLines[index + k] === place.lines[place.line - 1 + k]) score++;
      if (score > bestScore) [best, bestScore] = [place, score];
    }
    return best;
  };
}

function lintScripts(scripts, copied, files) {
  // A script's global names: what it declares outside its closures, assigns on window, and what the
  // headers of the files it joins publish from their closures.
  const declared = (text) => [...outsideClosures(text).matchAll(/^(?:var|let|const|function|class)\s+([A-Za-z_$][\w$]*)/gm)].map((m) => m[1]);
  const named = scripts.map((text) => {
    const headers = readHeader(text, { anywhere: true });
    return new Set([...declared(text), ...[...text.matchAll(/\bwindow\.([A-Za-z_$][\w$]*)\s*=(?!=)/g)].map((m) => m[1]),
      ...headers.provides, ...headers.creates]);
  });
  const all = new Set(named.flatMap((names) => [...names]));
  // A copied page file keeps its page globals, which the exported page may not use.
  const kept = copied.flatMap((file) => topDeclarations(fs.readFileSync(path.join(REPO, file), 'utf8')).map((d) => d.name));
  const rules = { ...PAGE_RULES };
  rules['no-unused-vars'] = ['error', { ...PAGE_RULES['no-unused-vars'][1], varsIgnorePattern: `^(${kept.join('|')})$` }];
  const find = sourceFinder(files);
  const linter = new Linter();
  scripts.forEach((text, n) => {
    const own = new Set(declared(text));
    const names = { ...globals.browser, ...LIBRARY_GLOBALS };
    for (const name of all) if (!own.has(name)) names[name] = 'writable';
    const messages = linter.verify(text, [js.configs.recommended, {
      languageOptions: { sourceType: 'script', ecmaVersion: 2024, globals: names },
      linterOptions: { reportUnusedDisableDirectives: 'error' },
      plugins: { page: { rules: PAGE_PLUGIN_RULES } },
      rules,
    }]);
    const lines = trimmed(text);
    for (const m of messages) {
      const from = find(lines, m.line - 1);
      const where = from ? `${from.file}:${from.line}` : `exported page, script ${n + 1}, line ${m.line}`;
      const message = m.message.replace(/ Allowed unused vars must match .*$/, '');
      report(where, `${message} (${m.ruleId || 'eslint'}; in the exported page's script ${n + 1})`);
    }
  });
}

// Every piece's body, compared line by line without indentation, must be inside one of the scripts.
function checkPieces(scripts, files) {
  const flat = scripts.map((text) => '\n' + trimmed(text).filter(Boolean).join('\n') + '\n');
  for (const file of files) {
    const lines = fs.readFileSync(path.join(REPO, file), 'utf8').split('\n');
    for (const piece of pieces(lines.join('\n'))) {
      const body = '\n' + trimmed(lines.slice(piece.start, piece.end - 1).join('\n')).filter(Boolean).join('\n') + '\n';
      if (!flat.some((text) => text.includes(body))) {
        report(`${file}:${piece.start}`, `${piece.name} is in no script of the exported page tools/lint-page.mjs builds, so it is not linted: give that page what brings it in`);
      }
    }
  }
}

const files = pageFiles();
const started = Date.now();
const linted = await lintFiles();
const { scripts, copied } = await exportedScripts();
lintScripts(scripts, copied, files);
checkPieces(scripts, files);
for (const line of problems) console.log(line);
console.log(`page lint: ${linted} files and ${scripts.length} exported scripts, ${problems.length} problem(s) (${((Date.now() - started) / 1000).toFixed(1)} s)`);
process.exitCode = problems.length ? 1 : 0;
