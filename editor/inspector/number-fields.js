// The numeric fields of the inspector and the timeline, and what each takes: a number in a range, a
// length (each unit with its range; a bare number is in pixels), a duration in seconds, a size or a size
// limit by the size rules. One guard serves them all: a value its field does not take is never written
// (while it is typed, nothing of it is stored), and when it is committed (the field left, Enter) a
// notice says what the field takes, the elements are put back as they were before the edit, and the
// field shows its value again. A drag of a field stops at its range.
// Provides: NUMBER_FIELD_RULES, numberFieldProblem, numberFieldRange, _inspInstallNumberFields
// Needs: _inspRevertSession, _inspSelectedRecords, _inspSessionCommitted, isSizeValue,
//   sizeLimitProblem, showToast, t
// Calls: CANVAS_LIMIT_MAX_PX, canvasLimitValue (canvas-form.js, loaded later), renderProperties
(function () {
// Rule makers. number: min..max (`whole`: integers only); length: per unit [min, max], `words` taken as
// typed (auto); duration: seconds min..max, also written in ms.
function _numberRule(min, max, whole) { return { kind: 'number', min: min, max: max, whole: !!whole }; }
function _lengthRule(units, words) { return { kind: 'length', units: units, words: words || [] }; }
function _durationRule(min, max) { return { kind: 'duration', min: min, max: max }; }

// Lengths from 0 (a box, a gap) and lengths either way (a margin, a floating element's offset).
var _NUMBER_LENGTHS = { px: [0, 10000], em: [0, 625], rem: [0, 625], '%': [0, 100], vw: [0, 100], vh: [0, 100] };
var _NUMBER_OFFSETS = { px: [-10000, 10000], em: [-625, 625], rem: [-625, 625], '%': [-100, 100], vw: [-100, 100], vh: [-100, 100] };
var _NUMBER_FONT_SIZES = { px: [1, 1000], em: [0.1, 60], rem: [0.1, 60], '%': [1, 1000], vw: [0.1, 100], vh: [0.1, 100] };

// Field id -> rule. Each group of ids shares one rule.
var NUMBER_FIELD_RULES = (function () {
  const rules = {};
  const add = function (ids, rule) { ids.split(' ').forEach(function (id) { rules[id] = rule; }); };
  add('input-width input-height', { kind: 'size' });
  ['minWidth', 'maxWidth', 'minHeight', 'maxHeight'].forEach(function (prop) { rules['input-' + prop] = { kind: 'limit', prop: prop }; });
  add('input-marginTop input-marginRight input-marginBottom input-marginLeft', _lengthRule(_NUMBER_OFFSETS, ['auto']));
  add('input-floatTop input-floatRight input-floatBottom input-floatLeft', _lengthRule(_NUMBER_OFFSETS, ['auto']));
  add('input-padding-custom input-headerPadding-custom input-gap-custom input-canvas-padding-custom input-canvas-gap-custom',
    _lengthRule(_NUMBER_LENGTHS));
  add('input-fontSize-custom input-headerFontSize-custom input-tableHeaderFontSize-custom', _lengthRule(_NUMBER_FONT_SIZES));
  add('input-minParentWidthThreshold input-minParentHeightThreshold', _lengthRule({ px: [0, 10000], '%': [0, 100] }));
  add('input-bodyHeight', _lengthRule({ px: [0, 10000] }));
  add('input-tableRowHeight', _lengthRule({ px: [8, 1000] }));
  add('input-tableHeight', _lengthRule(_NUMBER_LENGTHS));
  add('input-animDuration', _durationRule(0.1, 3600));
  add('input-posAnimDuration', _durationRule(0, 60));
  add('tl-duration', _numberRule(0.1, 3600));
  add('input-floatZ', _numberRule(-9999, 99999, true));
  add('input-boxShadowX input-boxShadowY input-textShadowX input-textShadowY', _numberRule(-100, 100));
  add('input-boxShadowBlur input-textShadowBlur', _numberRule(0, 200));
  add('input-bgGradientAngle', _numberRule(0, 360));
  add('input-bgGradientStopPosition input-avplayer-volume', _numberRule(0, 100));
  add('input-borderRadiusCustomTL input-borderRadiusCustomTR input-borderRadiusCustomBR input-borderRadiusCustomBL', _numberRule(0, 1000));
  add('input-canvas-windowRadiusCustomTL input-canvas-windowRadiusCustomTR input-canvas-windowRadiusCustomBR input-canvas-windowRadiusCustomBL',
    _numberRule(0, 1000, true));
  // A custom canvas size of 0 stands for 1024 x 768 (canvas-settings.js).
  add('input-canvas-custom-w input-canvas-custom-h', _numberRule(0, 10000, true));
  // The canvas limits have rules of their own (a minimum below 66 is 66, a limit may not cross its pair).
  [['input-canvas-min-w', 'minW'], ['input-canvas-min-h', 'minH'], ['input-canvas-max-w', 'maxW'], ['input-canvas-max-h', 'maxH']]
    .forEach(function (pair) { rules[pair[0]] = { kind: 'canvasLimit', member: pair[1] }; });
  add('input-canvas-resize-border', _numberRule(1, 100, true));
  add('input-sliceTop input-sliceRight input-sliceBottom input-sliceLeft', _numberRule(0, 10000));
  add('input-scrollPosX input-scrollPosY', _numberRule(0, 100000, true));
  add('input-chkImageSize', _numberRule(8, 128));
  add('input-thumbSize', _numberRule(8, 64));
  add('input-splitThickness', _numberRule(10, 40));
  add('input-splitMinSize', _numberRule(10, 10000));
  add('input-autoHideMs', _numberRule(0, 600000, true));
  add('input-avplayer-seekTime', _numberRule(1, 60));
  add('input-img-scale', _numberRule(10, 1000));
  add('input-img-offset-x input-img-offset-y', _numberRule(-2000, 2000));
  add('input-iconOffsetY', _numberRule(-200, 200));
  add('input-scrollCountCustom', _numberRule(1, 1000, true));
  add('input-chartCutout', _numberRule(0, 90));
  add('input-sortableAnimation input-sortableDelay', _numberRule(0, 2000, true));
  // Fields made per row carry the rule's name instead of an id (data-number-rule).
  add('table-column-width', _lengthRule({ px: [8, 10000], '%': [1, 100] }, ['auto']));
  return rules;
})();

// A plain decimal number: digits with at most one point, a sign in front; no exponent, no comma.
var _NUMBER_RE = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)$/;
var _LENGTH_RE = /^([+-]?(?:\d+(?:\.\d*)?|\.\d+))([a-z%]*)$/i;

// The range a field takes in `unit` (its bare unit when none is named): [min, max], or null.
function numberFieldRange(id, unit) {
  const rule = NUMBER_FIELD_RULES[id];
  if (!rule) return null;
  const u = String(unit || '').toLowerCase();
  if (rule.kind === 'number') return [rule.min, rule.max];
  if (rule.kind === 'duration') return u === 'ms' ? [rule.min * 1000, rule.max * 1000] : [rule.min, rule.max];
  if (rule.kind === 'length') return rule.units[u || 'px'] || null;
  if (rule.kind === 'canvasLimit') return [0, CANVAS_LIMIT_MAX_PX];
  return u === '%' || u === 'vw' || u === 'vh' ? [0, 100] : u === 'em' || u === 'rem' ? [0, 625] : [0, 10000];
}

function _numberWithin(text, range, whole) {
  const n = Number(text);
  return Number.isFinite(n) && n >= range[0] && n <= range[1] && (!whole || Number.isInteger(n));
}

// Why field `id` does not take `text` ({key, vars} of the notice), or null when it does. `badInput`: the
// field holds text that is no number at all (a number field shows it, its value is empty); `records`:
// the selected elements, for the limits that must not cross their pair. Empty text is taken (the field's
// default).
function numberFieldProblem(id, text, badInput, records) {
  const rule = NUMBER_FIELD_RULES[id];
  if (!rule) return null;
  const typed = String(text ?? '').trim();
  if (rule.kind === 'size') return isSizeValue(typed) ? null : { key: 'inspector.sizeInvalid', vars: { value: typed } };
  if (rule.kind === 'limit') {
    return (records || []).map(function (el) { return sizeLimitProblem(el, rule.prop, typed); }).find(Boolean) || null;
  }
  if (rule.kind === 'canvasLimit') {
    const result = canvasLimitValue(rule.member, typed, badInput);
    return result.key ? result : null;
  }
  const range = numberFieldRange(id);
  const vars = { value: typed, min: range[0], max: range[1] };
  if (badInput) return { key: 'inspector.numberUnreadable', vars: vars };
  if (!typed) return null;
  if (rule.kind === 'number') {
    if (_NUMBER_RE.test(typed) && _numberWithin(typed, range, rule.whole)) return null;
    return { key: rule.whole ? 'inspector.wholeNumberInvalid' : 'inspector.numberInvalid', vars: vars };
  }
  const m = _LENGTH_RE.exec(typed);
  if (rule.kind === 'duration') {
    const unit = m ? m[2].toLowerCase() : '';
    if (m && (unit === '' || unit === 's' || unit === 'ms') && _numberWithin(m[1], numberFieldRange(id, unit))) return null;
    return { key: 'inspector.durationInvalid', vars: vars };
  }
  if (rule.words.indexOf(typed.toLowerCase()) !== -1) return null;
  const unitRange = m ? numberFieldRange(id, m[2]) : null;
  if (unitRange && _numberWithin(m[1], unitRange)) return null;
  vars.units = Object.keys(rule.units).join(', ');
  if (!rule.words.length) return { key: 'inspector.lengthInvalid', vars: vars };
  vars.words = rule.words.join(', ');
  return { key: 'inspector.lengthOrWordInvalid', vars: vars };
}

// The notice of a refusal (each text by its own key, so the key lists see them).
var _NUMBER_NOTICES = {
  'inspector.sizeInvalid': function (v) { return t('inspector.sizeInvalid', v); },
  'inspector.limitCrossed': function (v) { return t('inspector.limitCrossed', v); },
  'inspector.canvasLimitInvalid': function (v) { return t('inspector.canvasLimitInvalid', v); },
  'inspector.numberUnreadable': function (v) { return t('inspector.numberUnreadable', v); },
  'inspector.numberInvalid': function (v) { return t('inspector.numberInvalid', v); },
  'inspector.wholeNumberInvalid': function (v) { return t('inspector.wholeNumberInvalid', v); },
  'inspector.durationInvalid': function (v) { return t('inspector.durationInvalid', v); },
  'inspector.lengthInvalid': function (v) { return t('inspector.lengthInvalid', v); },
  'inspector.lengthOrWordInvalid': function (v) { return t('inspector.lengthOrWordInvalid', v); },
};

// What each field showed when it was entered, or after its last commit that stood; the fields whose
// last commit stood, so that their next edit goes back no further than it.
var _numberShown = new WeakMap();
var _numberCommitted = new WeakSet();

function _numberEditBegins(field) {
  if (!_numberCommitted.has(field)) return;
  _numberCommitted.delete(field);
  _inspSessionCommitted(field);
}

// The rule's name of a field: its id, or the name it carries.
function _numberRuleName(target) {
  if (!target || !target.getAttribute) return null;
  if (target.id && NUMBER_FIELD_RULES[target.id]) return target.id;
  const named = target.getAttribute('data-number-rule');
  return named && NUMBER_FIELD_RULES[named] ? named : null;
}

function _numberFieldOf(target) {
  return _numberRuleName(target) ? target : null;
}

function _numberProblemOf(field) {
  return numberFieldProblem(_numberRuleName(field), field.value, !!(field.validity && field.validity.badInput), _inspSelectedRecords());
}

function _numberRefuse(field, problem) {
  showToast(_NUMBER_NOTICES[problem.key](problem.vars), 'warning', 4500);
  _inspRevertSession(field);
  if (_numberShown.has(field)) field.value = _numberShown.get(field);
  else renderProperties();
}

// The guard listens before every field's own listeners (capture on the document): a value the field
// does not take stops there.
var _numberFieldsInstalled = false;

function _inspInstallNumberFields() {
  if (_numberFieldsInstalled) return;
  _numberFieldsInstalled = true;
  Object.keys(NUMBER_FIELD_RULES).forEach(function (id) {
    const field = document.getElementById(id);
    const rule = NUMBER_FIELD_RULES[id];
    if (!field || field.type !== 'number' || rule.kind !== 'number') return;
    field.min = String(rule.min);
    field.max = String(rule.max);
  });
  document.addEventListener('focus', function (e) {
    const field = _numberFieldOf(e.target);
    if (!field) return;
    _numberShown.set(field, field.value);
    _numberCommitted.delete(field);
  }, true);
  document.addEventListener('input', function (e) {
    const field = _numberFieldOf(e.target);
    if (!field) return;
    _numberEditBegins(field);
    if (_numberProblemOf(field)) e.stopImmediatePropagation();
  }, true);
  document.addEventListener('change', function (e) {
    const field = _numberFieldOf(e.target);
    if (!field) return;
    _numberEditBegins(field);
    const problem = _numberProblemOf(field);
    if (problem) {
      e.stopImmediatePropagation();
      _numberRefuse(field, problem);
      return;
    }
    // The commit stands: a later refusal goes back to it, not to the start of the edit.
    _numberShown.set(field, field.value);
    _numberCommitted.add(field);
  }, true);
  // After the field's own listeners, which may have written the value in its stored form.
  document.addEventListener('change', function (e) {
    const field = _numberFieldOf(e.target);
    if (field) _numberShown.set(field, field.value);
  });
}

Object.assign(window, { NUMBER_FIELD_RULES, numberFieldProblem, numberFieldRange, _inspInstallNumberFields });
})();
