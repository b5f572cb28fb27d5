// Build step: writes a markup fragment of the page with its generated tags (<ql-NAME>, see
// editor/shell/fragments.js) already expanded, by the page's own generators run once in jsdom. Start-up
// then inserts the fragment as it comes: expanding the inspector's form took some 15 ms of every start.
// The page still expands whatever tags a fragment holds, so a fragment served as written works the same.
//
// usage: node cmake/expand_fragments.mjs <repository> <fragment .html, relative> <output .html>
import fs from 'node:fs';
import path from 'node:path';

import { JSDOM, VirtualConsole } from 'jsdom';

// The expansion (fragments.js), the generators (form-markup.js) and the tables they read.
export const GENERATOR_SCRIPTS = ['editor/shell/fragments.js', 'editor/model/themes-data.js',
  'editor/inspector/form-data.js', 'editor/inspector/form-markup.js'];

export function expandFragment(root, source) {
  const dom = new JSDOM('<!DOCTYPE html><html><head></head><body></body></html>',
    { runScripts: 'outside-only', virtualConsole: new VirtualConsole() });
  const w = dom.window;
  const failures = [];
  w._qlReportFailure = (what, e) => failures.push(what + ': ' + (e && e.message ? e.message : String(e)));
  try {
    for (const file of GENERATOR_SCRIPTS) w.eval(fs.readFileSync(path.join(root, file), 'utf8') + '\n//# sourceURL=' + file);
    const out = w._qlExpandMarkup(source);
    if (failures.length) throw new Error(failures.join('\n'));
    if (/<ql-[a-z]/.test(out)) throw new Error('a generated tag was left unexpanded');
    return out;
  } finally {
    w.close();
  }
}

function main() {
  const [root, fragment, output] = process.argv.slice(2);
  if (!root || !fragment || !output) {
    console.error('usage: node cmake/expand_fragments.mjs <repository> <fragment .html, relative> <output .html>');
    process.exit(2);
  }
  const text = expandFragment(root, fs.readFileSync(path.join(root, fragment), 'utf8'));
  fs.mkdirSync(path.dirname(output), { recursive: true });
  if (!fs.existsSync(output) || fs.readFileSync(output, 'utf8') !== text) fs.writeFileSync(output, text);
}

if (import.meta.url === `file://${process.argv[1]}`) main();
