// Canvas settings applied to the canvas element and its content box (inline styles; geometry is
// measured in the Chromium test).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { loadModel } from './model-page.mjs';

const style = (page, id, prop) => page.run(`document.getElementById(${JSON.stringify(id)}).style[${JSON.stringify(prop)}]`);
const hidden = (page, id) => page.run(`document.getElementById(${JSON.stringify(id)}).classList.contains('hidden')`);

test('size modes', async () => {
  const page = await loadModel();
  // [settings, width, height, position, resize handle shown]
  const cases = [
    [{ resolution: '1280x720' }, '1280px', '720px', 'absolute', true],
    [{ resolution: 'custom', customW: 0, customH: 0 }, '1024px', '768px', 'absolute', true],
    [{ resolution: 'custom', customW: 300, customH: 200 }, '300px', '200px', 'absolute', true],
    [{ resolution: 'responsive' }, '100%', '', '', false],
    [{ resolution: 'centered' }, '100%', '', '', false],
  ];
  for (const [settings, w, h, position, handle] of cases) {
    page.run(`Object.assign(canvasSettings, ${JSON.stringify(settings)}); applyCanvasSettings();`);
    assert.deepEqual([style(page, 'canvas', 'width'), style(page, 'canvas', 'height'), style(page, 'canvas', 'position'), !hidden(page, 'canvas-resize-handle')],
      [w, h, position, handle], JSON.stringify(settings));
    assert.equal(hidden(page, 'canvas-custom-dim'), settings.resolution !== 'custom');
  }
  page.run('canvasSettings.resolution = "centered"; _qlNoteCanvas(); applyCanvasSettings();');
  assert.deepEqual([style(page, 'canvas', 'maxWidth'), style(page, 'canvas', 'marginLeft')], ['64rem', 'auto']);
});

test('clipping: the content box in fixed sizes, the canvas itself otherwise', async () => {
  const page = await loadModel();
  page.run('canvasSettings.hideOverflow = true; _qlNoteCanvas(); canvasSettings.resolution = "800x600"; applyCanvasSettings();');
  assert.deepEqual([style(page, 'canvas', 'overflow'), style(page, 'canvas-content', 'overflow')], ['', 'hidden']);
  page.run('canvasSettings.resolution = "responsive"; _qlNoteCanvas(); applyCanvasSettings();');
  assert.deepEqual([style(page, 'canvas', 'overflow'), style(page, 'canvas-content', 'overflow')], ['hidden', '']);
});

test('padding and gap: presets, custom lengths, and anything else', async () => {
  const page = await loadModel();
  const padding = [['p-[13px]', '13px'], ['p-4', '1rem'], ['p-0', '0px'], ['p-5', '2rem'], ['p-[1px;color:red]', '2rem']];
  for (const [value, css] of padding) {
    page.run(`canvasSettings.padding = ${JSON.stringify(value)}; _qlNoteCanvas(); applyCanvasSettings();`);
    assert.equal(style(page, 'canvas-content', 'padding'), css, value);
  }
  const gap = [['gap-[5px]', '5px'], ['gap-8', '32px'], ['gap-99', '16px'], ['', '16px']];
  for (const [value, css] of gap) {
    page.run(`canvasSettings.gap = ${JSON.stringify(value)}; _qlNoteCanvas(); applyCanvasLayoutSettings();`);
    assert.equal(style(page, 'canvas-content', 'gap'), css, value);
  }
  page.run('canvasSettings.padding = "p-[13px]"; _qlNoteCanvas(); applyCanvasSettings();');
  assert.deepEqual(page.json('[document.getElementById("input-canvas-padding").value, document.getElementById("input-canvas-padding-custom").value]'), ['__custom__', '13px']);
});

test('size limits; a maximum height alone gives a minimum height of 1px', async () => {
  const page = await loadModel();
  page.run('Object.assign(canvasSettings, { resolution: "responsive", maxH: 500, maxW: 900, minW: 120 }); _qlNoteCanvas(); applyCanvasSettings();');
  assert.deepEqual(['maxHeight', 'minHeight', 'maxWidth', 'minWidth'].map((p) => style(page, 'canvas', p)), ['500px', '1px', '900px', '120px']);
  assert.equal(page.run('document.getElementById("pin-maxH").title'), 'inspector.tooltips.deleteLimit');
  assert.equal(page.run('document.getElementById("pin-minW").title'), 'inspector.tooltips.deleteLimit');
  page.run('canvasSettings.minH = 200; _qlNoteCanvas(); applyCanvasSettings();');
  assert.equal(style(page, 'canvas', 'minHeight'), '200px');
});

test('stored sizes are integers', async () => {
  const page = await loadModel();
  for (const [value, stored] of [['300.7', 300], ['abc', 0], ['', 0], ['42px', 42]]) {
    page.run(`updateCanvasSettings('maxW', ${JSON.stringify(value)});`);
    assert.equal(page.run('canvasSettings.maxW'), stored, value);
  }
  page.run('updateCanvasSettings("resolution", "1024x768"); _qlFlushChanges();');
  assert.equal(style(page, 'canvas', 'width'), '1024px');
});

// Switched off by the write that leaves it without such a title bar (or that sets it without one), never by
// the canvas's drawing.
test('the transparent background needs a title bar with an image', async () => {
  const page = await loadModel();
  page.run('elements = [{ id: "bar", type: "container", isTitlebar: true, bgImage: "" }]; _qlNoteTree("added", "bar"); _qlSetCanvas("transparentBg", true);');
  assert.equal(page.run('canvasSettings.transparentBg'), false, 'refused without an image');
  page.run('applyCanvasSettings();');
  assert.equal(hidden(page, 'wrap-canvas-transparent-bg'), true);
  page.run('setElementProp(elements[0], "bgImage", "bg.png"); _qlSetCanvas("transparentBg", true); applyCanvasSettings();');
  assert.deepEqual([page.run('canvasSettings.transparentBg'), hidden(page, 'wrap-canvas-transparent-bg'), style(page, 'canvas', 'backgroundColor')],
    [true, false, 'transparent']);
  assert.equal(hidden(page, 'section-canvas-windowRadius'), false);
  page.run('setElementProp(elements[0], "isTitlebar", false);');
  assert.equal(page.run('canvasSettings.transparentBg'), false, 'switched off with the title bar');
  page.run('elements = []; _qlNoteTree("removed", "bar"); applyCanvasSettings();');
  assert.equal(hidden(page, 'section-canvas-windowRadius'), true);
});

// A root's own flex is its wrapper's (an accordion never shrinks, as in an exported page): the layout leaves it.
test('the roots\' flex layout; a root keeps its own flex', async () => {
  const page = await loadModel();
  const own = 'document.querySelector("#canvas-content .element-wrapper").style.getPropertyValue("flex-shrink") + " " + ' +
    'document.querySelector("#canvas-content .element-wrapper").style.getPropertyPriority("flex-shrink")';
  page.run(`document.getElementById('canvas-content').innerHTML = '<div class="element-wrapper" style="flex: 0 0 auto !important;"></div><div class="element-wrapper"></div>';
    _qlChangeCanvas((cs) => Object.assign(cs, { layout: 'flex-row', justify: 'justify-stretch-children', items: 'items-center', wrap: 'flex-wrap', alignContent: 'content-between' }));
    applyCanvasLayoutSettings();`);
  assert.deepEqual(['flexDirection', 'justifyContent', 'alignItems', 'flexWrap', 'alignContent'].map((p) => style(page, 'canvas-content', p)),
    ['row', 'flex-start', 'stretch', 'wrap', 'space-between']);
  assert.equal(page.run(own), '0 important');
  page.run('_qlSetCanvas("justify", "justify-end"); applyCanvasLayoutSettings();');
  assert.deepEqual([style(page, 'canvas-content', 'justifyContent'), style(page, 'canvas-content', 'alignItems'), page.run(own)],
    ['flex-end', 'center', '0 important']);
});

test('custom padding: choosing it shows the padding the canvas has and stores nothing; typing stores the bracketed value', async () => {
  const page = await loadModel();
  page.run(`var select = document.getElementById('input-canvas-padding'); var steps = historyStack.length;
    select.value = '__custom__'; handleCanvasCustomSelect(select, 'input-canvas-padding-custom', 'p-');`);
  assert.deepEqual(page.json('[document.getElementById("input-canvas-padding-custom").value, canvasSettings.padding, historyStack.length - steps]'), ['8px', 'p-2', 0]);
  page.run("var input = document.getElementById('input-canvas-padding-custom'); input.value = '3rem'; handleCanvasCustomInput(input, 'padding');");
  assert.equal(page.run('canvasSettings.padding'), 'p-[3rem]');
  assert.equal(style(page, 'canvas-content', 'padding'), '3rem');
  page.run("select.value = 'p-4'; handleCanvasCustomSelect(select, 'input-canvas-padding-custom', 'p-');");
  assert.deepEqual([page.run('canvasSettings.padding'), hidden(page, 'input-canvas-padding-custom')], ['p-4', true]);
});
