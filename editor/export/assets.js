// The library and font files a built page refers to, so they can travel with it: copied beside an HTML
// export, embedded in a standalone program, carried as resources of the generated module.
// collectEmbedAssets (html) -> promise of {fonts, libs}: paths relative to the program folder, each once,
// decoded ("Fonts/My_Font/My Font.ttf" for an address ".../My%20Font.ttf").
// - fonts: every url(...) under Fonts/ (the face rules of the local fonts in use too), every style sheet under Fonts/ that the page links, and for each
//   such sheet the font files it names (the program ships woff2 only, so only those are listed: a
//   Phosphor sheet brings its own weight's file, not all eighteen of the package), and the files of the
//   editor's local-font store ("fontDataCache") that lie in the sheet's folder.
// - libs: every script and style sheet under Libraries/ the page loads, whatever its extension (Plyr's
//   style sheet too), every script under Libraries/ its scripts name as a quoted address (the utility-class
//   engine that a page loads on first need), and Plyr's icon sprite with Plyr's script (players would show
//   no icons offline without it).
// Addresses may be absolute on the local server ("http://localhost:<port>/", "pb" pages) or relative
// ("html" pages).
// A font file missing beside the program may come from the local-font store (_exportCachedFontBytes).
// Provides: collectEmbedAssets, _exportSheetFonts, _exportCachedFonts, _exportCachedFontBytes, EXPORT_ICON_FONT_FILES
// Needs: nothing
// Calls: dbGet
(function () {
// Font files of each icon library's style sheet, by the sheet's folder under Fonts/.
var EXPORT_ICON_FONT_FILES = {
  fontawesome: ['Fonts/fontawesome/webfonts/fa-brands-400.woff2', 'Fonts/fontawesome/webfonts/fa-regular-400.woff2',
    'Fonts/fontawesome/webfonts/fa-solid-900.woff2', 'Fonts/fontawesome/webfonts/fa-v4compatibility.woff2'],
  'bootstrap-icons': ['Fonts/bootstrap-icons/fonts/bootstrap-icons.woff2'],
  ionicons: ['Fonts/ionicons/fonts/ionicons.woff2'],
};
var _EXPORT_PH_SUFFIX = { regular: '', bold: '-Bold', light: '-Light', thin: '-Thin', fill: '-Fill', duotone: '-Duotone' };

// The font files a linked style sheet under Fonts/ needs.
function _exportSheetFonts(sheet) {
  const ph = /^Fonts\/phosphor\/([a-z]+)\/style\.css$/.exec(sheet);
  if (ph) return Object.prototype.hasOwnProperty.call(_EXPORT_PH_SUFFIX, ph[1]) ? ['Fonts/phosphor/' + ph[1] + '/Phosphor' + _EXPORT_PH_SUFFIX[ph[1]] + '.woff2'] : [];
  const folder = /^Fonts\/([^/]+)\//.exec(sheet);
  return folder && EXPORT_ICON_FONT_FILES[folder[1]] ? EXPORT_ICON_FONT_FILES[folder[1]].slice() : [];
}

// The paths of the local-font store's files (keys "Fonts/<folder>/<file>"); none when there is no store.
async function _exportCachedFonts() {
  try {
    const cache = await dbGet('fontDataCache');
    return cache && typeof cache === 'object' ? Object.keys(cache) : [];
  } catch (e) {
    return [];
  }
}

// An address's path as the file's name: percent escapes decoded once (a malformed one is kept as written).
function _exportDecodedPath(path) {
  try {
    return decodeURIComponent(path);
  } catch (e) {
    return path;
  }
}

// The bytes of a font file from the local-font store (a family scanned in a browser), or null.
async function _exportCachedFontBytes(path) {
  let cache = null;
  try {
    cache = await dbGet('fontDataCache');
  } catch (e) {
    cache = null;
  }
  const data = cache && typeof cache === 'object' && Object.prototype.hasOwnProperty.call(cache, path) ? cache[path] : null;
  if (typeof data !== 'string') return null;
  try {
    const binary = atob(data);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  } catch (e) {
    return null;
  }
}

async function collectEmbedAssets(html) {
  const text = String(html || '');
  const fonts = [];
  const libs = [];
  const add = function (list, path) {
    const clean = _exportDecodedPath(path.replace(/[?#].*$/, ''));
    if (clean && clean.split('/').indexOf('..') === -1 && list.indexOf(clean) === -1) list.push(clean);
  };
  const prefix = '(?:https?://(?:localhost|127\\.0\\.0\\.1):\\d+/|/)?';
  const inUrl = new RegExp('url\\(\\s*[\'"]?' + prefix + '(Fonts/[^\'")\\s]+)', 'g');
  const inAttr = new RegExp('\\b(?:src|href)\\s*=\\s*["\']' + prefix + '((?:Fonts|Libraries)/[^"\'\\s>]+)["\']', 'g');
  const inScript = new RegExp('["\']' + prefix + '(Libraries/[^"\'\\s<>]+\\.js)["\']', 'g');
  const cached = await _exportCachedFonts();
  let m;
  while ((m = inUrl.exec(text))) add(fonts, m[1]);
  while ((m = inAttr.exec(text))) {
    const path = m[1];
    if (path.indexOf('Fonts/') === 0) {
      add(fonts, path);
      const sheet = path.replace(/[?#].*$/, '');
      if (/\.css$/i.test(sheet)) {
        const folder = sheet.slice(0, sheet.lastIndexOf('/') + 1);
        cached.forEach(function (f) { if (f.indexOf(folder) === 0 && !/\.css$/i.test(f)) add(fonts, f); });
        _exportSheetFonts(sheet).forEach(function (f) { add(fonts, f); });
      }
    } else {
      add(libs, path);
    }
  }
  while ((m = inScript.exec(text))) add(libs, m[1]);
  if (libs.indexOf('Libraries/gridjs.min.js') !== -1) add(libs, 'Libraries/gridjs.min.css');
  if (libs.indexOf('Libraries/plyr.js') !== -1) {
    add(libs, 'Libraries/plyr.css');
    add(libs, 'Libraries/plyr.svg');
  }
  return { fonts: fonts, libs: libs };
}

Object.assign(window, { collectEmbedAssets, _exportSheetFonts, _exportCachedFonts, _exportCachedFontBytes,
  EXPORT_ICON_FONT_FILES });
})();
