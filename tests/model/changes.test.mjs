// How noted changes reach the views: the design's region, the inspector, the component tree, the canvas header
// and the panels each catch up in a frame of their own, in that order, and a region drawn at once is painted alone before
// the next one. The tree's frame is followed by one that draws nothing, where a scrolled tree paints again. Under a
// change noted every frame, a region that has waited 50 ms takes the next frame.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { loadModel } from './model-page.mjs';
import { installClock } from '../page/fake-clock.mjs';

async function watched() {
  let clock;
  const page = await loadModel({ before: (window) => { clock = installClock(window); } });
  // Each view shows something on the page whenever it catches up, unless the test says it has nothing to show.
  page.run(`_qlFlushChanges();
    window.__runs = [];
    window.__idle = new Set();
    let shown = 0;
    const view = (name) => (note) => {
      __runs.push([name, note.records.size, note.selection]);
      if (!__idle.has(name)) document.body.setAttribute('data-' + name, String(++shown));
    };
    _qlWatchChanges('t-canvas', view('canvas'), 'canvas');
    _qlWatchChanges('t-inspector', view('inspector'), 'inspector');
    _qlWatchChanges('t-tree', view('tree'), 'tree');
    _qlWatchChanges('t-header', view('header'), 'header');
    _qlWatchChanges('t-panels', view('panels'));`);
  return { page, clock };
}

test('each region catches up in its own frame, the design first; a change noted meanwhile reaches all of them again', async () => {
  const { page, clock } = await watched();
  page.run('_qlNoteRecords(["a", "b"], "text"); _qlNoteSelection();');
  const frames = [];
  for (let i = 0; i < 6; i++) {
    clock.tick(16);
    frames.push(page.json('__runs.splice(0).map((r) => r[0])'));
  }
  assert.deepEqual(frames, [['canvas'], ['inspector'], ['tree'], [], ['header'], ['panels']]);
  // A note made between the design's frame and the panels' joins each region's note once.
  page.run('_qlNoteRecords("c");');
  clock.tick(16);
  page.run('_qlNoteRecords("d");');
  for (let i = 0; i < 7; i++) clock.tick(16);
  assert.deepEqual(page.json('__runs'), [['canvas', 1, false], ['canvas', 1, false], ['inspector', 2, false], ['tree', 2, false],
    ['header', 2, false], ['panels', 2, false]]);
  assert.equal(page.run('_qlChangesPending()'), false);
});

test('a flush at once brings every region up to date; a flush of one region leaves the next frame to paint it alone', async () => {
  const { page, clock } = await watched();
  page.run('_qlNoteSelection(); _qlFlushChanges();');
  assert.deepEqual(page.json('__runs.splice(0).map((r) => r[0])'), ['canvas', 'inspector', 'tree', 'header', 'panels']);
  page.run('_qlNoteSelection(); _qlFlushChanges("canvas");');
  assert.deepEqual(page.json('__runs.splice(0).map((r) => r[0])'), ['canvas']);
  clock.tick(16);
  assert.deepEqual(page.json('__runs.splice(0)'), [], 'the frame that paints the design runs nothing more');
  for (let i = 0; i < 5; i++) clock.tick(16);
  assert.deepEqual(page.json('__runs.splice(0).map((r) => r[0])'), ['inspector', 'tree', 'header', 'panels']);
  // The tree under its keys: drawn at once, then the design and the others in frames of their own.
  page.run('_qlNoteSelection(); _qlFlushChanges("tree");');
  assert.deepEqual(page.json('__runs.splice(0).map((r) => r[0])'), ['tree']);
  const frames = [];
  for (let i = 0; i < 5; i++) {
    clock.tick(16);
    frames.push(page.json('__runs.splice(0).map((r) => r[0])'));
  }
  assert.deepEqual(frames, [[], ['canvas'], ['inspector'], ['header'], ['panels']]);
  // The page changed in place (the flow graph): the next frame paints that alone, also when a region was
  // asked for at once in the same task; the regions follow, each in a frame of its own.
  page.run('_qlNoteSelection(); _qlChangedInPlace(); _qlFlushChanges("canvas");');
  assert.deepEqual(page.json('__runs.splice(0)'), []);
  const after = [];
  for (let i = 0; i < 7; i++) {
    clock.tick(16);
    after.push(page.json('__runs.splice(0).map((r) => r[0])'));
  }
  assert.deepEqual(after, [[], ['canvas'], ['inspector'], ['tree'], [], ['header'], ['panels']]);
  // In a later frame's task a region asked for at once is drawn at once again.
  page.run('_qlNoteSelection(); _qlFlushChanges("canvas");');
  assert.deepEqual(page.json('__runs.splice(0).map((r) => r[0])'), ['canvas']);
});

test('an edit noted just after the tree\'s frame is drawn in the next frame; the header still waits one', async () => {
  const { page, clock } = await watched();
  page.run('_qlNoteSelection();');
  for (let i = 0; i < 3; i++) clock.tick(16);
  assert.deepEqual(page.json('__runs.splice(0).map((r) => r[0])'), ['canvas', 'inspector', 'tree']);
  page.run('_qlNoteRecords("a", "width");');
  clock.tick(16);
  assert.deepEqual(page.json('__runs.splice(0).map((r) => r[0])'), ['canvas']);
});

test('a change noted before every frame: a region with something to show gets a frame within 100 ms; one with nothing takes none', async () => {
  const { page, clock } = await watched();
  // The design shows each change; the other regions have something to show once (a button lit by the
  // change's undo step, the unsaved mark), then nothing.
  page.run(`__idle.add("inspector"); __idle.add("tree");
    window.__once = new Set(['header', 'panels']);
    _qlWatchChanges('t-once', () => { __idle.add('header'); }, 'header');
    _qlWatchChanges('t-once-panels', () => { __idle.add('panels'); });`);
  const shown = new Map();
  for (let frame = 0; frame < 30; frame++) {
    page.run('_qlNoteRecords("a", "text");');
    clock.tick(16);
    for (const [region] of page.json('__runs.splice(0)')) if (!shown.has(region)) shown.set(region, frame);
  }
  for (const region of ['inspector', 'tree', 'header', 'panels']) {
    assert.ok(shown.has(region) && (shown.get(region) + 1) * 16 <= 100, `${region}: first caught up in frame ${shown.get(region)}`);
  }
  assert.ok(page.run('Number(document.body.getAttribute("data-canvas"))') > 0);
});

test('while a drag holds the views, a region that waited too long takes a frame of its own and the drag waits for the next', async () => {
  const { page, clock } = await watched();
  // The drag places its wrappers once a frame, in a frame nobody else painted in.
  page.run(`window.__dragFrames = [];
    window.__drag = (time) => { __dragFrames.push(_qlClaimFrame(time)); requestAnimationFrame(window.__drag); };
    requestAnimationFrame(window.__drag);
    _qlHoldViews(400); _qlNoteSelection();`);
  const frames = [];
  for (let i = 0; i < 12; i++) {
    page.run('_qlHoldViews(400);');
    clock.tick(16);
    frames.push([page.json('__runs.splice(0).map((r) => r[0])'), page.json('__dragFrames.splice(0)')]);
  }
  assert.deepEqual(frames.slice(0, 2).map((f) => f[0]), [[], []], 'held at first');
  const painted = frames.filter((f) => f[0].length);
  assert.deepEqual(painted.map((f) => f[0]), [['canvas'], ['inspector'], ['tree'], ['header'], ['panels']]);
  assert.ok(painted.every((f) => f[1].every((claimed) => !claimed)), 'the drag waits in a region\'s frame');
  // It paints in the others, but the one after the tree's, where the tree paints again.
  const idle = frames.filter((f) => !f[0].length && f[1].some((claimed) => !claimed));
  assert.deepEqual(idle.map((f) => frames.indexOf(f)), [frames.indexOf(painted[2]) + 1], 'the drag paints in the other frames');
  assert.ok(frames.indexOf(painted[4]) * 16 <= 200, 'all within a few frames of waiting too long');
});
