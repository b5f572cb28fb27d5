// The real editor whose Spanish locale file cannot be read (cut short, so it is no JSON): chosen in the
// language menu with the real pointer, Spanish comes from the page's built-in copy, and no text, tooltip
// or placeholder of the frame shows a key instead of its words.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { flatten, readLocale } from '../page/locale-keys.mjs';
import { x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { artifacts, missingTools, painted, pressablePoint, until } from './editor.mjs';
import { startEditorCopy } from './standalone.mjs';

const skip = missingTools();
let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

test('with Locale/es.json unreadable, Spanish chosen in the menu shows the frame in Spanish words, no keys', { skip: skip || false, timeout: 600000 }, async () => {
  const { ed } = await startEditorCopy({
    display,
    before: async ({ program }) => {
      const file = path.join(program.folder, 'Locale', 'es.json');
      fs.writeFileSync(file, fs.readFileSync(file, 'utf8').slice(0, 500));
    },
  });
  try {
    await ed.waitFor('window._canvasReady && window._splashGone && window._welcomeShown');
    await ed.session.executeScript('_dismissWelcomeModal();');
    // The real pointer opens the language menu and picks Spanish.
    // The left column's bottom panel opens under the pointer, so the place is read again once it stays put
    // (and is shown, with nothing over it).
    const centre = (css) => pressablePoint(ed, display, css);
    const click = async (css) => {
      let at = await centre(css);
      x11Input(display, ['move', String(at[0]), String(at[1])]);
      await until(`${css} to stay put`, async () => {
        const now = await centre(css);
        const still = now[0] === at[0] && now[1] === at[1];
        at = now;
        if (!still) x11Input(display, ['move', String(at[0]), String(at[1])]);
        return still;
      }, { everyMs: 400 });
      x11Input(display, ['button', '1', 'click']);
    };
    await click('#lang-dropdown-btn');
    await ed.waitFor('!document.getElementById("lang-dropdown-menu").hidden');
    await click('#lang-dropdown-menu .lang-option[data-lang="es"]');
    await ed.waitFor('I18n.lang === "es" && document.getElementById("lang-dropdown-menu").hidden');

    const keys = [...flatten(readLocale('es')).keys()];
    const raw = await ed.session.executeScript(`const keys = arguments[0];
      const out = [];
      for (const el of document.querySelectorAll('[data-i18n]')) {
        if (el.textContent.includes(el.getAttribute('data-i18n'))) out.push('text ' + el.getAttribute('data-i18n'));
      }
      for (const el of document.querySelectorAll('[data-i18n-title]')) {
        if (el.title === el.getAttribute('data-i18n-title')) out.push('title ' + el.title);
      }
      for (const el of document.querySelectorAll('[data-i18n-ph]')) {
        if (el.placeholder === el.getAttribute('data-i18n-ph')) out.push('placeholder ' + el.placeholder);
      }
      for (const key of keys) if (t(key) === key) out.push('t ' + key);
      return out;`, [keys]);
    await painted(ed);
    await ed.session.screenshot(path.join(artifacts, 'locale-fallback.png'));
    assert.deepEqual(raw.slice(0, 40), [], `${raw.length} texts show their key`);
    assert.equal(await ed.session.executeScript('return document.getElementById("btn-new-project") ? null : "no New button";'), null);
    assert.equal(await ed.session.executeScript('return t("project.newBtn");'), readLocale('es').project.newBtn);
  } finally {
    await ed.stop();
  }
});
