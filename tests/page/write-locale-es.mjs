// Writes the page's built-in Spanish texts (the object of editor/shell/locale-es.js) from Locale/es.json,
// so that the frame shows Spanish, not keys, when no locale file can be read. Run it after changing
// es.json and review the diff; the locale key test fails while the two differ. Only the object between
// "var _LOCALE_ES_EMBEDDED = " and its closing "};" is replaced: the file's comments stay as they are.
//
//   node tests/page/write-locale-es.mjs
import fs from 'node:fs';
import path from 'node:path';

import { readLocale, repo } from './locale-keys.mjs';

const file = path.join(repo, 'editor/shell/locale-es.js');
const text = fs.readFileSync(file, 'utf8');
const start = text.indexOf('var _LOCALE_ES_EMBEDDED = {');
const end = start < 0 ? -1 : text.indexOf('\n};', start);
if (end < 0) throw new Error(`${file}: no "var _LOCALE_ES_EMBEDDED = {" ... "};" found`);

const head = 'var _LOCALE_ES_EMBEDDED = ';
const object = JSON.stringify(readLocale('es'), null, 2);
const next = text.slice(0, start) + head + object + text.slice(end + 2);
if (next !== text) fs.writeFileSync(file, next);
console.log(`${path.relative(repo, file)} ${next === text ? 'was already up to date' : 'written'}`);
