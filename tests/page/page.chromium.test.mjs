// The editor page in headless Chromium, served like the host serves it: libraries from the host only,
// one page_ready, the start screen (kept as tests/artifacts/start-screen.png), and a live language switch
// that survives a reload.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { readRepoFile, repo } from './jsdom-page.mjs';
import { CASE_MS, pointOn, settled, until, useChromiumAndPageServer } from './browser.mjs';
import { editorShown } from './editor-browser.mjs';

const artifacts = path.join(repo, 'tests', 'artifacts');
const chrome = useChromiumAndPageServer();
const { skip } = chrome;
const de = JSON.parse(readRepoFile('Locale/de.json'));
const en = JSON.parse(readRepoFile('Locale/en.json'));

// What start-up asks of the host's library folders and the page; the other libraries load on first use
// (tests/page/libraries.chromium.test.mjs).
const START_FILES = ['/Fonts/phosphor/regular/style.css', '/editor/shell/utilities.css'];

const readyCount = (messages) => messages.filter((m) => m.type === 'page_ready').length;

test('the page loads its start-up libraries from the host, sends page_ready once and shows its start screen',
  { skip: skip || false, timeout: CASE_MS }, async () => {
    const { page, messages, requests, context } = await chrome.browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()} ${r.url()}`); });
    try {
      await page.goto(chrome.server.origin + '/');
      await page.waitForFunction(() => window._twBlockerReady);
      const fontsReady = await page.evaluate(async () => {
        await document.fonts.ready;
        return [...document.fonts].some((f) => f.family.replace(/"/g, '') === 'Phosphor' && f.status === 'loaded');
      });
      assert.equal(fontsReady, true, 'the icon font is in use');
      const served = new Set(chrome.server.requests.map((r) => r.replace(/^GET /, '')));
      for (const file of START_FILES) assert.ok(served.has(file), `${file} was asked for`);
      assert.ok([...served].some((p) => p.startsWith('/Fonts/phosphor/regular/Phosphor.')), 'the font file itself came from the host');

      // The start screen: splash, then the welcome dialog once the splash has gone.
      await page.waitForFunction(() => !document.getElementById('welcome-modal').hidden);
      // A first start in an English browser speaks English.
      assert.equal(await page.textContent('#welcome-title'), en.welcome.title);
      fs.mkdirSync(artifacts, { recursive: true });
      await page.screenshot({ path: path.join(artifacts, 'start-screen.png') });

      // What the page tells the host arrives on the browser's own time: the zoom is asked for as the splash goes.
      await until(() => messages.some((m) => m.type === 'get_zoom') && readyCount(messages) > 0, Boolean);
      assert.equal(readyCount(messages), 1);
      assert.deepEqual(messages.find((m) => m.type === 'page_ready'), { id: 'quorlin', type: 'page_ready', value: '' });
      assert.ok(messages.some((m) => m.type === 'get_zoom'), 'the splash asks for the zoom when it goes');
      // Once the dialog is gone New and Open pulse, unless the user asked the system for less motion (as
      // the test browsers do).
      const glows = () => page.evaluate(() => document.getAnimations().filter((a) => a.animationName === 'ql-glow')
        .map((a) => `${a.effect.target.id} ${a.playState}`));
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => document.getElementById('welcome-modal').hidden);
      assert.deepEqual(await glows(), []);
      await page.emulateMedia({ reducedMotion: 'no-preference' });
      assert.deepEqual(await settled(glows, ['btn-new-project running', 'btn-load-project running']),
        ['btn-new-project running', 'btn-load-project running']);
      const outside = requests.filter((u) => !u.startsWith(chrome.server.origin + '/'));
      assert.deepEqual(outside, [], 'no request leaves 127.0.0.1');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

test('switching the language changes texts, titles and placeholders at once, and the choice survives a reload',
  { skip: skip || false, timeout: CASE_MS }, async () => {
    const { page, messages, context } = await chrome.browser.newPage();
    try {
      await page.goto(chrome.server.origin + '/');
      await editorShown(page);
      await page.evaluate(() => localStorage.setItem('quorlin_lang', 'es'));
      await page.reload();
      await page.waitForFunction(() => I18n.lang === 'es');
      // The splash and the welcome dialog would catch the click: both are put away first, the dialog once it
      // has shown (it would come back over the page when the splash goes).
      await editorShown(page, { welcome: true });
      await page.evaluate(() => { document.getElementById('splash-overlay').hidden = true; _dismissWelcomeModal(); });

      await page.click('#lang-dropdown-btn');
      await page.click('#lang-dropdown-menu [data-lang="de"]');
      await page.waitForFunction(() => I18n.lang === 'de');
      await page.locator('#lang-dropdown-menu').waitFor({ state: 'hidden' });
      const shown = () => page.evaluate(() => ({
        label: document.querySelector('[data-i18n="project.nameLabel"]').textContent,
        button: document.querySelector('#btn-new-project').textContent.trim(),
        placeholder: document.getElementById('input-filename').placeholder,
        title: document.getElementById('btn-undo').title,
        selector: document.getElementById('lang-dropdown-label').textContent,
        menuOpen: !document.getElementById('lang-dropdown-menu').hidden,
        lang: document.documentElement.lang,
      }));
      const expected = {
        label: de.project.nameLabel,
        button: de.project.newBtn,
        placeholder: de.project.namePlaceholder,
        title: de.canvas.undo,
        selector: 'DEDeutsch',
        menuOpen: false,
        lang: 'de',
      };
      assert.deepEqual(await settled(shown, expected), expected);

      await page.reload();
      await editorShown(page);
      assert.deepEqual(await settled(shown, expected), expected);
      assert.equal(readyCount(messages), 3, 'one page_ready per page load');
    } finally {
      await context.close();
    }
  });

test('the frame: focus zones follow the pointer, the tree divider resizes within its limits, the canvas size shows',
  { skip: skip || false, timeout: CASE_MS }, async () => {
    const { page, context } = await chrome.browser.newPage();
    try {
      await page.goto(chrome.server.origin + '/');
      await editorShown(page, { welcome: true });
      await page.evaluate(() => { document.getElementById('splash-overlay').hidden = true; _dismissWelcomeModal(); });
      const focus = () => page.evaluate(() => [document.getElementById('canvas-container').classList.contains('inspector-focus'),
        document.body.classList.contains('insp-focus')]);
      const moves = [
        ['#canvas', [false, false]],
        ['#properties-panel', [true, true]],
        ['#tree-content', [false, false]],
        ['#properties-panel', [true, true]],
        ['#canvas', [false, false]],
      ];
      for (const [selector, expected] of moves) {
        const { x, y } = await pointOn(page, selector);
        await page.mouse.move(x, y, { steps: 4 });
        // The zones follow pointer events, which a loaded machine may deliver a little later.
        assert.deepEqual(await settled(focus, expected), expected, `pointer over ${selector}`);
      }

      const treeHeight = () => page.evaluate(() => Math.round(document.getElementById('component-tree-panel').getBoundingClientRect().height));
      // Far drags end inside the window, where the browser still delivers the moves.
      const bottom = page.viewportSize().height - 2;
      // At its lowest the tree keeps its head and a row's room.
      const lowest = await page.evaluate(() => document.querySelector('#component-tree-panel .ql-tree-head').offsetHeight + 32);
      for (const [dy, expected] of [[-100, 320], [-2000, 700], [2000, lowest]]) {
        const { x, y } = await pointOn(page, '#tree-divider');
        await page.mouse.move(x, y);
        await page.mouse.down();
        await page.mouse.move(x, Math.min(bottom, Math.max(2, y + dy)), { steps: 6 });
        await page.mouse.up();
        assert.equal(await settled(treeHeight, expected), expected, `divider dragged by ${dy}`);
      }

      assert.deepEqual(await page.evaluate(() => [document.getElementById('canvas-dim-w').textContent,
        document.getElementById('canvas-dim-h').textContent]), ['680px', '480px']);
    } finally {
      await context.close();
    }
  });
