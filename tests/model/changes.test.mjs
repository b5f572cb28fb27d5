// How noted changes reach the views: the design's region, the inspector, the component tree, the canvas header
// and the panels each catch up in a frame of their own, in that order, and a region drawn at once is painted alone before
// the next one. The tree's frame is followed by one that draws nothing, where a scrolled tree paints again.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { loadModel } from './model-page.mjs';
import { installClock } from '../page/fake-clock.mjs';

async function watched() {
  let clock;
  const page = await loadModel({ before: (window) => { clock = installClock(window); } });
  page.run(`_qlFlushChanges();
    window.__runs = [];
    _qlWatchChanges('t-canvas', (note) => __runs.push(['canvas', note.records.size, note.selection]), 'canvas');
    _qlWatchChanges('t-inspector', (note) => __runs.push(['inspector', note.records.size, note.selection]), 'inspector');
    _qlWatchChanges('t-tree', (note) => __runs.push(['tree', note.records.size, note.selection]), 'tree');
    _qlWatchChanges('t-header', (note) => __runs.push(['header', note.records.size, note.selection]), 'header');
    _qlWatchChanges('t-panels', (note) => __runs.push(['panels', note.records.size, note.selection]));`);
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
