// The timeline's keys in a jsdom page holding all of the editor's scripts, with the pointer over the open
// timeline panel: a field focused elsewhere that takes typed text keeps every key typed in it, and another
// field focused elsewhere (a checkbox, a slider) gives the focus up to the key the timeline takes.
import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import { loadPage, pageScripts, repoFetch } from '../page/jsdom-page.mjs';

let page;
before(async () => {
  page = await loadPage({ scripts: pageScripts().filter((f) => f !== 'editor/shell/libs.js'), fetch: repoFetch() });
});

test('with the pointer over the timeline, a text field elsewhere keeps its keys; a checkbox or slider gives Space up', () => {
  const played = [];
  page.window.playTimeline = () => { played.push(page.document.activeElement.id); };
  page.run(`animations = [{ id: 'anim_1', name: 'Intro', duration: 2, loop: false, autoRun: false, muted: {}, tracks: {} }];
    activeAnimationId = 'anim_1';`);
  const panel = page.document.getElementById('timeline-panel');
  panel.hidden = false;
  panel.dispatchEvent(new page.window.Event('pointerover', { bubbles: true }));
  // [field id, whether the timeline takes Space (and the field loses the focus)]
  const FIELDS = [['input-text', false], ['input-width', false], ['input-className', false], ['input-disabled', true],
    ['input-rotation', true]];
  const got = FIELDS.map(([id]) => {
    played.length = 0;
    const field = page.document.getElementById(id);
    field.focus();
    const ev = new page.window.KeyboardEvent('keydown', { key: ' ', bubbles: true, cancelable: true });
    field.dispatchEvent(ev);
    const taken = played.length === 1 && ev.defaultPrevented;
    assert.equal(page.document.activeElement === field, !taken, `${id}: the focus`);
    field.blur();
    return [id, taken];
  });
  assert.deepEqual(got, FIELDS);
});
