// The page's contracts, read from its files: each script's header (Provides, Needs, Calls), the globals it
// declares, the handler names of the markup and the names the scripts call by name. The checks return a
// list of problems (empty when the contracts hold); tests/page/contracts.test.mjs runs them over the page
// and over small fixtures.
//
// A script's header is the comment block it opens with. Besides prose it holds, each on its own line
// (continued on lines indented by three spaces):
//   // Provides: a, b, c          page globals this file declares that others use
//   // Needs: x, y                names it uses from files loaded before it
//   // Calls: p, q                names it calls at run time from files loaded after it
//   // Creates: r                 globals it makes at run time by assigning window.r (a script it runs, such
//                                 as the flow shim, which also runs in exported pages), not declared
// A note in parentheses after a name is allowed: "Needs: t (i18n.js)". A script is one closure: after its
// header the line "(function () {", then its body (not indented), then a block that publishes exactly its
// Provides list onto window, then "})();". Only the state files and the pieces written whole into
// generated pages stay at the global scope; there page globals are declared at the top level with
// `function` or `var`, never with const, let or class (those are not window properties, so a name lookup
// or the host cannot reach them, and a second declaration in another file stops that whole file). No file
// creates a global by assigning window.name unless its header says Creates or it is the publishing block.
import { CLOSURE_OPENING, readHeader, tokenize, topDeclarations } from '../../tools/page-source.mjs';
import { readRepoFile } from './jsdom-page.mjs';

export { CLOSURE_OPENING, readHeader };

// Top-level declarations split by keyword: page globals (var, function) and lexical names (let, const,
// class), which are not window properties.
function declarations(text) {
  const globals = [];
  const lexical = [];
  for (const d of topDeclarations(text)) {
    if (d.keyword === 'var' || d.keyword === 'function') globals.push({ ...d, fn: d.keyword === 'function' });
    else lexical.push(d);
  }
  return { globals, lexical };
}

// The text without its string literals (a script written as text may hold "window.x = ...").
function withoutStrings(text) {
  return text.replace(/'(?:[^'\\\n]|\\.)*'|"(?:[^"\\\n]|\\.)*"|`(?:[^`\\]|\\.)*`/g, "''");
}

// Names given a value through window.name = ...
export function windowWrites(text) {
  return [...new Set([...withoutStrings(text).matchAll(/\bwindow\.([A-Za-z_$][\w$]*)\s*=(?!=)/g)].map((m) => m[1]))];
}

// Names called through _qlCallIfDefined('name', ...).
export function hookCalls(text) {
  return [...new Set([...text.matchAll(/_qlCallIfDefined\(\s*(['"])([^'"]+)\1/g)].map((m) => m[2]))];
}

// Names a script tests for before it uses them (typeof name === 'function' / !== 'undefined' ...), which
// are hook calls by another spelling; names bound in the file itself (parameters, locals) are left out.
export function guardedNames(text) {
  const bound = new Set();
  for (const m of text.matchAll(/\b(?:const|let|var|function)\s+([A-Za-z_$][\w$]*)/g)) bound.add(m[1]);
  for (const m of text.matchAll(/\b([A-Za-z_$][\w$]*)\s*=>/g)) bound.add(m[1]);
  for (const m of text.matchAll(/(?:\bfunction\s*[\w$]*\s*|\bcatch\s*)\(([^()]*)\)|\(([^()]*)\)\s*=>/g)) {
    for (const p of (m[1] ?? m[2]).split(',')) {
      const name = p.trim().replace(/^\.\.\./, '').split('=')[0].trim();
      if (/^[A-Za-z_$][\w$]*$/.test(name)) bound.add(name);
    }
  }
  const names = new Set();
  for (const m of text.matchAll(/typeof\s+(?:window\.)?([A-Za-z_$][\w$]*)\s*[!=]==?\s*'(function|undefined|object)'/g)) {
    if (!bound.has(m[1])) names.add(m[1]);
  }
  return [...names];
}

// Handler names in markup: data-ql-call values, and in on* attributes the names passed to
// _qlCallIfDefined (`hook`) and the functions called directly (`direct`).
export function markupHandlers(html) {
  const found = [];
  for (const m of html.matchAll(/\sdata-ql-call="([^"]*)"/g)) found.push({ name: m[1], how: 'data-ql-call' });
  for (const m of html.matchAll(/\s(on[a-z]+)="([^"]*)"/g)) {
    const code = m[2].replace(/&#39;|&apos;/g, "'").replace(/&quot;/g, '"');
    for (const name of hookCalls(code)) found.push({ name, how: m[1] });
    for (const c of code.matchAll(/(?<![.\w$])([A-Za-z_$][\w$]*)\s*\(/g)) {
      if (c[1] !== '_qlCallIfDefined') found.push({ name: c[1], how: m[1], direct: true });
    }
  }
  return found;
}

// The contract problems of scripts in load order ([{file, text}]).
export function checkContracts(files) {
  const problems = [];
  const declaredBy = new Map();
  const providedAt = new Map();
  const createdBy = new Map();
  files.forEach(({ file, text }, index) => {
    const header = readHeader(text);
    for (const p of header.problems) problems.push(`${file}: ${p}`);
    const declared = declarations(text);
    // A closure's own names are its own: only what it publishes is a page global.
    const published = publishedNames(text);
    const globals = published ? declared.globals.filter((d) => published.includes(d.name)) : declared.globals;
    const lexical = published ? [] : declared.lexical;
    for (const d of lexical) {
      problems.push(`${file}:${d.line}: page global "${d.name}" is declared with ${d.keyword}; declare page globals with var (or function)`);
    }
    for (const d of globals) {
      const first = declaredBy.get(d.name);
      if (first && first.file !== file) problems.push(`${file}:${d.line}: "${d.name}" is defined twice (also in ${first.file}:${first.line})`);
      else if (first && first.file === file && first.line !== d.line) problems.push(`${file}:${d.line}: "${d.name}" is declared twice in this file`);
      else if (!first) declaredBy.set(d.name, { file, line: d.line, fn: d.fn });
    }
    const own = new Set([...declared.globals, ...(published ? declared.lexical : [])].map((d) => d.name));
    for (const name of header.creates) {
      if (!providedAt.has(name)) providedAt.set(name, { file, index });
      if (!declaredBy.has(name)) createdBy.set(name, file);
    }
    for (const name of header.provides) {
      if (!own.has(name)) problems.push(`${file}: provides "${name}", which it does not declare`);
      if (providedAt.has(name) && providedAt.get(name).file !== file) problems.push(`${file}: provides "${name}", also provided by ${providedAt.get(name).file}`);
      else providedAt.set(name, { file, index });
    }
  });
  files.forEach(({ file, text }, index) => {
    const header = readHeader(text);
    for (const name of header.needs) {
      const at = providedAt.get(name);
      if (at && at.index < index) continue;
      problems.push(at
        ? `${file}: needs "${name}", which ${at.file} provides only after it (list it under Calls)`
        : `${file}: needs "${name}", which no earlier file provides`);
    }
    for (const name of header.calls) {
      if (!providedAt.has(name)) problems.push(`${file}: calls "${name}", which no file provides`);
    }
    for (const name of windowWrites(text)) {
      if (!declaredBy.has(name) && !createdBy.has(name)) {
        problems.push(`${file}: window.${name} is assigned but no page file declares "${name}" (declare it with var in its owner's file)`);
      }
    }
  });
  return { problems, declaredBy, providedAt, createdBy };
}

// Handler and hook names that are not page functions. `defined` is the set of page functions;
// `outside` names that the browser, the host or a library provides.
export function checkNames({ markup, files, defined, outside = new Set() }) {
  const problems = [];
  for (const { name, how, direct } of markupHandlers(markup)) {
    if (defined.has(name) || outside.has(name) || (direct && typeof globalThis[name] === 'function')) continue;
    if (direct) problems.push(`markup ${how}: calls ${name}() directly, which no page file defines`);
    else problems.push(`markup ${how}: "${name}" is not a page function`);
  }
  for (const { file, text } of files) {
    for (const name of hookCalls(text)) {
      if (!defined.has(name)) problems.push(`${file}: _qlCallIfDefined('${name}') is not a page function`);
    }
    for (const name of guardedNames(text)) {
      if (!defined.has(name) && !outside.has(name)) {
        problems.push(`${file}: tests for "${name}", which is not a page global`);
      }
    }
  }
  return problems;
}

export function pageFiles(scripts) {
  return scripts.map((file) => ({ file, text: readRepoFile(file) }));
}

// The names a script wrapped in one closure publishes, or null for a script whose top level is global. The
// file ends with "})();" after its publishing block: `Object.assign(window, { a, b })` for names published
// once, `Object.defineProperties(window, { x: {get, set} })` for variables read and set live by others, or
// `window.a = a;` lines.
export function publishedNames(text) {
  const lines = text.replace(/\s+$/, '').split('\n');
  let end = 0;
  while (end < lines.length && lines[end].startsWith('//')) end++;
  if (lines[end] !== CLOSURE_OPENING || lines[lines.length - 1] !== '})();') return null;
  let start = lines.length - 1;
  while (start > end + 1 && /^(Object\.(assign|defineProperties)\(window, \{|window\.[\w$]+ = [\w$]+;| {2}\S|\}\);|\/\/ )/.test(lines[start - 1])) start--;
  const tokens = tokenize(lines.slice(start, -1).join('\n'));
  const names = [];
  let mode = null;
  tokens.forEach((tok, k) => {
    if (tok.depth === 0 && tok.type === 'name' && tok.value === 'Object') mode = tokens[k + 2]?.value;
    if (tok.type !== 'name') return;
    const prev = tokens[k - 1];
    const next = tokens[k + 1];
    if (tok.depth === 0 && prev?.value === '.' && tokens[k - 2]?.value === 'window' && next?.value === '=') names.push(tok.value);
    else if (tok.depth === 2 && mode === 'assign' && ['{', ','].includes(prev?.value)) names.push(tok.value);
    else if (tok.depth === 2 && mode === 'defineProperties' && ['{', ','].includes(prev?.value) && next?.value === ':') names.push(tok.value);
  });
  return names;
}

// The page's global names as its files declare them, read with the page's own tokenizer: a closure's
// published names, the top-level declarations of a script that has none, and the names each header
// says the file creates at run time. Map name -> file.
export function pageGlobals(files) {
  const globals = new Map();
  for (const { file, text } of files) {
    const published = publishedNames(text);
    const names = published ?? topDeclarations(text).map((d) => d.name);
    for (const name of [...names, ...readHeader(text).creates]) if (!globals.has(name)) globals.set(name, file);
  }
  return globals;
}

// The problems of the page's scopes: a closure publishes exactly its Provides list; a script left at the
// global scope (one of `globalFiles`: the state files and the pieces written whole into generated pages)
// declares no top-level name outside its Provides; every other script is a closure.
export function checkScopes(files, globalFiles) {
  const problems = [];
  for (const { file, text } of files) {
    const provides = readHeader(text).provides;
    const published = publishedNames(text);
    if (published) {
      const extra = published.filter((name) => !provides.includes(name));
      const missing = provides.filter((name) => !published.includes(name));
      if (extra.length) problems.push(`${file}: publishes ${extra.join(', ')}, not in its Provides`);
      if (missing.length) problems.push(`${file}: provides ${missing.join(', ')} without publishing it`);
      if (new Set(published).size !== published.length) problems.push(`${file}: publishes a name twice`);
    } else if (!globalFiles.has(file)) {
      problems.push(`${file}: not wrapped in one closure (its header, then "${CLOSURE_OPENING}", its body, its publishing block, "})();")`);
    } else {
      const stray = topDeclarations(text).map((d) => d.name).filter((name) => !provides.includes(name));
      if (stray.length) problems.push(`${file}: declares ${[...new Set(stray)].join(', ')} at the global scope, not in its Provides`);
    }
  }
  return problems;
}
