// The timeline panel in headless Chromium with a real pointer and real keys, in the real editor page:
// managing animations (with both refusals), +Key and its revert, a second +Key at the same moment,
// Ctrl+drag copying, Shift+drag scaling within 0..1, the marquee, paste at the playhead, zoom about the
// pointer, solo, keys taken only over the panel, and a saved project reopening with its animations.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { artifacts, openEditorPage, whyNoEditorPage } from '../page/editor-browser.mjs';
import { CASE_MS, aim, drawn, settled, until } from '../page/browser.mjs';
import { WATCH_ROWS } from './timeline-page.mjs';

const skip = whyNoEditorPage();

let editor;
let page;
let errors = [];

before(async () => {
  if (skip) return;
  editor = await openEditorPage({ viewport: { width: 1400, height: 900 } });
  ({ page, errors } = editor);
  await page.click('#btn-timeline');
  await page.evaluate(() => { document.getElementById('timeline-panel').style.height = '320px'; renderTimelineTracks(); });
});
after(async () => {
  await editor?.close();
});

// The panel as the user sees it once drawn: every keyframe of the animation shown on its row at its time,
// marked selected or not as it is.
const shown = () => page.waitForFunction(() => {
  const anim = getActiveAnim();
  const rows = [...document.querySelectorAll('.tl-row')];
  return Object.entries(anim.tracks).every(([el, props]) => Object.entries(props).every(([prop, list]) => {
    const row = rows.find((r) => r.dataset.el === el && r.dataset.prop === prop);
    const drawn = row ? [...row.querySelectorAll('.tl-kf')].map((n) => [Number(n.dataset.t), n.classList.contains('selected')]) : null;
    const chosen = (t) => _tlSelectedKfs.some((k) => k.elId === el && k.prop === prop && Math.abs(k.t - t) < 1e-6);
    return JSON.stringify(drawn) === JSON.stringify(list.map((k) => [k.t, chosen(k.t)]));
  }));
});
// A keyframe's marker, and where presses and keys go.
// (a keyframe of the row: its time as written may differ from t in the last digits)
const kfAt = (el, prop) => `.tl-row[data-el="${el}"][data-prop="${prop}"] .tl-kf`;
const PANEL = '#timeline-panel';
const toasts = () => page.evaluate(() => [...document.querySelectorAll('#toast-container .ql-toast-text')].map((n) => n.textContent));

// A design of two buttons and the given tracks on `a` in one animation; the panel redrawn.
async function fresh(tracks = {}, more = {}) {
  await page.evaluate(({ tracks, more }) => {
    document.getElementById('toast-container').replaceChildren();
    stopTimeline();
    elements = []; selectedIds = []; historyStack = []; redoStack = [];
    const a = createElement('button', null); a.id = 'a';
    const b = createElement('button', null); b.id = 'b';
    selectedIds = [];
    animations = [Object.assign({ id: 'anim_1', name: 'Intro', duration: 2, loop: true, autoRun: true, muted: {}, tracks }, more)];
    activeAnimationId = 'anim_1';
    _qlNoteAnimations();
    _tlSelectedKfs.length = 0; _tlSelectedTracks.length = 0; _tlClip.length = 0;
    _tlView.zoom = 1; _tlView.scroll = 0; _tlSnap = true;
    timelineState.t = 0;
    renderCanvas(); _populateAnimationSelect(); _syncTimelineToolbar(); renderTimelineTracks(); updatePlayheadUI();
  }, { tracks, more });
  await shown();
}

const kfs = (el, prop) => page.evaluate(({ el, prop }) => JSON.parse(JSON.stringify(getActiveAnim().tracks[el]?.[prop] ?? null)), { el, prop });

// Screen point of time t on the row of (el, prop).
async function at(el, prop, t) {
  return page.evaluate(({ el, prop, t }) => {
    const lane = document.getElementById('tl-ruler-lane').getBoundingClientRect();
    const row = [...document.querySelectorAll('.tl-row')].find((r) => r.dataset.el === el && r.dataset.prop === prop);
    const rr = row.querySelector('.tl-lane').getBoundingClientRect();
    return { x: lane.left + ((t - _tlView.scroll) * _tlView.zoom) * lane.width, y: rr.top + rr.height / 2 };
  }, { el, prop, t });
}

// A press at `from` (which must land on `target`), a drag in steps to `to`, the release and the panel drawn.
async function drag(from, to, { modifiers = [], target } = {}) {
  await aim(page, from, target);
  for (const m of modifiers) await page.keyboard.down(m);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let i = 1; i <= 8; i++) await page.mouse.move(from.x + ((to.x - from.x) * i) / 8, from.y + ((to.y - from.y) * i) / 8);
  await page.mouse.up();
  for (const m of modifiers) await page.keyboard.up(m);
  await shown();
}

const kf = (t, v, ease = 'linear') => ({ t, v, ease });
const near = (a, b, what) => assert.ok(Math.abs(a - b) < 0.01, `${what}: ${a} is not ${b}`);

describe('timeline panel in Chromium', { skip: skip || false, timeout: CASE_MS }, () => {
  test('animations: a name used in other letter case and deleting the last one are refused', async () => {
    await fresh();
    await page.click('#tl-anim-add');
    await page.keyboard.type('INTRO');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => animations.length), 1);
    assert.equal((await toasts()).length, 1);
    await page.click('#tl-anim-del');
    assert.equal(await page.evaluate(() => animations.length), 1);
    assert.equal((await toasts()).length, 2);
    await page.click('#tl-anim-add');
    await page.keyboard.type('Outro');
    await page.keyboard.press('Enter');
    assert.deepEqual(await page.evaluate(() => [animations.map((a) => a.name), getActiveAnim().name]), [['Intro', 'Outro'], 'Outro']);
    await page.click('#tl-anim-del');
    await page.click('#tl-confirm-yes');
    assert.deepEqual(await page.evaluate(() => animations.map((a) => a.name)), ['Intro']);
  });

  test('+Key with opacity 50 creates the keyframe and reverts the element; a second +Key updates it and keeps its easing', async () => {
    await fresh();
    // The values are written as an edit writes them, through the write path that notes them.
    await page.evaluate(() => { setElementProp(_findElement('a'), 'opacity', 50); selectElement('a'); _lastInspectorProp = 'opacity'; });
    await page.click('#tl-add-kf');
    await page.click('#tl-addkf-props button');
    await page.locator('#tl-addkf-overlay').waitFor({ state: 'hidden' });
    assert.deepEqual(await kfs('a', 'opacity'), [kf(0, 50)]);
    assert.equal(await page.evaluate(() => _findElement('a').opacity), '');
    await page.evaluate(() => { getActiveAnim().tracks.a.opacity[0].ease = 'ease-in'; _qlNoteAnimations(); setElementProp(_findElement('a'), 'opacity', 70); });
    await page.mouse.move(...Object.values(await aim(page, { x: 700, y: 820 }, PANEL)));
    await page.keyboard.press('k');
    assert.deepEqual(await kfs('a', 'opacity'), [kf(0, 70, 'ease-in')]);
    await page.evaluate(() => undo());
    assert.deepEqual(await kfs('a', 'opacity'), [kf(0, 50, 'ease-in')], 'one undo step per capture');
  });

  test('Ctrl+drag leaves the keyframe in place and moves a copy', async () => {
    await fresh({ a: { width: [kf(0.2, 10), kf(0.9, 90)] } });
    await drag(await at('a', 'width', 0.2), await at('a', 'width', 0.5), { modifiers: ['Control'], target: kfAt('a', 'width', 0.2) });
    const list = await kfs('a', 'width');
    assert.equal(list.length, 3);
    near(list[0].t, 0.2, 'original');
    near(list[1].t, 0.5, 'copy');
    assert.equal(list[1].v, 10);
  });

  test('while a keyframe is dragged only its row is drawn again; the others stay as they were drawn', async () => {
    await fresh({ a: { width: [kf(0.2, 10), kf(0.9, 90)], opacity: [kf(0, 100), kf(1, 0)] }, b: { height: [kf(0.1, 5), kf(0.6, 50)] } });
    await shown();
    // The rows whose nodes changed since the mark (a row put in place whole counts as its own).
    const rows = () => page.evaluate(() => [...window.__qlRowsTouched].sort());
    const from = await at('a', 'width', 0.2);
    const to = await at('a', 'width', 0.5);
    await aim(page, from, kfAt('a', 'width'));
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    // The press selects the keyframe and its element: the views are drawn for that before the drag moves it.
    await shown();
    await drawn(page);
    await page.evaluate(WATCH_ROWS);
    for (let i = 1; i <= 8; i++) await page.mouse.move(from.x + ((to.x - from.x) * i) / 8, from.y);
    // The dragged keyframe drawn under the pointer.
    await page.waitForFunction(() => {
      const k = document.querySelector('.tl-row[data-el="a"][data-prop="width"] .tl-kf.selected');
      return Boolean(k) && Math.abs(parseFloat(k.style.left) - 50) < 1;
    });
    const during = await rows();
    await page.mouse.up();
    await shown();
    assert.deepEqual(during, ['a.width']);
    near((await kfs('a', 'width'))[0].t, 0.5, 'the drop');
  });

  test('Shift+drag of keyframes at 0.2 and 0.4 about playhead 0 to 0.8 puts them at 0.4 and 0.8, never past 1', async () => {
    await fresh({ a: { width: [kf(0.2, 1), kf(0.4, 2)] } });
    await page.evaluate(() => { _tlSelectedKfs.push({ elId: 'a', prop: 'width', t: 0.2 }, { elId: 'a', prop: 'width', t: 0.4 }); renderTimelineTracks(); });
    await drag(await at('a', 'width', 0.4), await at('a', 'width', 0.8), { modifiers: ['Shift'], target: kfAt('a', 'width', 0.4) });
    let list = await kfs('a', 'width');
    near(list[0].t, 0.4, 'first');
    near(list[1].t, 0.8, 'second');
    await drag(await at('a', 'width', 0.8), await at('a', 'width', 1.3), { modifiers: ['Shift'], target: kfAt('a', 'width', 0.8) });
    list = await kfs('a', 'width');
    assert.ok(list.every((k) => k.t >= 0 && k.t <= 1), JSON.stringify(list));
    near(list[1].t, 1, 'held at the end');
  });

  test('the marquee selects the keyframes it touches; copy and paste land at the playhead', async () => {
    await fresh({ a: { width: [kf(0.5, 5), kf(0.7, 7)] }, b: { height: [kf(0.1, 1)] } });
    const from = await at('a', 'width', 0.45);
    const to = await at('a', 'width', 0.75);
    await drag({ x: from.x, y: from.y - 8 }, { x: to.x, y: to.y + 8 }, { target: '#timeline-tracks' });
    assert.deepEqual(await page.evaluate(() => _tlSelectedKfs.map((s) => s.t)), [0.5, 0.7]);
    await page.evaluate(() => { timelineState.t = 0.1; });
    await aim(page, to, PANEL);
    await page.mouse.move(to.x, to.y);
    await page.keyboard.press('Control+c');
    await page.keyboard.press('Control+V');
    const list = await kfs('a', 'width');
    assert.deepEqual(list.map((k) => +k.t.toFixed(6)), [0.1, 0.3, 0.5, 0.7]);
  });

  test('Ctrl+Shift+wheel zooms about the pointer and keeps the time under it', async () => {
    await fresh({ a: { width: [kf(0, 1), kf(1, 2)] } });
    const p = await at('a', 'width', 0.3);
    await aim(page, p, PANEL);
    const label = await page.textContent('#tl-zoom-label');
    await page.mouse.move(p.x, p.y);
    await page.keyboard.down('Control');
    await page.keyboard.down('Shift');
    for (let i = 0; i < 5; i++) await page.mouse.wheel(0, 100);
    await page.keyboard.up('Shift');
    await page.keyboard.up('Control');
    // The zoom as shown: the label's figure changed.
    await until(() => page.textContent('#tl-zoom-label'), (v) => v !== label);
    await shown();
    const view = await page.evaluate(() => ({ ..._tlView }));
    assert.ok(view.zoom > 1.9, `zoomed to ${view.zoom}`);
    const under = await page.evaluate((x) => _tlTimeAtX(x), p.x);
    near(under, 0.3, 'time under the pointer');
    assert.match(await page.textContent('#tl-zoom-label'), /^\d+%$/);
    await page.click('#tl-zoom-reset');
    assert.deepEqual(await page.evaluate(() => ({ ..._tlView })), { zoom: 1, scroll: 0 });
  });

  test('soloing a track and un-soloing it restores exactly the previous mute flags', async () => {
    await fresh({ a: { width: [kf(0, 1)], height: [kf(0, 1)] }, b: { width: [kf(0, 1)] } }, { muted: { 'b::width': true } });
    const row = (el, prop) => `.tl-row[data-el="${el}"][data-prop="${prop}"]`;
    await page.click(`${row('a', 'height')} .tl-row-solo`);
    assert.equal(await page.evaluate(() => isTrackMuted(getActiveAnim(), 'a', 'width')), true);
    assert.deepEqual(await page.evaluate(() => getActiveAnim().muted), { 'b::width': true });
    await page.click(`${row('a', 'height')} .tl-row-solo`);
    assert.equal(await page.evaluate(() => isTrackMuted(getActiveAnim(), 'a', 'width')), false);
    assert.deepEqual(await page.evaluate(() => getActiveAnim().muted), { 'b::width': true });
  });

  test('keys are taken only while the pointer is over the panel', async () => {
    await fresh({ a: { width: [kf(0, 1), kf(1, 2)] } });
    await page.evaluate(() => { _tlSelectedKfs.push({ elId: 'a', prop: 'width', t: 0 }); });
    await page.mouse.move(...Object.values(await aim(page, { x: 600, y: 200 }, '#canvas-container')));
    await page.keyboard.press('Delete');
    await page.keyboard.press('ArrowRight');
    assert.equal((await kfs('a', 'width')).length, 2, 'Delete over the canvas leaves the keyframe');
    assert.equal(await page.evaluate(() => timelineState.t), 0);
    const p = await at('a', 'width', 0.5);
    await aim(page, p, PANEL);
    await page.mouse.move(p.x, p.y);
    await page.keyboard.press('ArrowRight');
    near(await page.evaluate(() => timelineState.t), 1 / 60 / 2, 'one frame');
    await page.keyboard.press('Delete');
    assert.equal((await kfs('a', 'width')).length, 1);
    await page.keyboard.press(' ');
    assert.equal(await page.evaluate(() => timelineState.playing), true);
    await page.keyboard.press('Escape');
    assert.deepEqual(await page.evaluate(() => [timelineState.playing, timelineState.t]), [false, 0]);
  });

  test('tracks whose labels are too long to show whole still read differently: the ends of id and property show', async () => {
    const left = 'a_very_long_container_name_left';
    const right = 'a_very_long_container_name_right';
    await fresh({ [left]: { borderRadiusCustomTL: [kf(0, 1)], borderRadiusCustomTR: [kf(0, 1)] },
      [right]: { borderRadiusCustomTL: [kf(0, 1)], borderRadiusCustomTR: [kf(0, 1)] } });
    await page.evaluate((ids) => {
      ids.forEach((id) => { createElement('container', null).id = id; });
      renderCanvas(); renderTimelineTracks();
    }, [left, right]);
    await shown();
    const labels = page.locator('.tl-row .tl-label-text');
    assert.equal(await labels.count(), 4);
    const shots = [];
    for (let i = 0; i < 4; i++) {
      const box = await labels.nth(i).boundingBox();
      assert.ok(box.width < 140, `the label is cut (${box.width} px)`);
      shots.push((await page.screenshot({ clip: box })).toString('base64'));
    }
    assert.equal(new Set(shots).size, 4, 'four labels that read differently');
  });

  // The ruler's labels never overlap: at the width a 1024 x 700 window leaves the lane, with a long
  // duration, zoomed in, and in a lane too narrow for more than one label.
  test('the ruler\'s time labels never overlap; the first and the last show whenever there is room for both', async () => {
    const cases = [[2, 1, '590px'], [2, 1, '1100px'], [120, 1, '590px'], [2, 7, '590px'], [2, 1, '360px'], [2, 1, '250px']];
    try {
      for (const [duration, zoom, width] of cases) {
        await fresh({}, { duration });
        const spans = await page.evaluate(({ zoom, width }) => {
          document.getElementById('timeline-ruler').style.width = width;
          document.getElementById('timeline-ruler').style.flex = '0 0 auto';
          _tlSetView(zoom, 0);
          renderTimelineTracks();
          const lane = document.getElementById('tl-ruler-lane').getBoundingClientRect();
          return { lane: [lane.left, lane.right], labels: [...document.querySelectorAll('#tl-ruler-lane .tl-mark span')].map((n) => {
            const r = n.getBoundingClientRect();
            return { text: n.textContent, left: r.left, right: r.right, last: n.parentElement.classList.contains('last') };
          }) };
        }, { zoom, width });
        const what = `${duration}s at ${zoom}x in ${width}: ${spans.labels.map((l) => l.text).join(' ')}`;
        assert.ok(spans.labels.length >= 1 && spans.labels[0].left >= spans.lane[0], what);
        for (let i = 1; i < spans.labels.length; i++) assert.ok(spans.labels[i].left >= spans.labels[i - 1].right + 4, `overlap: ${what}`);
        if (spans.lane[1] - spans.lane[0] >= 150) assert.ok(spans.labels.at(-1).last, `the last label shows: ${what}`);
        if (width === '1100px' && duration === 2) assert.equal(spans.labels.length, 11, what);
      }
    } finally {
      await page.evaluate(() => {
        document.getElementById('timeline-ruler').style.width = '';
        document.getElementById('timeline-ruler').style.flex = '';
        _tlSetView(1, 0);
        renderTimelineTracks();
      });
    }
  });

  test('pressing the ruler sets the playhead and a click on a keyframe moves it there', async () => {
    await fresh({ a: { width: [kf(0.25, 10), kf(0.75, 30)] } });
    const lane = await page.evaluate(() => { const r = document.getElementById('tl-ruler-lane').getBoundingClientRect(); return { x: r.left, y: r.top + r.height / 2, w: r.width }; });
    const press = await aim(page, { x: lane.x + lane.w * 0.5, y: lane.y }, '#tl-ruler-lane');
    await page.mouse.click(press.x, press.y, { modifiers: ['Shift'] });
    assert.equal(await settled(() => page.textContent('#tl-time'), '1.00s'), '1.00s');
    near(await page.evaluate(() => timelineState.t), 0.5, 'playhead');
    const k = await aim(page, await at('a', 'width', 0.75), kfAt('a', 'width', 0.75));
    await page.mouse.click(k.x, k.y);
    assert.equal(await settled(() => page.textContent('#tl-time'), '1.50s'), '1.50s');
    assert.equal(await settled(() => page.inputValue('#tl-kf-value'), '30'), '30');
    near(await page.evaluate(() => timelineState.t), 0.75, 'playhead on the keyframe');
    await page.screenshot({ path: path.join(artifacts, 'timeline-panel.png') });
  });

  test('a saved project reopens with its animations', async () => {
    await fresh({ a: { width: [kf(0, 10), kf(1, 90, 'ease-out-bounce')] } }, { muted: { 'a::width': true } });
    await page.evaluate(() => {
      animations.push({ id: 'anim_2', name: 'Second', duration: 1.5, loop: false, autoRun: false, tracks: { b: { opacity: [{ t: 0.5, v: 30, ease: 'step' }] } }, muted: {} });
      activeAnimationId = 'anim_2';
      _qlNoteAnimations();
    });
    const saved = await page.evaluate(() => JSON.stringify(buildProjectDocument()));
    await fresh();
    const reopened = await page.evaluate((text) => {
      _applyProjectData(text, 'demo.qui');
      return { animations: JSON.parse(JSON.stringify(animations)), active: activeAnimationId,
        options: [...document.querySelectorAll('#tl-anim-select option')].map((o) => o.textContent),
        rows: [...document.querySelectorAll('.tl-row')].map((r) => r.dataset.el + '.' + r.dataset.prop) };
    }, saved);
    assert.deepEqual(reopened.animations, JSON.parse(saved).animations);
    assert.equal(reopened.active, 'anim_2');
    assert.deepEqual(reopened.options, ['Intro', 'Second']);
    assert.deepEqual(reopened.rows, ['b.opacity']);
    assert.deepEqual(errors, []);
  });
});
