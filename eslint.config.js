// ESLint over the editor page (`npx eslint`; tools/lint-page.mjs also lints the scripts exported pages
// are built from). The page's files are plain scripts sharing one global scope: each file sees the
// browser's globals, the libraries' and every name the other page files declare or publish (see
// tools/page-scope.mjs), but not its own declarations again, so that a second declaration of a name
// another file owns is reported as a redeclaration.
import js from '@eslint/js';
import globals from 'globals';

import { LIBRARY_GLOBALS, PAGE_PLUGIN_RULES, PAGE_RULES, pageFiles, pageScope, withoutPieces } from './tools/page-scope.mjs';

const files = pageFiles();
const { shared, declaredBy, withPieces } = pageScope(files);

function globalsFor(file) {
  const own = declaredBy.get(file);
  const names = { ...globals.browser, ...LIBRARY_GLOBALS };
  for (const [name, access] of shared) if (!own.has(name)) names[name] = access;
  return names;
}

// A piece of a generated script is linted as the script it becomes (tools/lint-page.mjs); in its file
// only the code around it is.
const page = {
  rules: PAGE_PLUGIN_RULES,
  processors: {
    pieces: {
      meta: { name: 'page-pieces' },
      preprocess: (text) => [withoutPieces(text)],
      postprocess: (messages) => messages.flat(),
      supportsAutofix: true,
    },
  },
};

export default [
  js.configs.recommended,
  {
    files: ['editor/**/*.js'],
    plugins: { page },
    languageOptions: { sourceType: 'script', ecmaVersion: 2024 },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: PAGE_RULES,
  },
  ...files.map((file) => ({ files: [file], languageOptions: { globals: globalsFor(file) } })),
  ...[...withPieces].map((file) => ({ files: [file], processor: 'page/pieces' })),
];
