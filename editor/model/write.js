// The one way to write the design: a change of an element record, of the canvas settings (themes
// included) or of the animations goes through here and is noted in the same act (editor/model/changes.js),
// so every cache that trusts the notes (the undo history's kept texts, the canvas's drawn fields, the
// tree's rows) holds the truth. `from` says where a record's write is shown already ("inspector": the
// form's own field; "page": the canvas, as a drag or a fitted table); the views then skip drawing it again.
// Linked instances are copies of one component whose records carry the same group id (`linkGroupId`) and,
// node by node, the same `linkNodeId`: the record written is the master, and the other instances' records
// of the same node take its fields, in the write's own act, so the instances never differ, whatever wrote
// them. Each instance keeps its identity in the tree and the document, and its root keeps where it is placed.
// Provides: setElementProp, _qlSetFields, _qlChangeRecord, _qlWrote, _qlUnsetProp, _qlSetCanvas, _qlChangeCanvas,
//   _qlChangeAnimations, syncLinkedInstances, _qlSyncLinkedFrom, LINK_OWN_FIELDS, LINK_ROOT_OWN_FIELDS
// Needs: _childrenIndex, _findElement, _qlNoteAnimations, _qlNoteCanvas, _qlNoteRecords, canvasSettings, elements,
//   selectedIds
(function () {
// Fields an instance never takes from its master: its identity in the tree and the document.
var LINK_OWN_FIELDS = Object.freeze(['id', 'parentId', 'linkNodeId', 'pageMode', 'pageId', 'isTitlebar']);
// Fields an instance's root keeps as well: where the instance is placed. Copying them would put every
// instance on top of the master (a duplicated floating instance would jump back onto its source).
var LINK_ROOT_OWN_FIELDS = Object.freeze(['floating', 'floatTop', 'floatRight', 'floatBottom', 'floatLeft', 'floatZ',
  'floatCenter', 'marginTop', 'marginRight', 'marginBottom', 'marginLeft', 'editorHidden']);

// The instance of `master` (a record of a group) is copied onto its group's other instances. Returns the
// ids of the records that changed; they are noted.
function _qlSyncLinkedFrom(master) {
  const changed = [];
  if (!master || !master.linkGroupId) return changed;
  const group = master.linkGroupId;
  const byId = new Map(elements.map(function (e) { return [e.id, e]; }));
  const index = _childrenIndex();
  const inGroup = function (e) { return !!e && e.linkGroupId === group; };
  let masterRoot = master;
  const seen = new Set([master.id]);
  while (inGroup(byId.get(masterRoot.parentId)) && !seen.has(masterRoot.parentId)) {
    masterRoot = byId.get(masterRoot.parentId);
    seen.add(masterRoot.id);
  }
  const walk = function (root, visit) {
    const done = new Set();
    (function step(node) {
      if (done.has(node.id)) return;
      done.add(node.id);
      visit(node);
      (index.get(node.id) || []).forEach(function (c) { if (inGroup(c)) step(c); });
    })(root);
  };
  // The record written is the source of its node, the instance's first record of every other node: a design
  // saved with a copy of a record inside its own instance has two of one node, and the copy must not undo
  // the edit nor stand in for the record the other instances follow.
  const nodes = new Map(master.linkNodeId ? [[master.linkNodeId, master]] : []);
  walk(masterRoot, function (n) { if (n.linkNodeId && !nodes.has(n.linkNodeId)) nodes.set(n.linkNodeId, n); });
  const masterIds = new Set();
  nodes.forEach(function (n) { masterIds.add(n.id); });
  elements.forEach(function (peer) {
    if (!inGroup(peer) || !peer.linkNodeId || masterIds.has(peer.id) || inGroup(byId.get(peer.parentId))) return;
    walk(peer, function (node) {
      const src = nodes.get(node.linkNodeId);
      if (!src || src === node) return;
      const isRoot = node === peer;
      let differs = false;
      Object.keys(src).forEach(function (k) {
        if (LINK_OWN_FIELDS.indexOf(k) !== -1) return;
        if (isRoot && LINK_ROOT_OWN_FIELDS.indexOf(k) !== -1) return;
        const v = src[k];
        if (v !== null && typeof v === 'object') {
          const text = JSON.stringify(v);
          if (text === JSON.stringify(node[k])) return;
          node[k] = JSON.parse(text);
        } else if (node[k] === v) {
          return;
        } else {
          node[k] = v;
        }
        differs = true;
      });
      if (differs) changed.push(node.id);
    });
  });
  if (changed.length) _qlNoteRecords(changed);
  return changed;
}

// The selected instance is copied onto the others (a design whose instances came apart, as an older
// document's may have).
function syncLinkedInstances() {
  return selectedIds && selectedIds.length ? _qlSyncLinkedFrom(_findElement(selectedIds[0])) : [];
}

// ---- the write path ----

function _wrote(el, fields, from) {
  _qlNoteRecords(el.id, fields, from);
  if (el.linkGroupId) _qlSyncLinkedFrom(el);
}

// One field of one record.
function setElementProp(el, prop, value, from) {
  if (!el) return;
  el[prop] = value;
  _wrote(el, [prop], from);
}

// Several fields of one record: {field: value}.
function _qlSetFields(el, fields, from) {
  if (!el) return;
  const names = Object.keys(fields);
  names.forEach(function (k) { el[k] = fields[k]; });
  _wrote(el, names, from);
}

// A change made inside the record by `change(el)` (an object or list held in a field, changed in place),
// to the fields named (a name or a list; null: any field). Returns what `change` returned.
function _qlChangeRecord(el, fields, change, from) {
  if (!el) return undefined;
  const result = change(el);
  _wrote(el, fields, from);
  return result;
}

// A record the caller has just changed in place, in the same act (several changes made by one command, an
// object held in a field): `fields` as for _qlChangeRecord.
function _qlWrote(el, fields, from) {
  if (el) _wrote(el, fields, from);
}

function _qlUnsetProp(el, prop, from) {
  if (!el || !(prop in el)) return;
  delete el[prop];
  _wrote(el, [prop], from);
}

// One canvas setting.
function _qlSetCanvas(prop, value) {
  canvasSettings[prop] = value;
  _qlNoteCanvas();
}

// A change of the canvas settings (themes included) made by `change(canvasSettings)`.
function _qlChangeCanvas(change) {
  const result = change(canvasSettings);
  _qlNoteCanvas();
  return result;
}

// A change of the animations (window.animations, window.activeAnimationId) made by `change()`.
function _qlChangeAnimations(change) {
  const result = change();
  _qlNoteAnimations(false);
  return result;
}

Object.assign(window, { _qlSetFields, _qlChangeRecord, _qlWrote, _qlUnsetProp, _qlSetCanvas, _qlChangeCanvas, _qlChangeAnimations,
  _qlSyncLinkedFrom, LINK_OWN_FIELDS, LINK_ROOT_OWN_FIELDS });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  setElementProp: { get: () => setElementProp, set: (v) => { setElementProp = v; }, enumerable: true, configurable: true },
  syncLinkedInstances: { get: () => syncLinkedInstances, set: (v) => { syncLinkedInstances = v; }, enumerable: true, configurable: true },
});
})();
