// The inspector editors that need a layout, in the real page in Chromium: pinning a drawn size,
// floating where the element is drawn, centring, the parent's size as a threshold, the animation
// preview, a scrub fed through window._scrubDelta as the host feeds it, and numeric fields that refuse what
// they do not take. Screenshots of the panel
// are kept in tests/artifacts/. Skips, saying why, without Chromium or a build with the libraries.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { repo } from '../page/jsdom-page.mjs';
import { CASE_MS, aim, settled, whyNoBrowser } from '../page/browser.mjs';
import { buildHasLibraries, defaultBuildDir } from '../page/page-server.mjs';
import { openEditorInChromium } from './inspector-page.mjs';

const skip = whyNoBrowser() ?? (buildHasLibraries() ? null : `${defaultBuildDir} has no Internal_lib/ (build first)`);
const artifacts = path.join(repo, 'tests', 'artifacts');
const opts = { skip: skip || false, timeout: CASE_MS };

let editor;
before(async () => { if (!skip) editor = await openEditorInChromium(); });
after(async () => {
  if (editor) assert.deepEqual(editor.errors, [], 'no page errors');
  await editor?.close();
});

// A fresh design on a fixed 800 x 600 window without padding, holding what `build` makes.
// Selects an element and waits for the form to show it, before its fields are used.
async function select(page, id) {
  await page.evaluate((i) => selectElement(i), id);
  await page.waitForFunction((i) => document.getElementById('input-element-id').value === i, id);
}

async function design(build, arg) {
  return editor.page.evaluate(([source, a]) => {
    elements.length = 0;
    selectedIds = [];
    Object.assign(canvasSettings, { resolution: '800x600', padding: 'p-0', gap: 'gap-0', layout: 'flex-col',
      justify: 'justify-start', items: 'items-start', minW: 0, minH: 0, maxW: 0, maxH: 0 });
    applyCanvasSettings();
    const make = (type, props, parentId) => {
      const rec = createElement(type, parentId);
      Object.assign(rec, props);
      return rec.id;
    };
    // eslint-disable-next-line no-new-func
    const ids = new Function('make', 'a', source)(make, a);
    renderCanvas();
    historyStack.length = 0;
    if (window.toastLog) window.toastLog.length = 0;
    return ids;
  }, [build, arg]);
}

test('pinning the maximum width of an element drawn 240 px wide stores 240px and says so', opts, async () => {
  const { page } = editor;
  await page.evaluate(() => {
    window.toastLog = [];
    const show = window.showToast;
    window.showToast = (message, type, ms) => { window.toastLog.push([message, type]); return show(message, type, ms); };
  });
  const [id] = await design("return [make('button', {width: '240px', text: 'Wide'})];");
  await select(page, id);
  await page.click('#pin-maxWidth');
  const out = await page.evaluate((i) => ({ maxWidth: _findElement(i).maxWidth, toasts: toastLog, steps: historyStack.length }), id);
  assert.equal(out.maxWidth, '240px');
  assert.equal(out.steps, 1);
  assert.equal(out.toasts.length, 1);
  assert.match(out.toasts[0][0], /240px/);
  assert.equal(out.toasts[0][1], 'success');
});

test('ticking floating keeps the element where it is drawn and clears its margins', opts, async () => {
  const { page } = editor;
  const [id] = await design("canvasSettings.padding = 'p-[16px]'; applyCanvasSettings(); " +
    "make('container', {width: '50px', height: '16px', minHeight: '', flexChild: ''}); " +
    "return [make('button', {text: 'Float', marginTop: '0px', marginLeft: '0px'})];");
  await select(page, id);
  const drawn = await page.evaluate((i) => {
    const w = document.getElementById('wrap-' + i);
    return [w.offsetTop, w.offsetLeft];
  }, id);
  assert.deepEqual(drawn, [32, 16], 'drawn 32 px from the top and 16 px from the left');
  await page.check('#input-floating');
  const out = await page.evaluate((i) => {
    const el = _findElement(i);
    const w = document.getElementById('wrap-' + i);
    return { top: el.floatTop, left: el.floatLeft, margins: [el.marginTop, el.marginLeft], at: [w.offsetTop, w.offsetLeft] };
  }, id);
  assert.deepEqual(out, { top: '32px', left: '16px', margins: ['', ''], at: [32, 16] });
  assert.equal(await page.evaluate(() => historyStack.length), 1);
  assert.equal(await page.isVisible('#input-floatTop'), true);
  assert.equal(await page.isVisible('#margin-fields'), false);
});

test('a 200 x 100 element centred in an 800 x 600 window sits at 250, 300', opts, async () => {
  const { page } = editor;
  const [id] = await design("return [make('container', {width: '200px', height: '100px', minHeight: '', floating: true, floatTop: '5px', floatLeft: '5px'})];");
  await select(page, id);
  const box = await page.evaluate(() => { const c = document.getElementById('canvas-content'); return [c.clientWidth, c.clientHeight]; });
  assert.deepEqual(box, [800, 600], 'the window is 800 x 600 inside');
  await page.check('#input-floatCenter');
  // The centring is worked out once the frame is laid out: the element shows in the middle.
  await settled(() => page.evaluate((i) => { const w = document.getElementById('wrap-' + i); return [w.offsetTop, w.offsetLeft]; }, id), [250, 300]);
  const out = await page.evaluate((i) => {
    const el = _findElement(i);
    const w = document.getElementById('wrap-' + i);
    return { top: el.floatTop, left: el.floatLeft, at: [w.offsetTop, w.offsetLeft], steps: historyStack.length };
  }, id);
  assert.deepEqual(out, { top: '250px', left: '300px', at: [250, 300], steps: 1 });
  // Typing a top ends the centring.
  await page.fill('#input-floatTop', '10px');
  assert.equal(await page.evaluate((i) => _findElement(i).floatCenter, id), false);
  // The form follows in the next frame.
  await page.waitForFunction(() => !document.getElementById('input-floatCenter').checked);
});

test('the parent\'s drawn size becomes the collapse threshold', opts, async () => {
  const { page } = editor;
  const [, child] = await design("const p = make('container', {width: '300px', height: '150px', minHeight: '', flexChild: ''}); return [p, make('container', {}, p)];");
  await select(page, child);
  await page.evaluate(() => { copyParentSizeToThreshold('W'); copyParentSizeToThreshold('H'); });
  const out = await page.evaluate((i) => [_findElement(i).minParentWidthThreshold, _findElement(i).minParentHeightThreshold,
    document.getElementById('input-minParentWidthThreshold').value], child);
  assert.deepEqual(out, ['300px', '150px', '300px']);
});

test('a scrub on the width field changes the element as the host\'s movement arrives; one undo step', opts, async () => {
  const { page } = editor;
  const [id] = await design("return [make('button', {width: '100px', text: 'Scrub'})];");
  await select(page, id);
  // Only the scrub's own messages: the splash may still send get_zoom when it goes.
  await page.evaluate(() => {
    window.__sent = [];
    window.pb_event = (m) => { if (/^scrub_/.test(m?.type)) window.__sent.push(m.type); };
  });
  await page.locator('#input-width').scrollIntoViewIfNeeded();
  const box = await page.locator('#input-width').boundingBox();
  const grip = await aim(page, { x: box.x + 10, y: box.y + box.height / 2 }, '#input-width');
  await page.mouse.move(grip.x, grip.y);
  await page.mouse.down();
  // Each movement the host hands over is taken by the page (it empties the hand-over) before the next comes.
  for (const dx of [2, 20, 30]) {
    await page.evaluate((d) => { window._scrubDelta = (window._scrubDelta || 0) + d; }, dx);
    await page.waitForFunction(() => !window._scrubDelta);
  }
  const during = await settled(() => page.evaluate((i) => ({ stored: _findElement(i).width,
    drawn: Math.round(document.getElementById('wrap-' + i).getBoundingClientRect().width) }), id), { stored: '110px', drawn: 110 });
  assert.deepEqual(during, { stored: '110px', drawn: 110 });
  await page.mouse.up();
  const want = { sent: ['scrub_cursor_start', 'scrub_cursor_end'], steps: 1, shown: '110px' };
  const out = await settled(() => page.evaluate(() => ({ sent: window.__sent, steps: historyStack.length, shown: document.getElementById('input-width').value })), want);
  assert.deepEqual(out, want);
  // A press without movement leaves the field to type in.
  await page.mouse.move(grip.x, grip.y);
  await page.mouse.down();
  await page.mouse.up();
  assert.equal(await settled(() => page.evaluate(() => document.activeElement.id), 'input-width'), 'input-width');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('64');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate((i) => _findElement(i).width, id), '64px');
});

test('numeric fields typed with the keyboard refuse what they do not take, say so, and keep the value they had', opts, async () => {
  const { page } = editor;
  await page.evaluate(() => {
    if (window.toastLog) return;
    window.toastLog = [];
    const show = window.showToast;
    window.showToast = (message, type, ms) => { window.toastLog.push([message, type]); return show(message, type, ms); };
  });
  // [field, typed, how it is left, the notice's key and values, what is read back]
  const CASES = [
    ['input-marginTop', '12,5px', 'Tab', ['inspector.lengthOrWordInvalid', { value: '12,5px', min: -10000, max: 10000,
      units: 'px, em, rem, %, vw, vh', words: 'auto' }], 'marginTop'],
    ['input-marginTop', '1e309px', 'Enter', ['inspector.lengthOrWordInvalid', { value: '1e309px', min: -10000, max: 10000,
      units: 'px, em, rem, %, vw, vh', words: 'auto' }], 'marginTop'],
    ['input-bgGradientAngle', '1e9', 'Enter', ['inspector.numberInvalid', { value: '1e9', min: 0, max: 360 }], 'bgGradient.angle'],
    ['input-boxShadowBlur', '-20', 'Tab', ['inspector.numberInvalid', { value: '-20', min: 0, max: 200 }], 'boxShadowBlur'],
    ['input-boxShadowX', '9999999', 'Tab', ['inspector.numberInvalid', { value: '9999999', min: -100, max: 100 }], 'boxShadowX'],
    ['tl-duration', '-3', 'Enter', ['inspector.numberInvalid', { value: '-3', min: 0.1, max: 3600 }], 'duration'],
    ['tl-duration', '1e6', 'Enter', ['inspector.numberInvalid', { value: '1e6', min: 0.1, max: 3600 }], 'duration'],
  ];
  const [id] = await design("return [make('button', {text: 'Numbers', marginTop: '8px', boxShadowEnabled: true, boxShadowX: '4', " +
    "boxShadowBlur: '6', bgGradient: {enabled: true, type: 'linear', angle: 90, stops: [{color: '#ffffff', position: 0}, {color: '#000000', position: 100}]}})];");
  await page.evaluate((i) => {
    selectElement(i);
    if (!document.getElementById('timeline-panel').offsetParent) toggleTimelineMode();
    getActiveAnim().duration = 2;
    _syncTimelineToolbar();
    historyStack.length = 0;
  }, id);
  const read = (what) => page.evaluate(([i, path]) => {
    const root = path === 'duration' ? getActiveAnim() : _findElement(i);
    return path.split('.').reduce((v, k) => v[k], root);
  }, [id, what]);
  for (const [field, typed, leave, [key, vars], what] of CASES) {
    await page.evaluate(() => { toastLog.length = 0; });
    const before = await read(what);
    const shown = await page.locator('#' + field).inputValue();
    await page.locator('#' + field).scrollIntoViewIfNeeded();
    await page.click('#' + field);
    await page.keyboard.press('Control+A');
    await page.keyboard.type(typed);
    await page.keyboard.press(leave);
    const notice = await page.evaluate(([k, v]) => t(k, v), [key, vars]);
    const out = await page.evaluate(() => ({ toasts: toastLog, steps: historyStack.length }));
    assert.deepEqual(out, { toasts: [[notice, 'warning']], steps: 0 }, `${field} ${typed}`);
    assert.deepEqual(await read(what), before, `${field} ${typed}: the value stays`);
    assert.equal(await page.locator('#' + field).inputValue(), shown, `${field} ${typed}: the field shows it again`);
  }
  // What the fields take is still taken, each one undo step.
  for (const [field, typed, what, stored] of [['input-marginTop', '12.5px', 'marginTop', '12.5px'],
    ['input-boxShadowBlur', '20', 'boxShadowBlur', '20'], ['tl-duration', '3.5', 'duration', 3.5]]) {
    await page.click('#' + field);
    await page.keyboard.press('Control+A');
    await page.keyboard.type(typed);
    await page.keyboard.press('Enter');
    assert.equal(await read(what), stored, `${field} ${typed}`);
  }
  assert.equal(await page.evaluate(() => historyStack.length), 3);
});

test('the animation preview replays a counted animation once and the button says what it will do', opts, async () => {
  const { page } = editor;
  const [id] = await design("return [make('button', {text: 'Anim', animType: 'shake', animDuration: '0.3s', animCount: '1'})];");
  await select(page, id);
  assert.equal(await page.isVisible('#anim-params'), true);
  const wrapper = `#wrap-${id}`;
  // Whatever the selection played has played out (a finished animation stays, holding its last frame).
  await page.waitForFunction((sel) => !document.querySelector(sel).classList.contains('wb-anim-active') ||
    document.querySelector(sel).getAnimations().every((a) => a.playState === 'finished'), wrapper);
  // What shows as the preview starts, seen when it starts: a 0.3 s animation may be over before a loaded
  // machine gets to look afterwards.
  await page.evaluate((sel) => {
    const el = document.querySelector(sel);
    window.__previewStarts = [];
    el.addEventListener('animationstart', () => window.__previewStarts.push({
      active: el.classList.contains('wb-anim-active'), names: el.getAnimations().map((a) => a.animationName) }));
  }, wrapper);
  await page.click('#btn-anim-preview');
  await page.click('#btn-anim-preview');
  await page.waitForFunction(() => window.__previewStarts.length > 0);
  const playing = await page.evaluate(() => window.__previewStarts.at(-1));
  assert.equal(playing.active, true);
  assert.deepEqual(playing.names, ['wb-shake']);
  assert.match(await page.textContent('#btn-anim-preview'), /\S/);
  await page.waitForFunction((sel) => !document.querySelector(sel).classList.contains('wb-anim-active'), wrapper);
  assert.equal(await page.evaluate(() => document.querySelector('#btn-anim-preview i').className), 'ph ph-play');
});

test('the accordion\'s body keeps the height its slider gave it once the canvas is drawn again', opts, async () => {
  const { page } = editor;
  const [id] = await design("return [make('accordion', {text: 'Acc', checked: true, bodyHeight: '250px'})];");
  await select(page, id);
  await page.locator('#slider-height-percent').scrollIntoViewIfNeeded();
  await page.locator('#slider-height-percent').fill('60');
  // The slider's value as its label shows it.
  await settled(() => page.textContent('#label-height-percent'), '60% (300px)');
  const out = await page.evaluate((i) => {
    renderCanvas();
    const w = document.getElementById('wrap-' + i);
    return { stored: _findElement(i).bodyHeight, body: Math.round(w.querySelector('.acc-body').getBoundingClientRect().height),
      label: document.getElementById('label-height-percent').textContent, steps: historyStack.length };
  }, id);
  assert.deepEqual({ ...out, body: undefined }, { stored: '300px', body: undefined, label: '60% (300px)', steps: 1 });
  assert.ok(out.body >= 290 && out.body <= 300, `the body is drawn ${out.body} px high`);
});

test('the editors\' sections in a screenshot of the panel', opts, async () => {
  const { page } = editor;
  const [id] = await design("return [make('button', {text: 'Styled', width: '50%', rotation: '90', scale: 1.25, textShadowEnabled: true, boxShadowEnabled: true, bgGradient: {enabled: true, type: 'linear', angle: 90, stops: [{color: '#ff0000', position: 0}, {color: '#0000ff', position: 100, opacity: 30}, {color: '#00ff00', position: 50}]}})];");
  await select(page, id);
  fs.mkdirSync(artifacts, { recursive: true });
  for (const section of ['section-size', 'section-visuals']) {
    await page.locator('#' + section).scrollIntoViewIfNeeded();
    await page.locator('#' + section).screenshot({ path: path.join(artifacts, `inspector-editors-${section}.png`) });
  }
  const rows = await page.locator('#gradient-stops-list > *').allTextContents();
  assert.equal(rows.length, 3);
  assert.match(rows[2], /100% α30/);
});
