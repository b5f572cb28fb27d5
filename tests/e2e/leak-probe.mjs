// What an editor page holds on to, counted from inside the page and from the process table: the soak bench
// (bench/soak) and the end-to-end tests of letting go share it.
//
//   await installProbe(ed)        // once the page has started; counts what is added from then on
//                                 // (PROBE and COUNTS: the same as function bodies, for a page driven otherwise)
//   await pageCounts(ed) -> {
//     windowListeners, documentListeners  listeners on window and document added since the probe and not removed
//     listenerTypes                       those listeners by target and type ({ 'document keydown': 2, ... })
//     blobUrls                            blob: addresses made since the probe and not revoked
//     sortables, keptLists                live list instances; those whose list node is out of the page
//     tables, keptTables                  tables the table runtime knows; nodes it holds that are out of the page
//     tableStyles                         <style> nodes of the table runtime in <head>
//     charts, keptCharts, chartsMade      live charts; those whose canvas is out of the page; charts made since the probe
//     intervals                           setInterval timers running (started since the probe)
//     domNodes, flowNodes                 elements in the page; in the flow panel's graph area
//   }
//   await keptNodes(ed) -> { keptNodes, keptKinds }  elements taken out of the page since the probe still alive once the
//                                   collector has been made to run (a rough count: it need not have reached all that
//                                   nothing holds), and the most frequent kinds of them
//   processMemory(pid) -> { host, web } resident memory in KiB of quorlin_app and of its web process
//   webProcessPid(pid) -> the web process started for the editor whose host is pid, or null
import fs from 'node:fs';

// The probe and the counts as function bodies, for a page driven otherwise (playwright: `(() => { ... })()`).
export const PROBE = `
  if (window.__qlProbe) return true;
  const S = window.__qlProbe = { on: new Map(), blobs: new Set(), sortables: new Set(), intervals: new Set(), chartsMade: 0 };
  const nameOf = (target) => (target === window ? 'window' : target === document ? 'document' : null);
  const capture = (opt) => opt === true || Boolean(opt && typeof opt === 'object' && opt.capture);
  const add = EventTarget.prototype.addEventListener;
  const remove = EventTarget.prototype.removeEventListener;
  // One entry per registration the browser keeps: target, type, phase and function.
  const keyOf = (name, type, opt) => name + ' ' + type + (capture(opt) ? ' capture' : '');
  const forget = (fn, key) => {
    const keys = S.on.get(fn);
    if (!keys) return;
    keys.delete(key);
    if (!keys.size) S.on.delete(fn);
  };
  EventTarget.prototype.addEventListener = function (type, fn, opt) {
    const result = add.call(this, type, fn, opt);
    const name = nameOf(this);
    const signal = opt && typeof opt === 'object' ? opt.signal : null;
    if (name && fn && !(signal && signal.aborted)) {
      const key = keyOf(name, type, opt);
      let keys = S.on.get(fn);
      if (!keys) S.on.set(fn, (keys = new Set()));
      if (!keys.has(key)) {
        keys.add(key);
        if (signal) add.call(signal, 'abort', () => forget(fn, key), { once: true });
        // A listener that runs once is gone after its event: heard in the same dispatch, after it.
        if (opt && typeof opt === 'object' && opt.once) add.call(this, type, () => forget(fn, key), { capture: capture(opt), once: true });
      }
    }
    return result;
  };
  EventTarget.prototype.removeEventListener = function (type, fn, opt) {
    const name = nameOf(this);
    if (name && fn) forget(fn, keyOf(name, type, opt));
    return remove.call(this, type, fn, opt);
  };
  // What one function makes and another lets go of (blob: addresses, intervals): kept in \`set\` in between.
  const pair = (owner, make, drop, set) => {
    const made = owner[make];
    const dropped = owner[drop];
    owner[make] = function () {
      const handle = made.apply(owner, arguments);
      set.add(handle);
      return handle;
    };
    owner[drop] = function (handle) {
      set.delete(handle);
      return dropped.call(owner, handle);
    };
  };
  pair(URL, 'createObjectURL', 'revokeObjectURL', S.blobs);
  pair(window, 'setInterval', 'clearInterval', S.intervals);
  // The list library arrives when a design first holds a list: each instance made through the global name is
  // counted until it is destroyed.
  const wrapSortable = (Real) => {
    if (typeof Real !== 'function' || Real.__qlProbe) return Real;
    const Counted = function (el, options) {
      const instance = new Real(el, options);
      S.sortables.add(instance);
      return instance;
    };
    Object.setPrototypeOf(Counted, Real);
    Counted.prototype = Real.prototype;
    Counted.__qlProbe = true;
    const destroy = Real.prototype.destroy;
    Real.prototype.destroy = function () {
      S.sortables.delete(this);
      return destroy.apply(this, arguments);
    };
    return Counted;
  };
  let sortable = wrapSortable(window.Sortable);
  Object.defineProperty(window, 'Sortable', { configurable: true, get: () => sortable, set: (v) => { sortable = wrapSortable(v); } });
  // Charts made through the global name, counted (the chart library also arrives with the first chart).
  const wrapChart = (Real) => {
    if (typeof Real !== 'function' || Real.__qlProbe) return Real;
    const Counted = function (...args) {
      S.chartsMade++;
      return new Real(...args);
    };
    Object.setPrototypeOf(Counted, Real);
    Counted.prototype = Real.prototype;
    Counted.__qlProbe = true;
    return Counted;
  };
  let chart = wrapChart(window.Chart);
  Object.defineProperty(window, 'Chart', { configurable: true, get: () => chart, set: (v) => { chart = wrapChart(v); } });
  // Every element taken out of the page, held weakly: one still alive once the collector has run, and still out
  // of the page, is held by something or not reached by the collector yet.
  S.removed = [];
  new MutationObserver((records) => {
    for (const r of records) for (const n of r.removedNodes) if (n.nodeType === 1) S.removed.push(new WeakRef(n));
  }).observe(document, { childList: true, subtree: true });
  return true;`;

// Runs the collector (by allocating until it must), then counts the elements taken out of the page that are
// still alive and out of it, by kind (tag, id without its number, first class).
export const KEPT = `
  const done = arguments[arguments.length - 1];
  const S = window.__qlProbe;
  let rounds = 0;
  const burn = () => {
    let junk = [];
    for (let i = 0; i < 20; i++) junk.push(new Array(100000).fill(i));
    junk = null;
    if (++rounds < 8) { setTimeout(burn, 0); return; }
    const kinds = {};
    S.removed = S.removed.filter((ref) => {
      const n = ref.deref();
      if (!n) return false;
      if (!n.isConnected) {
        const kind = n.tagName.toLowerCase() + (n.id ? '#' + n.id.replace(/[_-]?[a-z0-9]*\d[a-z0-9]*$/i, '*') : '') +
          (n.classList && n.classList.length ? '.' + n.classList[0] : '');
        kinds[kind] = (kinds[kind] || 0) + 1;
      }
      return true;
    });
    const top = Object.entries(kinds).sort((a, b) => b[1] - a[1]);
    done({ keptNodes: top.reduce((n, e) => n + e[1], 0), keptKinds: top.slice(0, 6).map((e) => e[0] + ' ' + e[1]).join(', ') });
  };
  setTimeout(burn, 0);`;

export const COUNTS = `
  const S = window.__qlProbe;
  const types = {};
  let windowListeners = 0;
  let documentListeners = 0;
  S.on.forEach((keys) => keys.forEach((key) => {
    types[key] = (types[key] || 0) + 1;
    if (key.startsWith('window ')) windowListeners++;
    else documentListeners++;
  }));
  const sortables = Array.from(S.sortables);
  const grids = typeof _gridInstances !== 'undefined' ? _gridInstances : null;
  const tableNodes = new Set();
  if (grids) {
    Object.keys(grids).forEach((id) => { if (grids[id] && grids[id].config && grids[id].config.container) tableNodes.add(grids[id].config.container); });
    Object.values(grids._containers || {}).forEach((n) => tableNodes.add(n));
  }
  const charts = typeof Chart !== 'undefined' && Chart.instances ? Object.values(Chart.instances) : [];
  const flow = document.getElementById('flow-editor');
  return {
    windowListeners, documentListeners, listenerTypes: types,
    blobUrls: S.blobs.size,
    sortables: sortables.length,
    keptLists: sortables.filter((s) => s.el && !s.el.isConnected).length,
    tables: grids ? Object.keys(grids).length : 0,
    keptTables: Array.from(tableNodes).filter((n) => n && !n.isConnected).length,
    tableStyles: document.head.querySelectorAll('style[id^="grid-"]').length,
    charts: charts.length,
    keptCharts: charts.filter((c) => !c.canvas || !c.canvas.isConnected).length,
    chartsMade: S.chartsMade,
    intervals: S.intervals.size,
    domNodes: document.getElementsByTagName('*').length,
    flowNodes: flow ? flow.getElementsByTagName('*').length : 0,
  };`;

export async function installProbe(ed) {
  return ed.session.executeScript(PROBE);
}

export async function pageCounts(ed) {
  return ed.session.executeScript(COUNTS);
}

export async function keptNodes(ed) {
  return ed.session.executeAsyncScript(KEPT, [], { timeoutMs: 120000 });
}

function parentOf(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return null;
  }
}

function commOf(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '';
  }
}

// Every process below `root` (its children, theirs, ...).
function descendants(root) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) if (/^\d+$/.test(entry)) parents.set(Number(entry), parentOf(entry));
  const out = [];
  const walk = (pid) => {
    for (const [child, parent] of parents) if (parent === pid) { out.push(child); walk(child); }
  };
  walk(root);
  return out;
}

export function webProcessPid(hostPid) {
  return descendants(hostPid).find((pid) => commOf(pid).startsWith('WebKitWebProces')) ?? null;
}

function residentKiB(pid) {
  try {
    const m = /VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
    return m ? Number(m[1]) : null;
  } catch {
    return null;
  }
}

export function processMemory(hostPid) {
  const web = webProcessPid(hostPid);
  return { host: residentKiB(hostPid), web: web === null ? null : residentKiB(web) };
}
