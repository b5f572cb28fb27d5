// Group membership and group boxes: the indexes `_flowContainers` (group id -> Set of member ids) and
// `_flowChildToContainer` (member id -> group id), joining and leaving a group, and the box a group draws
// around its members. Membership is kept in the members' data under FLOW_GROUP_KEY and in the group's
// "childIds"; a group's box is always computed from its members. Making, naming and ungrouping groups
// build on these.
// Provides: FLOW_GROUP_HEADER, FLOW_GROUP_BORDER, FLOW_GROUP_PADDING, FLOW_GROUP_POINT_MARGIN, _flowGroupBox,
//   _flowResetContainerIndex, _flowRebuildContainerIndex, _flowRecalculateContainerBbox, _flowRenderedSize,
//   _flowGroupMembersDeep, _flowIsGroup, addToFlowContainer, removeFromFlowContainer,
//   _flowInnermostContainerAtPointXY, _flowRecalculateAllBoxes, _flowRecalculateBoxes
// Needs: FLOW_GROUP_KEY, _flowChildToContainer, _flowContainers, _flowEditor, _flowKnownSize
// Calls: _flowModuleData, _flowNodeElement, _flowRunCommand, _flowWireContainerEvents, _flowRefreshContainerHeader
(function () {
var FLOW_GROUP_HEADER = 38;
var FLOW_GROUP_BORDER = 2;
var FLOW_GROUP_PADDING = 16;
// Room kept around a waypoint that belongs to a group.
var FLOW_GROUP_POINT_MARGIN = 6;

function _flowIsGroup(node) {
  return Boolean(node) && node.name === 'Container';
}

// The box around members [{x, y, w, h}] and waypoints [{x, y}]: {x, y, w, h}, or null for none.
function _flowGroupBox(members, points) {
  const xs0 = [];
  const ys0 = [];
  const xs1 = [];
  const ys1 = [];
  for (const m of members || []) {
    xs0.push(m.x); ys0.push(m.y); xs1.push(m.x + m.w); ys1.push(m.y + m.h);
  }
  for (const p of points || []) {
    xs0.push(p.x - FLOW_GROUP_POINT_MARGIN); ys0.push(p.y - FLOW_GROUP_POINT_MARGIN);
    xs1.push(p.x + FLOW_GROUP_POINT_MARGIN); ys1.push(p.y + FLOW_GROUP_POINT_MARGIN);
  }
  if (!xs0.length) return null;
  const minX = Math.min(...xs0);
  const minY = Math.min(...ys0);
  const maxX = Math.max(...xs1);
  const maxY = Math.max(...ys1);
  return {
    x: minX - FLOW_GROUP_BORDER - FLOW_GROUP_PADDING,
    y: minY - FLOW_GROUP_HEADER - FLOW_GROUP_PADDING,
    w: maxX - minX + 2 * FLOW_GROUP_BORDER + 2 * FLOW_GROUP_PADDING,
    h: maxY - minY + FLOW_GROUP_HEADER + FLOW_GROUP_BORDER + 2 * FLOW_GROUP_PADDING,
  };
}

// A node's drawn size in graph units; `fallback` {w, h} when it is not drawn. A node kept out of the page's
// layout while it is far out of view (viewport.js) has the size it was last drawn with.
function _flowRenderedSize(id, fallback) {
  const el = _flowNodeElement(id);
  const w = el ? el.offsetWidth : 0;
  const h = el ? el.offsetHeight : 0;
  if (w > 0 && h > 0) return { w, h };
  const known = el && _flowKnownSize(el);
  return known ? { w: known.w, h: known.h } : { w: fallback.w, h: fallback.h };
}

function _flowResetContainerIndex() {
  _flowContainers.clear();
  _flowChildToContainer.clear();
}

// Members of a group and of the groups inside it, at any depth.
function _flowGroupMembersDeep(groupId) {
  const out = [];
  const seen = new Set([String(groupId)]);
  const walk = (g) => {
    for (const m of _flowContainers.get(String(g)) || []) {
      if (seen.has(m)) continue;
      seen.add(m);
      out.push(m);
      if (_flowContainers.has(m)) walk(m);
    }
  };
  walk(groupId);
  return out;
}

// The box of a group from its members' stored positions and drawn sizes and its waypoints; stored in the
// group's record and applied to its element. A group without members keeps its last box, and so does every
// group while the panel is hidden: its members have no drawn size then, and a box from guessed sizes would
// overwrite the saved one (the panel's opening works the boxes out).
function _flowRecalculateContainerBbox(groupId) {
  _flowRecalculateBoxes([groupId]);
}

// The boxes of the given groups (and of the groups around them), inner groups first so an outer group
// encloses their new boxes. Every member's size is read before any box is written: the page is laid out
// once for all of them, not once per group. `sizeOf(id)` -> {w, h} or null gives sizes the caller knows
// already (members a change did not touch).
function _flowRecalculateBoxes(groupIds, sizeOf) {
  const editor = _flowEditor;
  if (!editor || (editor.container && editor.container.closest('[hidden]'))) return;
  const data = _flowModuleData(editor);
  const wanted = new Set();
  for (const g of groupIds) {
    for (let p = String(g), d = 0; p !== undefined && d < 64 && !wanted.has(p); p = _flowChildToContainer.get(p), d++) {
      if (_flowIsGroup(data[p])) wanted.add(p);
    }
  }
  if (!wanted.size) return;
  const depth = (g) => {
    let d = 0;
    for (let p = _flowChildToContainer.get(g); p !== undefined && d < 64; p = _flowChildToContainer.get(p)) d++;
    return d;
  };
  const order = [...wanted].sort((a, b) => depth(b) - depth(a));
  const sizes = new Map();
  for (const g of order) {
    for (const m of _flowContainers.get(g) || []) {
      if (!data[m] || _flowIsGroup(data[m]) || sizes.has(m)) continue;
      sizes.set(m, (sizeOf && sizeOf(m)) || _flowRenderedSize(m, { w: 100, h: 30 }));
    }
  }
  const points = new Map();
  for (const n of Object.values(data)) {
    for (const port of Object.values(n.outputs || {})) {
      for (const c of port.connections || []) {
        for (const p of c.points || []) {
          const g = String(p.parentContainerId);
          if (!wanted.has(g)) continue;
          if (!points.has(g)) points.set(g, []);
          points.get(g).push({ x: p.pos_x, y: p.pos_y });
        }
      }
    }
  }
  const written = [];
  for (const g of order) {
    const members = [];
    for (const m of _flowContainers.get(g) || []) {
      const n = data[m];
      if (!n) continue;
      const size = _flowIsGroup(n) ? (n.width > 0 ? { w: n.width, h: n.height } : _flowRenderedSize(m, { w: 100, h: 30 })) : sizes.get(m);
      members.push({ x: n.pos_x, y: n.pos_y, w: size.w, h: size.h });
    }
    const box = _flowGroupBox(members, points.get(g) || []);
    if (!box) continue;
    const group = data[g];
    group.pos_x = box.x;
    group.pos_y = box.y;
    group.width = box.w;
    group.height = box.h;
    written.push(g);
  }
  for (const g of written) {
    const el = _flowNodeElement(g);
    if (!el) continue;
    const group = data[g];
    el.style.left = group.pos_x + 'px';
    el.style.top = group.pos_y + 'px';
    el.style.width = group.width + 'px';
    el.style.height = group.height + 'px';
  }
  // A group's own cables (it has none unless a file gave it some) follow its box.
  for (const g of written) {
    if (_flowNodeElement(g) && editor.precanvas.querySelector('svg.node_in_node-' + g + ', svg.node_out_node-' + g)) {
      editor.updateConnectionNodes('node-' + g);
    }
  }
}

// Every group of the active module.
function _flowRecalculateAllBoxes() {
  _flowRecalculateBoxes([..._flowContainers.keys()]);
}

// Rebuilds both indexes from the active module's groups: members are the "childIds" that exist in the
// module; a member's own mark follows; marks naming a group that is gone are dropped. Then the boxes and
// headers of `groups` (every group when not given; `sizeOf` as for _flowRecalculateBoxes).
function _flowRebuildContainerIndex(groups, sizeOf) {
  _flowResetContainerIndex();
  const editor = _flowEditor;
  if (!editor) return;
  const data = _flowModuleData(editor);
  // Two passes over every node of the module on each undo step: by key, without a pair made per node (half the time).
  const ids = Object.keys(data);
  for (const id of ids) {
    const node = data[id];
    if (!_flowIsGroup(node)) continue;
    const d = node.data || (node.data = {});
    const members = (Array.isArray(d.childIds) ? d.childIds : []).map(String)
      .filter((m) => m !== id && Object.prototype.hasOwnProperty.call(data, m) && !_flowChildToContainer.has(m));
    if (!Array.isArray(d.childIds) || d.childIds.length !== members.length || d.childIds.some((m, i) => m !== members[i])) d.childIds = members;
    _flowContainers.set(id, new Set(members));
    for (const m of members) _flowChildToContainer.set(m, id);
  }
  for (const id of ids) {
    const d = data[id].data;
    if (!d) continue;
    if (_flowChildToContainer.has(id)) {
      if (d[FLOW_GROUP_KEY] !== _flowChildToContainer.get(id)) d[FLOW_GROUP_KEY] = _flowChildToContainer.get(id);
    } else if (d[FLOW_GROUP_KEY] !== undefined) {
      delete d[FLOW_GROUP_KEY];
    }
  }
  const shown = groups ? [...groups].map(String).filter((g) => _flowContainers.has(g)) : [..._flowContainers.keys()];
  _flowRecalculateBoxes(shown, sizeOf);
  for (const g of shown) {
    _flowWireContainerEvents(g);
    _flowRefreshContainerHeader(g);
  }
}

function _flowLeaveGroup(memberId) {
  const data = _flowModuleData();
  const key = String(memberId);
  const groupId = _flowChildToContainer.get(key);
  if (groupId === undefined) return null;
  _flowChildToContainer.delete(key);
  const set = _flowContainers.get(groupId);
  if (set) set.delete(key);
  const group = data[groupId];
  if (group && group.data && Array.isArray(group.data.childIds)) group.data.childIds = group.data.childIds.filter((m) => String(m) !== key);
  if (data[key] && data[key].data) delete data[key].data[FLOW_GROUP_KEY];
  return groupId;
}

// A node joins a group (leaving the one it was in); refused for the group itself, a group inside the
// node, missing nodes and non-groups. One undo step. True when added.
function addToFlowContainer(memberId, groupId) {
  const data = _flowModuleData();
  const m = String(memberId);
  const g = String(groupId);
  if (m === g || !data[m] || !_flowIsGroup(data[g])) return false;
  if (_flowChildToContainer.get(m) === g) return false;
  if (_flowGroupMembersDeep(m).includes(g)) return false;
  return Boolean(_flowRunCommand(() => {
    const old = _flowLeaveGroup(m);
    if (!_flowContainers.has(g)) _flowContainers.set(g, new Set());
    _flowContainers.get(g).add(m);
    _flowChildToContainer.set(m, g);
    const gd = data[g].data || (data[g].data = {});
    gd.childIds = (Array.isArray(gd.childIds) ? gd.childIds.map(String) : []).filter((x) => x !== m).concat([m]);
    (data[m].data || (data[m].data = {}))[FLOW_GROUP_KEY] = g;
    _flowRecalculateAllBoxes();
    if (old !== null) _flowRefreshContainerHeader(old);
    _flowRefreshContainerHeader(g);
    return true;
  }));
}

// A node leaves its group; `silent`: inside a command that recorded its step. True when removed. The
// group keeps its last box when its last member leaves.
function removeFromFlowContainer(memberId, silent) {
  const m = String(memberId);
  if (!_flowChildToContainer.has(m)) return false;
  return Boolean(_flowRunCommand(() => {
    const g = _flowLeaveGroup(m);
    _flowRecalculateAllBoxes();
    _flowRefreshContainerHeader(g);
    return true;
  }, { record: !silent }));
}

// The smallest group of the active module whose drawn box holds the client point (ties: the smaller id
// text); groups in `exclude` (a Set of ids) are skipped. Undefined when none.
function _flowInnermostContainerAtPointXY(cx, cy, exclude) {
  let best;
  let bestArea = Infinity;
  for (const [id, node] of Object.entries(_flowModuleData())) {
    if (!_flowIsGroup(node) || (exclude && exclude.has(id))) continue;
    const el = _flowNodeElement(id);
    if (!el) continue;
    const r = el.getBoundingClientRect();
    if (cx < r.left || cx > r.right || cy < r.top || cy > r.bottom) continue;
    const area = r.width * r.height;
    if (area < bestArea || (area === bestArea && id < best)) {
      best = id;
      bestArea = area;
    }
  }
  return best;
}

Object.assign(window, { FLOW_GROUP_HEADER, FLOW_GROUP_BORDER, FLOW_GROUP_PADDING, FLOW_GROUP_POINT_MARGIN,
  _flowGroupBox, _flowResetContainerIndex, _flowRebuildContainerIndex, _flowRecalculateContainerBbox,
  _flowRenderedSize, _flowGroupMembersDeep, addToFlowContainer, removeFromFlowContainer,
  _flowInnermostContainerAtPointXY, _flowRecalculateAllBoxes, _flowRecalculateBoxes });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  _flowIsGroup: { get: () => _flowIsGroup, set: (v) => { _flowIsGroup = v; }, enumerable: true, configurable: true },
});
})();
