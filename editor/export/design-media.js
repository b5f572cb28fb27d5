// The media files a design names, read from the design itself rather than from the page's text: each
// type's picture and sound fields (registered on its renderer entry as `media`). The exports ship them
// with the page: the standalone builder into its container or beside the program, the HTML export beside
// the page when they live beside the editor program. Names are kept as the design writes them, whatever
// they hold (blanks, parentheses, apostrophes, ampersands, accents).
//
// A project keeps its pictures in one folder, "images/"; the design also names the editor's own pictures
// as "Images/..." (the default image). Exports carry each picture once, in that one folder, and their
// pages ask for it there (a page opened from the disk finds it whatever the file system makes of case).
// Provides: _exportDesignMedia, _exportShippablePath, _exportPicturePath, _exportWithPicturePaths
// Needs: _rendererOf, elements, extendElementRenderer
(function () {
extendElementRenderer('image', { media: ['src'] });
extendElementRenderer('avplayer', { media: ['src', 'poster'] });
extendElementRenderer('container', { media: ['bgImage'] });
extendElementRenderer('nineslice', { media: ['sliceImage'] });
extendElementRenderer('slider', { media: ['thumbImage'] });
extendElementRenderer('checkbox', { media: ['checkedImage', 'uncheckedImage'] });
extendElementRenderer('radio', { media: ['checkedImage', 'uncheckedImage'] });
extendElementRenderer('toggle', { media: ['checkedImage', 'uncheckedImage'] });

// A media address of the design as the relative path of a file that can travel with the page (no
// leading "/"), or "" for an address elsewhere (a scheme such as http:, data: or file:, or "//") and for
// one that would leave its folder.
function _exportShippablePath(value) {
  const text = value === null || value === undefined ? '' : String(value).trim();
  if (!text || /^[a-z][a-z0-9+.-]*:/i.test(text) || text.startsWith('//')) return '';
  const path = text.replace(/^\/+/, '');
  return path && path.split('/').indexOf('..') === -1 ? path : '';
}

// A relative media path with its first folder spelt "images" when it names the picture folder in another
// letter case ("Images/logo.png", "/IMAGES/a.png" -> "images/logo.png", "/images/a.png"); others as they are.
function _exportPicturePath(path) {
  const text = path === null || path === undefined ? '' : String(path);
  const first = /^(\/*)([^/:]+)\//.exec(text);
  return first && /^images$/i.test(first[2]) && first[2] !== 'images' ? first[1] + 'images/' + text.slice(first[0].length) : text;
}

// The element as an export draws it: itself, or a copy whose media fields name the picture folder as
// "images/".
function _exportWithPicturePaths(el) {
  const fields = el ? _rendererOf(el.type).media : null;
  let copy = null;
  (fields || []).forEach(function (field) {
    if (typeof el[field] !== 'string') return;
    const path = _exportPicturePath(el[field]);
    if (path === el[field]) return;
    copy = copy || Object.assign({}, el);
    copy[field] = path;
  });
  return copy || el;
}

// The distinct files the elements of `list` (the design's elements by default) name in their media
// fields, in element and field order; a picture named both ways ("Images/a.png", "images/a.png") once.
function _exportDesignMedia(list) {
  const out = [];
  (Array.isArray(list) ? list : elements).forEach(function (el) {
    const fields = el ? _rendererOf(el.type).media : null;
    (fields || []).forEach(function (field) {
      const path = _exportPicturePath(_exportShippablePath(el[field]));
      if (path && out.indexOf(path) === -1) out.push(path);
    });
  });
  return out;
}

Object.assign(window, { _exportDesignMedia, _exportShippablePath, _exportPicturePath, _exportWithPicturePaths });
})();
