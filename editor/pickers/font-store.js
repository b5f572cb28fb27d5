// The browser store of the editor: IndexedDB "quorlin_fonts" (version 2), one object store "handles" of
// values under text keys. It keeps what the font scan learned ("fontMeta", "fontDataCache"), the folder
// handles of the browser's file access ("fontDir", "projectDir") and the library texts that the asset copy
// caches. The store is only ever a help: a put that fails does nothing and a get that fails gives null, so
// the editor goes on without it.
// Under the host the values that are plain data live in the host's store (window.quorlin_store) instead:
// IndexedDB belongs to the page's origin, which carries the port, and the editor's port changes whenever
// another program holds the first one. A value of this origin's IndexedDB that the host has never heard of
// (kept before the host had a store, or on a port the host never saw) is taken over when it is read.
// Provides: FONT_DB_NAME, FONT_DB_VERSION, FONT_DB_STORE, openFontDB, dbPut, dbGet
(function () {
var FONT_DB_NAME = 'quorlin_fonts';
var FONT_DB_VERSION = 2;
var FONT_DB_STORE = 'handles';

var _fontDbPromise = null;

// The open database (one connection, opened on first use; a failed open is tried again next time).
function openFontDB() {
  if (_fontDbPromise) return _fontDbPromise;
  _fontDbPromise = new Promise(function (resolve, reject) {
    const idb = window.indexedDB;
    if (!idb) throw new Error('IndexedDB is not available');
    const request = idb.open(FONT_DB_NAME, FONT_DB_VERSION);
    request.onupgradeneeded = function () {
      const db = request.result;
      if (!db.objectStoreNames.contains(FONT_DB_STORE)) db.createObjectStore(FONT_DB_STORE);
    };
    request.onsuccess = function () {
      const db = request.result;
      // Another page upgrading the database: let it, and open again on the next use.
      db.onversionchange = function () { db.close(); _fontDbPromise = null; };
      resolve(db);
    };
    request.onerror = function () { reject(request.error); };
    request.onblocked = function () { reject(new Error('the font store is held open elsewhere')); };
  });
  _fontDbPromise.catch(function () { _fontDbPromise = null; });
  return _fontDbPromise;
}

function _fontDbRun(mode, work) {
  return openFontDB().then(function (db) {
    return new Promise(function (resolve, reject) {
      const tx = db.transaction(FONT_DB_STORE, mode);
      const request = work(tx.objectStore(FONT_DB_STORE));
      tx.oncomplete = function () { resolve(request.result); };
      tx.onerror = function () { reject(tx.error || request.error); };
      tx.onabort = function () { reject(tx.error || new Error('aborted')); };
    });
  });
}

// The host's store, when the page runs under the host.
function _fontHostStore() {
  return typeof window.quorlin_store === 'function' ? window.quorlin_store : null;
}

// Whether the value is plain data (text, numbers, true and false, null, lists and plain objects of them),
// which the host's store keeps as it is; anything else (a folder handle) stays in IndexedDB.
function _fontPlainData(value, depth) {
  if (value === null || typeof value === 'string' || typeof value === 'boolean') return true;
  if (typeof value === 'number') return Number.isFinite(value);
  if ((depth || 0) > 32 || typeof value !== 'object') return false;
  const proto = Object.getPrototypeOf(value);
  if (Array.isArray(value)) return value.every(function (v) { return _fontPlainData(v, (depth || 0) + 1); });
  // A plain object's prototype is the Object prototype (whose own is null), of whichever realm made it.
  if (proto !== null && Object.getPrototypeOf(proto) !== null) return false;
  return Object.keys(value).every(function (k) { return _fontPlainData(value[k], (depth || 0) + 1); });
}

// One call of the host's store, its answer as an object; a refusal or a failed call throws.
async function _fontHostCall(store, op, key, value) {
  const answer = JSON.parse(await (value === undefined ? store(op, key) : store(op, key, value)));
  if (!answer || typeof answer !== 'object' || answer.error) throw new Error(answer && answer.error ? answer.error : 'no answer');
  return answer;
}

async function _fontDbPutHere(key, value) {
  try {
    await _fontDbRun('readwrite', function (store) { return store.put(value, key); });
  } catch (e) {
    console.warn('[fonts] the browser store could not keep "' + key + '":', e);
  }
}

async function _fontDbGetHere(key) {
  try {
    const value = await _fontDbRun('readonly', function (store) { return store.get(key); });
    return value === undefined ? null : value;
  } catch (e) {
    console.warn('[fonts] the browser store could not read "' + key + '":', e);
    return null;
  }
}

async function dbPut(key, value) {
  const host = _fontHostStore();
  if (host && _fontPlainData(value)) {
    try {
      await _fontHostCall(host, 'put', key, value);
      return;
    } catch (e) {
      // Kept on this origin instead; the host's older value must not be read in its place.
      console.warn('[fonts] the host could not keep "' + key + '":', e);
      try { await _fontHostCall(host, 'remove', key); } catch (gone) { /* the next read may find it */ }
    }
  }
  await _fontDbPutHere(key, value);
}

async function dbGet(key) {
  const host = _fontHostStore();
  if (host) {
    try {
      const answer = await _fontHostCall(host, 'get', key);
      if (answer.found) return answer.value === undefined ? null : answer.value;
    } catch (e) {
      console.warn('[fonts] the host could not read "' + key + '":', e);
    }
  }
  const value = await _fontDbGetHere(key);
  if (host && value !== null && _fontPlainData(value)) {
    try { await _fontHostCall(host, 'put', key, value); } catch (e) { /* read from here again next time */ }
  }
  return value;
}

Object.assign(window, { FONT_DB_NAME, FONT_DB_VERSION, FONT_DB_STORE, openFontDB, dbPut });
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  dbGet: { get: () => dbGet, set: (v) => { dbGet = v; }, enumerable: true, configurable: true },
});
})();
