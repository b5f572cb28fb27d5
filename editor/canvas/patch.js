// Drawing the canvas content: whole, or only the wrappers that changed. After each drawing this file
// keeps what the content was drawn from (every record's drawn fields, the selection and switches each
// wrapper shows, the tree's shape, the theme, the canvas settings and the language). Two ways lead to the
// wrappers to draw again, each with its subtree, put in place of the old ones:
// - _qlDrawNoted takes the model's note of what changed (editor/model/changes.js): the records it names
//   whose drawn fields differ from what was drawn, the parents of records added, removed or moved (at the
//   top level the wrappers themselves are taken out, put in or moved), and the wrappers whose selection
//   changed. Nothing else of the design is looked at.
// - _qlDrawCanvas compares every record with what was drawn, for changes nobody noted.
// Anything either cannot vouch for (a changed theme, canvas settings or language, a wrapper it cannot
// find) draws the whole content. Either way the content is the same as a whole drawing from the design.
// Code that changes a wrapper on the page outside a render (a drag's live preview) names it with
// _qlCanvasTouched, so the next drawing draws it again even when its record ends as it was.
// Provides: _qlDrawCanvas, _qlDrawNoted, _qlForgetCanvas, _qlCanvasTouched, _qlPatchRenders, _qlCanvasState, _qlLastDraw,
//   _qlTrackedFields, RENDER_EXTRA_FIELDS, RENDER_INHERITED_FIELDS, DRAWN_TEXT_KEYS
// Needs: _inspectorSolo, _inspectorSoloVisible, _qlLookupKept, _renderElementWrapper, _rendererOf, baseProps, buildHtmlTree,
//   canvasSettings, getActiveTheme, I18n, REQUEST_FIELDS, selectedIds, t, TOOLBOX_ITEMS, _rotationKind, _zoomOf
// Calls: _blobSrcMap, _timelineHiddenIds, hasAnimTracks, timelineState
(function () {
// false: every drawing is whole (the render benchmark compares the two ways).
var _qlPatchRenders = true;
// What the content was last drawn from; null when unknown (the next drawing is whole).
var _qlCanvasState = null;
// The ids drawn again by the last drawing (each with its subtree), or null when it drew the whole content.
var _qlLastDraw = null;
// Wrappers that something changed on the page outside a drawing (a drag's live preview): drawn again next time.
var _qlTouchedIds = new Set();

// Fields a drawing reads that a record may lack until the inspector or a later part sets them (the base
// fields and the catalogue's defaults of the record's type are tracked anyway); the layout fields are
// read from every parent. A field read by the renderer and in none of these would make a change of it
// go unseen: tests/canvas/patch.test.mjs keeps this list whole.
var RENDER_EXTRA_FIELDS = Object.freeze(['alignContent', 'bgImagePosition', 'bgImageSize', 'chartOrientation', 'className',
  'editorHidden', 'gap', 'iconName', 'isListWrapper', 'items', 'justify', 'layout', 'locked', 'minParentHeightThreshold',
  'minParentWidthThreshold', 'muted', 'noToggle', 'noTransition', 'playsinline', 'posAnim', 'posAnimDuration', 'posAnimTiming',
  'scrollPosX', 'scrollPosY', 'seekTime', 'showXAxis', 'showYAxis', 'tableHeaderFontFamily',
  'tableHeaderFontSize', 'tooltip', 'wrap']);

// The fields of a record that the drawing of its descendants reads (their packing, their floating context, the
// transparency they are drawn at; a check in the tests keeps the list whole). A change of no other reaches
// them: the record's wrapper is drawn again around its children, which stay as they are drawn.
var RENDER_INHERITED_FIELDS = Object.freeze(['floating', 'id', 'items', 'justify', 'layout', 'opacity', 'opacityEnabled',
  'parentId', 'type', 'wrap']);

var _qlFieldLists = new Map();

// Every field whose value a drawing of a record of this type may read, in a fixed order; for a type
// the catalogue does not know, the fields of all types.
function _qlTrackedFields(type) {
  const known = TOOLBOX_ITEMS.some(function (item) { return item.type === type; });
  const key = known ? type : '';
  if (_qlFieldLists.has(key)) return _qlFieldLists.get(key);
  const set = new Set(['id', 'parentId', 'type']);
  const add = function (k) { set.add(k); };
  Object.keys(baseProps).forEach(add);
  REQUEST_FIELDS.forEach(add);
  TOOLBOX_ITEMS.forEach(function (item) { if (!known || item.type === type) Object.keys(item.defaultProps || {}).forEach(add); });
  RENDER_EXTRA_FIELDS.forEach(add);
  const list = Array.from(set);
  _qlFieldLists.set(key, list);
  return list;
}

// An object-valued field is kept as its JSON text, so a change inside it (a gradient stop) is seen.
function _QlJson(text) { this.text = text; }

function _qlFieldValues(el, fields) {
  const out = new Array(fields.length);
  for (let i = 0; i < fields.length; i++) {
    const v = el[fields[i]];
    out[i] = v !== null && typeof v === 'object' ? new _QlJson(JSON.stringify(v)) : v;
  }
  return out;
}

function _qlSameValues(el, fields, kept) {
  for (let i = 0; i < fields.length; i++) {
    const v = el[fields[i]];
    const k = kept[i];
    if (v === k) continue;
    if (v !== null && typeof v === 'object' && k instanceof _QlJson && JSON.stringify(v) === k.text) continue;
    if (v !== v && k !== k) continue; // NaN
    return false;
  }
  return true;
}

// What a wrapper shows besides its record: selection, solo, timeline. One short text per element.
function _qlOuterInputs(sel) {
  const single = sel.length === 1 ? sel[0] : null;
  const chosen = new Set(sel);
  const solo = window._inspectorSolo && window._inspectorSoloVisible ? window._inspectorSoloVisible : null;
  const tlHidden = typeof _timelineHiddenIds !== 'undefined' && _timelineHiddenIds && _timelineHiddenIds.has ? _timelineHiddenIds : null;
  return function (id) {
    let s = id === single ? 's' : chosen.has(id) ? 'm' : '-';
    if (solo && solo.has(id)) s += 'v';
    if (hasAnimTracks(id)) s += 'a';
    if (tlHidden && tlHidden.has(id)) s += 'h';
    return s;
  };
}

// The translated texts that wrappers show (a language switch, or a locale file arriving, changes them).
var DRAWN_TEXT_KEYS = Object.freeze(['canvas.audioPlayer', 'canvas.dropHere', 'canvas.mediaPlayer', 'list.dragToReorder',
  'list.dropHint', 'selectEmpty', 'sortableNoDrop', 'sortableNoPull', 'toast.renderFailed']);

// What every wrapper depends on: canvas settings (the top level's packing, themes), the active theme,
// the language and its texts, the media map. Any change draws the whole content.
function _qlSharedInputs() {
  const media = typeof _blobSrcMap !== 'undefined' && _blobSrcMap
    ? (_blobSrcMap instanceof Map ? Array.from(_blobSrcMap.keys()).map(function (k) { return k + '=' + String(_blobSrcMap.get(k)).length; })
      : Object.keys(_blobSrcMap).map(function (k) { return k + '=' + String(_blobSrcMap[k]).length; })).join('|') : '';
  return JSON.stringify([canvasSettings, getActiveTheme(),
    typeof I18n !== 'undefined' && I18n ? I18n.lang : '', DRAWN_TEXT_KEYS.map(function (k) { return t(k, { count: 1 }); }), media]);
}

// The tree's shape in design order; a change of it draws the whole content.
function _qlShapeOf(list) {
  const ids = new Array(list.length);
  const parents = new Array(list.length);
  for (let i = 0; i < list.length; i++) {
    ids[i] = list[i].id;
    parents[i] = (list[i].parentId === undefined ? null : list[i].parentId) + (list[i].isListWrapper ? '\u0001' : '');
  }
  return { ids: ids, parents: parents };
}

function _qlSameShape(a, b) {
  if (a.ids.length !== b.ids.length) return false;
  for (let i = 0; i < a.ids.length; i++) if (a.ids[i] !== b.ids[i] || a.parents[i] !== b.parents[i]) return false;
  return true;
}

// The timeline draws its frames over the canvas while it plays: every drawing then is whole.
function _qlTimelinePlaying() {
  return typeof timelineState !== 'undefined' && !!timelineState && !!timelineState.playing;
}

// Wrappers drawn by every render: one whose collapse depends on its parent's last layout, and one the
// timeline animates (playback and seeking write its frame straight into the drawn wrapper; a render
// draws the record again and the timeline writes its frame back, as after a whole drawing).
function _qlAlwaysDrawn(el) {
  if (el.parentId && (el.minParentWidthThreshold || el.minParentHeightThreshold)) return true;
  return !!hasAnimTracks(el.id);
}

function _qlForgetCanvas() {
  _qlCanvasState = null;
  _qlTouchedIds.clear();
}

// Wrappers changed on the page outside a drawing (live previews during a drag): drawn again next time,
// even if their records end as they were.
function _qlCanvasTouched(ids) {
  (ids || []).forEach(function (id) { if (id !== null && id !== undefined) _qlTouchedIds.add(id); });
}

// The outermost of the changed elements: each is drawn again with its whole subtree.
function _qlDirtyRoots(dirty, lookup) {
  const roots = [];
  dirty.forEach(function (id) {
    const seen = new Set([id]);
    for (let p = lookup.get(id) && lookup.get(id).parentId; p !== null && p !== undefined && !seen.has(p); p = lookup.get(p) && lookup.get(p).parentId) {
      if (dirty.has(p)) return;
      seen.add(p);
    }
    roots.push(id);
  });
  return roots;
}

// The ids whose wrappers must be drawn again, or null when the whole content must be.
function _qlChangedIds(state, list, lookup, shared, shape, sel) {
  if (!state || !_qlPatchRenders || lookup.duplicates || _qlTimelinePlaying()) return null;
  if (state.shared !== shared || !_qlSameShape(state.shape, shape)) return null;
  const outer = _qlOuterInputs(sel);
  const dirty = new Set();
  for (let i = 0; i < list.length; i++) {
    const el = list[i];
    const kept = state.records.get(el.id);
    if (!kept || kept.outer !== outer(el.id) || _qlAlwaysDrawn(el) || !_qlSameValues(el, kept.fields, kept.values)) dirty.add(el.id);
  }
  _qlTouchedIds.forEach(function (id) { if (lookup.get(id)) dirty.add(id); });
  _qlGripsFollow(dirty, sel, lookup, new Set());
  return dirty;
}

// The grips of the one selected element follow its siblings (a right or bottom pin): a sibling changed, or
// (`reshaped`: parents whose children came, went or moved) siblings came, went or moved.
function _qlGripsFollow(dirty, sel, lookup, reshaped) {
  if (sel.length !== 1 || dirty.has(sel[0]) || !lookup.get(sel[0])) return;
  const parentId = lookup.get(sel[0]).parentId;
  const key = parentId === undefined ? null : parentId;
  if (reshaped.has(key) || lookup.children(key).some(function (s) { return dirty.has(s.id); })) dirty.add(sel[0]);
}

function _qlSoloNow() {
  return window._inspectorSolo && window._inspectorSoloVisible ? new Set(window._inspectorSoloVisible) : null;
}

// Keeps what was drawn: every record's drawn fields (only those of `only` and their subtrees, and of `alone`
// without theirs, when given), the tree's shape, the selection and solo set shown, and the wrappers drawn by
// every drawing.
function _qlRemember(list, lookup, shared, shape, sel, only, alone) {
  const outer = _qlOuterInputs(sel);
  const partial = only && _qlCanvasState;
  const records = partial ? _qlCanvasState.records : new Map();
  const always = partial ? _qlCanvasState.always : new Set();
  const keep = function (el) {
    const fields = _qlTrackedFields(el.type);
    records.set(el.id, { fields: fields, values: _qlFieldValues(el, fields), outer: outer(el.id) });
    if (_qlAlwaysDrawn(el)) always.add(el.id);
    else always.delete(el.id);
  };
  if (partial) {
    const seen = new Set();
    const walk = function (el) {
      if (!el || seen.has(el.id)) return;
      seen.add(el.id);
      keep(el);
      lookup.children(el.id).forEach(walk);
    };
    only.forEach(function (id) { walk(lookup.get(id)); });
    (alone || []).forEach(function (id) { if (lookup.get(id)) keep(lookup.get(id)); });
    // Records gone from the design are forgotten.
    if (records.size !== list.length) records.forEach(function (v, id) { if (!lookup.get(id)) { records.delete(id); always.delete(id); } });
  } else {
    list.forEach(keep);
  }
  let parentOf = partial && shape === _qlCanvasState.shape ? _qlCanvasState.parentOf : null;
  if (!parentOf) {
    parentOf = new Map();
    for (let i = 0; i < list.length; i++) parentOf.set(list[i].id, list[i].parentId === undefined ? null : list[i].parentId);
  }
  _qlCanvasState = { records: records, shared: shared, shape: shape, parentOf: parentOf, selected: sel, solo: _qlSoloNow(),
    always: always };
  _qlTouchedIds.clear();
}

// Draws the wrappers of `roots` again, each with its subtree, in place of the old ones. Every piece is
// drawn before any is put in, so all of them measure the same last layout. Returns the old nodes, or null
// when a wrapper is not in the content.
function _qlReplaceWrappers(content, roots, lookup) {
  const nodes = roots.map(function (id) {
    const node = document.getElementById('wrap-' + id);
    return node && content.contains(node) ? node : null;
  });
  if (!nodes.every(Boolean)) return null;
  const html = roots.map(function (id) {
    const el = lookup.get(id);
    return _renderElementWrapper(el, lookup.get(el.parentId) || null, lookup);
  });
  _qlUnpaintTurned(nodes);
  nodes.forEach(function (node, i) { node.outerHTML = html[i]; });
  return nodes;
}

// A node taken out is painted over in its laid-out box only, not where it reached past that box turned or
// scaled by the design: a text dragged round by the rotation slider left the glyphs of angles it passed on the
// canvas. The wrappers drawn so, the taken-out ones among them, are hidden first, with the style applied:
// that paints over the whole place they covered.
function _qlUnpaintTurned(nodes) {
  const records = _qlCanvasState ? _qlCanvasState.records : null;
  if (!records) return;
  const drawn = function (kept, field) {
    const at = kept.fields.indexOf(field);
    return at === -1 ? undefined : kept.values[at];
  };
  const turned = [];
  nodes.forEach(function (node) {
    [node].concat(Array.prototype.slice.call(node.querySelectorAll('.element-wrapper'))).forEach(function (n) {
      const kept = records.get(n.id.slice(5));
      if (!kept) return;
      if (_rotationKind(drawn(kept, 'rotation')) !== 'none' || _zoomOf({ scale: drawn(kept, 'scale') }) !== 1) turned.push(n);
    });
  });
  if (!turned.length) return;
  turned.forEach(function (n) { n.style.visibility = 'hidden'; });
  getComputedStyle(turned[0]).visibility;
}

// Draws the content of `content` from `list` (the design), comparing every record with what was drawn.
// Returns { drawn: the nodes drawn again, each with its subtree, gone: the nodes taken out }, or null when
// the content was drawn whole.
function _qlDrawCanvas(content, list) {
  const lookup = _qlLookupKept(list, null);
  const sel = Array.isArray(selectedIds) ? selectedIds.slice() : [];
  const shared = _qlSharedInputs();
  const shape = _qlShapeOf(list);
  const dirty = _qlChangedIds(_qlCanvasState, list, lookup, shared, shape, sel);
  if (dirty) {
    const roots = _qlDirtyRoots(dirty, lookup);
    const gone = _qlReplaceWrappers(content, roots, lookup);
    if (gone) {
      _qlRemember(list, lookup, shared, shape, sel, dirty);
      _qlLastDraw = roots;
      return { drawn: roots.map(function (id) { return document.getElementById('wrap-' + id); }), gone: gone };
    }
  }
  content.innerHTML = buildHtmlTree(null, lookup);
  _qlRemember(list, lookup, shared, shape, sel, null);
  _qlLastDraw = null;
  return null;
}

// The wrappers of `parentId`'s children (null: the top level) put in `box` in the design's order: those no
// longer there go, new ones are drawn and put in, the others are moved where they belong. `redraw`: ids
// among them to draw again as well. Returns the nodes drawn.
function _qlPlaceChildren(box, parentId, lookup, redraw, gone) {
  const want = lookup.children(parentId);
  const parent = parentId === null ? null : lookup.get(parentId);
  const wanted = new Set(want.map(function (el) { return el.id; }));
  const have = new Map();
  Array.prototype.slice.call(box.children).forEach(function (node) {
    if (node.id.indexOf('wrap-') !== 0) return;
    const id = node.id.slice(5);
    if (wanted.has(id) && !redraw.has(id) && !have.has(id)) have.set(id, node);
    else {
      _qlUnpaintTurned([node]);
      gone.push(node);
      node.remove();
    }
  });
  const drawn = [];
  const template = document.createElement('template');
  let next = box.firstElementChild;
  want.forEach(function (el) {
    let node = have.get(el.id);
    if (!node) {
      template.innerHTML = _renderElementWrapper(el, parent, lookup);
      node = template.content.firstElementChild;
      if (!node) return;
      drawn.push(node);
    }
    if (node === next) next = next.nextElementSibling;
    else box.insertBefore(node, next);
  });
  return drawn;
}

// The box in which `parentId`'s wrapper holds its children's wrappers, when its renderer draws them there one
// after another and nothing else of its drawing depends on them, and it has some before and after the change
// (the box holds nothing but their wrappers). Null when the parent must be drawn again with them.
function _qlChildBox(content, parentId, lookup) {
  const parent = lookup.get(parentId);
  const wrapper = parent && _rendererOf(parent.type).plainChildren ? document.getElementById('wrap-' + parentId) : null;
  const want = wrapper && content.contains(wrapper) ? lookup.children(parentId) : [];
  let box = null;
  for (let i = 0; !box && i < want.length; i++) {
    const node = document.getElementById('wrap-' + want[i].id);
    const holder = node && wrapper.contains(node) ? node.parentElement : null;
    if (holder && holder.closest('.element-wrapper') === wrapper) box = holder;
  }
  if (!box) return null;
  for (let i = 0; i < box.children.length; i++) if (box.children[i].id.indexOf('wrap-') !== 0) return null;
  return box;
}

// Whether a field that the drawing of `el`'s descendants reads differs from what was drawn (`kept`).
function _qlReachesChildren(el, kept) {
  for (let i = 0; i < kept.fields.length; i++) {
    if (RENDER_INHERITED_FIELDS.indexOf(kept.fields[i]) !== -1 && !_qlSameValues(el, [kept.fields[i]], [kept.values[i]])) return true;
  }
  return false;
}

function _qlCopyAttributes(from, to) {
  for (let i = to.attributes.length - 1; i >= 0; i--) {
    if (!from.hasAttribute(to.attributes[i].name)) to.removeAttribute(to.attributes[i].name);
  }
  for (let i = 0; i < from.attributes.length; i++) {
    const a = from.attributes[i];
    if (to.getAttribute(a.name) !== a.value) to.setAttribute(a.name, a.value);
  }
}

// Draws `id`'s wrapper again around its children, which stay the nodes they are: the new drawing's nodes on
// the way from the wrapper to the children's box are written onto the old ones, and what stands beside that
// way (the grips, a badge, a style, a header) is put in anew; the old nodes taken out go to `gone`. False, with
// nothing changed, where the children have no box of their own or the two drawings differ in shape.
function _qlRedrawAround(content, id, lookup, gone) {
  const box = _qlChildBox(content, id, lookup);
  const wrapper = box && document.getElementById('wrap-' + id);
  if (!wrapper) return false;
  const el = lookup.get(id);
  const template = document.createElement('template');
  template.innerHTML = _renderElementWrapper(el, lookup.get(el.parentId) || null, lookup, true);
  const fresh = template.content.firstElementChild;
  const mark = fresh && fresh.querySelector('template[data-ql-children]');
  if (!mark || mark.parentNode.childNodes.length !== 1) return false;
  const was = [];
  for (let n = box; n !== wrapper; n = n.parentNode) {
    if (!n || n === content) return false;
    was.unshift(n);
  }
  was.unshift(wrapper);
  const now = [];
  for (let n = mark.parentNode; n !== fresh; n = n.parentNode) now.unshift(n);
  now.unshift(fresh);
  if (was.length !== now.length || was.some(function (n, i) { return n.tagName !== now[i].tagName; })) return false;
  was.forEach(function (old, i) {
    _qlCopyAttributes(now[i], old);
    if (i === was.length - 1) return;
    const oldNext = was[i + 1];
    const newNext = now[i + 1];
    const drop = function (n) {
      if (n.nodeType === 1) gone.push(n);
      old.removeChild(n);
    };
    while (old.firstChild !== oldNext) drop(old.firstChild);
    while (oldNext.nextSibling) drop(oldNext.nextSibling);
    while (now[i].firstChild !== newNext) old.insertBefore(now[i].firstChild, oldNext);
    while (newNext.nextSibling) old.appendChild(newNext.nextSibling);
  });
  return true;
}

// Draws what `note` (a note of the model's changes) names. Returns { drawn: the nodes drawn again, each
// with its subtree (a box drawn around its children, with the children it kept), gone: the nodes taken
// out }, or null when the content was drawn whole or compared as a whole.
function _qlDrawNoted(content, list, note) {
  const state = _qlCanvasState;
  const restructured = note.added.size || note.removed.size || note.moved.size || note.checksAll('canvas');
  const lookup = _qlLookupKept(list, restructured ? null : Array.from(note.records.keys()));
  const sel = Array.isArray(selectedIds) ? selectedIds.slice() : [];
  if (!state || !_qlPatchRenders || lookup.duplicates || _qlTimelinePlaying() || note.canvas) return _qlDrawCanvas(content, list);
  const dirty = new Set();
  let topLevel = false;
  const moves = [];
  // The parents whose children changed (null: the top level).
  const reshaped = new Set();
  [note.added, note.removed, note.moved].forEach(function (set) { set.forEach(function (id) { moves.push(id); }); });
  moves.forEach(function (id) {
    const el = lookup.get(id);
    [state.parentOf.get(id), el ? (el.parentId === undefined ? null : el.parentId) : undefined].forEach(function (p) {
      if (p === undefined) return;
      reshaped.add(p);
      if (p === null) topLevel = true;
    });
  });
  // A parent whose children are drawn in a box of their own gets them put in, taken out or ordered there; one
  // that cannot is drawn again with them. Adding a text to a box of hundreds drew them all.
  const boxes = new Map();
  reshaped.forEach(function (p) {
    if (p === null || !lookup.get(p)) return;
    const box = _qlChildBox(content, p, lookup);
    if (box) boxes.set(p, box);
    else dirty.add(p);
  });
  note.records.forEach(function (fields, id) {
    const el = lookup.get(id);
    const kept = state.records.get(id);
    // A change the page shows already is drawn with the next change that needs it.
    if (note.from.get(id) === 'page') return;
    if (el && (!kept || !_qlSameValues(el, kept.fields, kept.values))) dirty.add(id);
  });
  // Wrappers whose selection or solo look changed.
  const outer = _qlOuterInputs(sel);
  const look = new Set(state.selected.concat(sel));
  const solo = _qlSoloNow();
  [state.solo, solo].forEach(function (set) { if (set) set.forEach(function (id) { look.add(id); }); });
  look.forEach(function (id) {
    const kept = state.records.get(id);
    if (lookup.get(id) && kept && kept.outer !== outer(id)) dirty.add(id);
  });
  _qlTouchedIds.forEach(function (id) { if (lookup.get(id)) dirty.add(id); });
  if (!dirty.size && !topLevel && !boxes.size) {
    _qlCanvasState.selected = sel;
    _qlCanvasState.solo = solo;
    _qlLastDraw = [];
    return { drawn: [], gone: [] };
  }
  state.always.forEach(function (id) { if (lookup.get(id)) dirty.add(id); });
  _qlGripsFollow(dirty, sel, lookup, reshaped);
  // Boxes whose change reaches none of their descendants (a colour, a padding, the selection) are drawn again
  // around their children; the others with them. A click on a box that holds the whole design drew all of it.
  const around = new Set();
  const full = new Set();
  dirty.forEach(function (id) {
    const el = lookup.get(id);
    const kept = state.records.get(id);
    const alone = el && kept && _rendererOf(el.type).plainChildren && !_qlTouchedIds.has(id) && !_qlAlwaysDrawn(el) &&
      !_qlReachesChildren(el, kept);
    (alone ? around : full).add(id);
  });
  // Whether `id` or one of its parents is drawn again anyway, or was drawn just now.
  const within = function (id, set) {
    const seen = new Set();
    for (let at = id; at !== null && at !== undefined && !seen.has(at); at = lookup.get(at) && lookup.get(at).parentId) {
      if (set.has(at)) return true;
      seen.add(at);
    }
    return false;
  };
  const gone = [];
  let drawn = [];
  const placed = new Set();
  const drawnIds = [];
  boxes.forEach(function (box, p) {
    if (within(p, full)) return;
    _qlPlaceChildren(box, p, lookup, new Set(), gone).forEach(function (node) {
      drawn.push(node);
      placed.add(node.id.slice(5));
      drawnIds.push(node.id.slice(5));
    });
  });
  const alone = [];
  around.forEach(function (id) {
    if (within(id, full) || within(id, placed)) return;
    if (!_qlRedrawAround(content, id, lookup, gone)) {
      full.add(id);
      return;
    }
    drawn.push(document.getElementById('wrap-' + id));
    alone.push(id);
  });
  const roots = _qlDirtyRoots(full, lookup).filter(function (id) { return !within(id, placed); });
  const top = new Set();
  const inner = roots.filter(function (id) {
    const el = lookup.get(id);
    if (el.parentId !== null && el.parentId !== undefined) return true;
    top.add(id);
    return false;
  });
  // Draws the wrappers of `ids` again in place; false when they could not be.
  const replace = function (ids) {
    const old = _qlReplaceWrappers(content, ids, lookup);
    if (!old) return false;
    old.forEach(function (n) { gone.push(n); });
    ids.forEach(function (id) { drawn.push(document.getElementById('wrap-' + id)); });
    return true;
  };
  if (inner.length && !replace(inner)) return _qlDrawCanvas(content, list);
  if (topLevel) drawn = drawn.concat(_qlPlaceChildren(content, null, lookup, top, gone));
  else if (top.size && !replace(Array.from(top))) return _qlDrawCanvas(content, list);
  note.removed.forEach(function (id) { if (!lookup.get(id)) { state.records.delete(id); state.always.delete(id); } });
  const shape = topLevel || moves.length ? _qlShapeOf(list) : state.shape;
  inner.concat(Array.from(top)).forEach(function (id) { drawnIds.push(id); });
  if (topLevel) lookup.children(null).forEach(function (el) { if (!state.records.has(el.id)) drawnIds.push(el.id); });
  _qlRemember(list, lookup, state.shared, shape, sel, new Set(drawnIds), alone);
  _qlLastDraw = drawnIds.concat(alone);
  return { drawn: drawn.filter(Boolean), gone: gone };
}

Object.assign(window, { _qlDrawCanvas, _qlDrawNoted, _qlForgetCanvas, _qlTrackedFields, RENDER_EXTRA_FIELDS, RENDER_INHERITED_FIELDS,
  DRAWN_TEXT_KEYS });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  _qlCanvasTouched: { get: () => _qlCanvasTouched, set: (v) => { _qlCanvasTouched = v; }, enumerable: true, configurable: true },
  _qlPatchRenders: { get: () => _qlPatchRenders, set: (v) => { _qlPatchRenders = v; }, enumerable: true, configurable: true },
  _qlCanvasState: { get: () => _qlCanvasState, set: (v) => { _qlCanvasState = v; }, enumerable: true, configurable: true },
  _qlLastDraw: { get: () => _qlLastDraw, set: (v) => { _qlLastDraw = v; }, enumerable: true, configurable: true },
});
})();
