// The flow script's run state and its small shared helpers. Like every file of runtime/, this one holds
// a piece of the flow script as the body of a function that the editor never calls: the compiler takes
// the body's text (_qlFunctionBody) and writes it into the flow script as a function of its own, called
// with the one runtime object `rt`. A piece's own names stay its own; what it shares it adds to `rt`,
// and it reaches the other pieces only there (its header lists both; tests/flow/runtime-object.test.mjs
// checks that every member used is added). The graph, the variables and the constants (rt._flowGraph,
// rt._flowVars, rt._flowConsts), the table of UI procedure nodes (rt._FLOW_UI_NODES) and the element
// resolvers (rt._resolveEl, rt._resolveWrap) are what the compiler adds ahead of this piece.
//
// Passes: the outputs nodes produced (_runOutputs) belong to one pass: a run start, a timer tick, an
// asynchronous completion or one round of a loop. Data nodes are read again in every pass.
// Asynchronous nodes keep a state of their own, keyed by node id, with a generation: only the latest
// request of a node continues, and no other flow's start drops it.
// Provides: _QL_FLOW_RT_STATE
// Creates: __QUORLIN_FLOW_DBG, __QUORLIN_FLOW_DBG_MAX, _flowReportError, _speechVoicesWarmed
// Adds to rt: _flowMap, _flowReport, _flowTypeIs, _flowNames, _flowConnections, _rtPortIndex, _rtModuleData,
//   _flowIsFlowName, _rtText, _dbgPush, _flowMsg, _flowLater, _flowHomeModule, _flowValueText, _flowNum,
//   _flowInt, _flowFireTimer, _flowAsyncBegin, _flowNewPass, _flowAsyncReentry, _flowShortName, _flowTimers,
//   _runOutputs, _flowIterationCount, _FLOW_MAX_ITERATIONS, _flowPassId, _flowPassSeq, _wsSockets,
//   _wsMessageListeners, _wsCloseListeners, _wsErrorListeners, _flowBindings, _flowWildcards, _flowInitNodes,
//   _flowFrameNodes, _flowCustomNodes, _flowSignalNodes, _flowSignalInFlight, _flowCustomInFlight,
//   _flowAnimNodes, _flowConsoleNodes, _flowGateLatches, _flowOverlapState, _flowLoopState, _flowSubOutputs,
//   _flowSubFlowCache, _flowFunctionCache, _flowSubFlowRunner, _flowSubFlowData
// Uses from rt: _flowAbandon, _flowGraph, _flowIsStackOverflow, _flowNestStart, executeFlowNode

var _QL_FLOW_RT_STATE = function (rt) {
  rt._flowMap = _flowMap;
  rt._flowReport = _flowReport;
  rt._flowTypeIs = _flowTypeIs;
  rt._flowNames = _flowNames;
  rt._flowConnections = _flowConnections;
  rt._rtPortIndex = _rtPortIndex;
  rt._rtModuleData = _rtModuleData;
  rt._flowIsFlowName = _flowIsFlowName;
  rt._rtText = _rtText;
  rt._dbgPush = _dbgPush;
  rt._flowMsg = _flowMsg;
  rt._flowLater = _flowLater;
  rt._flowHomeModule = _flowHomeModule;
  rt._flowValueText = _flowValueText;
  rt._flowNum = _flowNum;
  rt._flowInt = _flowInt;
  rt._flowFireTimer = _flowFireTimer;
  rt._flowAsyncBegin = _flowAsyncBegin;
  rt._flowNewPass = _flowNewPass;
  rt._flowAsyncReentry = _flowAsyncReentry;
  rt._flowShortName = _flowShortName;

  // name -> {id, type: 'interval' | 'timeout' | 'timedloop', nodeId, sourceName, ms, module}
  rt._flowTimers = _flowMap();
  // node id -> {generation, completed, outputs, branch, module, pass}
  var _flowAsyncState = {};
  // node id -> the outputs the node produced in the current pass
  rt._runOutputs = {};
  // Nesting depth of walks (walks started from inside a walk: loops, sub-flows, page events a node
  // raises); the guard abandons a walk nested deeper than the limit.
  rt._flowIterationCount = 0;
  rt._FLOW_MAX_ITERATIONS = 1000;
  // The current pass; every new pass takes a number never used before.
  rt._flowPassId = 0;
  rt._flowPassSeq = 0;
  // WebSocket clients: URL -> socket; the node registries of their events are built at binding.
  rt._wsSockets = _flowMap();
  rt._wsMessageListeners = _flowMap();
  rt._wsCloseListeners = _flowMap();
  rt._wsErrorListeners = _flowMap();

  // Speech voices load late in some engines: ask once so they are there when a flow speaks.
  try {
    if (window.speechSynthesis && window.speechSynthesis.getVoices().length === 0) {
      window.speechSynthesis.onvoiceschanged = function () { window._speechVoicesWarmed = true; };
    }
  } catch (e) { /* no speech in this page */ }

  // Shared helpers.

  // A map keyed by names the user gives (variables, timers, events, element ids, addresses): without a
  // prototype, so "constructor" or "__proto__" is a name like any other.
  function _flowMap() {
    return Object.create(null);
  }

  function _rtText(value) {
    return value === undefined || value === null ? '' : String(value);
  }

  // A value shown or sent as text: objects and arrays (a parsed answer on a cable) as JSON.
  function _flowValueText(value) {
    if (value !== null && typeof value === 'object') {
      try { return JSON.stringify(value); } catch (e) { return String(value); }
    }
    return _rtText(value);
  }

  // A number, or `fallback` for empty texts, null and what does not read as a number.
  function _flowNum(value, fallback) {
    if (value === null || value === undefined || (typeof value === 'string' && value.trim() === '')) return fallback;
    var n = Number(value);
    return isFinite(n) ? n : fallback;
  }

  function _flowInt(value, fallback) {
    var n = parseInt(value, 10);
    return isFinite(n) ? n : fallback;
  }

  function _flowMsg(error) {
    if (error && error.message) return String(error.message);
    return _rtText(error);
  }

  // Errors go to the page's error sink; a script stack that ran out inside nested walks abandons them
  // instead (told once, when the outermost ends).
  function _flowReport(error) {
    if (rt._flowIterationCount > 1 && rt._flowIsStackOverflow(error)) {
      rt._flowAbandon('stack', rt._flowNestStart);
      return;
    }
    try {
      if (typeof window._flowReportError === 'function') window._flowReportError(error);
    } catch (e) { /* the sink itself failed: nothing left to tell */ }
  }

  // Later tasks. What a flow does after the current task (the receivers of a flow signal, the nodes after
  // a completion, the console-log nodes told of a line) runs in a task of its own, so the page's timers,
  // input and painting come in between whatever the graph. The tasks come from a message channel where
  // the page has one: zero timeouts that set each other are clamped, and pages the system deems hidden
  // run them about once a second. Every such run knows how long the chain of later tasks that led to it
  // is: a chain longer than the guard is a cycle and stops with the flow's error notice. The length
  // holds for the task and the promise callbacks it leaves behind (a completion that came at once), and
  // goes back to 0 in a task after it, before the page's own events come in.
  var _flowChainDepth = 0;
  var _flowChainOwner = null;
  var _flowLaterQueue = [];
  var _flowLaterPost = null;
  var _flowChainStopping = false;

  function _flowLaterStep() {
    var item = _flowLaterQueue.shift();
    if (!item) return;
    if (item.reset) {
      if (_flowChainOwner === item.owner) _flowChainDepth = 0;
      return;
    }
    var owner = {};
    _flowChainOwner = owner;
    _flowChainDepth = item.depth;
    try {
      item.fn();
    } catch (e) {
      _flowReport(e);
    }
    _flowLaterQueue.push({ reset: true, owner: owner });
    _flowLaterPost();
  }

  function _flowLaterPoster() {
    if (typeof window.MessageChannel === 'function') {
      var channel = new window.MessageChannel();
      channel.port1.onmessage = _flowLaterStep;
      return function () { channel.port2.postMessage(0); };
    }
    return function () { setTimeout(_flowLaterStep, 0); };
  }

  // Runs `fn` in a later task; false (and the flow's error notice, once) when the chain it would
  // continue is already as long as the guard allows. `label` names where the chain is for the debug
  // buffer.
  function _flowLater(fn, label) {
    if (_flowChainStopping) return false;
    var depth = _flowChainDepth + 1;
    if (depth > rt._FLOW_MAX_ITERATIONS) {
      _flowChainStopping = true;
      try {
        _dbgPush('[cycle] flow abandoned after ' + rt._FLOW_MAX_ITERATIONS + ' runs that started each other (at ' + _rtText(label) + ')');
        _flowReport(new Error('Flow cycle guard: abandoned after ' + rt._FLOW_MAX_ITERATIONS + ' runs that started each other'));
      } finally {
        _flowChainStopping = false;
      }
      return false;
    }
    if (!_flowLaterPost) _flowLaterPost = _flowLaterPoster();
    _flowLaterQueue.push({ fn: fn, depth: depth });
    _flowLaterPost();
    return true;
  }

  // "Action_UI_SetText" -> "SetText": the type without its leading "Word_" segments.
  function _flowShortName(type) {
    return _rtText(type).replace(/^([A-Za-z]+_)+/, '');
  }

  function _flowIsFlowName(name) {
    return typeof name === 'string' && name.indexOf('flow_') === 0;
  }

  // "input_3" -> 3, "output_2" -> 2; 0 for anything else.
  function _rtPortIndex(portClass) {
    var m = /^(?:input|output)_([1-9]\d*)$/.exec(_rtText(portClass));
    return m ? Number(m[1]) : 0;
  }

  function _flowNames(node, outputs) {
    var d = node && node.data ? node.data : {};
    var list = outputs ? d._outputNames : d._inputNames;
    return Array.isArray(list) ? list : [];
  }

  function _flowConnections(node, side, portClass) {
    var ports = node && node[side];
    var port = ports && ports[portClass];
    return port && Array.isArray(port.connections) ? port.connections : [];
  }

  function _flowTypeIs(node, prefix) {
    return Boolean(node) && typeof node.name === 'string' && node.name.indexOf(prefix) === 0;
  }

  // The module the main walk uses: the one "Home" names, else "Home".
  function _flowHomeModule() {
    var home = rt._flowGraph && rt._flowGraph.drawflow && rt._flowGraph.drawflow.Home;
    return home && typeof home.module === 'string' && home.module ? home.module : 'Home';
  }

  function _rtModuleData(module) {
    var modules = rt._flowGraph && rt._flowGraph.drawflow ? rt._flowGraph.drawflow : {};
    var m = modules[module || _flowHomeModule()];
    if (m && m.data) return m.data;
    return modules.Home && modules.Home.data ? modules.Home.data : {};
  }

  // A new pass: the outputs of the one before are gone, so data nodes read the page again.
  function _flowNewPass() {
    rt._runOutputs = {};
    rt._flowPassId = ++rt._flowPassSeq;
  }

  // Timer ticks: the walks start at what the timer's second output ("timer_flow_out") leads to, in
  // the module the timer lives in, never at the timer itself.
  function _flowFireTimer(nodeId, module) {
    _flowNewPass();
    var node = _rtModuleData(module)[nodeId];
    if (!node) return;
    _flowConnections(node, 'outputs', 'output_2').forEach(function (c) {
      if (String(c.node) === String(nodeId)) return;
      try {
        rt.executeFlowNode(c.node, { _isTick: true, _tickSource: String(nodeId), outputs: {}, triggerInput: c.output,
          _module: module || undefined }, module);
      } catch (e) {
        _flowReport(e);
      }
    });
  }

  // An asynchronous node finished: its outputs are the pass's, and the walk goes on from the output
  // port named by `branch`, in the node's own module.
  function _flowFireAsync(nodeId, branch, outputs) {
    var id = String(nodeId);
    var state = _flowAsyncState[id];
    var module = state && state.module ? state.module : undefined;
    var result = outputs || {};
    _flowNewPass();
    rt._runOutputs[id] = result;
    if (state) {
      state.completed = true;
      state.outputs = result;
      state.branch = branch;
      state.pass = rt._flowPassId;
    }
    var node = _rtModuleData(module)[id];
    if (!node) return;
    var at = _flowNames(node, true).indexOf(branch);
    if (at === -1) return;
    _flowConnections(node, 'outputs', 'output_' + (at + 1)).forEach(function (c) {
      if (String(c.node) === id) return;
      try {
        var values = {};
        for (var k in result) values[k] = result[k];
        rt.executeFlowNode(c.node, { _isAsyncCallback: true, _asyncSource: id, outputs: values, branch: branch,
          triggerInput: c.output, _module: module }, module);
      } catch (e) {
        _flowReport(e);
      }
    });
  }

  // Starts a node's asynchronous work: raises its generation and returns the completion, which
  // continues the flow only while this is still the node's latest request (once).
  function _flowAsyncBegin(node, ctx) {
    var id = String(node.id);
    var state = _flowAsyncState[id] || (_flowAsyncState[id] = { generation: 0 });
    state.generation++;
    state.completed = false;
    state.outputs = null;
    state.branch = null;
    state.module = ctx && ctx._module ? ctx._module : null;
    state.pending = false;
    var generation = state.generation;
    var current = function () {
      var now = _flowAsyncState[id];
      return now && now.generation === generation && !now.completed ? now : null;
    };
    // The flow goes on in a task of its own, even when the work ended at once (a failed request): a node
    // whose error leads back to itself then repeats between the page's own tasks, within the guard.
    return function (branch, outputs) {
      var now = current();
      if (!now || now.pending) return false;
      now.pending = true;
      return _flowLater(function () {
        if (current() !== now) return;
        now.pending = false;
        _flowFireAsync(id, branch, outputs);
      }, id);
    };
  }

  // An asynchronous node reached again in the pass its completion started (a cable that leads back to
  // it) gives what it produced and stops there instead of asking again.
  function _flowAsyncReentry(node) {
    var state = _flowAsyncState[String(node.id)];
    if (state && state.completed && state.pass === rt._flowPassId) return { outputs: state.outputs || {}, branch: null };
    return null;
  }

  // Event registries (filled by bindEventListeners).
  rt._flowBindings = _flowMap();
  rt._flowWildcards = _flowMap();
  rt._flowInitNodes = [];
  rt._flowFrameNodes = [];
  rt._flowCustomNodes = _flowMap();
  rt._flowSignalNodes = _flowMap();
  rt._flowSignalInFlight = _flowMap();
  rt._flowCustomInFlight = _flowMap();
  rt._flowAnimNodes = {};
  rt._flowConsoleNodes = _flowMap();
  // Per-node state kept between runs.
  rt._flowGateLatches = {};
  rt._flowOverlapState = {};
  rt._flowLoopState = {};
  rt._flowSubOutputs = {};
  rt._flowSubFlowCache = {};
  rt._flowFunctionCache = {};
  // The sub-flow runner, and the on-demand reader of a sub-flow's data exits, when the script carries them.
  rt._flowSubFlowRunner = null;
  rt._flowSubFlowData = null;

  // The debug buffer: the last lines of what the flow did, for the debug overlay.
  if (!Array.isArray(window.__QUORLIN_FLOW_DBG)) window.__QUORLIN_FLOW_DBG = [];
  window.__QUORLIN_FLOW_DBG_MAX = 500;

  function _dbgPush(text) {
    var buffer = window.__QUORLIN_FLOW_DBG;
    if (!Array.isArray(buffer)) return;
    buffer.push(String(text));
    var max = Number(window.__QUORLIN_FLOW_DBG_MAX) > 0 ? Number(window.__QUORLIN_FLOW_DBG_MAX) : 500;
    if (buffer.length > max) buffer.splice(0, buffer.length - max);
  }

  if (typeof window._flowReportError !== 'function') {
    window._flowReportError = function (error) {
      var message = _flowMsg(error);
      _dbgPush('[error] ' + message);
      if (window.console && console.error) console.error('[flow] ' + message);
    };
  }
};
