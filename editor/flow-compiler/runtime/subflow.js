// A piece of the flow script (see runtime/state.js), present when the editor has sub-flows switched on:
// the runner of a sub-flow node (SuperNode). It walks the sub-flow's module from the entry bridge of
// the port the flow came in through, with the node's input values on the entry bridges, and gives back
// what its exit bridges caught. It goes on through the control exits the walk reached ("flow_out",
// "flow_out_2" ...), and through "flow_out" when it reached none of the others. A sub-flow runs once per pass and
// entry (another walk of the same pass gets the same answer); a loop round or a timer tick is a new
// pass, so it runs again there.
// A data exit is a data source like any other: one the walk did not reach (a data node feeds it, no
// node that ran does) is asked on demand, and so are the data exits of a sub-flow that is not on the
// flow's path at all when a later node reads them.
// Provides: _QL_FLOW_RT_SUBFLOW
// Adds to rt: _flowSubFlowData, _flowSubFlowRunner
// Uses from rt: _flowGraph, _flowInputValues, _flowIsFlowName, _flowNames, _flowPassId, _flowSubFlowCache,
//   _flowSubOutputs, _rtModuleData, _rtPortIndex, _rtText, _runOutputs, executeFlowNode, executeNodeAction

var _QL_FLOW_RT_SUBFLOW = function (rt) {
  // The sub-flow's context: the node's input values on the entry bridges (the pass's outputs of the
  // data entries), under their port names.
  function _flowSubFlowContext(superNode, parentCtx, module) {
    var d = superNode.data || {};
    var ins = (d.portMap && d.portMap.inputs) || {};
    var given = rt._flowInputValues(superNode, parentCtx);
    var sub = { outputs: {}, _module: module, callerOutputs: parentCtx.callerOutputs };
    Object.keys(ins).forEach(function (port) {
      var value = given[port];
      if (value === undefined && parentCtx.outputs) value = parentCtx.outputs[port];
      if (value === undefined && parentCtx.callerOutputs) value = parentCtx.callerOutputs[port];
      if (value === undefined) return;
      sub.outputs[port] = value;
      if (!rt._flowIsFlowName(port)) {
        var seeded = { value: value };
        seeded[port] = value;
        rt._runOutputs[String(ins[port])] = seeded;
      }
    });
    return sub;
  }

  // Fills `outputs` with the data exits it lacks, each exit bridge asked on demand.
  function _flowSubFlowDataExits(superNode, module, sub, outputs) {
    var d = superNode.data || {};
    var outs = (d.portMap && d.portMap.outputs) || {};
    var data = rt._rtModuleData(module);
    Object.keys(outs).forEach(function (port) {
      if (rt._flowIsFlowName(port) || outputs[port] !== undefined) return;
      var bridge = data[String(outs[port])];
      if (!bridge || bridge.name !== 'SubFlow_Output') return;
      var value = rt.executeNodeAction(bridge, { outputs: {}, _module: module, callerOutputs: sub.callerOutputs }).outputs.value;
      if (value !== undefined) outputs[port] = value;
    });
    return outputs;
  }

  // The data outputs of a sub-flow node that did not run in this pass, for a node that reads them.
  rt._flowSubFlowData = function (superNode, parentCtx) {
    var module = superNode.data && superNode.data.module;
    if (!module || !(rt._flowGraph.drawflow || {})[module]) return {};
    return _flowSubFlowDataExits(superNode, module, _flowSubFlowContext(superNode, parentCtx, module), {});
  };

  rt._flowSubFlowRunner = function (superNode, parentCtx) {
    var d = superNode.data || {};
    var trigger = rt._flowNames(superNode, false)[rt._rtPortIndex(parentCtx.triggerInput) - 1];
    var entry = rt._flowIsFlowName(trigger) ? trigger : 'flow_in';
    var pass = rt._flowPassId;
    var cacheKey = String(superNode.id) + '|' + entry;
    var cached = rt._flowSubFlowCache[cacheKey];
    if (cached && cached.pass === pass) return cached.result;
    var modules = rt._flowGraph.drawflow || {};
    var module = d.module;
    if (!module || !modules[module]) return { outputs: { flow_out: true }, branch: 'flow_out' };
    var data = modules[module].data || {};
    var portMap = d.portMap || {};
    var ins = portMap.inputs || {};
    var outs = portMap.outputs || {};
    var sub = _flowSubFlowContext(superNode, parentCtx, module);
    if (sub.outputs[entry] === undefined) sub.outputs[entry] = true;
    var entryId = ins[entry];
    if (entryId === undefined && entry === 'flow_in') {
      entryId = Object.keys(data).filter(function (nid) {
        return data[nid] && data[nid].name === 'SubFlow_Input' && rt._rtText(data[nid].data && data[nid].data.portName) === 'flow_in';
      })[0];
    }
    Object.keys(data).forEach(function (nid) {
      if (data[nid] && data[nid].name === 'SubFlow_Output') delete rt._flowSubOutputs[nid];
    });
    if (entryId !== undefined) rt.executeFlowNode(String(entryId), sub, module);
    var outputs = {};
    Object.keys(outs).forEach(function (port) {
      var caught = rt._flowSubOutputs[String(outs[port])];
      if (caught && caught.value !== undefined) outputs[port] = caught.value;
    });
    _flowSubFlowDataExits(superNode, module, sub, outputs);
    outputs.flow_out = true;
    var own = rt._flowNames(superNode, true);
    var reached = [];
    Object.keys(data).forEach(function (nid) {
      var n = data[nid];
      var port = n && n.name === 'SubFlow_Output' ? rt._rtText(n.data && n.data.portName) : '';
      if (rt._flowIsFlowName(port) && rt._flowSubOutputs[nid] && own.indexOf(port) !== -1 && reached.indexOf(port) === -1) reached.push(port);
    });
    var others = reached.filter(function (port) { return port !== 'flow_out'; });
    var branches = others.length ? reached : ['flow_out'];
    var result = { outputs: outputs, branch: branches[0], branches: branches };
    rt._flowSubFlowCache[cacheKey] = { pass: pass, result: result };
    return result;
  };
};
