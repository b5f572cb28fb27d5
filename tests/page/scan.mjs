// A small reader of the page's scripts, enough to tell their global names: it splits a script into tokens
// (names, punctuation, strings, templates, regular expressions, numbers; comments dropped) with the
// nesting depth of (), [] and {} each one stands at, finds the names a script declares at its top level
// (or at the top level of the one closure it is wrapped in).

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

// The names declared at `level` (0: the script's top level; 2: inside the one "(function () {" it is wrapped in):
// [{name, keyword, line}] for var, let, const, function and class.
export function topDeclarations(tokens, level = 0) {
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
