// The table editors of the inspector: the columns (name, width with drag-to-change, alignment, sortable,
// filterable), the rows as typed, and the table's features. Every change reaches each selected table and
// is one undo step (a width typed in one go is one step); the last column of a table cannot be removed.
// With several tables selected, a field shows what they all share and empty where they differ, so an edit
// writes what was typed, never the first table's data over the others'.
// The texts are kept in the elements as JSON: `columns`, `tableData` (the typed text) and `tableFeatures`.
// Provides: renderTableColumnsEditor, updateTableColumn, removeTableColumn, addTableColumn, saveTableData,
//   saveTableFeatures, toggleTablePageSize, toggleTableHeight, tableFixedHeaderHeight, _tableColumnsOf
// Needs: _inspSelectedRecords, _inspSessionField, _inspShow, _inspSnapshotOnce, _qlNoteRecords,
//   dropUnchangedHistoryStep, escapeHtml, saveHistoryState, selectedIds, setupColWidthDrag, t
(function () {
// The columns of a table record, or null when its text does not parse to a list.
function _tableColumnsOf(el) {
  try {
    const cols = typeof el.columns === 'string' ? JSON.parse(el.columns || '[]') : el.columns;
    return Array.isArray(cols) ? cols : null;
  } catch (e) {
    return null;
  }
}

function _tableSelected() {
  return _inspSelectedRecords().filter(function (el) { return el.type === 'table'; });
}

var _TABLE_ALIGNS = [['left', 'inspector.tableCol.alignLeft'], ['center', 'inspector.tableCol.alignCenter'],
  ['right', 'inspector.tableCol.alignRight']];

// What the column editor shows of column `index` of the tables' column lists: each property the value
// every table shares, or MIXED where they differ or a table has no such column. An edit of a field writes
// only that property, so a mixed one shows empty rather than pretend the tables share the first's.
var _TABLE_MIXED = {};
var _TABLE_COL_PROPS = ['name', 'width', 'align', 'sortable', 'filterable'];

function _tableColumnShown(c, prop) {
  if (prop === 'align') return _TABLE_ALIGNS.some(function (a) { return a[0] === c.align; }) ? c.align : 'left';
  if (prop === 'sortable' || prop === 'filterable') return c[prop] !== false;
  return c[prop] === undefined || c[prop] === null ? '' : String(c[prop]);
}

function _tableCommonColumn(lists, index) {
  const shown = {};
  _TABLE_COL_PROPS.forEach(function (prop) {
    const values = lists.map(function (cols) {
      const c = cols[index];
      return c && typeof c === 'object' ? _tableColumnShown(c, prop) : _TABLE_MIXED;
    });
    shown[prop] = values.every(function (v) { return v === values[0]; }) ? values[0] : _TABLE_MIXED;
  });
  return shown;
}

// The rows as typed of a table record.
function _tableDataText(el) {
  if (typeof el.tableData === 'string') return el.tableData;
  return el.tableData === undefined || el.tableData === null ? '' : JSON.stringify(el.tableData);
}

function _tableColumnRow(i) {
  return '<div class="ql-table-col" data-col="' + i + '">' +
    '<div class="ql-insp-row">' +
    '<input type="text" class="ql-insp-input ql-table-col-name" data-col-prop="name" autocomplete="off" spellcheck="false" title="' +
      escapeHtml(t('inspector.tableCol.column')) + '" placeholder="' + escapeHtml(t('inspector.tableCol.column')) + '">' +
    '<input type="text" class="ql-insp-input ql-table-col-width" data-col-prop="width" data-number-rule="table-column-width" autocomplete="off" spellcheck="false" title="' +
      escapeHtml(t('inspector.width')) + '" placeholder="auto">' +
    '<button type="button" class="ql-insp-btn" data-col-remove="1" title="' + escapeHtml(t('inspector.tableCol.deleteColumn')) +
      '"><i class="ph ph-trash"></i></button></div>' +
    '<div class="ql-insp-row">' +
    '<select class="ql-insp-select ql-table-col-align" data-col-prop="align" title="' + escapeHtml(t('inspector.textAlign')) + '">' + _TABLE_ALIGNS.map(function (a) {
    return '<option value="' + a[0] + '">' + escapeHtml(t(a[1])) + '</option>';
  }).join('') + '</select>' +
    '<label class="ql-insp-check"><input type="checkbox" data-col-prop="sortable"> ' +
      escapeHtml(t('inspector.tableCol.sortable')) + '</label>' +
    '<label class="ql-insp-check"><input type="checkbox" data-col-prop="filterable"> ' +
      escapeHtml(t('inspector.tableCol.filterable')) + '</label>' +
    '</div></div>';
}

function _tableWireRow(row) {
  const index = Number(row.getAttribute('data-col'));
  row.querySelectorAll('[data-col-prop]').forEach(function (field) {
    const prop = field.getAttribute('data-col-prop');
    if (prop === 'width') {
      _inspSessionField(field);
      field.addEventListener('input', function () { updateTableColumn(index, 'width', field.value.trim(), field); });
      setupColWidthDrag(field, index);
    } else if (field.type === 'checkbox') {
      field.addEventListener('change', function () { updateTableColumn(index, prop, field.checked); });
    } else {
      field.addEventListener('change', function () { updateTableColumn(index, prop, field.value); });
    }
  });
  row.querySelector('[data-col-remove]').addEventListener('click', function () { removeTableColumn(index); });
}

// Shows `value` (or MIXED) in a field of the column editor; only what differs is written.
function _tableShowField(field, value) {
  const mixed = value === _TABLE_MIXED;
  if (field.type === 'checkbox') {
    if (field.checked !== (!mixed && value)) field.checked = !mixed && value;
    if (field.indeterminate !== mixed) field.indeterminate = mixed;
  } else if (field.tagName === 'SELECT') {
    if (mixed) {
      if (field.selectedIndex !== -1) field.selectedIndex = -1;
    } else if (field.value !== value) {
      field.value = value;
    }
  } else if (field.value !== (mixed ? '' : value)) {
    field.value = mixed ? '' : value;
  }
}

// One row per column of the selected tables, and their rows as typed, each showing what the tables share
// (see _tableCommonColumn; rows that differ show empty, as mixed fields do). The rows of fields are made
// again only when the number of columns or the language changes; otherwise their values are brought up to
// date in place, and the field being typed in is left as it is: the form is filled again while a width is
// typed (each width the field takes is written at once), and a field made anew would lose the focus and the
// keys after.
function renderTableColumnsEditor() {
  const box = document.getElementById('table-columns-editor');
  if (!box) return;
  const tables = _tableSelected();
  const lists = tables.map(function (el) { return _tableColumnsOf(el) || []; });
  const count = lists.reduce(function (n, cols) { return Math.max(n, cols.length); }, 0);
  const data = document.getElementById('input-tableData');
  if (data && tables.length && document.activeElement !== data) {
    const texts = tables.map(_tableDataText);
    const text = texts.every(function (v) { return v === texts[0]; }) ? texts[0] : '';
    if (data.value !== text) data.value = text;
  }
  // The rows hold their texts in the language they were made in.
  const lang = window.I18n ? String(I18n.lang) : '';
  if (box.querySelectorAll('.ql-table-col').length !== count || box.getAttribute('data-lang') !== lang) {
    let html = '';
    for (let i = 0; i < count; i++) html += _tableColumnRow(i);
    box.innerHTML = html;
    box.setAttribute('data-lang', lang);
    box.querySelectorAll('.ql-table-col').forEach(_tableWireRow);
  }
  const keep = document.activeElement;
  box.querySelectorAll('.ql-table-col').forEach(function (row, i) {
    const shown = _tableCommonColumn(lists, i);
    row.querySelectorAll('[data-col-prop]').forEach(function (field) {
      if (field !== keep) _tableShowField(field, shown[field.getAttribute('data-col-prop')]);
    });
  });
}

// `field` of the tables was written; `from` as for _qlNoteRecords.
function _tableNote(tables, field, from) {
  _qlNoteRecords(tables.map(function (el) { return el.id; }), field, from);
}

// Sets one property of column `index` in every selected table that has it. A width typed in one go (the
// field given as `session`) is one undo step.
function updateTableColumn(index, prop, value, session) {
  const tables = _tableSelected().filter(function (el) {
    const cols = _tableColumnsOf(el);
    return cols && cols[index] && typeof cols[index] === 'object';
  });
  if (!tables.length) return;
  if (session) _inspSnapshotOnce(session);
  else saveHistoryState();
  tables.forEach(function (el) {
    const cols = _tableColumnsOf(el);
    cols[index][prop] = value;
    el.columns = JSON.stringify(cols);
  });
  // The field shows the value already: the form is not filled again for each key typed.
  _tableNote(tables, 'columns', 'inspector');
}

// Removes column `index` from every selected table that keeps at least one column after it.
function removeTableColumn(index) {
  saveHistoryState();
  const changed = _tableSelected().filter(function (el) {
    const cols = _tableColumnsOf(el);
    if (!cols || cols.length <= 1 || index < 0 || index >= cols.length) return false;
    cols.splice(index, 1);
    el.columns = JSON.stringify(cols);
    return true;
  });
  _tableNote(changed, 'columns');
  dropUnchangedHistoryStep();
  renderTableColumnsEditor();
}

function addTableColumn() {
  const tables = _tableSelected();
  if (!tables.length) return;
  saveHistoryState();
  tables.forEach(function (el) {
    const cols = _tableColumnsOf(el) || [];
    cols.push({ name: t('inspector.tableCol.newColumn'), align: 'left', sortable: true, filterable: true, width: '' });
    el.columns = JSON.stringify(cols);
  });
  _tableNote(tables, 'columns');
  renderTableColumnsEditor();
}

// The rows exactly as typed.
function saveTableData() {
  const field = document.getElementById('input-tableData');
  const tables = _tableSelected();
  if (!field || !tables.length) return;
  saveHistoryState();
  tables.forEach(function (el) { el.tableData = field.value; });
  _tableNote(tables, 'tableData');
}

function _tableChecked(id, fallback) {
  const box = document.getElementById(id);
  return box ? box.checked : fallback;
}

function _tableValue(id) {
  const field = document.getElementById(id);
  return field ? String(field.value).trim() : '';
}

// The height a fixed-header table takes in a wrapper `wrapperHeight` px high: the search bar and the
// pagination are left out, and 10 px of margin; at least 50.
function tableFixedHeaderHeight(wrapperHeight, search, pagination) {
  const margin = 10 + (search ? 60 : 0) + (pagination ? 55 : 0);
  return Math.max(50, Math.round(wrapperHeight - margin));
}

function _tableFeaturesOf(el) {
  try {
    const f = typeof el.tableFeatures === 'string' ? JSON.parse(el.tableFeatures || '{}') : el.tableFeatures;
    return f && typeof f === 'object' ? f : {};
  } catch (e) {
    return {};
  }
}

// Features in their stored form: sort, filter, search and pagination on unless off, fixed header and
// no-wrap only when on, a page size of 5, 10, 25 or 50 (else 10).
function _tableFeaturesNormal(f) {
  const p = f.pagination && typeof f.pagination === 'object' ? f.pagination : { enabled: f.pagination !== false };
  const size = parseInt(p.pageSize, 10);
  const text = function (v) { return v === undefined || v === null ? '' : String(v); };
  return {
    sort: f.sort !== false, filter: f.filter !== false, search: f.search !== false,
    pagination: { enabled: p.enabled !== false, pageSize: [5, 10, 25, 50].indexOf(size) !== -1 ? size : 10 },
    rowHeight: text(f.rowHeight), fixedHeader: f.fixedHeader === true, tableHeight: text(f.tableHeight), nowrap: f.nowrap === true,
  };
}

function saveTableFeatures() {
  const tables = _tableSelected();
  if (!tables.length) return;
  const search = _tableChecked('input-tableSearch', true);
  const pagination = _tableChecked('input-tablePagination', true);
  const fixedHeader = _tableChecked('input-tableFixedHeader', false);
  const size = parseInt(_tableValue('input-tablePageSize'), 10);
  let tableHeight = _tableValue('input-tableHeight');
  if (fixedHeader) {
    const wrapper = document.getElementById('wrap-' + tables[0].id);
    const h = wrapper ? wrapper.getBoundingClientRect().height : 0;
    if (h > 0) {
      tableHeight = tableFixedHeaderHeight(h, search, pagination) + 'px';
      const field = document.getElementById('input-tableHeight');
      if (field) field.value = tableHeight;
    }
  }
  const features = JSON.stringify(_tableFeaturesNormal({
    sort: _tableChecked('input-tableSort', true),
    filter: _tableChecked('input-tableFilter', true),
    search: search,
    pagination: { enabled: pagination, pageSize: size },
    rowHeight: _tableValue('input-tableRowHeight'),
    fixedHeader: fixedHeader,
    tableHeight: tableHeight,
    nowrap: _tableChecked('input-tableNowrap', false),
  }));
  // A save that changes no feature (a column width drag ends with one) takes no undo step of its own.
  const same = tables.every(function (el) { return JSON.stringify(_tableFeaturesNormal(_tableFeaturesOf(el))) === features; });
  if (!same) saveHistoryState();
  tables.forEach(function (el) { el.tableFeatures = features; });
  _tableNote(tables, 'tableFeatures');
  toggleTablePageSize();
  toggleTableHeight();
}

function _tableFieldRow(id) {
  const field = document.getElementById(id);
  return field ? field.closest('.ql-insp-field') || field : null;
}

// The page size shows only with pagination on, the table height only with a fixed header.
function toggleTablePageSize() {
  const row = _tableFieldRow('input-tablePageSize');
  if (row) _inspShow(row, _tableChecked('input-tablePagination', true));
}

function toggleTableHeight() {
  const row = _tableFieldRow('input-tableHeight');
  if (row) _inspShow(row, _tableChecked('input-tableFixedHeader', false));
}

Object.assign(window, { renderTableColumnsEditor, updateTableColumn, removeTableColumn, addTableColumn,
  saveTableData, saveTableFeatures, toggleTablePageSize, toggleTableHeight, tableFixedHeaderHeight, _tableColumnsOf });
})();
