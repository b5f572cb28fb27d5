// The one reader of the page's script files, for the lint (tools/page-scope.mjs, tools/lint-page.mjs) and the
// contract test (tests/page/contracts.mjs): a file's header and the names it declares at its top level.
//
// A header is the comment block a file opens with. Besides prose it holds, each on its own line (continued
// on lines indented by three spaces), the keywords Provides, Needs, Calls and Creates, each followed by a
// list of names; a note in parentheses after a name is not a name ("Needs: t (i18n.js)").
//
// Declarations are read from the file's tokens (names, punctuation, strings, templates, regular
// expressions, numbers; comments dropped), each with the nesting depth of (), [] and {} it stands at, so a
// name inside a function, a string or a template is never taken for one the file declares.

const NAME = /^[A-Za-z_$][\w$]*$/;
const KEYWORD_LINE = /^\/\/ (Provides|Needs|Calls|Creates):(.*)$/;

function splitItems(source) {
  let s = source;
  for (let before = ''; before !== s;) {
    before = s;
    s = s.replace(/\([^()]*\)/g, '');
  }
  return s.split(',').map((item) => item.trim().replace(/\.$/, '')).filter((item) => item && item !== 'nothing');
}

// {provides, needs, calls, creates, problems} of the header the text opens with; problems name what cannot be
// read. With `anywhere`, the lists of every header in the text (a generated script joins several files,
// each with its header).
export function readHeader(text, { anywhere = false } = {}) {
  const fields = { Provides: null, Needs: [], Calls: [], Creates: [] };
  const problems = [];
  let current = null;
  let buffer = '';
  const flush = () => {
    if (!current) return;
    const items = splitItems(buffer);
    for (const item of items) if (!NAME.test(item)) problems.push(`${current}: "${item}" is not a name`);
    fields[current] = (fields[current] || []).concat(items.filter((item) => NAME.test(item)));
    current = null;
    buffer = '';
  };
  for (const line of text.split('\n')) {
    if (!line.startsWith('//')) {
      flush();
      if (anywhere) continue;
      break;
    }
    const keyword = line.match(KEYWORD_LINE);
    if (keyword) {
      flush();
      current = keyword[1];
      buffer = keyword[2];
      if (/\b(Provides|Needs|Calls|Creates):/.test(buffer)) problems.push(`one keyword per line: "${line}"`);
    } else if (current && line.startsWith('//   ')) {
      buffer += ' ' + line.slice(2);
    } else {
      flush();
    }
  }
  flush();
  if (fields.Provides === null) problems.push('no "// Provides:" line in the header');
  return { provides: fields.Provides || [], needs: fields.Needs, calls: fields.Calls, creates: fields.Creates, problems };
}

// The line after the header that opens a file wrapped in one closure.
export const CLOSURE_OPENING = '(function () {';

// Whether the file is wrapped in one closure: its header, then the line "(function () {".
export function opensClosure(text) {
  const lines = text.split('\n');
  let end = 0;
  while (end < lines.length && lines[end].startsWith('//')) end++;
  return lines[end] === CLOSURE_OPENING;
}

const ID_START = /[A-Za-z_$]/;
const ID_PART = /[\w$]/;
// After these names a "/" starts a regular expression, after other names it divides.
const BEFORE_EXPRESSION = new Set(['return', 'typeof', 'case', 'in', 'of', 'new', 'delete', 'void', 'throw', 'instanceof', 'do', 'else',
  'yield', 'await']);
const PUNCT3 = ['>>>=', '...', '===', '!==', '**=', '<<=', '>>=', '>>>', '&&=', '||=', '??='];
const PUNCT2 = ['=>', '==', '!=', '<=', '>=', '&&', '||', '??', '?.', '++', '--', '+=', '-=', '*=', '/=', '%=', '&=', '|=', '^=', '**',
  '<<', '>>'];

// [{type: 'name'|'punct'|'string'|'template'|'regex'|'number', value, depth, line}]; a template's value is
// its literal text, and the names inside its ${...} are tokens of their own.
export function tokenize(text) {
  const tokens = [];
  let i = 0;
  let line = 1;
  let depth = 0;
  // For each open template substitution: the depth its "${" opened at.
  const templates = [];
  const push = (type, value) => tokens.push({ type, value, depth, line });
  const regexAllowed = () => {
    const last = tokens[tokens.length - 1];
    if (!last) return true;
    if (last.type === 'name') return BEFORE_EXPRESSION.has(last.value);
    if (last.type === 'punct') return ![')', ']', '}'].includes(last.value);
    return false;
  };
  const readTemplate = () => {
    // At the character after "`" or after the "}" closing a substitution.
    let value = '';
    while (i < text.length) {
      const c = text[i];
      if (c === '\\') { value += text.slice(i, i + 2); i += 2; continue; }
      if (c === '\n') line++;
      if (c === '`') { i++; push('template', value); return; }
      if (c === '$' && text[i + 1] === '{') {
        i += 2;
        push('template', value);
        templates.push(depth);
        depth++;
        return;
      }
      value += c;
      i++;
    }
    push('template', value);
  };
  while (i < text.length) {
    const c = text[i];
    if (c === '\n') { line++; i++; continue; }
    if (/\s/.test(c)) { i++; continue; }
    if (c === '/' && text[i + 1] === '/') { while (i < text.length && text[i] !== '\n') i++; continue; }
    if (c === '/' && text[i + 1] === '*') {
      const end = text.indexOf('*/', i + 2);
      const stop = end < 0 ? text.length : end + 2;
      for (let k = i; k < stop; k++) if (text[k] === '\n') line++;
      i = stop;
      continue;
    }
    if (c === '"' || c === "'") {
      let j = i + 1;
      let value = '';
      while (j < text.length && text[j] !== c && text[j] !== '\n') {
        if (text[j] === '\\') { value += text.slice(j, j + 2); j += 2; } else value += text[j++];
      }
      i = j + 1;
      push('string', value);
      continue;
    }
    if (c === '`') { i++; readTemplate(); continue; }
    if (c === '}' && templates.length && templates[templates.length - 1] === depth - 1) {
      templates.pop();
      depth--;
      i++;
      readTemplate();
      continue;
    }
    if (ID_START.test(c)) {
      let j = i + 1;
      while (j < text.length && ID_PART.test(text[j])) j++;
      push('name', text.slice(i, j));
      i = j;
      continue;
    }
    if (/[0-9]/.test(c) || (c === '.' && /[0-9]/.test(text[i + 1]))) {
      let j = i + 1;
      while (j < text.length && /[\w.]/.test(text[j])) j++;
      push('number', text.slice(i, j));
      i = j;
      continue;
    }
    if (c === '/' && regexAllowed()) {
      let j = i + 1;
      let inClass = false;
      while (j < text.length && text[j] !== '\n') {
        if (text[j] === '\\') { j += 2; continue; }
        if (text[j] === '[') inClass = true;
        else if (text[j] === ']') inClass = false;
        else if (text[j] === '/' && !inClass) break;
        j++;
      }
      j++;
      while (j < text.length && /[a-z]/.test(text[j])) j++;
      push('regex', text.slice(i, j));
      i = j;
      continue;
    }
    if ('([{'.includes(c)) { push('punct', c); depth++; i++; continue; }
    if (')]}'.includes(c)) { depth--; push('punct', c); i++; continue; }
    const three = PUNCT3.find((p) => text.startsWith(p, i));
    const two = three ? null : PUNCT2.find((p) => text.startsWith(p, i));
    const p = three || two || c;
    push('punct', p);
    i += p.length;
  }
  return tokens;
}


// The names a file declares at its top level, or for a file wrapped in one closure at the closure's top
// level: [{name, keyword, line}] for var, let, const, function and class. `tokens` may be given when the
// caller has them already.
export function topDeclarations(text, tokens = tokenize(text)) {
  return declarationsAt(tokens, opensClosure(text) ? 2 : 0);
}

// The names declared at `level` (0: the top level; 2: inside the one "(function () {" a file is wrapped in).
function declarationsAt(tokens, level) {
  const found = [];
  for (let k = 0; k < tokens.length; k++) {
    const tok = tokens[k];
    if (tok.type !== 'name' || tok.depth !== level) continue;
    const prev = tokens[k - 1];
    if (prev && prev.type === 'punct' && prev.value === '.') continue;
    if (tok.value === 'function' || tok.value === 'class') {
      let n = k + 1;
      if (tokens[n] && tokens[n].value === '*') n++;
      const name = tokens[n];
      // A function expression (after "=", "(", ",", "return"...) is not a declaration.
      const statementStart = !prev || (prev.type === 'punct' && [';', '}', '{'].includes(prev.value))
        || (prev.type === 'name' && prev.value === 'async') || (prev.line < tok.line && (prev.type !== 'punct' || [')', ']'].includes(prev.value)));
      const expression = !statementStart;
      if (name && name.type === 'name' && !expression && name.depth === level) found.push({ name: name.value, keyword: tok.value, line: tok.line });
      continue;
    }
    if (tok.value === 'var' || tok.value === 'let' || tok.value === 'const') {
      // Each declarator: a name at `level`, then anything up to a "," at `level` or the end of the statement.
      let n = k + 1;
      for (;;) {
        const name = tokens[n];
        if (!name || name.type !== 'name') break;
        found.push({ name: name.value, keyword: tok.value, line: name.line });
        n++;
        while (tokens[n] && !(tokens[n].depth === level && tokens[n].type === 'punct' && [',', ';'].includes(tokens[n].value))) {
          // A declaration without ";" ends where the next statement starts at this level.
          if (tokens[n].depth === level && tokens[n].type === 'name' && ['var', 'let', 'const', 'function', 'if', 'for', 'while', 'return']
            .includes(tokens[n].value) && tokens[n].line > name.line) break;
          if (tokens[n].depth < level) break;
          n++;
        }
        if (tokens[n] && tokens[n].value === ',' && tokens[n].depth === level) { n++; continue; }
        break;
      }
    }
  }
  return found;
}
