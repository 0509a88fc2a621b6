// The page's script, its part for the table of rows: drawing them, choosing and selecting
// lines, and the keys typed in the cells.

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
  if (!rowMeasured && items.length) { // rows are all of one height, measured once drawn
    const measured = rowElements.get(first).getBoundingClientRect().height;
    if (measured > 0) {
      rowHeight = measured;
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
    const {row, cell} = state.pendingFocus;
    state.pendingFocus = null;
    rowElements.get(row).inputs[cell].focus();
  }
  showRowInfo();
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
  }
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

// Brings the row into sight and puts the focus in its cell, now or once it is drawn.
function focusRow(row, cell) {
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
    tr.inputs[cell].focus();
  } else {
    state.pendingFocus = {row, cell};
    request('view').catch(told);
  }
}

function placeOf(input) {
  return {row: Number(input.dataset.row), cell: Number(input.dataset.cell)};
}

// Passing through a cell (Tab, Shift+Tab) does not choose its row; a click or a key does.
tbody.addEventListener('mousedown', (event) => {
  const input = event.target.closest('input');
  if (!input) return;
  const {row, cell} = placeOf(input);
  if (event.shiftKey) {
    event.preventDefault();
    state.current = {row, cell};
    input.focus(); // the keys that follow act from here, on the lines chosen
    redrawRows();
    return;
  }
  state.current = {row, cell};
  state.anchor = row;
  redrawRows();
});

tbody.addEventListener('focusin', (event) => {
  if (event.target.tagName === 'INPUT') state.freshEdit = true;
});

tbody.addEventListener('focusout', () => {
  state.typing = null;
});

tbody.addEventListener('beforeinput', (event) => {
  if (state.opening) event.preventDefault(); // keys belong to the list they are typed in
});

tbody.addEventListener('input', (event) => {
  const input = event.target;
  if (input.tagName !== 'INPUT' || !state.summary) return;
  const started = performance.now();
  const {row, cell} = placeOf(input);
  if (state.current.row !== row || state.anchor !== row) {
    state.current = {row, cell};
    state.anchor = row;
    redrawRows();
  }
  const args = {list: state.summary.list, row, cell, text: input.value, fresh: state.freshEdit};
  state.freshEdit = false;
  state.typing = input;
  operation('edit', started, () => request('setCell', args));
});

tbody.addEventListener('paste', (event) => {
  const input = event.target;
  const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
  if (input.tagName !== 'INPUT' || !/[\t\n]/.test(text)) return; // one cell's text: as usual
  event.preventDefault();
  pasteRows(Number(input.dataset.row), text, performance.now());
});

tbody.addEventListener('keydown', (event) => {
  const input = event.target;
  if (input.tagName !== 'INPUT') return;
  const {row, cell} = placeOf(input);
  const vertical = event.key === 'ArrowUp' || event.key === 'ArrowDown';
  const by = event.key === 'ArrowUp' ? -1 : 1;
  if (event.altKey && vertical) {
    event.preventDefault();
    state.current = {row, cell};
    if (!inSelection(row)) state.anchor = row;
    moveRows(by);
  } else if (event.altKey && event.key === 'Delete') {
    event.preventDefault();
    state.current = {row, cell};
    if (!inSelection(row)) state.anchor = row;
    deleteRows();
  } else if (event.ctrlKey && event.key === 'Enter') {
    event.preventDefault();
    addRow(row + 1, cell);
  } else if (vertical) {
    event.preventDefault();
    if (event.shiftKey && !inSelection(row)) state.anchor = row;
    chooseRow(row + by, cell, event.shiftKey);
  } else if (event.key === 'Enter') {
    event.preventDefault();
    if (row + 1 < state.summary.rows) chooseRow(row + 1, cell, false);
    else addRow(row + 1, 0);
  }
});

function inSelection(row) {
  const {first, count} = selection();
  return row >= first && row < first + count;
}

// Runs an edit of the list open now, and tells when it was refused.
