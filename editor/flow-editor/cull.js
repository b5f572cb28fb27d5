// Nodes and cables far out of the flow view are kept out of the page's layout (their drawing gets the class
// "flow-far-off", which the style sheet hides): a pan, a zoom or a drag then lays out and paints what is near
// the view only. With 1,000 nodes every frame of a drag painted them all, also the ones out of view (13-20
// moving frames a second instead of 50). What shows is exactly what showed before.
//
// A node is kept when its box meets the view grown by half its size on every side, or when one of its cables
// does; a cable when the box of its ends (and waypoints) does, so both ends of every cable shown are drawn and
// measured. The view is checked again once it has moved a quarter of its size or its zoom changed, and when a
// module is drawn; what comes back is drawn with its cables before it scrolls in. After an edit only what its
// drawing changed is checked (nodes drawn or moved, cables drawn, seen by observing the drawing): what came
// near the view is drawn with the other ends of its cables, what is far from it is kept out of the layout; a
// node that only went out of reach with them stays laid out until the next check of the view. With 1,000
// nodes a check of them all took 20-30 ms of every edit's frame.
// A node's size is kept as it goes (while its rows stay as they were), so group boxes and the fitted view
// need not draw it.
// Provides: _flowCullSoon, _flowCullNow, _flowKnownSize, _flowIsFarOff, _flowInstallCull, FLOW_FAR_OFF_CLASS
// Needs: _flowEditor
// Calls: _flowModuleData, _flowCableOf, _flowCableElement, _flowNodeElement, _flowIsGroup, _flowFrame,
//   _flowRedrawCablesOf, _flowAreaSize, _flowView, _flowNodeLayer
(function () {
var FLOW_FAR_OFF_CLASS = 'flow-far-off';
// How far beyond the view things stay drawn, in views; the view is checked again after a quarter of a view.
var FLOW_CULL_MARGIN = 0.5;
var FLOW_CULL_RECHECK = 0.25;
// An edit that touched more nodes than this is checked as the whole graph is: each touched node and cable is
// looked up in the drawing, which costs more than a check of all (a thousand pasted or restored nodes took
// 300 ms that way, 25 ms the other).
var FLOW_CULL_FEW = 50;
// Node element -> {w, h, rows}: its size when it was last measured, and how many rows showed then.
var _flowSizes = new WeakMap();
// The view at the last check: {x0, y0, x1, y1, zoom} in graph units, or null.
var _flowCulledView = null;
var _flowCullAsked = false;
var _flowCullAnyway = false;
// Ids of the nodes whose drawing was added or moved, or that a cable drawn since the last check joins.
var _flowCullTouched = new Set();
var _flowCullObservers = [];

function _flowRowsShown(el) {
  return el.querySelectorAll('.flow-node-rows > .flow-row:not(.row-off)').length;
}

// The size a node element was last drawn with, while its rows are the same; null when none is known.
function _flowKnownSize(el) {
  const known = el ? _flowSizes.get(el) : null;
  return known && known.rows === _flowRowsShown(el) ? known : null;
}

function _flowRememberSize(el) {
  const w = el.offsetWidth;
  const h = el.offsetHeight;
  if (w > 0 && h > 0) _flowSizes.set(el, { w, h, rows: _flowRowsShown(el) });
}

// Whether a node's or a cable's drawing is kept out of the layout.
function _flowIsFarOff(el) {
  if (!el) return false;
  const holder = el.classList.contains('drawflow-node') ? el.parentElement : el;
  return Boolean(holder && holder.classList.contains(FLOW_FAR_OFF_CLASS));
}

// A check on the next frame; `anyway`: the graph changed, so it is made even where the view did not move.
// `later`: it (and any asked for meanwhile) waits a frame more, for a view that shows all that is drawn,
// whose first frame a check would only delay.
function _flowCullSoon(anyway, later) {
  if (anyway) _flowCullAnyway = true;
  if (_flowCullAsked || !_flowEditor) return;
  _flowCullAsked = true;
  const check = () => {
    _flowCullAsked = false;
    const viewOnly = !_flowCullAnyway;
    _flowCullAnyway = false;
    _flowCullNow(viewOnly);
  };
  _flowFrame(later ? () => _flowFrame(check) : check);
}

// The view in graph units, with the area's size.
function _flowViewBox(e) {
  const size = _flowAreaSize(e);
  const v = _flowView(e);
  const z = v.zoom || 1;
  // The drawing surface is scaled about its centre, which is the area's.
  const gx = (sx) => (sx - v.x - size.w / 2) / z + size.w / 2;
  const gy = (sy) => (sy - v.y - size.h / 2) / z + size.h / 2;
  return { x0: gx(0), y0: gy(0), x1: gx(size.w), y1: gy(size.h), zoom: z, w: size.w, h: size.h };
}

function _flowMeets(a, b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// A node's box in graph units from its record and the size its element was last measured with (else one
// worked out from its rows).
function _flowNodeBox(node, el) {
  let w = 180;
  let h = 60;
  const known = el ? _flowSizes.get(el) : null;
  if (_flowIsGroup(node) && node.width > 0) {
    w = node.width;
    h = node.height;
  } else if (known) {
    w = known.w;
    h = known.h;
  } else {
    h = 36 + 22 * Math.max(1, Object.keys(node.inputs || {}).length, Object.keys(node.outputs || {}).length);
  }
  return { x0: node.pos_x, y0: node.pos_y, x1: node.pos_x + w, y1: node.pos_y + h };
}

// The box a cable from a node boxed `a` to one boxed `b` may take: wide enough for a cable that bends back,
// with its waypoints.
function _flowCableBox(a, b, points) {
  const reach = Math.abs(b.x0 - a.x1) / 2;
  const box = { x0: Math.min(a.x0, b.x0) - reach, y0: Math.min(a.y0, b.y0), x1: Math.max(a.x1, b.x1) + reach, y1: Math.max(a.y1, b.y1) };
  for (const pt of points || []) {
    box.x0 = Math.min(box.x0, pt.pos_x);
    box.y0 = Math.min(box.y0, pt.pos_y);
    box.x1 = Math.max(box.x1, pt.pos_x);
    box.y1 = Math.max(box.y1, pt.pos_y);
  }
  return box;
}

// What the drawing's changes name (see the file's head): a node drawn or moved, both ends of a cable drawn.
function _flowCullNote(records) {
  for (const r of records) {
    if (r.type === 'attributes') {
      if (r.target.classList && r.target.classList.contains('drawflow-node') && r.target.id.startsWith('node-')) _flowCullTouched.add(r.target.id.slice(5));
      continue;
    }
    for (const added of r.addedNodes) {
      if (!added.classList) continue;
      const el = added.classList.contains('parent-node') ? added.firstElementChild : null;
      if (el && el.id && el.id.startsWith('node-')) _flowCullTouched.add(el.id.slice(5));
      const c = added.classList.contains('connection') ? _flowCableOf(added) : null;
      if (c) {
        _flowCullTouched.add(c.out);
        _flowCullTouched.add(c.in);
      }
    }
  }
}

// Checks what is near the view and shows or hides what changed. `viewOnly`: nothing but the view changed,
// and while the view stays within a quarter of a view of the last one, only what the drawing's changes
// name is checked.
function _flowCullNow(viewOnly) {
  const e = _flowEditor;
  for (const observer of _flowCullObservers) _flowCullNote(observer.takeRecords());
  if (!e || !e.container || e.container.closest('[hidden]') || !e.precanvas) return;
  const view = _flowViewBox(e);
  if (!(view.w > 0) || !(view.h > 0) || !isFinite(view.x0) || !isFinite(view.y0)) return;
  const vw = view.x1 - view.x0;
  const vh = view.y1 - view.y0;
  const last = _flowCulledView;
  const near = { x0: view.x0 - vw * FLOW_CULL_MARGIN, y0: view.y0 - vh * FLOW_CULL_MARGIN,
    x1: view.x1 + vw * FLOW_CULL_MARGIN, y1: view.y1 + vh * FLOW_CULL_MARGIN };
  if (viewOnly && last && last.zoom === view.zoom && Math.abs(last.x0 - view.x0) < vw * FLOW_CULL_RECHECK &&
    Math.abs(last.y0 - view.y0) < vh * FLOW_CULL_RECHECK && _flowCullTouched.size <= FLOW_CULL_FEW) {
    const touched = [..._flowCullTouched];
    _flowCullTouched.clear();
    if (touched.length) _flowCullNodes(e, touched, near);
    return;
  }
  _flowCullTouched.clear();
  _flowCulledView = view;
  const data = _flowModuleData(e);
  const drawn = new Map();
  for (const child of _flowNodeLayer(e).children) {
    const el = child.classList.contains('parent-node') ? child.firstElementChild : null;
    if (el && el.id && el.id.startsWith('node-')) drawn.set(el.id.slice(5), [child, el]);
  }
  const boxes = new Map();
  const keep = new Set();
  for (const [id, node] of Object.entries(data)) {
    const box = _flowNodeBox(node, drawn.has(id) ? drawn.get(id)[1] : null);
    boxes.set(id, box);
    if (_flowMeets(box, near)) keep.add(id);
  }
  // Cables: the box of both ends, wide enough for a cable that bends back, and of its waypoints.
  const cables = new Set();
  for (const [id, node] of Object.entries(data)) {
    const a = boxes.get(id);
    for (const [port, p] of Object.entries(node.outputs || {})) {
      for (const c of (p && p.connections) || []) {
        const b = boxes.get(String(c.node));
        if (!b || !_flowMeets(_flowCableBox(a, b, c.points), near)) continue;
        cables.add(id + '|' + port + '|' + c.node + '|' + c.output);
        keep.add(id);
        keep.add(String(c.node));
      }
    }
  }
  // Reads first (sizes of the nodes about to go, while they are drawn), then the writes.
  const hide = [];
  const show = [];
  for (const [id, [wrapper, el]] of drawn) {
    const off = wrapper.classList.contains(FLOW_FAR_OFF_CLASS);
    const far = !keep.has(id) && Object.prototype.hasOwnProperty.call(data, id);
    if (far && !off) {
      if (!_flowKnownSize(el)) _flowRememberSize(el);
      hide.push(wrapper);
    } else if (!far && off) {
      show.push([wrapper, id]);
    }
  }
  const shownCables = [];
  const cableChanges = [];
  for (const svg of e.precanvas.querySelectorAll(':scope > svg.connection')) {
    const c = _flowCableOf(svg);
    if (!c) continue;
    const far = !cables.has(c.out + '|' + c.outPort + '|' + c.in + '|' + c.inPort);
    const off = svg.classList.contains(FLOW_FAR_OFF_CLASS);
    if (far !== off) cableChanges.push([svg, far]);
    if (!far && off) shownCables.push(c);
  }
  for (const wrapper of hide) wrapper.classList.add(FLOW_FAR_OFF_CLASS);
  for (const [wrapper] of show) wrapper.classList.remove(FLOW_FAR_OFF_CLASS);
  for (const [svg, far] of cableChanges) svg.classList.toggle(FLOW_FAR_OFF_CLASS, far);
  // What comes back was laid out (or moved) while it was away: its cables are drawn again.
  const again = new Set(show.map((s) => s[1]));
  for (const c of shownCables) {
    again.add(c.out);
    again.add(c.in);
  }
  if (again.size) _flowRedrawCablesOf([...again].filter((id) => data[id]));
}

// Checks the nodes `ids` (of the shown module) and their cables: what is near the view is drawn (a cable with
// both its ends), what is not is kept out of the layout; what comes back has its cables drawn again. Another
// node that only a cable of theirs kept near stays drawn until the next check of the view.
function _flowCullNodes(e, ids, near) {
  const data = _flowModuleData(e);
  const boxes = new Map();
  const boxOf = (id) => {
    if (!boxes.has(id)) boxes.set(id, _flowNodeBox(data[id], _flowNodeElement(id)));
    return boxes.get(id);
  };
  const keep = new Set();
  const cables = [];
  const cable = (out, outPort, inId, inPort, points) => {
    if (!data[out] || !data[inId]) return;
    const shown = _flowMeets(_flowCableBox(boxOf(out), boxOf(inId), points), near);
    if (shown) {
      keep.add(out);
      keep.add(inId);
    }
    cables.push([{ out, outPort, in: inId, inPort }, shown]);
  };
  const checked = ids.filter((id) => data[id]);
  for (const id of checked) {
    const node = data[id];
    if (_flowMeets(boxOf(id), near)) keep.add(id);
    for (const [port, p] of Object.entries(node.outputs || {})) {
      for (const c of (p && p.connections) || []) cable(id, port, String(c.node), c.output, c.points);
    }
    for (const [port, p] of Object.entries(node.inputs || {})) {
      for (const c of (p && p.connections) || []) {
        const from = data[String(c.node)];
        const out = from && from.outputs && from.outputs[c.input];
        const kept = out && (out.connections || []).find((x) => String(x.node) === id && x.output === port);
        cable(String(c.node), c.input, id, port, kept && kept.points);
      }
    }
  }
  // Reads first (sizes of the nodes about to go, while they are drawn), then the writes.
  const changes = [];
  const again = new Set();
  for (const id of new Set([...checked, ...keep])) {
    const el = _flowNodeElement(id);
    const wrapper = el && el.parentElement && el.parentElement.classList.contains('parent-node') ? el.parentElement : null;
    if (!wrapper) continue;
    const far = !keep.has(id);
    if (far === wrapper.classList.contains(FLOW_FAR_OFF_CLASS)) continue;
    if (far && !_flowKnownSize(el)) _flowRememberSize(el);
    if (!far) again.add(id);
    changes.push([wrapper, far]);
  }
  for (const [c, shown] of cables) {
    const svg = _flowCableElement(c);
    if (!svg || shown !== svg.classList.contains(FLOW_FAR_OFF_CLASS)) continue;
    changes.push([svg, !shown]);
    if (shown) {
      again.add(c.out);
      again.add(c.in);
    }
  }
  for (const [el, far] of changes) el.classList.toggle(FLOW_FAR_OFF_CLASS, far);
  if (again.size) _flowRedrawCablesOf([...again]);
}

// Checks follow the view (the library's pan and zoom signals; _flowApplyView asks too; the area's resize
// observer too), every drawing of a module, and the drawing's own changes.
function _flowInstallCull(editor) {
  editor.on('translate', () => _flowCullSoon());
  editor.on('zoom', () => _flowCullSoon());
  for (const signal of ['import', 'moduleChanged']) editor.on(signal, () => _flowCullSoon(true));
  const watch = (options) => {
    const observer = new MutationObserver((records) => {
      _flowCullNote(records);
      if (_flowCullTouched.size) _flowCullSoon();
    });
    observer.observe(editor.precanvas, options);
    _flowCullObservers.push(observer);
  };
  // The nodes' and cables' drawings (the nodes' in the box that places them), and the places of the nodes
  // (their own style).
  watch({ childList: true, subtree: true });
  watch({ attributes: true, attributeFilter: ['style'], subtree: true });
}

Object.assign(window, { _flowCullSoon, _flowCullNow, _flowKnownSize, _flowIsFarOff, _flowInstallCull,
  FLOW_FAR_OFF_CLASS });
})();
