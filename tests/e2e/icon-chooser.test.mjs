// The icon chooser in the real window (WebKitGTK under a virtual display, real X pointer and keys), one editor
// for the file:
// - it is modal: Tab and Shift+Tab go round its own controls and never reach the toolbox behind it (where
//   Enter would add a component); a focus that is behind it anyway comes back in with Tab, and Escape closes
//   it from there too; the design is left as it was;
// - the icon goes to the element the chooser was opened for, also when another is selected meanwhile, in one
//   undo step; when that element was removed meanwhile, a notice says so and nothing is written.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { clickOn, missingTools, settleOn, startEditor, until, WATCH_PAGE_ERRORS, WATCH_TOASTS } from './editor.mjs';

const skip = missingTools();
let display;
let ed;

before(async () => {
  if (skip) return;
  display = await startXvfb();
  ed = await startEditor({ display });
  await ed.waitFor('window._splashGone && window._canvasReady && window._welcomeShown', { timeoutMs: 60000 });
  await ed.session.executeScript(`_dismissWelcomeModal(); ${WATCH_PAGE_ERRORS} ${WATCH_TOASTS}
    return I18n.setLang('en').then(() => _doNewWithName('IconChooser'));`);
  await ed.waitFor('currentProjectName === "IconChooser" && window._qlLaterLoaded');
});
after(async () => {
  await ed?.stop();
  await display?.stop();
});

const x11 = (...args) => x11Input(display, args.map(String)).trim();
const run = (code, args = []) => ed.session.executeScript(code, args);
const idle = () => ed.waitFor('!_qlChangesPending()');
const click = async (selector) => {
  await idle();
  await clickOn(ed, display, selector);
};
const open = () => run('return !document.getElementById("icon-modal").hidden;');
// A record as text, its keys in one order (here and in the page).
const CANON = `(v) => JSON.stringify(v, (k, o) => (o && typeof o === 'object' && !Array.isArray(o)
  ? Object.fromEntries(Object.entries(o).sort(([a], [b]) => (a < b ? -1 : 1))) : o))`;
const canon = eval(CANON);
// The whole design: every record as text.
const design = () => run(`return elements.map(${CANON});`);
// Waits until the design is `want`; on a time-out the error names the fields that differ.
const agree = (what, want) => settleOn(what, async () => {
  const seen = await design();
  if (seen.length !== want.length) return [{ records: seen.length, want: want.length }];
  return seen.flatMap((r, i) => {
    const [a, b] = [JSON.parse(r), JSON.parse(want[i])];
    return Object.keys({ ...a, ...b }).filter((k) => canon(a[k]) !== canon(b[k])).map((k) => ({ id: a.id, field: k, seen: a[k], want: b[k] }));
  });
}, (d) => d.length === 0);
// Where the focus is: "in: <id or icon class>" inside the chooser, else "OUTSIDE: ..." with what has it.
const focus = () => run(`const a = document.activeElement;
  const name = a.id || a.getAttribute('data-icon-class') || a.getAttribute('data-ql-type') || a.tagName;
  return (a.closest('#icon-modal') ? 'in: ' : 'OUTSIDE: ') + name;`);

// A new icon element from the toolbox (selected), the chooser opened for it, "acorn" typed: its id.
async function openForNewIcon() {
  const had = await run('return elements.map((e) => e.id);');
  await click('#toolbox .ql-tool-tile[data-ql-type="icon"]:not([aria-disabled="true"])');
  const id = await until('the icon placed and selected', () => run(`const el = elements.find((e) => !arguments[0].includes(e.id));
    return el && el.type === 'icon' && selectedIds.length === 1 && selectedIds[0] === el.id && !_qlChangesPending() ? el.id : null;`, [had]));
  await click('#btn-pick-icon');
  await ed.waitFor('document.getElementById("icon-modal")?.hidden === false && document.activeElement.id === "icon-search"');
  x11('type', 'acorn');
  await ed.waitFor(`document.getElementById('icon-search').value === 'acorn' &&
    document.querySelector('#icon-grid [data-icon-class="ph ph-acorn"]') &&
    [...document.querySelectorAll('#icon-grid [data-icon-class]')].every((c) => c.title.includes('acorn'))`);
  return id;
}

test('Tab and Shift+Tab stay in the icon chooser, a focus behind it comes back with Tab, and Escape closes it from anywhere',
  { skip: skip || false, timeout: 900000 }, async (t) => {
    // A failure here leaves the chooser closed for the next test.
    t.after(() => run('closeIconPicker();'));
    await openForNewIcon();
    const before = await design();
    const stops = await run('return _qlFocusables(document.getElementById("icon-modal")).length;');
    assert.ok(stops >= 5, `the chooser's controls: ${stops}`);
    // Once round each way, one key at a time, back to the search field.
    for (const key of ['Tab', 'shift+Tab']) {
      const path = [];
      for (let i = 0; i < stops; i++) {
        const was = await focus();
        x11('key', key);
        path.push(await settleOn(`${key} to move the focus`, focus, (f) => f !== was));
      }
      assert.deepEqual(path.filter((f) => !f.startsWith('in: ')), [], `${key} stays in the chooser: ${path.join(' > ')}`);
      assert.equal(path.at(-1), 'in: icon-search', `${key} goes round: ${path.join(' > ')}`);
    }
    // A focus behind the chooser (the button that opened it): Tab brings it back in, Escape closes the chooser.
    for (const [key, done] of [['Tab', async () => (await focus()).startsWith('in: ')], ['Escape', async () => !(await open())]]) {
      await run('document.getElementById("btn-pick-icon").focus();');
      assert.match(await focus(), /^OUTSIDE/);
      x11('key', key);
      await settleOn(`${key} with the focus behind the chooser`, async () => [await focus(), await open()], done);
    }
    assert.deepEqual(await design(), before, 'nothing behind the chooser took a key');
    assert.deepEqual(await run('return window.__qlPageErrors;'), []);
  });

test('the icon goes to the element the chooser was opened for, in one undo step; once that element is gone, a notice and nothing written',
  { skip: skip || false, timeout: 900000 }, async () => {
    // Another element, which is selected while the chooser is open.
    const had = await run('return elements.map((e) => e.id);');
    await click('#toolbox .ql-tool-tile[data-ql-type="text"]:not([aria-disabled="true"])');
    const other = await until('the text placed', () => run(`const el = elements.find((e) => !arguments[0].includes(e.id));
      return el && !_qlChangesPending() ? el.id : null;`, [had]));
    // [case, what changes the design while the chooser is open (no key reaches it: it stands for the host or a
    //  flow), whether the icon element is still there]
    const CASES = [
      ['another element selected meanwhile', '_selectForKeyboard(arguments[0]);', true],
      ['the element removed and another selected meanwhile', 'deleteSelected(false); _selectForKeyboard(arguments[0]);', false],
    ];
    for (const [what, meanwhile, stays] of CASES) {
      const id = await openForNewIcon();
      const placed = await design();
      await run(meanwhile, [other]);
      await ed.waitFor(`selectedIds.join() === ${JSON.stringify(other)} && !_qlChangesPending()`);
      const kept = await design();
      const toasts = await run('return __qlToastsSeen.length;');
      await click('#icon-grid [data-icon-class="ph ph-acorn"]');
      await settleOn(`${what}: the chooser to close`, open, (o) => !o);
      await idle();
      if (stays) {
        // The whole design as it was, but for the icon's class.
        const written = placed.map((r) => {
          const record = JSON.parse(r);
          return record.id === id ? canon({ ...record, iconClass: 'ph ph-acorn' }) : r;
        });
        await agree(`${what}: the acorn written on the icon alone`, written);
        x11('key', 'ctrl+z');
        await agree(`${what}: Ctrl+Z to take the acorn back`, placed);
        x11('key', 'ctrl+y');
        await agree(`${what}: Ctrl+Y to write it again`, written);
      } else {
        const notice = await run('return t("modal.iconPicker.targetGone");');
        await settleOn(`${what}: the notice`, () => run('return __qlToastsSeen.slice(arguments[0]);', [toasts]), (seen) => seen.includes(notice));
        await agree(`${what}: nothing written`, kept);
        // Nor was a step taken: Ctrl+Z undoes the removal, and the icon is back as it was placed.
        x11('key', 'ctrl+z');
        await agree(`${what}: Ctrl+Z to bring the icon back untouched`, placed);
      }
    }
    assert.deepEqual(await run('return window.__qlPageErrors;'), []);
  });
