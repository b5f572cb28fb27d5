// The editor frame in the real window at 1024 x 700, in every language and both editor themes: no control
// or text of the frame is cut without a sign that it scrolls, nothing lies outside the window, no two
// texts are drawn over each other, and every text of the frame reads at 4.5:1 or better. One window: the
// language and the theme are switched in the page, with the flow panel and then the timeline panel (with a
// track, its ruler at the default zoom) open under a small design whose deepest element is selected; the
// export dialog over it; the lower left column (the toolbox scrolled to its end, "My Components" with its
// buttons) at rest and opened under the X pointer; and before any project, the welcome screen's column
// with its disabled toolbox. Pictures of each language go to tests/artifacts/.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import {
  artifacts, missingTools, pressablePoint, repo, settled, startEditor, until, WATCH_PAGE_ERRORS, windowOrigin,
} from './editor.mjs';
import { FRAME_SCAN } from './frame-scan.mjs';

const skip = missingTools();
const LANGUAGES = JSON.parse(fs.readFileSync(path.join(repo, 'Locale', 'manifest.json'), 'utf8'));
const CODES = (Array.isArray(LANGUAGES) ? LANGUAGES : LANGUAGES.languages).map((l) => l.code);

let display;
let ed;
const run = (code, args = []) => ed.session.executeScript(code, args);

before(async () => {
  if (skip) return;
  display = await startXvfb();
  ed = await startEditor({
    display,
    before({ settingsPath }) {
      fs.mkdirSync(path.dirname(settingsPath), { recursive: true });
      fs.writeFileSync(settingsPath, '"x":0,"y":0,"w":1024,"h":700,"zoom":1.00,"projectsFolder":""}\n');
    },
  });
  await ed.waitFor('window._splashGone && window._canvasReady && typeof _doNewWithName === "function"', { timeoutMs: 30000 });
  await run(`_dismissWelcomeModal();
    ${WATCH_PAGE_ERRORS}
    return true;`);
});
after(async () => {
  await ed?.stop();
  await display?.stop();
});

// The left column's lower part read as a user reaches it: the toolbox scrolled to its end ("My Components",
// its note and buttons) at rest, then with the X pointer over the bottom panel, which opens over the
// toolbox. The findings of both, and a picture of the opened column.
async function lowerLeftColumn(picture) {
  const [ox, oy] = windowOrigin(display);
  const toEnd = `const s = document.getElementById('toolbox-scroll'); s.scrollTop = s.scrollHeight;
    return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))));`;
  await run(toEnd);
  const rest = await run(FRAME_SCAN, [['#left-aside']]);
  const [px, py] = await pressablePoint(ed, display, '#input-filename', { dx: 20 });
  x11Input(display, ['move', String(px), String(py)]);
  await until('the bottom panel to open', () => run(`return document.getElementById('left-aside-bottom-panel').classList.contains('expanded');`));
  await settled(ed, '#left-aside');   // the toolbox's height eases
  await run(toEnd);
  const open = await run(FRAME_SCAN, [['#left-aside']]);
  await ed.session.screenshot(path.join(artifacts, picture));
  x11Input(display, ['move', String(ox + 600), String(oy + 300)]);
  await until('the bottom panel to close', () => run(`return !document.getElementById('left-aside-bottom-panel').classList.contains('expanded');`));
  await settled(ed, '#left-aside');
  return { clipped: rest.clipped.concat(open.clipped), contrast: rest.contrast.concat(open.contrast), overlaps: rest.overlaps.concat(open.overlaps) };
}

test('at 1024 x 700, in every language and both themes, the frame shows every control and text whole (or shows it scrolls) and reads at 4.5:1',
  { skip: skip || false, timeout: 720000 }, async () => {
    assert.ok(CODES.length >= 7, `the languages (${CODES})`);
    assert.deepEqual(await run('return [innerWidth, innerHeight];'), [1024, 700]);
    const failures = [];
    const note = (where, found) => {
      for (const c of found.clipped) failures.push(`${where}: cut ${c.what} "${c.text}" by ${c.cut}`);
      for (const c of found.contrast) failures.push(`${where}: ${c.ratio}:1 ${c.what} "${c.text}" (${c.ink} on ${c.ground})`);
      for (const c of found.overlaps) failures.push(`${where}: over each other ${c.what} "${c.text}"`);
    };
    const frames = () => run('return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))));');
    // No project yet: the toolbox is disabled, its tiles say so (and are no Tab stop).
    for (const theme of ['dark', 'light']) {
      await run('setEditorTheme(arguments[0]); return true;', [theme]);
      await frames();
      note(`welcome ${theme}`, await run(FRAME_SCAN, [['#left-aside']]));
    }
    const tiles = await run(`return [...document.querySelectorAll('#toolbox .ql-tool-tile')].map((t) => [t.getAttribute('aria-disabled'), t.tabIndex]);`);
    assert.ok(tiles.length > 20 && tiles.every(([disabled, tab]) => disabled === 'true' && tab === -1), JSON.stringify(tiles.slice(0, 3)));
    // A project with unsaved changes, and a design whose deepest element sits in a nine-slice inside a
    // scrolling area inside a container: long type names, nested rows, the nine-slice fields.
    const check = await run('return _qlAskHost("_checkNewResultPromise", "check_new", "Fit", 20000);');
    assert.equal(check.answered, true);
    assert.equal(await run('return _doNewWithName("Fit");'), true);
    await ed.waitFor('currentProjectName === "Fit"');
    await run(`selectedIds = [];
      const box = createElement('container', null);
      const scroll = createElement('contentscroll', box.id);
      const nine = createElement('nineslice', scroll.id);
      createElement('button', nine.id);
      createElement('togglebutton', null);
      // A track, so the timeline shows a row and its keyframes under the ruler.
      const anim = getActiveAnim();
      anim.tracks[nine.id] = { opacity: [{ t: 0, v: 100, ease: 'linear' }, { t: 1, v: 40, ease: 'linear' }] };
      animations.push({ id: 'empty', name: 'Empty', duration: 2, loop: true, autoRun: false, muted: {}, tracks: {} });
      _qlNoteAnimations();
      saveHistoryState();
      _setDirty();
      selectedIds = [nine.id];
      renderCanvas(); renderProperties(); renderComponentTree();
      return true;`);

    for (const panel of ['flow', 'timeline']) {
      await run(`const flowOpen = !document.getElementById('flow-panel').hidden;
        const tlOpen = !document.getElementById('timeline-panel').hidden;
        if (arguments[0] === 'flow' && !flowOpen) toggleFlowMode();
        if (arguments[0] === 'timeline' && !tlOpen) toggleTimelineMode();
        return true;`, [panel]);
      await ed.waitFor(panel === 'flow' ? 'window._flowEditor && !document.getElementById("flow-panel").hidden'
        : '!document.getElementById("timeline-panel").hidden');
      for (const code of CODES) {
        await run('return I18n.setLang(arguments[0]).then(() => true);', [code]);
        await ed.waitFor(`I18n.lang === ${JSON.stringify(code)}`);
        for (const theme of ['dark', 'light']) {
          await run('setEditorTheme(arguments[0]); return true;', [theme]);
          // Two frames: the strips and the tree measure themselves after a change of language.
          await frames();
          const found = await run(FRAME_SCAN, [['#app']]);
          // A tree row shows its element's id, whole or at least its first letters, however long its type's name.
          const ids = await run(`return [...document.querySelectorAll('#tree-content .tree-id')]
            .filter((id) => id.clientWidth < Math.min(id.scrollWidth, 48)).map((id) => id.textContent);`);
          for (const id of ids) failures.push(`${panel} ${code} ${theme}: the tree row of ${id} hides its id`);
          if (panel === 'timeline') {
            // The empty track list (of an animation without tracks) speaks the new language too.
            const empty = await run(`const shown = activeAnimationId; activeAnimationId = 'empty'; renderTimelineTracks();
              const said = document.querySelector('#timeline-tracks .tl-empty')?.textContent;
              activeAnimationId = shown; renderTimelineTracks();
              return [said, t('timeline.empty')];`);
            if (empty[0] !== empty[1]) failures.push(`timeline ${code}: the track list says "${empty[0]}"`);
            // The shortcuts reference, over the frame.
            await run('openShortcuts(); return true;');
            const reference = await run(FRAME_SCAN, [['#shortcuts-overlay']]);
            await run('closeShortcuts(); return true;');
            assert.ok(reference.texts > 50, `the shortcuts reference was read (${reference.texts} texts)`);
            note(`shortcuts ${code} ${theme}`, reference);
            // The export dialog, with its filled Save button.
            await run('return Promise.resolve(openExportModal("html")).then(() => true);');
            await ed.waitFor('!document.getElementById("export-modal").hidden');
            await frames();
            const dialog = await run(FRAME_SCAN, [['#export-modal']]);
            await run('closeExportModal(); return true;');
            assert.ok(dialog.texts > 5, `the export dialog was read (${dialog.texts} texts)`);
            note(`export dialog ${code} ${theme}`, dialog);
          }
          note(`${panel} ${code} ${theme}`, found);
          if (theme === 'light' || panel === 'flow') await ed.session.screenshot(path.join(artifacts, `frame-fit-${panel}-${code}-${theme}.png`));
        }
        if (panel === 'timeline') note(`lower left column ${code}`, await lowerLeftColumn(`frame-fit-left-${code}.png`));
      }
    }
    fs.mkdirSync(artifacts, { recursive: true });
    fs.writeFileSync(path.join(artifacts, 'frame-fit.txt'), [...new Set(failures)].join('\n') + '\n');
    assert.deepEqual([...new Set(failures)], []);
    assert.deepEqual(await run('return window.__qlPageErrors;'), []);
  });

test('with the X pointer over the left column\'s bottom panel the column has no gap: the panel shows whole and the toolbox keeps the rest',
  { skip: skip || false, timeout: 600000 }, async () => {
    const [ox, oy] = windowOrigin(display);
    const column = () => run(`const t = document.getElementById('toolbox-scroll').getBoundingClientRect();
      const p = document.getElementById('left-aside-bottom-panel');
      const b = p.getBoundingClientRect();
      return { toolboxTop: t.top, toolboxBottom: t.bottom, panelTop: b.top, panelBottom: b.bottom, whole: p.scrollHeight <= p.clientHeight + 1,
        expanded: p.classList.contains('expanded'), height: innerHeight };`);
    const rest = await column();
    const [px, py] = await pressablePoint(ed, display, '#input-filename', { dx: 20 });
    x11Input(display, ['move', String(px), String(py)]);
    await until('the panel to open under the pointer', () => run(`return document.getElementById('left-aside-bottom-panel').classList.contains('expanded');`));
    await settled(ed, '#left-aside');   // the toolbox's height eases
    const open = await column();
    x11Input(display, ['move', String(ox + 600), String(oy + 300)]);
    await until('the panel to close', () => run(`return !document.getElementById('left-aside-bottom-panel').classList.contains('expanded');`));
    for (const [state, c] of [['at rest', rest], ['under the pointer', open]]) {
      assert.ok(Math.abs(c.toolboxBottom - c.panelTop) <= 1, `${state}: the panel starts where the toolbox ends (${JSON.stringify(c)})`);
      assert.ok(c.whole && c.panelBottom <= c.height + 1, `${state}: the panel shows whole (${JSON.stringify(c)})`);
    }
    assert.ok(open.toolboxBottom - open.toolboxTop > 50, `the toolbox keeps the room the panel does not need (${JSON.stringify(open)})`);
  });
