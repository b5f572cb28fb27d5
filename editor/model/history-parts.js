// The flow and timeline parts of an undo step: reading them for a snapshot and putting a snapshot's
// parts back, through the functions and state the flow editor and the timeline own. Every call is
// guarded, so history works before those subsystems are loaded. Undo and redo reach them through the
// model's notes (editor/model/changes.js): the flow graph, which the flow editor holds, is put back in the
// step's own task; the timeline shows the animations given back in the panels' frame.
// Provides: _restoringFlow, _historyFlowModule, _historyRestoreFlowSettings,
//   _historyRestoreTimeline, _historyRestoreFlow, _historyFlowSettings
// Needs: _deepCopy, _qlWatchChanges, _qlWatchNotes
// Calls: _flowApplyGraph, _flowConstsRegistry, _flowEditor, _flowPaintedInPlace,
//   _flowResetContainerIndex, _flowVarsRegistry, _pendingFlowImport,
//   _populateAnimationSelect, _syncTimelineToolbar, _tlSelectedKf, _tlSelectedKfs,
//   _tlSolo, activeAnimationId, animations, applyFlowSettings, flowSettings, _initFlowOnLoad,
//   renderFlowInspector, renderTimelineTracks, stopTimeline, timelineState, updatePlayheadUI
(function () {
// Set while a snapshot's flow graph is imported, so the flow editor's change listeners stay silent.
var _restoringFlow = false;

var _FLOW_GRID_SIZES = [8, 16, 32, 64];

function _historyFlowEditor() {
  return typeof _flowEditor !== 'undefined' && _flowEditor ? _flowEditor : null;
}

function _historyFlowModule() {
  const editor = _historyFlowEditor();
  return editor && editor.module ? editor.module : 'Home';
}

function _historyFlowSettings() {
  const fs = typeof flowSettings !== 'undefined' && flowSettings ? flowSettings : null;
  return fs ? { enabled: !!fs.enabled, size: fs.size } : null;
}

function _historyRestoreFlowSettings(saved) {
  if (!saved || typeof flowSettings === 'undefined' || !flowSettings) return;
  flowSettings.enabled = !!saved.enabled;
  flowSettings.size = _FLOW_GRID_SIZES.indexOf(saved.size) !== -1 ? saved.size : 32;
  applyFlowSettings();
}

// Registries are replaced in place, so holders of the list (var, let or const) all see the result.
function _historySetRegistry(name, entries) {
  const list = (entries || []).map(function (v) {
    return { name: v && v.name || '', type: v && v.type || 'string', value: v && v.value != null ? v.value : '' };
  });
  const current = name === '_flowVarsRegistry'
    ? (typeof _flowVarsRegistry !== 'undefined' ? _flowVarsRegistry : undefined)
    : (typeof _flowConstsRegistry !== 'undefined' ? _flowConstsRegistry : undefined);
  if (Array.isArray(current)) current.splice.apply(current, [0, current.length].concat(list));
  else window[name] = list;
}

function _historyRegistryText() {
  return JSON.stringify([typeof _flowVarsRegistry !== 'undefined' ? _flowVarsRegistry : null,
    typeof _flowConstsRegistry !== 'undefined' ? _flowConstsRegistry : null]);
}

function _historyModulesHaveNodes(editor) {
  const modules = editor && editor.drawflow && editor.drawflow.drawflow || {};
  return Object.keys(modules).some(function (m) {
    return modules[m] && modules[m].data && Object.keys(modules[m].data).length > 0;
  });
}

// The timeline after an undo step gave back the animations (window.animations): playback stops, and the
// selections of the replaced animations go.
function _historyRestoreTimeline() {
  stopTimeline();
  if (typeof timelineState !== 'undefined' && timelineState) {
    timelineState.playing = false;
    timelineState.t = 0;
  }
  // Transient timeline selections refer to the replaced animations; they are emptied in place.
  if (typeof _tlSolo !== 'undefined' && _tlSolo && typeof _tlSolo === 'object') {
    Object.keys(_tlSolo).forEach(function (k) { delete _tlSolo[k]; });
  }
  if (typeof _tlSelectedKfs !== 'undefined' && Array.isArray(_tlSelectedKfs)) _tlSelectedKfs.length = 0;
  if (Array.isArray(window._tlSelectedTracks)) window._tlSelectedTracks.length = 0;
  window._tlSelectedKf = null;
  _populateAnimationSelect();
  _syncTimelineToolbar();
  renderTimelineTracks();
  updatePlayheadUI();
}

// Without a flow editor the snapshot's graph waits for one, as an opened project's graph does.
function _historyRestorePendingFlow(flow) {
  let graph = null;
  if (flow) {
    graph = _deepCopy(flow);
    delete graph.variables;
    delete graph.constants;
  }
  _pendingFlowImport = graph;
  _historySetRegistry('_flowVarsRegistry', flow ? flow.variables : []);
  _historySetRegistry('_flowConstsRegistry', flow ? flow.constants : []);
}

// `changed`: module -> ids of the nodes that differ from the shown graph's (editor/model/history.js).
function _historyRestoreFlow(flow, module, changed) {
  if (flow) {
    if (!_historyFlowEditor()) {
      try { _initFlowOnLoad(); } catch (e) { /* the graph waits for a later import */ }
    }
    const editor = _historyFlowEditor();
    if (!editor) {
      _historyRestorePendingFlow(flow);
      return;
    }
    _restoringFlow = true;
    try {
      // The registries first: the headers drawn again name what is gone by them.
      const names = _historyRegistryText();
      _historySetRegistry('_flowVarsRegistry', flow.variables);
      _historySetRegistry('_flowConstsRegistry', flow.constants);
      // A snapshot is loaded as a file is: repaired, with group headers rebuilt from their data and every
      // other node drawn from its type, never from markup it carries; only what the step changed is drawn.
      _flowApplyGraph(flow, module, names !== _historyRegistryText(), changed);
      if (!editor.node_selected) renderFlowInspector(null);
    } catch (e) {
      console.error('[flow-undo] import failed:', e);
    } finally {
      _restoringFlow = false;
    }
    return;
  }
  const editor = _historyFlowEditor();
  if (!editor) {
    _historyRestorePendingFlow(null);
    return;
  }
  _historySetRegistry('_flowVarsRegistry', []);
  _historySetRegistry('_flowConstsRegistry', []);
  if (_historyModulesHaveNodes(editor)) {
    _restoringFlow = true;
    try {
      editor.clear();
    } catch (e) {
      console.error('[flow-undo] clear failed:', e);
    } finally {
      _restoringFlow = false;
    }
  }
  _flowResetContainerIndex();
}

_qlWatchNotes(function (kind, step) {
  if (kind !== 'flow' || !step) return;
  _historyRestoreFlowSettings(step.settings);
  if ('flow' in step) {
    _historyRestoreFlow(step.flow, step.module, step.changed);
    if (_historyFlowEditor()) _flowPaintedInPlace();
  }
});

_qlWatchChanges('timeline-restore', function (note) {
  if (note.animationsReplaced) _historyRestoreTimeline();
});

Object.assign(window, { _historyFlowModule, _historyRestoreFlowSettings, _historyRestoreTimeline,
  _historyRestoreFlow, _historyFlowSettings });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  _restoringFlow: { get: () => _restoringFlow, set: (v) => { _restoringFlow = v; }, enumerable: true, configurable: true },
});
})();
