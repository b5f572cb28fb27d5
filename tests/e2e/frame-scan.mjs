// Page scripts that read the editor frame as a user meets it, for the end-to-end scans of the real window.
//
//   await session.executeScript(FRAME_SCAN, [['#app']])  -> { clipped: [...], contrast: [...], overlaps: [...], texts }
//                                                            (the boxes to read)
//   await session.executeScript(FRAME_SCAN, [['#app'], 'controls'])  -> the controls' part of clipped only
//                                                            (no text walk, contrast or overlaps: far quicker)
//
// clipped: a control, or a text of the frame, that is cut by a box that does not scroll, or that lies
//   outside the window; cut by a box that scrolls is fine only while that box shows it scrolls (its scroll
//   bar takes room). A text cut short with an ellipsis is fine when its tooltip holds the whole text. A
//   placeholder or a select's chosen text wider than the field's text box is cut too.
// contrast: a text of the frame whose colour reads under 4.5:1 on the ground it is drawn on (computed
//   colours, composed through the transparent grounds and opacities beneath; disabled controls aside).
// overlaps: two texts of the frame drawn over each other (the parts of them that show: what a box cuts
//   off is left out), such as two time labels of the timeline's ruler.
// The design canvas, the graph of the flow view and the keyframe lanes (which pan their own content) are
// not frame text; the timeline's ruler is.
export const MIN_CONTRAST = 4.5;

export const FRAME_SCAN = String.raw`
const MIN = ${MIN_CONTRAST};
const SKIP = '#canvas, #flow-editor, .tl-lane, .tl-ruler-playhead, [aria-hidden="true"]';
const vw = document.documentElement.clientWidth, vh = document.documentElement.clientHeight;
const out = { clipped: [], contrast: [], overlaps: [], texts: 0 };
const drawn = [];
const probe = document.createElement('canvas').getContext('2d');

function rgba(value) {
  if (!value || value === 'transparent') return [0, 0, 0, 0];
  let m = /^rgba?\(([^)]+)\)$/.exec(value);
  if (m) {
    const p = m[1].split(/[\s,/]+/).filter(Boolean).map(Number);
    return [p[0], p[1], p[2], p.length > 3 ? p[3] : 1];
  }
  m = /^color\(srgb ([^)]+)\)$/.exec(value);
  if (m) {
    const p = m[1].split(/[\s/]+/).filter(Boolean).map(Number);
    return [p[0] * 255, p[1] * 255, p[2] * 255, p.length > 3 ? p[3] : 1];
  }
  // Anything else the engine gives (another colour space): drawn once and read back.
  probe.clearRect(0, 0, 1, 1);
  probe.fillStyle = value;
  probe.fillRect(0, 0, 1, 1);
  const d = probe.getImageData(0, 0, 1, 1).data;
  return [d[0], d[1], d[2], d[3] / 255];
}
const over = (top, below) => {
  const a = top[3] + below[3] * (1 - top[3]);
  if (a === 0) return [0, 0, 0, 0];
  return [0, 1, 2].map((i) => (top[i] * top[3] + below[i] * below[3] * (1 - top[3])) / a).concat(a);
};
function luminance(c) {
  const lin = (v) => { v /= 255; return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
  return 0.2126 * lin(c[0]) + 0.7152 * lin(c[1]) + 0.0722 * lin(c[2]);
}
const ratio = (a, b) => { const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x); return (hi + 0.05) / (lo + 0.05); };

// The ground under a text at (x, y): the backgrounds of what is drawn there from its element down
// (a box laid over another takes the other's ground), composed over the page's.
function ground(el, x, y) {
  const layers = [];
  const stack = document.elementsFromPoint(x, y);
  const from = stack.findIndex((n) => n === el || n.contains(el));
  const drawn = from < 0 ? [] : stack.slice(from);
  const under = [];
  for (let n = el; n && n.nodeType === 1 && !drawn.includes(n); n = n.parentElement) under.push(n);
  for (const n of under.concat(drawn)) {
    const c = rgba(getComputedStyle(n).backgroundColor);
    if (c[3] > 0) layers.push(c);
    if (c[3] >= 1) break;
  }
  let g = rgba(getComputedStyle(document.body).backgroundColor);
  if (g[3] < 1) g = over(g, [255, 255, 255, 1]);
  for (let i = layers.length - 1; i >= 0; i--) g = over(layers[i], g);
  return g;
}
function opacity(el) {
  let o = 1;
  for (let n = el; n && n.nodeType === 1; n = n.parentElement) o *= Number(getComputedStyle(n).opacity);
  return o;
}
const shown = (el) => {
  if (!el.getClientRects().length) return false;
  const s = getComputedStyle(el);
  return s.visibility !== 'hidden' && Number(s.opacity) > 0;
};
const disabled = (el) => Boolean(el.closest(':disabled, [aria-disabled="true"]'));
const name = (el) => {
  let s = el.tagName.toLowerCase() + (el.id ? '#' + el.id : '') + (el.classList.length ? '.' + [...el.classList].slice(0, 2).join('.') : '');
  const host = el.closest('[id]');
  if (host && host !== el) s = '#' + host.id + ' ' + s;
  return s;
};
// A box that scrolls on this axis and shows it (its scroll bar takes room).
function scrollsVisibly(box, axis) {
  const s = getComputedStyle(box);
  const ov = axis === 'x' ? s.overflowX : s.overflowY;
  if (ov !== 'auto' && ov !== 'scroll') return false;
  const bar = axis === 'x' ? box.offsetHeight - box.clientHeight - parseFloat(s.borderTopWidth) - parseFloat(s.borderBottomWidth)
    : box.offsetWidth - box.clientWidth - parseFloat(s.borderLeftWidth) - parseFloat(s.borderRightWidth);
  return bar > 2;
}
// What cuts the rectangle r of element el: the first ancestor (or el, for its own text) that clips it
// without showing that it scrolls, or the window.
function cutBy(el, r, own) {
  for (let n = own ? el : el.parentElement; n && n !== document.documentElement; n = n.parentElement) {
    const s = getComputedStyle(n);
    if (s.overflowX === 'visible' && s.overflowY === 'visible') continue;
    const b = n.getBoundingClientRect();
    const left = b.left + n.clientLeft, top = b.top + n.clientTop;
    const right = left + n.clientWidth, bottom = top + n.clientHeight;
    const outX = r.left < left - 1 || r.right > right + 1;
    const outY = r.top < top - 1 || r.bottom > bottom + 1;
    if (outX && s.overflowX !== 'visible' && !scrollsVisibly(n, 'x')) return name(n);
    if (outY && s.overflowY !== 'visible' && !scrollsVisibly(n, 'y')) return name(n);
    if ((outX && scrollsVisibly(n, 'x')) || (outY && scrollsVisibly(n, 'y'))) return null;   // scrolled out of sight
  }
  if (r.left < -1 || r.top < -1 || r.right > vw + 1 || r.bottom > vh + 1) return 'the window';
  return null;
}
// The part of the rectangle r of element el that shows: cut by every ancestor that clips.
function showing(el, r) {
  let box = { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  for (let n = el; n && n !== document.documentElement; n = n.parentElement) {
    const s = getComputedStyle(n);
    if (s.overflowX === 'visible' && s.overflowY === 'visible') continue;
    const b = n.getBoundingClientRect();
    const left = b.left + n.clientLeft, top = b.top + n.clientTop;
    if (s.overflowX !== 'visible') box = { ...box, left: Math.max(box.left, left), right: Math.min(box.right, left + n.clientWidth) };
    if (s.overflowY !== 'visible') box = { ...box, top: Math.max(box.top, top), bottom: Math.min(box.bottom, top + n.clientHeight) };
  }
  return box;
}
// Whether a text is cut short with an ellipsis: by its element or, for an inline element (a bdi inside
// the box that cuts), by the box it lies in.
function endsInEllipsis(el) {
  for (let n = el; n && n.nodeType === 1; n = n.parentElement) {
    const s = getComputedStyle(n);
    if (s.textOverflow === 'ellipsis') return true;
    if (s.display !== 'inline') return false;
  }
  return false;
}
const tooltipHolds = (el, text) => {
  for (let n = el; n && n.nodeType === 1; n = n.parentElement) if (n.title && n.title.includes(text.trim())) return true;
  return false;
};

const roots = (arguments[0] || ['#app']).map((s) => document.querySelector(s)).filter(Boolean);
const controlsOnly = arguments[1] === 'controls';
for (const root of roots) {
  // Texts.
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let t = controlsOnly ? null : walker.nextNode(); t; t = walker.nextNode()) {
    const text = t.data.trim();
    const el = t.parentElement;
    if (!text || !el || el.closest(SKIP) || !shown(el) || el.closest('select, option, script, style, textarea')) continue;
    const range = document.createRange();
    range.selectNodeContents(t);
    const r = range.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) continue;
    out.texts++;
    const part = showing(el, r);
    if (part.right - part.left > 1 && part.bottom - part.top > 1) drawn.push({ el, text, part });
    const cut = cutBy(el, r, true);
    const ellipsis = endsInEllipsis(el);
    if (cut && !(ellipsis && tooltipHolds(el, text))) out.clipped.push({ what: name(el), text: text.slice(0, 40), cut });
    if (disabled(el)) continue;
    const bg = ground(el, Math.min(Math.max(r.left + r.width / 2, 0), vw - 1), Math.min(Math.max(r.top + r.height / 2, 0), vh - 1));
    let fg = rgba(getComputedStyle(el).color);
    fg = over([fg[0], fg[1], fg[2], fg[3] * opacity(el)], bg);
    const c = ratio(fg, bg);
    if (c < MIN) out.contrast.push({ what: name(el), text: text.slice(0, 30), ratio: Math.round(c * 100) / 100,
      ink: fg.slice(0, 3).map(Math.round).join(','), ground: bg.slice(0, 3).map(Math.round).join(',') });
  }
  // Controls: wholly reachable, and a field's placeholder or a select's chosen text inside its text box.
  for (const el of root.querySelectorAll('button, input:not([type=hidden]), select, [tabindex="0"]')) {
    if (el.closest(SKIP) || !shown(el)) continue;
    const r = el.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) continue;
    const cut = cutBy(el, r, false);
    if (cut) out.clipped.push({ what: name(el), text: (el.textContent || el.placeholder || el.title || '').trim().slice(0, 40), cut });
    let inner = null;
    if (el.tagName === 'INPUT' && el.placeholder && !el.value) inner = el.placeholder;
    if (el.tagName === 'SELECT' && el.selectedOptions[0]) inner = el.selectedOptions[0].textContent.trim();
    if (inner) {
      const s = getComputedStyle(el);
      probe.font = s.fontStyle + ' ' + s.fontWeight + ' ' + s.fontSize + ' ' + s.fontFamily;
      const room = el.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight);
      const need = probe.measureText(inner).width;
      if (need > room + 1) out.clipped.push({ what: name(el), text: inner.slice(0, 40), cut: 'its own text box (' + Math.round(need) + ' > ' + Math.round(room) + ')' });
    }
  }
}
// Texts over each other: more than a pixel into each other both ways, of elements that do not hold one
// another (the lines of one paragraph touch).
for (let i = 0; i < drawn.length; i++) {
  for (let j = i + 1; j < drawn.length; j++) {
    const a = drawn[i], b = drawn[j];
    if (a.el === b.el || a.el.contains(b.el) || b.el.contains(a.el)) continue;
    const w = Math.min(a.part.right, b.part.right) - Math.max(a.part.left, b.part.left);
    const h = Math.min(a.part.bottom, b.part.bottom) - Math.max(a.part.top, b.part.top);
    if (w > 1 && h > 1) out.overlaps.push({ what: name(a.el) + ' / ' + name(b.el), text: a.text.slice(0, 20) + ' / ' + b.text.slice(0, 20) });
  }
}
return out;`;
