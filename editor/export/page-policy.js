// The content policy of an exported page, carried by the page itself (a meta element right after its
// charset), so it holds wherever the page runs: the preview window, a standalone program, a program built
// from the generated source, a browser. The page runs only its own scripts: each inline script by the
// SHA-256 hash of its text, taken from the page's final text; script files only from the program's script
// folders; no handler attribute and no javascript: address (the page's handlers are listeners,
// shell/listeners.js); a frame it makes inherits all of that, so markup that a slip lets in runs nothing.
// 'unsafe-eval' stays for what the page's own scripts evaluate (the preview's evaluations, the utility
// engine, script nodes checked at run time); no markup can reach it.
// The programs that show a "pb" page rewrite "localhost:56789" in it to their own address: inside a script
// that text is written "localhost\u003a56789" (the same text once the script runs), so no rewrite changes a
// script its hash was taken of; the page's own scripts find the program's address elsewhere
// (data-ql-server on the html element).
// Provides: _exportPagePolicy, _exportPolicyOf, _qlSha256Base64
// Needs: nothing
(function () {
// SHA-256 of the UTF-8 bytes of `text`, in Base64.
function _qlSha256Base64(text) {
  const bytes = new TextEncoder().encode(String(text));
  const k = [];
  const isPrime = (n) => { for (let d = 2; d * d <= n; d++) if (n % d === 0) return false; return true; };
  const frac = (x) => ((x - Math.floor(x)) * 0x100000000) >>> 0;
  const h = [];
  for (let n = 2; k.length < 64; n++) {
    if (!isPrime(n)) continue;
    if (h.length < 8) h.push(frac(Math.sqrt(n)));
    k.push(frac(Math.cbrt(n)));
  }
  const length = bytes.length;
  const blocks = Math.ceil((length + 9) / 64);
  const data = new Uint8Array(blocks * 64);
  data.set(bytes);
  data[length] = 0x80;
  const view = new DataView(data.buffer);
  view.setUint32(data.length - 8, Math.floor(length / 0x20000000));
  view.setUint32(data.length - 4, (length * 8) >>> 0);
  const w = new Uint32Array(64);
  const rotr = (x, n) => (x >>> n) | (x << (32 - n));
  for (let b = 0; b < blocks; b++) {
    for (let i = 0; i < 16; i++) w[i] = view.getUint32(b * 64 + i * 4);
    for (let i = 16; i < 64; i++) {
      const s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >>> 3);
      const s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >>> 10);
      w[i] = (w[i - 16] + s0 + w[i - 7] + s1) >>> 0;
    }
    let [a, bb, c, d, e, f, g, hh] = h;
    for (let i = 0; i < 64; i++) {
      const t1 = (hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i]) >>> 0;
      const t2 = ((rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & bb) ^ (a & c) ^ (bb & c))) >>> 0;
      hh = g; g = f; f = e; e = (d + t1) >>> 0; d = c; c = bb; bb = a; a = (t1 + t2) >>> 0;
    }
    [a, bb, c, d, e, f, g, hh].forEach((v, i) => { h[i] = (h[i] + v) >>> 0; });
  }
  let binary = '';
  h.forEach((v) => { binary += String.fromCharCode(v >>> 24, (v >>> 16) & 255, (v >>> 8) & 255, v & 255); });
  return btoa(binary);
}

// A script element with its opening tag's attributes (group 1) and its text (group 2).
var _POLICY_SCRIPT = /<script\b([^>]*)>([\s\S]*?)<\/script\s*>/gi;
var _POLICY_META = /<meta http-equiv="Content-Security-Policy" content="[^"]*">\n?/;
var _POLICY_PLACEHOLDER = /localhost:56789/g;

// The policy for a page whose inline scripts are `scripts` (their texts as the page holds them), script
// files coming from `folders` (addresses ending in "/"; none leaves only 'self', for a page opened from the
// disk).
function _exportPolicyOf(scripts, folders) {
  const hashes = scripts.map(function (text) {
    // The parser reads every line end as a line feed.
    return "'sha256-" + _qlSha256Base64(text.replace(/\r\n?/g, '\n')) + "'";
  }).filter(function (h, i, all) { return all.indexOf(h) === i; });
  const sources = folders && folders.length ? folders : ["'self'"];
  return 'script-src ' + hashes.concat(sources).join(' ') + " 'unsafe-eval'; object-src 'none'; frame-src 'none'; " +
    "base-uri 'none'; form-action 'none'";
}

// `html` with its policy, made anew from its scripts as they now stand (a page changed after it was
// exported, as the preview changes it, is given its policy again).
function _exportPagePolicy(html, folders) {
  const scripts = [];
  const text = String(html).replace(_POLICY_META, '').replace(_POLICY_SCRIPT, function (element, attrs, body) {
    if (/\bsrc\s*=/i.test(attrs)) return element;
    const fixed = body.replace(_POLICY_PLACEHOLDER, 'localhost\\u003a56789');
    scripts.push(fixed);
    return '<script' + attrs + '>' + fixed + '</script>';
  });
  const meta = '<meta http-equiv="Content-Security-Policy" content="' + _exportPolicyOf(scripts, folders) + '">\n';
  const charset = /<meta charset="[^"]*">\n?/i.exec(text);
  if (charset) return text.slice(0, charset.index + charset[0].length) + meta + text.slice(charset.index + charset[0].length);
  const head = /<head>\n?/i.exec(text);
  if (!head) throw new Error('the page has no head for its content policy');
  return text.slice(0, head.index + head[0].length) + meta + text.slice(head.index + head[0].length);
}

Object.assign(window, { _exportPagePolicy, _exportPolicyOf, _qlSha256Base64 });
})();
