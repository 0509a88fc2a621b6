// The page's script, its part for what the mouse and the keys do in the table: a cell clicked,
// reached or left, a key typed in a cell or in the box that holds the focus for it, and keys
// typed while a list opens.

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
  if (event.target.tagName !== 'INPUT') return;
  state.freshEdit = true;
  holding = false;
  const {row, cell} = placeOf(event.target);
  if (row !== state.current.row || cell !== state.current.cell) { // reached some other way
    state.current = {row, cell};
    state.anchor = row;
    redrawRows();
  }
});

tbody.addEventListener('focusout', () => {
  state.typing = null;
});

// A key that would change the list, typed while another list opens, is not used: the list it
// was typed in is going. It is counted, and the count told once the list is open.
function notUsed(event) {
  event.preventDefault();
  state.keysNotUsed++;
}

function keysNotUsedText(count) {
  return count === 1 ? '1 key typed while opening was not used'
    : `${count} keys typed while opening were not used`;
}

tbody.addEventListener('beforeinput', (event) => {
  if (state.opening) notUsed(event);
});

tbody.addEventListener('input', (event) => {
  const input = event.target;
  if (input.tagName !== 'INPUT' || !state.summary) return;
  if (state.opening) { // a composition, which no beforeinput could stop; the rows drawn undo it
    state.keysNotUsed++;
    return;
  }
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
  if (state.opening) {
    notUsed(event);
    return;
  }
  event.preventDefault();
  pasteRows(Number(input.dataset.row), text, performance.now());
});

tbody.addEventListener('keydown', (event) => {
  const input = event.target;
  if (input.tagName !== 'INPUT') return;
  const {row, cell} = placeOf(input);
  const vertical = event.key === 'ArrowUp' || event.key === 'ArrowDown';
  const by = event.key === 'ArrowUp' ? -1 : 1;
  const to = moveTo(event, row, cell, input);
  const editsLines = event.key === 'Enter' || (event.altKey &&
    (vertical || event.key === 'Delete'));
  if (state.opening && editsLines) {
    notUsed(event);
  } else if (to) {
    event.preventDefault();
    if (event.shiftKey && !inSelection(row)) state.anchor = row;
    chooseRow(to.row, to.cell, event.shiftKey && to.cell === cell);
  } else if (event.altKey && vertical) {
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
  } else if (event.key === 'Enter') {
    event.preventDefault();
    if (row + 1 < state.summary.rows) chooseRow(row + 1, cell, false);
    else addRow(row + 1, 0);
  }
});

// Where a key moves to from a cell: Up and Down (with Shift, selecting lines), Page Up and
// Page Down by the rows in sight, Ctrl+Home and Ctrl+End to the first and last line, and Left
// and Right to the cell beside, when the caret is at that end of the text or the whole text is
// chosen (else they move the caret as in any field). Null for any other key.
function moveTo(event, row, cell, input) {
  if (event.altKey || event.metaKey) return null;
  const plain = !event.ctrlKey && !event.shiftKey;
  const {selectionStart: start, selectionEnd: end, value} = input || {};
  const whole = !input || (start === 0 && end === value.length);
  switch (event.key) {
    case 'ArrowUp': return {row: row - 1, cell};
    case 'ArrowDown': return {row: row + 1, cell};
    case 'PageUp': return event.ctrlKey ? null : {row: row - pageOfRows(), cell};
    case 'PageDown': return event.ctrlKey ? null : {row: row + pageOfRows(), cell};
    case 'Home': return event.ctrlKey ? {row: 0, cell} : null;
    case 'End': return event.ctrlKey ? {row: state.summary.rows - 1, cell} : null;
    case 'ArrowLeft':
      return plain && cell > 0 && (whole || end === 0) ? {row, cell: cell - 1} : null;
    case 'ArrowRight':
      return plain && cell + 1 < state.info.cells.length && (whole || start === value.length)
        ? {row, cell: cell + 1} : null;
    default: return null;
  }
}

// The rows in sight less one, so that a page on keeps a row of the last in sight.
function pageOfRows() {
  const box = table.box;
  const head = box.querySelector('thead').getBoundingClientRect().height;
  return Math.max(1, Math.floor((box.clientHeight - head) / rowHeight) - 1);
}

// The box, holding the focus for the current cell out of sight (or given it by a click beside
// the cells): Tab from it leaves the table; Tab into it, a key that moves or Enter brings the
// current cell back, and a character typed is typed in that cell.
table.box.addEventListener('mousedown', () => { pointing = true; });
window.addEventListener('mouseup', () => { pointing = false; });
table.box.addEventListener('focus', () => {
  if (keeping || pointing || !state.summary || state.summary.rows === 0) return;
  focusRow(state.current.row, state.current.cell);
});
table.box.addEventListener('blur', () => { holding = false; });
table.box.addEventListener('keydown', (event) => {
  if (event.target !== table.box || !state.summary || state.summary.rows === 0) return;
  const {row, cell} = state.current;
  const to = moveTo(event, row, cell, null);
  const typed = event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey;
  if (to) {
    event.preventDefault();
    if (event.shiftKey && !inSelection(row)) state.anchor = row;
    chooseRow(to.row, to.cell, event.shiftKey && to.cell === cell);
  } else if (typed && state.opening) {
    notUsed(event);
  } else if (typed || event.key === 'Enter' || event.key === 'F2') {
    event.preventDefault();
    focusRow(row, cell, typed ? event.key : '');
  }
});

function inSelection(row) {
  const {first, count} = selection();
  return row >= first && row < first + count;
}

