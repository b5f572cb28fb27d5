// The flow and timeline toolbars and the form controls in the real window at common window sizes, in every
// language: at 1366 x 768 and 1024 x 700, with the flow panel open (two nodes selected, so the alignment
// buttons show too) and then the timeline, every control of both toolbars lies inside the window and inside
// its toolbar, which never has to be scrolled (it wraps instead); no field's placeholder or drop-down's
// chosen text is cut, in the toolbars or in the inspector with each component type selected (a button
// with its hover and click effects chosen too); and every form control of the page has a name that
// assistive technology reads (axe-core's own computation), hidden ones included. Pictures of each size go to
// tests/artifacts/toolbars-fit-*.png.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { AXE_NAMES_EVERYWHERE_ASYNC, axeSource } from '../page/axe.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { artifacts, missingTools, repo, startEditor, WATCH_PAGE_ERRORS } from './editor.mjs';
import { FRAME_SCAN } from './frame-scan.mjs';

const skip = missingTools();
const LANGUAGES = JSON.parse(fs.readFileSync(path.join(repo, 'Locale', 'manifest.json'), 'utf8'));
const CODES = (Array.isArray(LANGUAGES) ? LANGUAGES : LANGUAGES.languages).map((l) => l.code);
const SIZES = [[1366, 768], [1024, 700]];

let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

// Every shown control of a toolbar (buttons, fields, drop-downs, tick boxes with their labels, the zoom and
// count read-outs) that is not wholly inside the toolbar's box and the window, and whether the toolbar
// scrolls sideways (it must not need to).
const TOOLBAR_SCAN = String.raw`
const bar = document.getElementById(arguments[0]);
const out = [];
if (!bar || !bar.getClientRects().length) return ['the toolbar ' + arguments[0] + ' is not shown'];
if (bar.scrollWidth > bar.clientWidth + 1) out.push('it scrolls sideways (' + bar.scrollWidth + ' > ' + bar.clientWidth + ')');
const b = bar.getBoundingClientRect();
const box = { left: b.left + bar.clientLeft, top: b.top + bar.clientTop };
box.right = box.left + bar.clientWidth;
box.bottom = box.top + bar.clientHeight;
const vw = document.documentElement.clientWidth, vh = document.documentElement.clientHeight;
let count = 0;
for (const el of bar.querySelectorAll('button, input, select, label, [id]')) {
  if (!el.getClientRects().length || getComputedStyle(el).visibility === 'hidden') continue;
  count++;
  const r = el.getBoundingClientRect();
  const name = el.id || el.textContent.trim().slice(0, 20) || el.tagName;
  if (r.left < box.left - 1 || r.right > box.right + 1 || r.top < box.top - 1 || r.bottom > box.bottom + 1) out.push(name + ' lies outside its toolbar');
  if (r.left < -1 || r.top < -1 || r.right > vw + 1 || r.bottom > vh + 1) out.push(name + ' lies outside the window');
}
if (count < 10) out.push('only ' + count + ' controls were found');
return out;`;

const ownBoxCuts = (found) => found.clipped.filter((c) => /its own text box/.test(c.cut)).map((c) => `${c.what} "${c.text}" ${c.cut}`);

// The placeholders and chosen texts that do not fit their fields (FRAME_SCAN's own measure) in `roots`.
async function cutTexts(session, roots) {
  return ownBoxCuts(await session.executeScript(FRAME_SCAN, [roots, 'controls']));
}

// The same in the inspector with each of the components `ids` selected in turn, each once it is drawn:
// one walk in the page, [id, found] for each.
const INSPECTOR_WALK = `const done = arguments[arguments.length - 1];
const scan = function () { ${FRAME_SCAN} };
const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
(async () => {
  const out = [];
  for (const id of arguments[0]) {
    selectElement(id);
    await frames();
    out.push([id, scan(['#inspector-aside'], 'controls')]);
  }
  return out;
})().then(done, (e) => done(String(e)));`;

for (const [width, height] of SIZES) {
  test(`at ${width} x ${height}, in every language, both toolbars show every control without scrolling and no field cuts its text`,
    { skip: skip || false, timeout: 600000 }, async () => {
      const ed = await startEditor({
        display,
        before({ settingsPath }) {
          fs.mkdirSync(path.dirname(settingsPath), { recursive: true });
          fs.writeFileSync(settingsPath, `"x":0,"y":0,"w":${width},"h":${height},"zoom":1.00,"projectsFolder":""}\n`);
        },
      });
      const run = (code, args = []) => ed.session.executeScript(code, args);
      try {
        await ed.waitFor('window._splashGone && window._canvasReady && typeof _doNewWithName === "function"', { timeoutMs: 30000 });
        await run(`_dismissWelcomeModal();
          ${WATCH_PAGE_ERRORS}
          return true;`);
        assert.deepEqual(await run('return [innerWidth, innerHeight];'), [width, height]);
        const check = await run('return _qlAskHost("_checkNewResultPromise", "check_new", "Fit", 5000);');
        assert.equal(check.answered, true);
        assert.equal(await run('return _doNewWithName("Fit");'), true);
        const types = await run('return TOOLBOX_ITEMS.map((i) => i.type);');
        const ids = await run(`saveHistoryState();
          const made = TOOLBOX_ITEMS.map((i) => createElement(i.type, null).id);
          const button = _findElement(made[TOOLBOX_ITEMS.findIndex((i) => i.type === 'button')]);
          button.clickEffect = 'active:scale-95 transition-transform';
          button.hoverEffect = 'hover:-translate-y-1 hover:shadow-lg transition-all duration-200';
          renderCanvas();
          return made;`);
        const frames = () => run('return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))));');
        const failures = [];
        const note = (where, list) => { for (const f of list) failures.push(`${width}x${height} ${where}: ${f}`); };

        for (const panel of ['flow', 'timeline']) {
          await run(`if (arguments[0] === 'flow' && !flowState.active) toggleFlowMode();
            if (arguments[0] === 'timeline' && document.getElementById('timeline-panel').hidden) toggleTimelineMode();
            return true;`, [panel]);
          await ed.waitFor(panel === 'flow' ? 'window._flowEditor && !document.getElementById("flow-panel").hidden'
            : '!document.getElementById("timeline-panel").hidden', { timeoutMs: 30000 });
          if (panel === 'flow') {
            await run(`const a = addFlowNode('Action_UI_SetText', 80, 80, {});
              const b = addFlowNode('Action_UI_SetText', 380, 80, {});
              _flowApplyMultiSelect([a, b]);
              updateFlowAlignButtonsVisibility();
              return true;`);
          }
          const bar = panel === 'flow' ? 'flow-toolbar' : 'timeline-toolbar';
          for (const code of CODES) {
            await run('return I18n.setLang(arguments[0]).then(() => true);', [code]);
            await ed.waitFor(`I18n.lang === ${JSON.stringify(code)}`);
            await frames();
            note(`${panel} ${code}`, await run(TOOLBAR_SCAN, [bar]));
            note(`${panel} ${code}`, await cutTexts(ed.session, ['#app']));
            if (code === 'de') await ed.session.screenshot(path.join(artifacts, `toolbars-fit-${panel}-${width}x${height}-${code}.png`));
          }
        }
        // The inspector with each component type selected, in every language.
        for (const code of CODES) {
          await run('return I18n.setLang(arguments[0]).then(() => true);', [code]);
          await ed.waitFor(`I18n.lang === ${JSON.stringify(code)}`);
          const walked = await ed.session.executeAsyncScript(INSPECTOR_WALK, [ids], { timeoutMs: 120000 });
          assert.ok(Array.isArray(walked), String(walked));
          assert.deepEqual(walked.map(([id]) => id), ids);
          walked.forEach(([, found], i) => note(`inspector ${code} ${types[i]}`, ownBoxCuts(found)));
        }
        // Every form control has a name, with every hidden part of the frame shown (which leaves it so).
        await run(`${axeSource()}; return typeof axe;`);
        const count = await run('return document.querySelectorAll("input:not([type=hidden]), select, textarea, button").length;');
        assert.ok(count > 300, `the form controls were found (${count})`);
        const unnamed = await ed.session.executeAsyncScript(AXE_NAMES_EVERYWHERE_ASYNC, [], { timeoutMs: 120000 });
        note('no name', Array.isArray(unnamed) ? unnamed.flatMap((v) => v.targets.map((target) => `${v.rule} ${target}`)) : [String(unnamed)]);

        fs.mkdirSync(artifacts, { recursive: true });
        fs.writeFileSync(path.join(artifacts, `toolbars-fit-${width}x${height}.txt`), [...new Set(failures)].join('\n') + '\n');
        assert.deepEqual([...new Set(failures)], []);
        assert.deepEqual(await run('return window.__qlPageErrors;'), []);
      } finally {
        await ed.stop();
      }
    });
}
