// The utility-class styles of exported pages, made when the editor exports (in Chromium, by the editor
// page itself) instead of by the engine inside the page:
// - a design holding many classes (variants, arbitrary values, negative and important ones, every kind of
//   component) looks the same either way: every element's computed style, and its ::before and ::after,
//   hovered too, equal those of the same page with the engine run by the page from its start;
// - such a page loads no engine at all, and one whose flow may add classes loads it only on the first class
//   its styles were not made for: a flow's computed class, script code's class and a class set by the
//   module's program are styled when they come, served or opened from the disk; a class the page already
//   knew loads nothing.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, describe, test } from 'node:test';
import { isDeepStrictEqual } from 'node:util';

import { whyNoEditorPage } from '../page/editor-browser.mjs';
import { defaultBuildDir } from '../page/page-server.mjs';
import { flow, portsOf, closeCompiler } from '../flow/flow-run.mjs';
import { openExported, openFromDisk, withEditorAndExportServer } from './export-browser.mjs';
import { CASE_MS, until } from '../page/browser.mjs';

const skip = whyNoEditorPage();

let editor;
let server;
withEditorAndExportServer(skip, (e, s) => { editor = e; server = s; });
after(closeCompiler);

const browser = () => editor.page.context().browser();

// Built by the editor page; `engineInPage`: as when the styles cannot be made at export time.
async function build(mode, { engineInPage = false, debug = false, options } = {}) {
  return editor.page.evaluate(async ([m, inPage, withDebug, opts]) => {
    _qlLoadLater();
    const made = _exportUtilityCss;
    if (inPage) _exportUtilityCss = () => Promise.reject(new Error('left to the page'));
    try {
      return await buildExportHTML(m, null, withDebug, opts);
    } finally {
      _exportUtilityCss = made;
    }
  }, [mode, engineInPage, debug, options]);
}

// Every element's computed style (and its ::before and ::after), in document order, once the engine (if
// the page runs one) has styled every class the page holds (its sheet follows the page a while after the
// start: a rule of the test's own, given to it last, tells when it has caught up) and the page is still.
async function computedStyles(page, root = 'html') {
  await page.evaluate(() => new Promise((resolve) => {
    if (!window.tailwind) return resolve();
    const probe = document.createElement('style');
    probe.type = 'text/tailwindcss';
    probe.textContent = '.ql-test-settled-' + Date.now() + ' { display: block; }';
    const name = probe.textContent.split(' ')[0];
    document.head.appendChild(probe);
    const poll = setInterval(() => {
      if ([...document.querySelectorAll('style')].some((s) => s !== probe && s.textContent.includes(name))) {
        clearInterval(poll);
        resolve();
      }
    }, 10);
  }));
  await page.evaluate(() => document.getAnimations().forEach((a) => a.finish?.()));
  // The page is still once what it shows is the same from one frame to the next.
  let last = null;
  const still = await until(async () => {
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
    const now = await page.evaluate(readStyles, root);
    const same = isDeepStrictEqual(now, last);
    last = now;
    return same;
  }, Boolean);
  assert.ok(still, 'the page comes to rest');
  return last;
}

// Every element's computed style under `top` (and its ::before and ::after), in document order.
function readStyles(top) {
  // A pseudo-element that is not there is compared by its content alone.
  const read = (el, pseudo) => {
    const cs = getComputedStyle(el, pseudo);
    if (pseudo && cs.content === 'none') return { content: 'none' };
    const out = {};
    for (let i = 0; i < cs.length; i++) out[cs[i]] = cs.getPropertyValue(cs[i]);
    return out;
  };
  const from = document.querySelector(top);
  return [from, ...from.querySelectorAll('*')].filter((el) => !['SCRIPT', 'STYLE', 'LINK', 'META', 'TITLE', 'HEAD'].includes(el.tagName))
    .map((el) => ({ what: el.tagName + (el.id ? '#' + el.id : '') + (el.className && typeof el.className === 'string' ? '.' + el.className.trim().split(/\s+/).join('.') : ''),
      own: read(el), before: read(el, '::before'), after: read(el, '::after') }));
}

function differences(a, b) {
  const out = [];
  assert.equal(a.length, b.length, 'both pages hold the same elements');
  a.forEach((el, i) => {
    assert.equal(el.what, b[i].what);
    for (const part of ['own', 'before', 'after']) {
      for (const prop of new Set([...Object.keys(el[part]), ...Object.keys(b[i][part])])) {
        if (b[i][part][prop] !== el[part][prop]) out.push(`${el.what} ${part} ${prop}: ${el[part][prop]} | ${b[i][part][prop]}`);
      }
    }
  });
  return out;
}

describe('utility styles made at export time', { skip: skip || false, timeout: CASE_MS }, () => {
  test('a design of many classes and every component looks the same as with the engine in the page, hovered too', async () => {
    await editor.page.evaluate(() => {
      elements = [];
      Object.assign(canvasSettings, { resolution: '1280x900', padding: 'p-4', gap: 'gap-4', layout: 'flex-col' });
      const row = createElement('container', null);
      Object.assign(row, { layout: 'flex-row', height: '240px', flexChild: '', className: 'space-x-4 ring-2 ring-sky-500/50 -mt-1 md:p-6' });
      const classes = ['bg-gradient-to-r from-rose-500 via-amber-300 to-emerald-400 shadow-xl hover:shadow-none rounded-[14px]',
        'text-[13px] tracking-tight underline decoration-wavy italic !font-black uppercase', 'translate-x-2 -rotate-3 scale-110 blur-[1px] opacity-80',
        'border-4 border-dashed border-accent text-accent2 hover:bg-accent/20 first-letter:text-2xl', 'grid grid-cols-3 gap-1 before:content-[\'*\'] after:block',
        'w-[7.5rem] max-w-xs min-h-[3rem] px-3 py-1.5 leading-loose truncate lg:text-xl focus:outline-none'];
      classes.forEach((className, i) => Object.assign(createElement(i % 2 ? 'text' : 'button', row.id), { text: 'Item ' + i, className }));
      const box = createElement('container', null);
      Object.assign(box, { overflow: 'overflow-auto', height: '1300px' });
      for (const type of ['accordion', 'table', 'heading', 'link', 'icon', 'image', 'input', 'textarea', 'select', 'checkbox', 'radio',
        'toggle-btn', 'toggle', 'slider', 'progress', 'alert', 'list', 'splitter', 'chart', 'canvas']) createElement(type, box.id);
      selectedIds = [];
      renderCanvas();
    });
    // One mode: the modes differ only in the addresses of files.
    const made = await build('pb');
    const engine = await build('pb', { engineInPage: true });
    assert.doesNotMatch(made, /tailwind\.min\.js/, 'the page names no engine');
    assert.match(engine, /<script src="[^"]*Libraries\/tailwind\.min\.js"><\/script>/);
    const viewport = { width: 1280, height: 900 };
    const tabs = [await openExported(browser(), server.put('many.html', made, { rewrite: true }), viewport),
      await openExported(browser(), server.put('many-engine.html', engine, { rewrite: true }), viewport)];
    try {
      for (const tab of tabs) assert.deepEqual(tab.problems, []);
      assert.equal(await tabs[0].page.evaluate(() => typeof window.tailwind), 'undefined', 'no engine runs in the page');
      const [a, b] = [await computedStyles(tabs[0].page), await computedStyles(tabs[1].page)];
      assert.ok(a.length > 150, `${a.length} elements compared`);
      assert.deepEqual(differences(a, b), []);
      // Hover variants: the gradient button and the bordered one, hovered in both.
      for (const at of [1, 4]) {
        const hovered = [];
        for (const tab of tabs) {
          const wrap = await tab.page.evaluate((n) => document.querySelectorAll('main [id^="wrap-"]')[n].id, at);
          await tab.page.hover('#' + wrap);
          hovered.push(await computedStyles(tab.page, '#' + wrap));
        }
        assert.deepEqual(differences(hovered[0], hovered[1]), [], `element ${at} hovered`);
        assert.ok(hovered[0].some((el) => /hover:/.test(el.what)), 'a hover variant is compared');
      }
    } finally {
      for (const tab of tabs) await tab.close();
    }
  });

  test('a class the styles were not made for loads the engine then; a known one loads nothing', async () => {
    const [ins, outs] = await portsOf('Action_UI_AddClass');
    const [strIns, strOuts] = await portsOf('Data_String');
    await editor.page.evaluate(() => {
      elements = [];
      Object.assign(createElement('button', null), { id: 'known', text: 'Known', exportEvents: true });
      Object.assign(createElement('button', null), { id: 'computed', text: 'Computed', exportEvents: true });
      Object.assign(createElement('button', null), { id: 'code', text: 'Code', exportEvents: true });
      Object.assign(createElement('text', null), { id: 'target', text: 'Target' });
      renderCanvas();
    });
    // "known" adds a class written in the flow; "computed" one the flow puts together at run time;
    // "code" one script code puts together.
    const graph = flow({
      1: ['Event_OnClick', { elementId: 'known' }],
      2: ['Action_UI_AddClass', { elementId: 'target', className: 'underline' }, { inputs: ins, outputs: outs }],
      3: ['Event_OnClick', { elementId: 'computed' }],
      4: ['Data_String', { op: 'replace', str: 'bg-XXX', a: 'XXX', b: 'emerald-600' }, { inputs: strIns, outputs: strOuts }],
      5: ['Action_UI_AddClass', { elementId: 'target' }, { inputs: ins, outputs: outs }],
      6: ['Event_OnClick', { elementId: 'code' }],
      7: ['FunctionJS', { code: "document.getElementById('target').classList.add(['tracking', 'widest'].join('-'));" },
        { inputs: ['flow_in'], outputs: ['flow_out'] }],
    }, [[1, 'flow_out', 2, 'flow_in'], [3, 'flow_out', 5, 'flow_in'], [4, 'result', 5, 'className'], [6, 'flow_out', 7, 'flow_in']]);
    await editor.page.evaluate((g) => { _pendingFlowImport = g; }, graph);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorlin-utilities-'));
    try {
      for (const [mode, where] of [['pb', 'served'], ['html', 'disk']]) {
        const html = await build(mode);
        let tab;
        if (where === 'disk') {
          fs.mkdirSync(path.join(dir, 'Libraries'), { recursive: true });
          fs.copyFileSync(path.join(defaultBuildDir, 'Libraries', 'tailwind.min.js'), path.join(dir, 'Libraries', 'tailwind.min.js'));
          fs.writeFileSync(path.join(dir, 'page.html'), html);
          tab = await openFromDisk(browser(), path.join(dir, 'page.html'));
        } else {
          tab = await openExported(browser(), server.put(`later-${mode}.html`, html, { rewrite: mode === 'pb' }));
        }
        const label = `${mode} ${where}`;
        const style = () => tab.page.evaluate(() => {
          const cs = getComputedStyle(document.getElementById('target'));
          return [cs.textDecorationLine, cs.backgroundColor, cs.letterSpacing, window._qlUtilityEngineLoaded, typeof window.tailwind];
        });
        try {
          assert.deepEqual(tab.problems, [], label);
          assert.deepEqual(await style(), ['none', 'rgba(0, 0, 0, 0)', 'normal', false, 'undefined'], label);
          await tab.page.click('#known');
          await tab.page.waitForFunction(() => document.getElementById('target').classList.contains('underline'));
          assert.deepEqual((await style()).slice(0, 1).concat((await style()).slice(3)), ['underline', false, 'undefined'], `${label}: styled, no engine`);
          await tab.page.click('#computed');
          await tab.page.waitForFunction(() => getComputedStyle(document.getElementById('target')).backgroundColor === 'rgb(5, 150, 105)');
          assert.equal((await style())[3], true, `${label}: the engine came with the unknown class`);
          await tab.page.click('#code');
          await tab.page.waitForFunction(() => getComputedStyle(document.getElementById('target')).letterSpacing !== 'normal');
          assert.deepEqual(tab.problems, [], label);
        } finally {
          await tab.close();
        }
      }
    } finally {
      await editor.page.evaluate(() => { _pendingFlowImport = null; });
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  test('the module\'s and the preview\'s pages watch their classes without a flow: the components\' own classes load nothing, a class set from outside is styled', async () => {
    await editor.page.evaluate(() => {
      elements = [];
      Object.assign(createElement('text', null), { id: 'target', text: 'Target' });
      for (const type of ['table', 'list', 'select', 'accordion', 'chart']) createElement(type, null);
      renderCanvas();
    });
    const plain = await build('pb');
    assert.doesNotMatch(plain, /_qlUtilityEngine/, 'a page nothing can change loads no engine, ever');
    for (const [name, debug] of [['module', false], ['preview', true]]) {
      const html = await build('pb', { debug, options: { outsideClasses: true } });
      const tab = await openExported(browser(), server.put(`${name}.html`, html, { rewrite: true }));
      try {
        // The table's rows, a list item, the select's menu and the accordion: their libraries' and runtimes' classes.
        await tab.page.click('.gridjs-tbody .gridjs-td >> nth=1');
        await tab.page.click('.ql-select-btn');
        await tab.page.click('.ql-select-item >> nth=1');
        await tab.page.click('.acc-header');
        // A pause of the page's own is the window in which a class the clicks brought would have called for
        // the engine.
        await tab.page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 300)));
        assert.deepEqual(await tab.page.evaluate(() => [window._qlUtilityEngineLoaded, typeof window.tailwind]), [false, 'undefined'], name);
        // As the module's UI_ToggleClass does it, or an evaluation the editor sends to the preview.
        await tab.page.evaluate(() => document.getElementById('target').classList.toggle('p-[11px]'));
        await tab.page.waitForFunction(() => getComputedStyle(document.getElementById('target')).paddingTop === '11px');
        assert.deepEqual(tab.problems, [], name);
      } finally {
        await tab.close();
      }
    }
  });
});
