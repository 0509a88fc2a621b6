// The page's script, its part for the edits of lines that the toolbar and the keys ask for,
// undo and redo.

// Runs an edit of the list open now, and tells when it was refused.
async function edit(what, op, args, started) {
  const outcome = await operation(what, started || performance.now(),
    () => request(op, Object.assign({list: state.summary.list}, args)));
  if (!outcome) return false;
  if (outcome.status) showStatus(outcome.status);
  return outcome.changed;
}

async function addRow(at, cell) {
  if (await edit('add line', 'addRow', {at})) chooseRow(at, cell || 0, false);
}

async function moveRows(by) {
  const {first, count} = selection();
  const to = first + by;
  if (!state.summary || to < 0 || to + count > state.summary.rows) return;
  if (await edit('move line', 'moveRows', {first, count, to})) {
    state.anchor += by;
    chooseRow(state.current.row + by, state.current.cell, true);
  }
}

async function deleteRows() {
  if (!state.summary || state.summary.rows === 0) return;
  const {first, count} = selection();
  if (!await edit('delete line', 'deleteRows', {first, count})) return;
  if (state.summary.rows) {
    const row = Math.min(first, state.summary.rows - 1);
    state.anchor = row;
    chooseRow(row, state.current.cell, false);
  }
}

async function pasteRows(at, text, started) {
  if (!await edit('paste', 'pasteRows', {at, text}, started)) return;
  chooseRow(at, 0, false);
}

async function copyRows(all) {
  const {first, count} = all ? {first: 0, count: state.summary.rows} : selection();
  const copied = await operation('copy', performance.now(),
    () => request('tabSeparated', {first, count}));
  if (!copied) return false;
  try {
    await navigator.clipboard.writeText(copied.text);
    showStatus(copied.status);
    return true;
  } catch (error) {
    showMessage('The browser did not let the page copy: ' + error.message);
    return false;
  }
}

$('add-row').addEventListener('click', () =>
  addRow(state.summary && state.summary.rows ? state.current.row + 1 : 0, 0));
$('delete-row').addEventListener('click', deleteRows);
$('move-up').addEventListener('click', () => moveRows(-1));
$('move-down').addEventListener('click', () => moveRows(1));
$('copy-table').addEventListener('click', () => copyRows(true));
$('copy-rows').addEventListener('click', () => copyRows(false));
$('cut-rows').addEventListener('click', async () => {
  if (await copyRows(false)) deleteRows();
});
$('fill-down').addEventListener('click', async () => {
  const {first, count} = selection();
  if (count < 2) {
    showStatus('Select the lines to fill (Shift+click or Shift+arrows) first: the first gives the channel.');
    return;
  }
  await edit('fill down', 'fillDown', {first, count});
});
$('sort-rows').addEventListener('click', async () => {
  const outcome = await operation('sort', performance.now(), () => request('sortByChannel'));
  if (outcome) showStatus(outcome.status);
});

async function undoOrRedo(op) {
  const outcome = await operation(op, performance.now(), () => request(op));
  if (!outcome) return;
  if (!outcome.changed) showStatus(outcome.status);
  else if (state.summary.rows && state.current.row >= state.summary.rows) {
    chooseRow(state.summary.rows - 1, 0, false);
  }
}
$('undo').addEventListener('click', () => undoOrRedo('undo'));
$('redo').addEventListener('click', () => undoOrRedo('redo'));
document.addEventListener('keydown', (event) => {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
  const key = event.key.toLowerCase();
  const inList = !event.target.closest || event.target.closest('#table-box') ||
    event.target === document.body || event.target.closest('.toolbar');
  if (!inList) return; // the paste box and other fields keep their own undo
  if (state.opening && (key === 'z' || key === 'y')) {
    notUsed(event);
  } else if (key === 'z' && !event.shiftKey) {
    event.preventDefault();
    undoOrRedo('undo');
  } else if (key === 'y' || (key === 'z' && event.shiftKey)) {
    event.preventDefault();
    undoOrRedo('redo');
  }
});
