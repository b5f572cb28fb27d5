// A piece of the flow script (see runtime/state.js): the nodes that steer the walk: the flow gate,
// branches and switches, script-code nodes, loops and the ports of sub-flows.
//
// Loops fire their own outputs: each round walks what "body" leads to, as a pass of its own (a sub-flow
// in the body runs every round), then what "flow_out" leads to; the node itself ends its branch. A loop
// asked for while its rounds run (a body node reading its output) gives the current round.
// Provides: _QL_FLOW_RT_CONTROL_NODES
// Adds to rt: nothing
// Uses from rt: _flowAbandoned, _flowConnections, _flowFunctionCache, _flowGateLatches, _flowInt,
//   _flowIsFlowName, _flowLoopState, _flowNames, _flowNewPass, _flowNodeHandlers, _flowPassId, _flowPassSeq,
//   _flowReport, _flowSubFlowRunner, _flowSubOutputs, _flowTimers, _flowValueText, _rtText, _runOutputs,
//   executeFlowNode, flowResolveValue

var _QL_FLOW_RT_CONTROL_NODES = function (rt) {
  var _FLOW_LOOP_MAX = 1000;

  // The flow gate keeps a latch per input between runs; reached through an input, it sets that latch
  // and opens when its rule holds ("or": any latch, "and": every wired input), then re-arms.
  rt._flowNodeHandlers.Flow_Gate = function (node, ctx, io) {
    var id = String(node.id);
    var latches = rt._flowGateLatches[id] || (rt._flowGateLatches[id] = {});
    if (ctx.triggerInput) latches[ctx.triggerInput] = true;
    var ports = Object.keys(node.inputs || {}).filter(function (p) { return rt._flowConnections(node, 'inputs', p).length > 0; });
    var op = rt._rtText(io.data.op).trim().toLowerCase() || 'or';
    var open = op === 'and' ? ports.length > 0 && ports.every(function (p) { return latches[p]; })
      : Object.keys(latches).some(function (p) { return latches[p]; });
    if (!open) return { outputs: {}, branch: null };
    rt._flowGateLatches[id] = {};
    return { outputs: {}, branch: 'flow_out' };
  };

  function _flowCondition(value) {
    if (value === true || value === false) return value;
    if (typeof value === 'number') return value !== 0 && !isNaN(value);
    if (typeof value === 'string') return value === '1' ? true : value === '0' ? false : value !== '' && value !== 'false';
    return Boolean(value);
  }

  rt._flowNodeHandlers.Control_Branch = function (node, ctx, io) {
    return { outputs: {}, branch: _flowCondition(io.get('Condition')) ? 'flow_true' : 'flow_false' };
  };

  rt._flowNodeHandlers.Control_Switch = function (node, ctx, io) {
    var names = rt._flowNames(node, true);
    var key = rt._flowValueText(io.get('value'));
    var match = names.slice(1).filter(function (name) { return name === key; })[0];
    return { outputs: {}, branch: match !== undefined ? match : names[0] || 'flow_out' };
  };

  // Script-code nodes: the code runs as a function of the node's value inputs.
  function _flowCoerce(value, type) {
    if (type === 'number') {
      var n = typeof value === 'string' && value.trim() === '' ? NaN : Number(value);
      return value !== null && value !== undefined && isFinite(n) ? n : value;
    }
    if (type === 'string') return rt._flowValueText(value);
    if (type === 'boolean') {
      if (typeof value === 'boolean') return value;
      if (typeof value === 'number') return value !== 0;
      if (typeof value === 'string') return !(value === '0' || value === 'false' || value === '');
      return value !== null && value !== undefined;
    }
    return value;
  }

  rt._flowNodeHandlers.FunctionJS = function (node, ctx, io) {
    var id = String(node.id);
    var names = rt._flowNames(node, false);
    var types = Array.isArray(io.data._inputTypes) ? io.data._inputTypes : [];
    var params = [];
    var args = [];
    var inputs = io.inputs();
    names.forEach(function (name, i) {
      if (typeof name !== 'string' || name === 'flow_in' || name === 'flow_out') return;
      params.push(name);
      args.push(_flowCoerce(inputs[name], types[i]));
    });
    var outNames = rt._flowNames(node, true).filter(function (name) { return name !== 'flow_out'; });
    var out = io.out;
    try {
      var code = rt._rtText(io.data.code);
      var cached = rt._flowFunctionCache[id];
      if (!cached || cached.code !== code || cached.params !== params.join(',')) {
        cached = rt._flowFunctionCache[id] = { code: code, params: params.join(','), fn: Function.apply(null, params.concat([code])) };
      }
      var result = cached.fn.apply(window, args);
      if (result !== null && typeof result === 'object' && !Array.isArray(result)) {
        outNames.forEach(function (name) { if (Object.prototype.hasOwnProperty.call(result, name)) out[name] = result[name]; });
      } else if (outNames.length) {
        out[outNames[0]] = result;
      }
    } catch (e) {
      rt._flowReport(e);
    }
    return { outputs: out, branch: 'flow_out' };
  };

  // Walks what output `portName` of a loop leads to, each with the run's values plus `values` (a plain
  // loop: a walk nested in a loop body costs few script frames).
  function _flowLoopWalks(node, portName, ctx, values, extra) {
    var at = rt._flowNames(node, true).indexOf(portName);
    if (at === -1) return;
    var conns = rt._flowConnections(node, 'outputs', 'output_' + (at + 1));
    var k;
    for (var i = 0; i < conns.length; i++) {
      if (String(conns[i].node) === String(node.id)) continue;
      var next = {};
      for (k in ctx) next[k] = ctx[k];
      for (k in extra || {}) next[k] = extra[k];
      next.outputs = {};
      for (k in ctx.outputs || {}) next.outputs[k] = ctx.outputs[k];
      for (k in values) next.outputs[k] = values[k];
      next.triggerInput = conns[i].output;
      rt.executeFlowNode(conns[i].node, next, ctx._module);
    }
  }

  // Loop items: an array, a JSON array text, a text split at "|", else the text alone ("" gives none).
  function _flowLoopItems(value) {
    var list;
    if (Array.isArray(value)) list = value;
    else {
      var text = rt._rtText(value);
      try {
        var parsed = JSON.parse(text);
        if (Array.isArray(parsed)) list = parsed;
      } catch (e) { /* not JSON */ }
      if (!list) list = text === '' ? [] : text.indexOf('|') !== -1 ? text.split('|') : [text];
    }
    return list.slice(0, _FLOW_LOOP_MAX).map(function (item) { return rt._flowValueText(item); });
  }

  function _flowLoopRunning(node) {
    var state = rt._flowLoopState[String(node.id)];
    return state && state.running ? state : null;
  }

  rt._flowNodeHandlers.Control_ForLoop = function (node, ctx, io) {
    var running = _flowLoopRunning(node);
    if (running) return { outputs: { iteration: running.current }, branch: null };
    var id = String(node.id);
    var count = rt._flowInt(io.get('count'), 0);
    count = Math.min(_FLOW_LOOP_MAX, Math.max(0, count));
    var state = rt._flowLoopState[id] = { running: true, current: 0 };
    try {
      for (var i = 1; i <= count && !rt._flowAbandoned; i++) {
        state.current = i;
        rt._flowPassId = ++rt._flowPassSeq;
        rt._runOutputs[id] = { iteration: i };
        _flowLoopWalks(node, 'body', ctx, { iteration: i });
      }
    } finally {
      state.running = false;
    }
    rt._runOutputs[id] = { iteration: count };
    _flowLoopWalks(node, 'flow_out', ctx, { iteration: count });
    return { outputs: { iteration: count }, branch: null };
  };

  rt._flowNodeHandlers.Control_ForEach = function (node, ctx, io) {
    var running = _flowLoopRunning(node);
    if (running) return { outputs: { item: running.item, index: running.current }, branch: null };
    var id = String(node.id);
    var items = _flowLoopItems(io.get('items'));
    var state = rt._flowLoopState[id] = { running: true, current: 0, item: '' };
    try {
      for (var i = 0; i < items.length && !rt._flowAbandoned; i++) {
        state.current = i + 1;
        state.item = items[i];
        rt._flowPassId = ++rt._flowPassSeq;
        rt._runOutputs[id] = { item: items[i], index: i + 1 };
        _flowLoopWalks(node, 'body', ctx, { item: items[i], index: i + 1 });
      }
    } finally {
      state.running = false;
    }
    rt._runOutputs[id] = { item: '', index: items.length };
    _flowLoopWalks(node, 'flow_out', ctx, { item: '', index: items.length });
    return { outputs: { item: '', index: items.length }, branch: null };
  };

  // A loop whose rounds run one per delay on the page's timers; starting it again restarts it. With a
  // name it is a timer of that name, which Action_ClearTimer stops.
  rt._flowNodeHandlers.Control_TimedLoop = function (node, ctx, io) {
    var id = String(node.id);
    var old = rt._flowLoopState[id];
    if (old && old.timed) {
      old.cancelled = true;
      clearTimeout(old.timer);
      if (old.name && rt._flowTimers[old.name] && rt._flowTimers[old.name].nodeId === id) delete rt._flowTimers[old.name];
    }
    var items = _flowLoopItems(io.get('items'));
    var firstMs = rt._flowInt(io.pick('ms'), NaN);
    if (!(firstMs >= 1)) firstMs = 500;
    var name = rt._rtText(io.pick('name')).trim();
    var stored = {};
    for (var k in ctx) stored[k] = ctx[k];
    var state = rt._flowLoopState[id] = { timed: true, items: items, index: 0, ctx: stored, name: name, cancelled: false, timer: null };
    var tick = { _isTick: true, _tickSource: id };
    var schedule = function (ms) {
      state.timer = setTimeout(step, ms);
      if (!name) return;
      var other = rt._flowTimers[name];
      if (other && other.nodeId !== id) {
        clearTimeout(other.id);
        clearInterval(other.id);
        if (other.type === 'timedloop' && rt._flowLoopState[other.nodeId]) rt._flowLoopState[other.nodeId].cancelled = true;
      }
      rt._flowTimers[name] = { id: state.timer, type: 'timedloop', nodeId: id, sourceName: node.name, ms: ms, module: stored._module || null };
    };
    var step = function () {
      if (state.cancelled || rt._flowLoopState[id] !== state) return;
      state.timer = null;
      rt._flowNewPass();
      if (state.index >= items.length) {
        if (name && rt._flowTimers[name] && rt._flowTimers[name].nodeId === id) delete rt._flowTimers[name];
        rt._runOutputs[id] = { item: '', index: items.length };
        _flowLoopWalks(node, 'flow_out', stored, { item: '', index: items.length }, tick);
        return;
      }
      var item = items[state.index];
      state.index++;
      rt._runOutputs[id] = { item: item, index: state.index };
      _flowLoopWalks(node, 'body', stored, { item: item, index: state.index }, tick);
      if (state.cancelled || rt._flowLoopState[id] !== state) return;
      var field = node.data ? node.data.ms : undefined;
      var ms = firstMs;
      if (field !== undefined && field !== null && rt._rtText(field).trim() !== '') {
        ms = rt._flowInt(rt.flowResolveValue(field, stored), NaN);
        if (!(ms >= 1)) ms = 500;
      }
      schedule(ms);
    };
    schedule(firstMs);
    return { outputs: { item: items.length ? items[0] : '', index: items.length ? 1 : 0 }, branch: null };
  };

  // Sub-flow ports.
  rt._flowNodeHandlers.SubFlow_Input = function (node, ctx, io) {
    var port = rt._rtText(io.data.portName) || 'flow_in';
    var value = ctx.outputs ? ctx.outputs[port] : undefined;
    if (value === undefined) value = io.get('value');
    var out = { value: value };
    out[port] = value;
    return { outputs: out, branch: port };
  };

  rt._flowNodeHandlers.SubFlow_Output = function (node, ctx, io) {
    var port = rt._rtText(io.data.portName) || 'flow_out';
    var inputs = io.inputs();
    var value = inputs[port];
    if (value === undefined && !rt._flowIsFlowName(port) && ctx.outputs) value = ctx.outputs[port];
    if (value === undefined) value = inputs.value;
    rt._flowSubOutputs[String(node.id)] = { value: value };
    return { outputs: { value: value }, branch: null };
  };

  rt._flowNodeHandlers.SuperNode = function (node, ctx) {
    if (!rt._flowSubFlowRunner) return { outputs: {}, branch: null };
    try {
      return rt._flowSubFlowRunner(node, ctx);
    } catch (e) {
      rt._flowReport(e);
      return { outputs: {}, branch: null };
    }
  };
};
