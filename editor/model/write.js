// The one way to write the design: a change of an element record, of the canvas settings (themes
// included) or of the animations goes through here and is noted in the same act (editor/model/changes.js),
// so every cache that trusts the notes (the undo history's kept texts, the canvas's drawn fields, the
// tree's rows) holds the truth. `from` says where a record's write is shown already ("inspector": the
// form's own field; "page": the canvas, as a drag or a fitted table); the views then skip drawing it again.
// A record of a linked instance passes what it was given to the other instances of its group
// (editor/model/linked.js), in the same act.
// Provides: setElementProp, _qlSetFields, _qlChangeRecord, _qlWrote, _qlUnsetProp, _qlSetCanvas, _qlChangeCanvas,
//   _qlChangeAnimations
// Needs: _qlNoteAnimations, _qlNoteCanvas, _qlNoteRecords, _qlSyncLinkedFrom, canvasSettings
(function () {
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

Object.assign(window, { _qlSetFields, _qlChangeRecord, _qlWrote, _qlUnsetProp, _qlSetCanvas, _qlChangeCanvas, _qlChangeAnimations });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  setElementProp: { get: () => setElementProp, set: (v) => { setElementProp = v; }, enumerable: true, configurable: true },
});
})();
