// The page's script, its part for the table of rows: drawing them, and choosing and selecting
// lines. What the mouse and the keys do in the table is the part after it (keys.js).

// --- The table of rows.
const tbody = $('list-rows');
const topSpacer = spacerRow();
const bottomSpacer = spacerRow();
tbody.append(topSpacer, bottomSpacer);
const rowElements = new Map(); // row index -> tr, for the rows drawn

function spacerRow() {
  const tr = document.createElement('tr');
  tr.className = 'spacer';
  tr.setAttribute('aria-hidden', 'true');
  tr.appendChild(document.createElement('td')).colSpan = 6;
  return tr;
}

function makeRow() {
  const tr = document.createElement('tr');
  tr.className = 'row';
  const line = tr.appendChild(document.createElement('td'));
  line.className = 'line';
  line.append(document.createElement('span'), document.createElement('span'));
  tr.inputs = state.info.cells.map((name, cell) => {
    const td = tr.appendChild(document.createElement('td'));
    td.className = 'cell-' + cell;
    const input = td.appendChild(document.createElement('input'));
    input.type = 'text';
    input.spellcheck = false;
    input.autocomplete = 'off';
    input.dataset.cell = cell;
    if (cell === 1 || cell === 2) input.className = 'value';
    if (cell < 3) input.inputMode = 'numeric';
    const problem = td.appendChild(document.createElement('span'));
    problem.className = 'cell-problem';
    if (cell === 3) { // the remark, wrapped whole behind its field (one line) while not in it
      td.insertBefore(document.createElement('span'), input).className = 'cell-whole';
    }
    return input;
  });
  const check = tr.appendChild(document.createElement('td'));
  check.className = 'check';
  return tr;
}

function drawRows({first, items}) {
  state.tableItems = {first, items};
  const last = first + items.length;
  const active = document.activeElement;
  const focused = tbody.contains(active) && active.closest('tr.row');
  if (focused && (focused.row < first || focused.row >= last)) holdFocus(); // before it goes
  for (const [row, tr] of rowElements) {
    if (row < first || row >= last) {
      tr.remove();
      rowElements.delete(row);
    }
  }
  let previous = topSpacer;
  for (let row = first; row < last; row++) {
    let tr = rowElements.get(row);
    if (!tr) {
      tr = makeRow();
      rowElements.set(row, tr);
    }
    if (previous.nextSibling !== tr) tbody.insertBefore(tr, previous.nextSibling);
    fillRow(tr, row, items[row - first]);
    previous = tr;
  }
  if (!rowMeasured && items.length) { // measured once drawn, as the mean of the rows drawn:
    let measured = 0; // a long remark makes its row taller, so the first alone may mislead
    for (let row = first; row < last; row++) {
      measured += rowElements.get(row).getBoundingClientRect().height;
    }
    if (measured > 0) {
      rowHeight = measured / items.length;
      rowMeasured = true;
    }
  }
  const total = state.summary ? state.summary.rows : 0;
  table.total = total;
  set(topSpacer.style, 'height', first * rowHeight + 'px');
  set(bottomSpacer.style, 'height', Math.max(0, total - last) * rowHeight + 'px');
  topSpacer.hidden = first === 0;
  bottomSpacer.hidden = total <= last;
  if (state.pendingFocus && rowElements.get(state.pendingFocus.row)) {
    const {row, cell, text} = state.pendingFocus;
    state.pendingFocus = null;
    enterCell(rowElements.get(row).inputs[cell], text);
  } else if (holding && document.activeElement === table.box &&
             rowElements.has(state.current.row)) {
    const {row, cell} = state.current; // scrolled back into sight: the cell takes the focus again
    rowElements.get(row).inputs[cell].focus({preventScroll: true});
  }
  markBox();
  showRowInfo();
}

// The table is one stop of Tab: its current cell alone is in the order of Tab, and the arrows
// go from cell to cell. While the current row is out of sight (only the rows in sight are
// drawn) the table's box stands in for it: it holds the focus of a cell scrolled away, and Tab
// or an arrow brings the current cell back.
let holding = false; // the box holds the focus for the current cell, out of sight
let keeping = false; // the focus is being handed to the box, not brought to the cell
let pointing = false; // a button of the mouse is down in the box

function markCells(tr, row) {
  tr.inputs.forEach((input, cell) => {
    set(input, 'tabIndex', row === state.current.row && cell === state.current.cell ? 0 : -1);
  });
}

function markBox() {
  const away = state.summary && state.summary.rows > 0 && !rowElements.has(state.current.row);
  set(table.box, 'tabIndex', away ? 0 : -1);
}

function holdFocus() {
  keeping = true;
  table.box.focus({preventScroll: true});
  keeping = false;
  holding = true;
}

// Puts the focus in a cell reached by the keys, its whole text chosen as when Tab reaches a
// field; a key typed while the cell was out of sight is typed in it now.
function enterCell(input, text) {
  input.focus();
  input.select();
  if (!text) return;
  input.setRangeText(text, input.value.length, input.value.length, 'end');
  input.dispatchEvent(new Event('input', {bubbles: true}));
}

// Sets what differs from what the element shows already: most of a row stays as it was.
function set(element, property, value) {
  if (element[property] !== value) element[property] = value;
}

function selection() {
  const first = Math.min(state.anchor, state.current.row);
  return {first, count: Math.abs(state.anchor - state.current.row) + 1};
}

function rowClass(row, item) {
  const {first, count} = selection();
  return 'row' + (item.read === 'entry' ? '' : ' ' + item.read) +
    (item.replaced ? ' replaced' : '') + (row === state.current.row ? ' current' : '') +
    (count > 1 && row >= first && row < first + count ? ' selected' : '');
}

function said(messages) {
  return messages.map(({severity, text}) => severity + ': ' + text).join('\n');
}

function fillRow(tr, row, item) {
  set(tr, 'className', rowClass(row, item));
  markCells(tr, row);
  if (tr.row !== row) {
    tr.row = row;
    tr.dataset.row = row;
    tr.setAttribute('aria-rowindex', row + 2);
    tr.firstElementChild.firstElementChild.textContent = row + 1;
    tr.inputs.forEach((input, cell) => {
      input.dataset.row = row;
      input.setAttribute('aria-label', `Line ${row + 1} ${state.info.cells[cell]}`);
    });
  }
  set(tr.dataset, 'severity', item.severity);
  set(tr.dataset, 'read', item.read);
  item.cells.forEach((text, cell) => {
    const input = tr.inputs[cell];
    if (input !== state.typing && input.value !== text) input.value = text;
    if (input.previousElementSibling) set(input.previousElementSibling, 'textContent', input.value);
    const problem = item.problems[cell];
    const note = input.nextElementSibling;
    set(note, 'textContent', problem);
    if (problem) input.setAttribute('aria-invalid', 'true');
    else input.removeAttribute('aria-invalid');
    set(input, 'title', problem);
  });
  const text = said(item.messages);
  if (tr.said !== text) {
    tr.said = text;
    const worst = item.severity;
    const badge = tr.firstElementChild.lastElementChild;
    badge.className = worst ? 'sev sev-' + worst : '';
    badge.textContent = worst ? worst[0].toUpperCase() : '';
    badge.title = text;
    badge.setAttribute('aria-label', text.replace(/\n/g, '; '));
    const check = tr.lastElementChild;
    check.replaceChildren(...item.messages.map(({severity, text: message}, i) => {
      const span = document.createElement('span');
      span.className = 'sev-text-' + severity;
      span.textContent = (i ? '; ' : '') + severity + ': ' + message;
      return span;
    }));
    check.title = text;
  }
}

function showRowInfo() {
  const {row} = state.current;
  if (!state.summary || row >= state.summary.rows) {
    $('row-info').textContent = '';
    return;
  }
  const item = state.tableItems.items[row - state.tableItems.first];
  if (!item) return;
  const {count} = selection();
  let text = `Line ${row + 1}: ${item.reading}.`;
  text += item.messages.map(({severity, text: message}) => ` ${severity}: ${message}`).join('');
  if (count > 1) text += ` ${count} lines selected.`;
  $('row-info').textContent = text;
}

function redrawRows() {
  for (const [row, tr] of rowElements) {
    const item = state.tableItems.items[row - state.tableItems.first];
    if (item) set(tr, 'className', rowClass(row, item));
    markCells(tr, row);
  }
  markBox();
  showRowInfo();
}

// The person chose a row (a click, the arrows, a diagnostic): it becomes the current row,
// and with `extend` the selection reaches from its other end to it.
function chooseRow(row, cell, extend) {
  if (!state.summary || state.summary.rows === 0) return;
  row = Math.max(0, Math.min(row, state.summary.rows - 1));
  state.current = {row, cell};
  if (!extend) state.anchor = row;
  redrawRows();
  focusRow(row, cell);
}

// Brings the row into sight and puts the focus in its cell, now or once it is drawn, with
// `text` typed in it.
function focusRow(row, cell, text) {
  if (!state.summary || state.summary.rows === 0) return;
  const box = table.box;
  const head = box.querySelector('thead').getBoundingClientRect().height;
  const top = row * rowHeight;
  if (top < box.scrollTop) box.scrollTop = top;
  else if (top + rowHeight > box.scrollTop + box.clientHeight - head) {
    box.scrollTop = top + rowHeight - box.clientHeight + head;
  }
  const tr = rowElements.get(row);
  if (tr) {
    enterCell(tr.inputs[cell], text);
  } else {
    const pending = state.pendingFocus;
    const typed = (pending && pending.row === row && pending.cell === cell && pending.text) || '';
    state.pendingFocus = {row, cell, text: typed + (text || '')};
    request('view').catch(told);
  }
}

function placeOf(input) {
  return {row: Number(input.dataset.row), cell: Number(input.dataset.cell)};
}
