// The page's script, its part for opening lists and images, the first visit, and the start.

// --- Opening lists.
async function readFile(file, refuse) {
  if (file.size > LARGEST_FILE) {
    refuse(`${file.name} is ${file.size} bytes long, more than this page takes in ` +
      `(${LARGEST_FILE} bytes).`);
    return null;
  }
  return file.arrayBuffer();
}

function replaced(outcome) {
  $('start').hidden = true; // a list of the person's own is here
  $('header-note').hidden = !(outcome.table && outcome.table.headerTaken);
  showMessage('');
  showStatus(outcome.status);
  state.current = {row: 0, cell: 0};
  state.anchor = 0;
  redrawRows();
  table.box.scrollTop = 0;
  scheduleView();
  if (table.box.contains(document.activeElement) && state.summary.rows) focusRow(0, 0);
}

// Opens a list: keys typed in the table meanwhile belong to no list (the old one is going), and
// how many were typed is told first on the status line once the list is open.
function whileOpening(run) {
  state.opening = true;
  state.keysNotUsed = 0;
  document.body.classList.add('opening');
  return run().finally(() => {
    state.opening = false;
    document.body.classList.remove('opening');
    if (state.keysNotUsed) {
      const told = keysNotUsedText(state.keysNotUsed) + '.';
      showStatus([told, $('status').textContent].join(' ').trim());
      state.keysNotUsed = 0;
    }
  });
}

function openListFile(file, dropped) {
  const started = performance.now();
  showStatus(`Opening ${file.name}...`);
  return whileOpening(() => operation('open list', started, async () => {
    const bytes = await readFile(file, showMessage);
    if (!bytes) return;
    const outcome = await request('openList', {bytes, name: file.name, dropped}, [bytes]);
    if (outcome.refused) {
      showMessage(outcome.refused);
      showStatus('');
    } else if (outcome.images) {
      $('image-message').textContent = '';
      showImages(outcome.images);
      showMessage('');
      showStatus(outcome.status);
    } else if (outcome.table) {
      openedTable(outcome, file.name);
    } else {
      replaced(outcome);
    }
  }));
}

// A table opened: its header row, when it was taken as one for words of its own, can be taken
// as a line instead.
function openedTable(outcome, name) {
  state.tableName = name;
  state.headedList = outcome.table.headerTaken ? state.summary.list : 0;
  replaced(outcome);
  $('header-taken').textContent = outcome.table.headerTaken;
}

$('header-as-line').addEventListener('click', () => {
  operation('header as line', performance.now(), async () => {
    const outcome = await request('headerAsLine');
    if (outcome.refused) showMessage(outcome.refused);
    else openedTable(outcome, state.tableName);
  });
});

$('open-list').addEventListener('change', (event) => {
  const file = event.target.files[0];
  if (file) openListFile(file, false).finally(() => { event.target.value = ''; });
});

$('new-list').addEventListener('click', async () => {
  const outcome = await operation('new list', performance.now(), () => request('newList'));
  if (outcome) replaced(outcome);
});

$('use-pasted').addEventListener('click', () => {
  const bytes = new TextEncoder().encode($('paste-text').value).buffer;
  whileOpening(() => operation('open pasted list', performance.now(), async () => {
    const outcome = await request('openList', {bytes, name: '', dropped: false}, [bytes]);
    if (outcome.refused) {
      showMessage(outcome.refused);
      return;
    }
    replaced(outcome);
  }));
});

$('model').addEventListener('change', (event) => {
  operation('model', performance.now(), () => request('setModel', {model: event.target.value}));
});

document.addEventListener('dragover', (event) => {
  if (event.dataTransfer && [...event.dataTransfer.types].includes('Files')) {
    event.preventDefault();
    document.body.classList.add('drop-target');
  }
});
document.addEventListener('dragleave', () => document.body.classList.remove('drop-target'));
document.addEventListener('drop', (event) => {
  document.body.classList.remove('drop-target');
  const file = event.dataTransfer && event.dataTransfer.files[0];
  if (!file) return;
  event.preventDefault();
  openListFile(file, true);
});

$('next-problem').addEventListener('click', async () => {
  const found = await operation('next problem', performance.now(),
    () => request('problemAfter', {row: state.current.row}));
  if (!found) return;
  const {problem} = found;
  if (!problem) {
    showProblem(null);
    showStatus(found.status);
    return;
  }
  showProblem(problem);
  const row = problem.line - 1;
  if (row < state.summary.rows) chooseRow(row, 0, false);
});

// --- A first visit: what the page does, and the example list one click away.
const VISITED_KEY = 'ztprog-visited';
function offerStart() {
  let visited = false;
  try {
    visited = localStorage.getItem(VISITED_KEY) !== null;
    localStorage.setItem(VISITED_KEY, '1');
  } catch (error) {
    visited = false;
  }
  $('start').hidden = visited;
}
$('close-start').addEventListener('click', () => { $('start').hidden = true; });
$('load-example').addEventListener('click', async () => {
  const bytes = new TextEncoder().encode($('zt-example').textContent).buffer;
  const name = state.info.models[0].list;
  const outcome = await operation('open example', performance.now(),
    () => request('openList', {bytes, name, dropped: false}, [bytes]));
  if (!outcome) return;
  $('start').hidden = true;
  replaced(outcome);
});

// --- Opened images.
function showImages(report) {
  state.imageReport = report;
  $('edit-as-list').disabled = !report;
  $('compare-image').disabled = !report;
  if (!report) return;
  const compare = report.compare;
  $('image-names').textContent = report.names;
  $('image-show').textContent = report.show;
  $('image-verdict').textContent = compare ? compare.verdict : '';
  drawMap($('image-map'), $('image-slot-info'), report.slots);
  $('image-diff').textContent = compare ? compare.diff : '';
  $('diff-heading').textContent = compare ? compare.heading : 'ztimage diff';
  $('diff-direction').textContent = compare ? compare.direction : '';
  $('image-same').hidden = !compare || compare.diff !== '';
}

function openImageFile(which, file) {
  const message = $('image-message');
  return operation('open image', performance.now(), async () => {
    const bytes = await readFile(file, (text) => { message.textContent = text; });
    if (!bytes) return;
    const outcome = await request('openImage', {which, bytes, name: file.name}, [bytes]);
    if (outcome.refused) {
      message.textContent = outcome.refused;
      return;
    }
    message.textContent = '';
    showImages(outcome.images);
  });
}

for (const [id, which] of [['open-image', 0], ['compare-image', 1]]) {
  $(id).addEventListener('change', (event) => {
    const file = event.target.files[0];
    if (file) openImageFile(which, file).finally(() => { event.target.value = ''; });
  });
}

$('edit-as-list').addEventListener('click', () => {
  operation('edit image as list', performance.now(), async () => {
    const outcome = await request('editImageAsList');
    $('image-message').textContent = outcome.complaints;
    replaced(outcome);
  });
});

window.addEventListener('resize', scheduleView);

// The page's own word on its work, for its tests and anyone curious: when it is done, how
// long each operation took, from the event to the answer drawn, the downloads made now, and
// how many requests of each kind went to the module.
window.ztPage = {whenIdle, timings, busy, makeDownloads, asked};

operation('start', performance.now(), async () => {
  await request('info');
  if (!await offerDraft()) offerStart();
});
