// The page's script, its part for the list's state as each summary gives it, the downloads, the
// channel card and the page's leaving.

// --- The list's state: counts, the slot map, the console, the downloads.

function applyState(next) {
  state.summary = next;
  state.changes++;
  showProblem(null); // what it said may no longer hold
  if (state.summary.list !== state.headedList) $('header-note').hidden = true; // of another list
  table.total = state.summary.rows;
  diagnosticsView.total = state.summary.diagnostics;
  consoleView.total = state.summary.consoleLines;
  $('list-table').setAttribute('aria-rowcount', state.summary.rows + 1);
  $('empty-hint').hidden = state.summary.rows !== 0;
  $('counts').textContent = state.summary.counts;
  $('warnings').textContent = state.summary.warningText;
  $('model').value = state.summary.model;
  $('undo').disabled = !state.summary.canUndo;
  $('redo').disabled = !state.summary.canRedo;
  $('list-name').textContent = state.summary.listName;
  if (state.current.row >= state.summary.rows) {
    state.current = {row: Math.max(0, state.summary.rows - 1), cell: state.current.cell};
  }
  state.anchor = Math.min(state.anchor, Math.max(0, state.summary.rows - 1));
  state.slotsShown.length = state.summary.imageSlots;
  for (const {index, slot} of next.slotChanges) state.slotsShown[index] = slot;
  const changed = next.slotChanges.map(({index}) => index);
  drawMap($('slot-map'), $('slot-info'), state.slotsShown, changed);
  $('image-note').textContent = state.summary.imageNote;
  $('image-note').classList.toggle('has-errors', state.summary.errors > 0);
  $('image-sums').textContent = state.summary.imageSums;
  for (const [id, name] of [['download-image', state.summary.imageFile],
    ['download-list', state.summary.listFile], ['download-csv', state.summary.tableFile]]) {
    const link = $(id);
    link.download = name;
    link.textContent = 'Download ' + name;
    withoutBytes(link);
  }
  // The downloads' bytes are made as soon as the change is drawn, and while keys are typed
  // when typing pauses; until then a link has none. The channel card is made with them.
  clearTimeout(pauseTimer);
  if (state.typing) pauseTimer = setTimeout(() => { makeDownloads(); makeCard(); }, PAUSE_MS);
  else makeDownloadsSoon();
  $('card').classList.add('stale'); // until it is made of this list
  if (!document.body.dataset.ready) document.body.dataset.ready = '1';
}

// The downloads' bytes, made when they are needed: the list and the image when typing pauses,
// any of them when its link is pointed at or focused, and at the latest when it is clicked. A
// link is never followed to bytes of an older list.
let pauseTimer = 0;
let tableChanges = 0; // the table's form changed: its bytes are made anew
const made = {files: -1, table: -1, card: -1};
const making = {files: null, table: null, card: null};

function makeFiles() {
  return make('files', () => state.changes, () => request('downloads'), ({list, image}) => {
    setDownload('download-image', image, 'application/octet-stream');
    setDownload('download-list', list, 'text/plain');
  });
}

function makeTable() {
  const form = {separator: $('csv-separator').value, header: $('csv-header').checked};
  return make('table', () => state.changes + tableChanges, () => request('table', form),
    ({table}) => setDownload('download-csv', table, 'text/csv'));
}

// Makes one kind of download for the state `version()` names, again if it changed meanwhile.
function make(kind, version, ask, use) {
  if (made[kind] === version()) return Promise.resolve();
  if (making[kind]) return making[kind].then(() => make(kind, version, ask, use));
  const asked = version();
  making[kind] = ask().then((bytes) => {
    making[kind] = null;
    if (asked !== version()) return make(kind, version, ask, use);
    use(bytes);
    made[kind] = asked;
    return undefined;
  }, (error) => { // told: the link stays without bytes
    making[kind] = null;
    told(error);
  });
  return making[kind];
}

function makeDownloads() {
  return Promise.all([makeFiles(), makeTable()]);
}

// Makes the downloads once the rows in sight are asked for, which go to the worker first.
let downloadsDue = false;
function makeDownloadsSoon() {
  if (downloadsDue) return;
  downloadsDue = true;
  requestAnimationFrame(() => setTimeout(() => {
    downloadsDue = false;
    makeDownloads();
    makeCard();
  }, 0));
}

function setDownload(id, bytes, type) {
  const link = $(id);
  if (urls[id]) URL.revokeObjectURL(urls[id]);
  urls[id] = URL.createObjectURL(new Blob([bytes], {type}));
  link.href = urls[id];
  link.removeAttribute('aria-disabled');
  delete link.dataset.stale;
}

// A link whose bytes are being made has none: nothing can follow it to bytes of before.
function withoutBytes(link) {
  link.removeAttribute('href');
  link.setAttribute('aria-disabled', 'true');
  link.dataset.stale = '1';
}

for (const id of ['csv-separator', 'csv-header']) {
  $(id).addEventListener('change', () => {
    tableChanges++;
    withoutBytes($('download-csv'));
    makeTable();
  });
}

const links = [
  ['download-image', makeFiles, () => made.files === state.changes],
  ['download-list', makeFiles, () => made.files === state.changes],
  ['download-csv', makeTable, () => made.table === state.changes + tableChanges],
];
for (const [id, makeIt, fresh] of links) {
  const link = $(id);
  link.addEventListener('pointerenter', makeIt);
  link.addEventListener('focus', makeIt);
  link.addEventListener('click', (event) => {
    if (!fresh()) {
      event.preventDefault();
      makeIt().then(() => { if (fresh()) link.click(); });
      return;
    }
    if (id !== 'download-image') request('markSaved').catch(told);
  });
}

// --- The channel card, printed for the bench: its rows and checksums are the module's card
// of the list. It is made with the downloads, and before "Print channel card" or Ctrl+P
// prints; printed from the browser's menu before it is made anew, it says it is not of the
// list as it stands, and prints no rows.
function fillCard(card) {
  const cell = (text, number) => {
    const td = document.createElement('td');
    td.textContent = text;
    if (number) td.className = 'number';
    return td;
  };
  $('card-model').textContent = card.model;
  $('card-list').textContent = card.listName;
  $('card-image').textContent = card.imageText;
  $('card-crc').textContent = card.crc32;
  $('card-sum').textContent = card.sumText;
  $('card-counts').textContent = card.counts;
  $('card-rows').replaceChildren(...card.rows.map((row) => {
    const tr = document.createElement('tr');
    tr.append(cell(row.channel, true), cell(row.first, true), cell(row.second, true),
      cell(row.remark, false), cell(row.lineText, true));
    return tr;
  }));
  $('card-empty').hidden = card.rows.length > 0;
}

function makeCard() {
  return make('card', () => state.changes, () => request('card'), (card) => {
    fillCard(card);
    $('card').classList.remove('stale');
  });
}

async function printCard() {
  await makeCard();
  $('card-date').textContent = new Date().toLocaleString();
  window.print();
}

$('print-card').addEventListener('click', printCard);
document.addEventListener('keydown', (event) => {
  if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === 'p') {
    event.preventDefault();
    printCard();
  }
});
window.addEventListener('beforeprint', () => {
  $('card-date').textContent = new Date().toLocaleString();
  if (made.card !== state.changes) makeCard();
});

window.addEventListener('beforeunload', (event) => {
  if (state.summary && state.summary.unsaved) {
    event.preventDefault();
    event.returnValue = ''; // changes not downloaded: the browser asks before leaving
  }
});
