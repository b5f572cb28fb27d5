// The work of a long session in the real editor, driven by real X input: what the soak bench (bench/soak)
// repeats hundreds of times and the end-to-end tests of letting go run once.
//
//   const s = await openSession(display, name)  // a fresh editor with the project `name` open and the probe of
//                                               // tests/e2e/leak-probe.mjs in its page; s.ed, s.page(script, args),
//                                               // s.x(...x11 input args), s.click(selector, fx, fy), s.sample() (the
//                                               // probe's counts, memory, and the elements kept out of the page)
//   await s.page(FIXED_DESIGN)                  // a chart, a table and a list that stay through the work
//   await elementCycle(s, type)                 // a toolbox tile clicked, the width typed, the element clicked and
//                                               // deleted with Delete, Ctrl+Z, Ctrl+Y: it ends deleted
//   await saveProjects(s, names)                // projects of those names (each with FIXED_DESIGN and a thumbnail),
//                                               // the last left open
//   await pickerCycle(s, how, count)            // the project list opened with the Open button (count projects
//                                               // shown with their thumbnails) and closed: how = 'button' (its close
//                                               // button), 'backdrop' (a press beside it), 'escape', or the name of
//                                               // a project to open from it
//   await openFlow(s)                           // the flow panel shown by its button, a pair of nodes joined by a
//                                               // cable copied
//   await flowCycle(s)                          // a node added from the palette (its item clicked, Enter), clicked
//                                               // and deleted with Delete; the pair pasted with Ctrl+V and deleted
import fs from 'node:fs';
import path from 'node:path';

import { writePng } from '../tools/png.mjs';
import { x11Input } from '../tools/x11-input.mjs';
import { onScreen } from './big-design.mjs';
import { editorPid, pressablePoint, sleep, startEditor, until } from './editor.mjs';
import { installProbe, keptNodes, pageCounts, processMemory } from './leak-probe.mjs';

export async function openSession(display, name) {
  const ed = await startEditor({ display });
  try {
    await ed.waitFor('window._canvasReady && window._welcomeShown && window._qlLaterLoaded && typeof _doNewWithName === "function"',
      { timeoutMs: 90000 });
    await ed.session.executeScript(`_dismissWelcomeModal();
      for (const id of ['welcome-modal', 'splash-overlay']) document.getElementById(id).hidden = true;
      return true;`);
    await installProbe(ed);
  } catch (e) {
    await ed.stop();
    throw e;
  }
  const pid = editorPid(ed);
  const page = (script, args = []) => ed.session.executeScript(script, args, { timeoutMs: 120000 });
  const x = (...args) => x11Input(display, args.map(String));
  // A press where a user could press the element: shown, uncovered.
  const click = async (selector, fx, fy) => x('click', ...(await pressablePoint(ed, display, selector, { fx, fy })));
  // Every view has caught up and two frames have been drawn since.
  const settle = () => ed.session.executeAsyncScript(`const done = arguments[arguments.length - 1];
    const wait = () => (_qlChangesPending() ? setTimeout(wait, 20) : requestAnimationFrame(() => requestAnimationFrame(() => done(true))));
    wait();`);
  // The counts and memory, then (the collector run once they are read) the elements kept out of the page.
  const sample = async () => {
    await settle();
    await sleep(300);
    const counts = { ...(await pageCounts(ed)), ...processMemory(pid) };
    return { ...counts, ...(await keptNodes(ed)) };
  };
  await page('return _doNewWithName(arguments[0]);', [name]);
  return { ed, display, page, x, click, settle, sample };
}

export const FIXED_DESIGN = `
  saveHistoryState();
  const chart = createElement('chart'); chart.id = 'fixed_chart'; chart.width = '320px'; chart.height = '200px';
  const table = createElement('table'); table.id = 'fixed_table'; table.width = '320px';
  createElement('list');
  selectedIds = [];
  _qlForgetCanvas();
  renderCanvas();
  return true;`;

// Whether the runtime of an element is live on its drawn node (a media player has none on the canvas).
const LIVE = `
  const live = (id) => {
    const el = _findElement(id);
    if (!el) return false;
    if (el.type === 'table') return !!document.querySelector('[id="' + id + '"] .gridjs-table') && !!_gridInstances[id];
    if (el.type === 'chart') { const c = QuorlinChart.get(id); return !!c && c.canvas === document.getElementById(id); }
    if (el.type === 'list') { const n = document.querySelector('[data-ql-list="' + id + '"]'); return !!n && !!Sortable.get(n); }
    return !!document.getElementById('wrap-' + id);
  };`;

export async function elementCycle(s, type) {
  const wait = (expr) => s.ed.waitFor(`(() => { ${LIVE} return ${expr}; })()`, { timeoutMs: 60000 });
  await wait('selectedIds.length === 0');
  await s.click(`#toolbox [data-ql-type="${type}"]`);
  await wait(`selectedIds.length === 1 && _findElement(selectedIds[0]).type === ${JSON.stringify(type)} && live(selectedIds[0])`);
  const id = await s.page('return selectedIds[0];');
  const ref = JSON.stringify(id);
  const wrapper = JSON.stringify('wrap-' + id);
  // The inspector is scrolled to the field, as a user would.
  await s.page('document.getElementById("input-width").scrollIntoView({ block: "center" }); return true;');
  // The inspector can still be laying out what it shows for the element when the field is pressed: a press that
  // did not give it the keyboard is made again, as a user would.
  await until('the width field to have the keyboard', async () => {
    await s.click('#input-width');
    return s.ed.waitFor('document.activeElement === document.getElementById("input-width")', { timeoutMs: 5000, retried: true }).then(() => true, () => false);
  }, { timeoutMs: 60000 });
  s.x('key', 'ctrl+a');
  s.x('type', '60%');
  s.x('key', 'Return');
  await wait(`_findElement(${ref}).width === '60%' && !_qlChangesPending() && live(${ref})`);
  await s.click(`[id="wrap-${id}"]`, 0.5, 0.5);
  await wait(`selectedIds.length === 1 && selectedIds[0] === ${ref} && !document.activeElement.closest('input, textarea, select, [contenteditable="true"]')`);
  s.x('key', 'Delete');
  await wait(`!_findElement(${ref}) && !document.getElementById(${wrapper})`);
  s.x('key', 'ctrl+z');
  await wait(`live(${ref})`);
  s.x('key', 'ctrl+y');
  await wait(`!_findElement(${ref}) && !document.getElementById(${wrapper}) && !_qlChangesPending()`);
  await s.page('selectedIds = []; _qlNoteSelection(); return true;');
  return id;
}

export async function saveProjects(s, names) {
  const thumb = writePng(64, 40, (px, py) => (((px * 4) << 24) | ((py * 6) << 16) | 0x80ff) >>> 0);
  for (const name of names) {
    // Each project starts from an empty design (a new project keeps what the canvas holds).
    if (await s.page('return currentProjectName;') !== name) {
      await s.page('executeCloseProject(); return _doNewWithName(arguments[0]);', [name]);
    }
    await s.page(FIXED_DESIGN);
    await s.page('return saveProject();');
    await s.ed.waitFor(`!_isDirty && currentProjectName === ${JSON.stringify(name)}`);
    // The thumbnail the editor would paint once idle, written at once.
    fs.writeFileSync(path.join(s.ed.tmp.documents, 'Quorlin', name, '.thumbnail.png'), thumb);
  }
}

export async function pickerCycle(s, how, count) {
  await s.click('#btn-load-project');
  await s.ed.waitFor(`document.querySelectorAll('#_pb_picker_modal ._proj-item').length === ${count} &&
    Array.from(document.querySelectorAll('#_pb_picker_modal .ql-picker-thumb')).every((img) => img.complete && img.naturalWidth > 0)`,
  { timeoutMs: 30000 });
  if (how === 'button') await s.click('#_pb_picker_close');
  else if (how === 'backdrop') await s.click('#_pb_picker_modal', 0.04, 0.5);
  else if (how === 'escape') s.x('key', 'Escape');
  else {
    await s.click(`#_pb_picker_modal ._proj-item[data-project="${how}"] .ql-picker-name`);
    await s.ed.waitFor(`currentProjectName === ${JSON.stringify(how)} && !document.querySelector('.ql-working-overlay') && !_qlChangesPending()`,
      { timeoutMs: 60000 });
  }
  await s.ed.waitFor('!document.getElementById("_pb_picker_modal")');
}

const FLOW_NODES = 'Object.keys(_flowModuleData(_flowEditor)).length';
const FLOW_ITEM = '.flow-palette-item[data-type="Data_Value"]';

export async function openFlow(s) {
  await s.click('#btn-flow-mode');
  await s.ed.waitFor(`!document.getElementById("flow-panel").hidden && _flowEditor && document.querySelector('${FLOW_ITEM}')`,
    { timeoutMs: 60000 });
  // Two nodes joined by a cable, copied: each cycle pastes a pair.
  await s.page(`const a = addFlowNode('Event_OnInit', 40, 40);
    const b = addFlowNode('Action_ConsoleLog', 320, 40);
    _flowEditor.addConnection(a, b, 'output_1', 'input_1');
    _flowApplyMultiSelect([a, b]);
    copyFlowSelected();
    _flowClearSelection();
    return true;`);
}

// Only adds and deletes: an undo would draw the whole graph again.
export async function flowCycle(s) {
  const before = await s.page(`return ${FLOW_NODES};`);
  await s.page(`document.querySelector('${FLOW_ITEM}').scrollIntoView({ block: "center" }); return true;`);
  // A click makes the item the palette's current one, Enter adds it (a double click from X input can come
  // apart on a loaded machine).
  await s.click(FLOW_ITEM);
  await s.ed.waitFor(`document.activeElement === document.querySelector('${FLOW_ITEM}')`);
  s.x('key', 'Return');
  await s.ed.waitFor(`${FLOW_NODES} === ${before + 1}`);
  const id = await s.page('const d = _flowModuleData(_flowEditor); return Object.keys(d).map(Number).sort((a, b) => b - a)[0];');
  await s.click(`#node-${id} .flow-node-header`, 0.5, 0.5);
  await s.ed.waitFor(`_getFlowSelectedIds().map(String).includes(${JSON.stringify(String(id))})`);
  s.x('key', 'Delete');
  await s.ed.waitFor(`${FLOW_NODES} === ${before} && !document.getElementById('node-${id}')`);
  // The pair pasted at the pointer (it is selected), then deleted.
  const [fx, fy] = await onScreen(s.ed, s.display, '#flow-editor', 0.5, 0.75);
  s.x('move', fx, fy);
  s.x('key', 'ctrl+v');
  await s.ed.waitFor(`${FLOW_NODES} === ${before + 2} && _flowSelectedNodes.size === 2 && document.querySelectorAll('#flow-editor .connection').length >= 2`);
  s.x('key', 'Delete');
  await s.ed.waitFor(`${FLOW_NODES} === ${before}`);
}
