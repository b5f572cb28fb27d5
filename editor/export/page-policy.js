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
// The SHA-256 round constants: the first 32 bits of the fractional parts of the cube roots of the first 64
// primes; the start values those of the square roots of the first 8.
var _SHA256_K = new Int32Array(64);
var _SHA256_H = new Int32Array(8);
(function () {
  const frac = (x) => ((x - Math.floor(x)) * 0x100000000) | 0;
  for (let n = 2, found = 0; found < 64; n++) {
    let prime = true;
    for (let d = 2; d * d <= n; d++) if (n % d === 0) { prime = false; break; }
    if (!prime) continue;
    if (found < 8) _SHA256_H[found] = frac(Math.sqrt(n));
    _SHA256_K[found++] = frac(Math.cbrt(n));
  }
})();

// SHA-256 of the UTF-8 bytes of `text`, in Base64.
function _qlSha256Base64(text) {
  const bytes = new TextEncoder().encode(String(text));
  const length = bytes.length;
  const data = new Uint8Array(Math.ceil((length + 9) / 64) * 64);
  data.set(bytes);
  data[length] = 0x80;
  const bits = length * 8;
  for (let i = 1; i <= 8; i++) data[data.length - i] = Math.floor(bits / Math.pow(2, 8 * (i - 1))) & 255;
  const k = _SHA256_K;
  const h = Int32Array.from(_SHA256_H);
  const w = new Int32Array(64);
  for (let at = 0; at < data.length; at += 64) {
    for (let i = 0; i < 16; i++) {
      const j = at + i * 4;
      w[i] = (data[j] << 24) | (data[j + 1] << 16) | (data[j + 2] << 8) | data[j + 3];
    }
    for (let i = 16; i < 64; i++) {
      const x = w[i - 15];
      const y = w[i - 2];
      const s0 = ((x >>> 7) | (x << 25)) ^ ((x >>> 18) | (x << 14)) ^ (x >>> 3);
      const s1 = ((y >>> 17) | (y << 15)) ^ ((y >>> 19) | (y << 13)) ^ (y >>> 10);
      w[i] = (w[i - 16] + s0 + w[i - 7] + s1) | 0;
    }
    let a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (let i = 0; i < 64; i++) {
      const t1 = (hh + (((e >>> 6) | (e << 26)) ^ ((e >>> 11) | (e << 21)) ^ ((e >>> 25) | (e << 7))) + ((e & f) ^ (~e & g)) + k[i] + w[i]) | 0;
      const t2 = ((((a >>> 2) | (a << 30)) ^ ((a >>> 13) | (a << 19)) ^ ((a >>> 22) | (a << 10))) + ((a & b) ^ (a & c) ^ (b & c))) | 0;
      hh = g; g = f; f = e; e = (d + t1) | 0; d = c; c = b; b = a; a = (t1 + t2) | 0;
    }
    h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
  }
  let binary = '';
  for (let i = 0; i < 8; i++) binary += String.fromCharCode((h[i] >>> 24) & 255, (h[i] >>> 16) & 255, (h[i] >>> 8) & 255, h[i] & 255);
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
