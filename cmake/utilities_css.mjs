// Build step: writes the editor frame's utility-class style sheet (editor/shell/utilities.css in the
// packed page). The candidate class names are every token of the page's markup fragments and scripts
// (as the engine's own content scan would find them); the pinned utility-class engine, the same runtime
// that styles designs, run once in jsdom with the page's configuration, turns the ones it knows into
// rules, its base styles first. The frame then needs no engine at start-up. The engine is driven the way
// the export drives it for exported pages (editor/export/utility-css.js).
//
// The sheet starts with the regular Phosphor icons the frame names (the font and the rules of those icons,
// some 170 of 1,500): the whole icon sheet, for designs and the icon picker, loads once the editor is drawn.
// Parsed at every start, the whole sheet held the start-up scripts back.
//
// usage: node cmake/utilities_css.mjs <repository> <tailwind runtime .js> <output .css>
import fs from 'node:fs';
import path from 'node:path';
import { JSDOM, VirtualConsole } from 'jsdom';

// The page's configuration of the engine (editor/shell/libs.js sets the same when it loads it, but leaves
// the base styles to this sheet). The engine's custom-property defaults go only on elements whose classes
// read them: set on every element, they made each one carry some fifty properties of its own, a third
// of the style time of a big flow graph.
export const ENGINE_CONFIG = {
  darkMode: 'class',
  theme: { extend: { colors: { accent: 'var(--accent-color)', accent2: 'var(--th-accent2)' } } },
  experimental: { optimizeUniversalDefaults: true },
};

// The export's own driver of the engine (editor/export/utility-css.js), which makes exported pages'
// sheets the same way, in a jsdom window: {window, tokens (texts), run (engine path, classes)}.
function engineWindow(root) {
  const dom = new JSDOM('<!DOCTYPE html><html class="dark"><head></head><body></body></html>',
    { runScripts: 'outside-only', pretendToBeVisual: true, virtualConsole: new VirtualConsole() });
  const w = dom.window;
  w.eval(fs.readFileSync(path.join(root, 'editor/export/utility-css.js'), 'utf8'));
  return {
    window: w,
    tokens: (texts) => [...w._qlUtilityTokens(texts)],
    run: (enginePath, classes) => w._qlRunEngine(w, fs.readFileSync(enginePath, 'utf8'), ENGINE_CONFIG, classes, 60000)
      .finally(() => w._qlStopEngine(w)),
  };
}

function pageFiles(root) {
  const found = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (/\.(html|js)$/.test(entry.name) && !/\.test\.m?js$/.test(entry.name)) found.push(full);
    }
  };
  walk(path.join(root, 'editor'));
  return found.sort();
}

// Every whitespace-, quote- or markup-separated token that could be a class name, sorted.
export function candidateClasses(root, texts) {
  const engine = engineWindow(root);
  try {
    return engine.tokens(texts).sort();
  } finally {
    engine.window.close();
  }
}

// The engine's style sheet for these classes, through the engine itself in a jsdom page.
export async function engineCss(root, enginePath, classes) {
  return engineWindow(root).run(enginePath, classes);
}

// The base styles give every ::before and ::after their box model, which makes the browser work out both
// pseudo-elements of every element each time it is styled (a quarter of the time of showing the
// inspector's form). Only the design needs them, as its exported page has them; the frame's own
// pseudo-elements and the flow editor's set what they need. A rule for the design's descendants costs the
// rest of the page nothing: the browser rules it out from the element's ancestors at once, where a
// negation would search them for every element.
export function scopePseudoDefaults(css) {
  return css.replace(/(^|[}])([^{}@]+)\{/g, (whole, before, selectors) => {
    const items = selectors.split(',');
    if (!items.some((s) => /^\s*::(before|after)\s*$/.test(s))) return whole;
    return before + items.map((s) => s.replace(/^(\s*)(::(?:before|after))\s*$/, '$1.ql-canvas $2')).join(',') + '{';
  });
}

// Where the program serves the regular Phosphor font (Fonts/ beside it).
const ICON_FONT_URL = '/Fonts/phosphor/regular/Phosphor.woff2';

// The rules of the regular Phosphor sheet (`css`, as published) for the icons among `tokens`: its font,
// given only in woff2 at the address the program serves it, the shared .ph rule, and one rule per icon.
export function frameIconCss(css, tokens) {
  const names = new Set(tokens);
  const out = [];
  for (const [, selector, body] of css.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
    const head = selector.replace(/\/\*[\s\S]*?\*\//g, '').trim();
    const icon = /^\.ph\.(ph-[a-z0-9-]+):before$/.exec(head);
    if (icon && !names.has(icon[1])) continue;
    if (head === '@font-face') {
      out.push(`@font-face {${body.replace(/src:[^;]*;/, `src: url("${ICON_FONT_URL}") format("woff2");`)}}`);
    } else {
      out.push(`${head} {${body}}`);
    }
  }
  if (!out.some((rule) => rule.startsWith('@font-face')) || !out.some((rule) => rule.startsWith('.ph {'))) {
    throw new Error('the Phosphor sheet has no @font-face or .ph rule');
  }
  return out.join('\n');
}

// The weights besides the regular one, each with its own sheet and font.
export const PHOSPHOR_WEIGHTS = ['bold', 'fill', 'light', 'thin', 'duotone'];

// For each weight (`sheets`: weight -> its published sheet), a rule that gives an icon of that weight its
// own font over the shared .ph rule, whatever order the sheets come in: ".ph.ph-duotone" outweighs ".ph",
// where the sheets' own ".ph-duotone" only wins when its sheet comes later than the one with ".ph" (the
// frame's sheet here, the whole regular sheet that loads once the editor is drawn).
export function weightFontCss(sheets) {
  return Object.entries(sheets).map(([weight, css]) => {
    const rule = new RegExp('(?:^|\\})\\s*\\.ph-' + weight + '\\s*\\{([^{}]*)\\}').exec(css);
    const family = rule && /font-family:\s*([^;!]+?)\s*(?:!important)?\s*;/.exec(rule[1]);
    if (!family) throw new Error(`the Phosphor ${weight} sheet has no .ph-${weight} font`);
    return `.ph.ph-${weight} { font-family: ${family[1]} !important; }`;
  }).join('\n');
}

async function main() {
  const [root, enginePath, output] = process.argv.slice(2);
  if (!root || !enginePath || !output) {
    console.error('usage: node cmake/utilities_css.mjs <repository> <tailwind runtime .js> <output .css>');
    process.exit(2);
  }
  const texts = pageFiles(root).map((f) => fs.readFileSync(f, 'utf8'));
  const classes = candidateClasses(root, texts);
  const phosphor = (weight) => fs.readFileSync(path.join(root, 'node_modules/@phosphor-icons/web/src', weight, 'style.css'), 'utf8');
  const icons = frameIconCss(phosphor('regular'), classes) + '\n' +
    weightFontCss(Object.fromEntries(PHOSPHOR_WEIGHTS.map((w) => [w, phosphor(w)])));
  const css = scopePseudoDefaults(await engineCss(root, enginePath, classes));
  const text = '/* Made at build time by cmake/utilities_css.mjs from the classes of editor/: do not edit. */\n' +
    icons + '\n' + css + '\n';
  fs.mkdirSync(path.dirname(output), { recursive: true });
  if (!fs.existsSync(output) || fs.readFileSync(output, 'utf8') !== text) fs.writeFileSync(output, text);
  process.exit(0);
}

if (import.meta.url === `file://${process.argv[1]}`) await main();
