// The timeline in the real program under a virtual display: a project with two animations is saved,
// closed and reopened through the picker with its animations, and the timeline panel, opened with its
// button, shows the tracks; the real window is captured while a frame is applied. A keyframe dragged with
// the X pointer draws its own row again while it moves, and no other. Playing and scrubbing draw the design
// and the timeline, not the header strip above them. Keys typed in an inspector text field while the pointer
// rests over the timeline are the field's, and the timeline takes none while a dialog covers it.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startXvfb } from '../tools/xvfb.mjs';
import { inputSession, x11Input } from '../tools/x11-input.mjs';
import { WATCH_ROWS } from '../timeline/timeline-page.mjs';
import { onScreen, screenBox } from './big-design.mjs';
import { artifacts, clickOn, missingTools, painted, pressablePoint, pressablePointOf, settled, sleep, startEditor, until, windowOrigin } from './editor.mjs';

const skip = missingTools();
let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

const kf = (t, v) => ({ t, v, ease: 'linear' });

// A new project `name` with a button "a" and a `second` "b" beside it, and one looping animation of `tracks`
// that does not start by itself; the timeline panel opened by its button, its rows drawn.
async function animatedProject(ed, name, second, tracks) {
  const run = (code, args = []) => ed.session.executeScript(code, args);
  await ed.waitFor('window._canvasReady && window._welcomeShown && typeof _doNewWithName === "function"', { timeoutMs: 20000 });
  await run('_dismissWelcomeModal(); return true;');
  assert.equal(await run('return _doNewWithName(arguments[0]);', [name]), true);
  await run(`saveHistoryState();
    const a = createElement('button', null); a.id = 'a';
    const b = createElement(arguments[0], null); b.id = 'b';
    selectedIds = [];
    animations = [{ id: 'anim_1', name: 'Intro', duration: 2, loop: true, autoRun: false, muted: {}, tracks: arguments[1] }];
    activeAnimationId = 'anim_1';
    _qlNoteAnimations();
    renderCanvas();
    return true;`, [second, tracks]);
  const rows = Object.values(tracks).reduce((n, props) => n + Object.keys(props).length, 0);
  await clickOn(ed, display, '#btn-timeline');
  await ed.waitFor(`!document.getElementById("timeline-panel").hidden && document.querySelectorAll("#timeline-tracks .tl-row").length === ${rows}`);
  await settled(ed, '#timeline-panel');
}

test('a saved project reopens with its animations; the timeline panel shows them in the real window',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await startEditor({ display });
    try {
      // The splash lies over the window for its first seconds and the welcome dialog follows it: both are
      // gone before the first click, or they would take it.
      await ed.waitFor('window._canvasReady && window._welcomeShown && typeof _doNewWithName === "function"', { timeoutMs: 20000 });
      await ed.session.executeScript('_dismissWelcomeModal(); return true;');
      assert.equal(await ed.session.executeScript('return _doNewWithName("Moving");'), true);
      await ed.session.executeScript(`
        saveHistoryState();
        const row = createElement('container'); row.layout = 'flex-row'; row.id = 'row';
        const b = createElement('button', 'row'); b.id = 'go';
        const h = createElement('heading', 'row'); h.id = 'title';
        selectedIds = ['go'];
        animations = [
          { id: 'anim_1', name: 'Intro', duration: 2, loop: true, autoRun: true, muted: { 'title::opacity': true },
            tracks: { go: { rotation: [{ t: 0, v: 0, ease: 'linear' }, { t: 1, v: 30, ease: 'ease-in-out' }],
                            bgColor: [{ t: 0, v: '#2563eb', ease: 'linear' }, { t: 1, v: '#db2777', ease: 'linear' }] },
                      title: { width: [{ t: 0.2, v: '20%', ease: 'linear' }, { t: 0.8, v: '60%', ease: 'ease-out-bounce' }],
                               opacity: [{ t: 0, v: 0, ease: 'linear' }, { t: 1, v: 80, ease: 'step' }] } } },
          { id: 'anim_2', name: 'Outro', duration: 1.5, loop: false, autoRun: false, muted: {},
            tracks: { title: { fontSize: [{ t: 0, v: 18, ease: 'linear' }, { t: 1, v: 36, ease: 'linear' }] } } }];
        activeAnimationId = 'anim_1';
        _qlNoteAnimations();
        renderCanvas();
        return true;`);
      assert.equal(await ed.session.executeScript('return saveProject();'), true);
      const saved = JSON.parse(await ed.session.executeScript('return JSON.stringify(buildProjectDocument());'));
      await ed.session.executeScript('closeProject(); return true;');
      assert.equal(await ed.session.executeScript('return animations.length + ":" + Object.keys(animations[0].tracks).length;'), '1:0');

      await ed.session.executeScript('openProject(); return true;');
      await ed.waitFor('document.querySelector(\'#_pb_picker_modal ._proj-item[data-project="Moving"]\')');
      await ed.session.executeScript('document.querySelector(\'._proj-item[data-project="Moving"] .ql-picker-open\').click(); return true;');
      // The working overlay stays for its least time after the project is open, taking clicks until then.
      await ed.waitFor('currentProjectName === "Moving" && !_isDirty && !document.querySelector(".ql-working-overlay")');
      assert.deepEqual(JSON.parse(await ed.session.executeScript('return JSON.stringify(animations);')), saved.animations);
      assert.equal(await ed.session.executeScript('return activeAnimationId;'), 'anim_1');

      await ed.session.click(await ed.session.findElement('#btn-timeline'));
      await ed.waitFor('!document.getElementById("timeline-panel").hidden');
      // The panel takes room from the canvas, whose size read-out redraws the records a frame or two later;
      // the seek comes after that redraw, as a user's would.
      await ed.session.executeScript(`document.getElementById("timeline-panel").style.height = "300px";
        window.__settled = false;
        requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => { window.__settled = true; })));
        return true;`);
      await ed.waitFor('window.__settled');
      await ed.session.executeScript('selectElement("go"); renderTimelineTracks(); seekAnimation(1.2); return true;');
      const shown = await ed.session.executeScript(`return {
        rows: [...document.querySelectorAll('.tl-row')].map((r) => r.dataset.el + '.' + r.dataset.prop),
        options: [...document.querySelectorAll('#tl-anim-select option')].map((o) => o.textContent),
        time: document.getElementById('tl-time').textContent,
        rot: document.querySelector('#wrap-go .rotation-fix-container').style.transform,
        flex: document.getElementById('wrap-title').style.flex };`);
      assert.deepEqual(shown.rows, ['go.rotation', 'go.bgColor', 'title.width', 'title.opacity']);
      assert.deepEqual(shown.options, ['Intro', 'Outro']);
      assert.equal(shown.time, '1.20s');
      assert.match(shown.rot, /^rotate\(\d+(\.\d+)?deg\)$/);
      assert.match(shown.flex, /^0 1 \d+(\.\d+)?%$/);
      await painted(ed);
      await ed.session.screenshot(path.join(artifacts, 'timeline-webkit.png'));
    } finally {
      await ed.stop();
    }
  });

test('a keyframe dragged with the X pointer is drawn where the pointer is on its own row; the other rows are not drawn again',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await startEditor({ display });
    const run = (code, args = []) => ed.session.executeScript(code, args);
    const x = (args) => x11Input(display, args.map(String));
    try {
      await animatedProject(ed, 'Dragging', 'button',
        { a: { width: [kf(0.2, 10), kf(0.9, 90)], opacity: [kf(0, 100), kf(1, 0)] }, b: { height: [kf(0.1, 5), kf(0.6, 50)] } });
      const row = (el, prop) => `[...document.querySelectorAll('#timeline-tracks .tl-row')].find((r) => r.dataset.el === '${el}' && r.dataset.prop === '${prop}')`;
      const from = await pressablePointOf(ed, display, `[...${row('a', 'width')}.querySelectorAll('.tl-kf')].find((k) => k.dataset.t === '0.2')`);
      // Time 0.5 on that row's lane, on the screen.
      const origin = windowOrigin(display);
      const to = await run(`const lane = document.getElementById('tl-ruler-lane').getBoundingClientRect();
        return [lane.left + ((0.5 - _tlView.scroll) * _tlView.zoom) * lane.width, 0];`);
      const toX = Math.round(origin[0] + to[0]);
      x(['move', ...from]);
      x(['button', 1, 'press']);
      await until('the keyframe selected', () => run('return _tlSelectedKfs.length === 1 && _tlSelectedKfs[0].elId === "a";'));
      // The press selects the keyframe and its element; the views are drawn for that, then the drag starts.
      await run('_qlFlushChanges(); return true;');
      await painted(ed);
      // From here on, the rows whose nodes change are gathered.
      await run(WATCH_ROWS + ' return true;');
      // A hand's drag: the pointer goes there in steps, over time.
      for (let i = 1; i <= 8; i++) {
        x(['move', Math.round(from[0] + ((toX - from[0]) * i) / 8), from[1]]);
        await sleep(30);
      }
      const marker = `${row('a', 'width')}?.querySelector('.tl-kf.selected')`;
      await until('the dragged keyframe drawn under the pointer', () => run(`const k = ${marker}; return Boolean(k) && Math.abs(parseFloat(k.style.left) - 50) < 1;`));
      await painted(ed);
      const during = await run('return [...window.__qlRowsTouched].sort();');
      x(['button', 1, 'release']);
      await until('the drop', () => run('return Math.abs(getActiveAnim().tracks.a.width[0].t - 0.5) < 0.01 && !document.body.classList.contains("ql-dragging");'));
      assert.deepEqual(during, ['a.width'], 'only the dragged row was drawn again');
      assert.equal(await run('return getActiveAnim().tracks.a.width.length + ":" + getActiveAnim().tracks.b.height[0].t;'), '2:0.1');
    } finally {
      await ed.stop();
    }
  });

test('playing and scrubbing with the X pointer draw the design and the timeline; the header strip above them is not drawn again',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await startEditor({ display });
    const session = await inputSession(display);
    const run = (code, args = []) => ed.session.executeScript(code, args);
    // The time the timeline shows, in seconds, and whether its play button shows the pause sign.
    const shown = () => run('return [parseFloat(document.getElementById("tl-time").textContent), Boolean(document.querySelector("#tl-play .ph-pause"))];');
    try {
      await animatedProject(ed, 'Sliding', 'heading', { a: { marginLeft: [kf(0, 0), kf(1, 200)] }, b: { opacity: [kf(0, 100), kf(1, 20)] } });
      // Everything above the canvas: the header strip over the design and the window's top.
      const canvasTop = (await screenBox(ed, display, '#canvas-container'))[1];
      const above = (from, to) => session.draws(from, to).filter((d) => d.y < canvasTop).map((d) => `${d.x},${d.y} ${d.w}x${d.h}`);
      const play = await pressablePoint(ed, display, '#tl-play');
      await session.send(`move ${play.join(' ')}`);
      await session.quiet(300);
      await session.send('press 1');
      await session.send('release 1');
      await until('the animation playing', async () => { const [time, pause] = await shown(); return pause && time > 0.4; });
      // The click's own frame (the play button's icon, the toolbar) is drawn by now; from here on, play alone.
      const steady = session.draws().at(-1).at;
      await until('the time past a second', async () => (await shown())[0] > 1);
      await session.send('press 1');
      const paused = await session.send('release 1');
      await until('the play sign back on the button', async () => !(await shown())[1]);
      const moved = await run('return [timelineState.t, document.getElementById("wrap-a").style.marginLeft, document.getElementById("tl-time").textContent];');
      assert.ok(moved[0] > 0.2, 'it played');
      assert.ok(Math.abs(parseFloat(moved[1]) - moved[0] * 200) < 0.01, `the canvas shows the moment played to (${moved[1]} at ${moved[0]})`);
      assert.equal(moved[2], `${(moved[0] * 2).toFixed(2)}s`, 'the time shows it too');
      const whilePlaying = above(steady + 1, paused);

      // The playhead dragged along the ruler.
      const from = await pressablePoint(ed, display, '#tl-ruler-lane', { fx: 0.1 });
      const to = await onScreen(ed, display, '#tl-ruler-lane', 0.7);
      await session.send(`move ${from.join(' ')}`);
      await session.quiet(300);
      await session.send('press 1');
      await until('the time of the press', async () => { const [time] = await shown(); return time > 0.1 && time < 0.3; });
      await session.quiet(200);
      const scrubbing = await session.send(`glide ${to[0]} ${from[1]} 40 15`);
      await until('the time under the pointer', async () => { const [time] = await shown(); return time > 1.3 && time < 1.5; });
      await session.send('release 1');
      const end = await session.quiet(300);
      assert.match(await run('return document.getElementById("wrap-a").style.marginLeft;'), /^1[34]\d(\.\d+)?px$/);
      assert.deepEqual({ whilePlaying, whileScrubbing: above(scrubbing + 50, end) }, { whilePlaying: [], whileScrubbing: [] });
    } finally {
      session.stop();
      await ed.stop();
    }
  });

test('a click that only selects a keyframe, or solos a track, takes no undo step; a keyframe dropped on the moment of another takes its place',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await startEditor({ display });
    const session = await inputSession(display);
    const run = (code, args = []) => ed.session.executeScript(code, args);
    const times = () => run('return getActiveAnim().tracks.a.marginLeft.map((k) => k.t + "=" + k.v).join(" ");');
    const history = () => run('return [historyStack.length, redoStack.length, _isDirty];');
    const marker = (t) => `[...document.querySelectorAll('#timeline-tracks .tl-row[data-el="a"] .tl-kf')].find((k) => k.dataset.t === '${t}')`;
    const press = async (point, moves = []) => {
      await session.send(`move ${point.join(' ')}`);
      await session.quiet(200);
      await session.send('press 1');
      for (const [x, y] of moves) {
        await session.send(`move ${x} ${y}`);
        await sleep(30);
      }
      await session.send('release 1');
    };
    // A hand's drag of a keyframe to screen x `toX`, in steps.
    const drag = async (t, toX) => {
      const from = await pressablePointOf(ed, display, marker(t));
      await press(from, Array.from({ length: 8 }, (_, i) => [Math.round(from[0] + ((toX - from[0]) * (i + 1)) / 8), from[1]]));
    };
    const laneX = async (t) => (await onScreen(ed, display, '#tl-ruler-lane', t))[0];
    try {
      await animatedProject(ed, 'Steps', 'button', { a: { marginLeft: [kf(0, 0), kf(0.5, 100), kf(1, 200)] } });
      await drag('1', await laneX(0.7));
      await until('the keyframe dropped', async () => /^0=0 0\.5=100 0\.(69|7)\d*=200$/.test(await times()));
      assert.equal(await run('return saveProject();'), true);
      await until('the project saved', () => run('return !_isDirty;'));
      const saved = await history();

      // A click on a keyframe selects it and brings the playhead: nothing to undo, nothing to save.
      await press(await pressablePointOf(ed, display, marker('0')));
      await until('the keyframe selected', () => run('return _tlSelectedKfs.length === 1 && _tlSelectedKfs[0].t === 0;'));
      assert.deepEqual(await history(), saved);
      await session.send('key ctrl+z');
      await until('the drag undone by one Ctrl+Z', async () => (await times()) === '0=0 0.5=100 1=200');
      await press(await pressablePointOf(ed, display, marker('0.5')));
      await until('the playhead on the keyframe', () => run('return document.getElementById("tl-time").textContent === "1.00s";'));
      assert.equal((await history())[1], 1, 'what could be redone still can');
      await session.send('key ctrl+y');
      await until('the drag redone', async () => /^0=0 0\.5=100 0\.(69|7)\d*=200$/.test(await times()));

      // Solo is how the tracks are looked at, not a change of the design.
      const before = await history();
      await press(await pressablePoint(ed, display, '#timeline-tracks .tl-row[data-el="a"] .tl-row-solo'));
      await until('the track soloed', () => run('return Boolean(_tlSolo.anim_1);'));
      assert.deepEqual(await history(), before);

      // With the playhead on 0.5 the last keyframe snaps to it and takes the place of the one there, so the
      // value shown and Delete are the dropped keyframe's.
      await press(await pressablePointOf(ed, display, marker('0.5')));
      await until('the playhead on the keyframe', () => run('return document.getElementById("tl-time").textContent === "1.00s";'));
      const after = (await times()).split(' ').at(-1).split('=')[0];
      await drag(after, await laneX(0.5));
      await until('one keyframe at 0.5, the dropped one', async () => (await times()) === '0=0 0.5=200');
      assert.equal(await run('return document.getElementById("tl-kf-value").value;'), '200');
      const lane = await pressablePointOf(ed, display, `${marker('0')}.closest('.tl-row')`, { fx: 0.8 });
      await session.send(`move ${lane.join(' ')}`);
      await session.quiet(200);
      await session.send('key Delete');
      await until('the dropped keyframe deleted', async () => (await times()) === '0=0');
      await session.send('key ctrl+z');
      await session.send('key ctrl+z');
      await until('both undone: the drop gives back the keyframe it replaced', async () => /^0=0 0\.5=100 0\.(69|7)\d*=200$/.test(await times()));
    } finally {
      session.stop();
      await ed.stop();
    }
  });

test('right after a choice in a drop-down\'s list, a press on the timeline\'s ruler moves the playhead',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await startEditor({ display });
    const session = await inputSession(display);
    const run = (code, args = []) => ed.session.executeScript(code, args);
    try {
      await animatedProject(ed, 'Lists', 'button', { a: { marginLeft: [kf(0, 0), kf(1, 200)] } });
      for (const [choose, value] of [[['key Down', 'key Return'], '20'], [['key Up', 'key Return'], '10']]) {
        // The list opens on the press of a hand's click, over the page, and takes the release; its choice is
        // made with keys.
        const list = await pressablePoint(ed, display, '#select-snap-step');
        await session.send(`move ${list.join(' ')}`);
        await session.quiet(200);
        await session.send('press 1');
        await sleep(120);
        await session.send('release 1');
        await session.quiet(500);
        for (const key of choose) await session.send(key);
        await until(`snap step ${value} chosen`, () => run('return document.getElementById("select-snap-step").value === arguments[0];', [value]));
        const at = value === '20' ? 0.25 : 0.75;
        await session.send(`move ${(await onScreen(ed, display, '#tl-ruler-lane', at)).join(' ')}`);
        await session.quiet(200);
        await session.send('press 1');
        await session.send('release 1');
        await until(`the playhead at ${at * 2}s`, () => run('return document.getElementById("tl-time").textContent === arguments[0];', [`${(at * 2).toFixed(2)}s`]));
      }
    } finally {
      session.stop();
      await ed.stop();
    }
  });

test('typed in an inspector text field with the pointer over the timeline, keys are the field\'s; under a dialog the timeline takes none',
  { skip: skip || false, timeout: 600000 }, async () => {
    const ed = await startEditor({ display });
    const run = (code, args = []) => ed.session.executeScript(code, args);
    const x = (...args) => x11Input(display, args.map(String));
    const state = () => run(`return { elements: JSON.parse(JSON.stringify(elements)), animations: JSON.stringify(animations),
      at: timelineState.t, playing: timelineState.playing, steps: historyStack.length };`);
    // The heading's keyframe at 0, pressed: it and the heading are selected.
    const pickKeyframe = async () => {
      x('move', ...await pressablePointOf(ed, display, `document.querySelector('#timeline-tracks .tl-row[data-el="b"] .tl-kf[data-t="0"]')`));
      x('button', 1, 'click');
      await ed.waitFor('_tlSelectedKfs.length === 1 && _tlSelectedKfs[0].elId === "b" && selectedIds[0] === "b"');
    };
    try {
      await animatedProject(ed, 'Typing', 'heading', { b: { opacity: [kf(0, 100), kf(1, 0)] } });
      await pickKeyframe();
      await clickOn(ed, display, '#input-text');
      await ed.waitFor('document.activeElement?.id === "input-text"');
      const then = await state();
      x('key', 'End');
      x('move', ...await pressablePoint(ed, display, '#timeline-panel', { fx: 0.5, fy: 0.75 }));
      // Space, K, Backspace, Left and Delete are all keys of the timeline's own; Tab leaves the field, ending the edit.
      x('type', ' Kick');
      for (const key of ['BackSpace', 'Left', 'Delete', 'Tab']) x('key', key);
      await ed.waitFor('document.activeElement?.id !== "input-text"');
      const expected = structuredClone(then);
      expected.elements.find((el) => el.id === 'b').text += ' Ki';
      expected.steps += 1;
      assert.deepEqual(await state(), expected);

      // The shortcuts list over everything, the pointer still over the timeline: Delete and Right act on nothing,
      // Escape closes the list.
      await pickKeyframe();
      const covered = await state();
      x('key', 'F1');
      await ed.waitFor('_qlTopDialog()?.id === "shortcuts-overlay"');
      for (const key of ['Delete', 'Right', 'Escape']) x('key', key);
      await ed.waitFor('!_qlTopDialog()');
      assert.deepEqual(await state(), covered);
    } finally {
      await ed.stop();
    }
  });
