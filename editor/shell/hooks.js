// The ways the page's parts reach each other and the host: calling a page function by name where it may
// be absent (a markup handler, a library's ready hook, a name only exported pages define), reporting a
// failure that is not allowed to stop the caller, and sending a message to the host.
// Provides: _qlCallIfDefined, _qlReportFailure, _qlSendToHost, _qlStrict
(function () {
// The test harnesses set this before any script runs: a failure that the page only logs is then thrown,
// so that a broken or misspelt hook fails the test instead of passing unnoticed.
var _qlStrict = window._qlStrict === true;

// Logs a failure the caller goes on after; in tests it is thrown.
function _qlReportFailure(where, error) {
  console.error('[page] ' + where + ' failed:', error);
  if (_qlStrict) throw error;
}

// Calls the page function `name` when the page has it. tests/page/contracts.test.mjs checks that every
// name called this way is a page function; one that is not is only reported here (a test page may leave
// its part out). A failure of the function reaches the caller, in the editor as in tests.
function _qlCallIfDefined(name, ...args) {
  const fn = window[name];
  if (typeof fn === 'function') return fn(...args);
  console.warn('[page] "' + name + '" is not a page function');
  return undefined;
}

// Every message to the host is {id: 'quorlin', type, value} with a text value, some wrapped in a
// one-element array; without a host (a plain browser) nothing is sent.
function _qlSendToHost(type, value = '', asArray = false) {
  if (typeof window.pb_event !== 'function') return false;
  const message = { id: 'quorlin', type, value: String(value) };
  try {
    window.pb_event(asArray ? [message] : message);
  } catch (e) {
    console.error('[bridge] ' + type + ' could not be sent:', e);
    return false;
  }
  return true;
}

Object.assign(window, { _qlCallIfDefined, _qlReportFailure, _qlSendToHost });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  _qlStrict: { get: () => _qlStrict, set: (v) => { _qlStrict = v; }, enumerable: true, configurable: true },
});
})();
