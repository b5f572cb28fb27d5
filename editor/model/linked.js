// Linked instances: copies of one component whose records carry the same group id (`linkGroupId`) and,
// node by node, the same `linkNodeId`. A record of an instance that is written is the master: the other
// instances' records of the same node take its fields, in the write's own act (editor/model/write.js), so
// the instances never differ, whatever wrote them. Each instance keeps its identity in the tree and the
// document, and its root keeps where it is placed.
// Provides: syncLinkedInstances, _qlSyncLinkedFrom, LINK_OWN_FIELDS, LINK_ROOT_OWN_FIELDS
// Needs: _childrenIndex, _findElement, _qlNoteRecords, elements, selectedIds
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
  const nodes = new Map();
  walk(masterRoot, function (n) { if (n.linkNodeId) nodes.set(n.linkNodeId, n); });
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

Object.assign(window, { _qlSyncLinkedFrom, LINK_OWN_FIELDS, LINK_ROOT_OWN_FIELDS });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  syncLinkedInstances: { get: () => syncLinkedInstances, set: (v) => { syncLinkedInstances = v; }, enumerable: true, configurable: true },
});
})();
