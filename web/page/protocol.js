// The page: draws what the worker's module says of the list and the images, and hands it what the
// person does. It holds no rule of the list, the record or the image: the rows' cells, how each
// row is read, the diagnostics, the echo lines, the bytes and the slot map all come from the
// module, and every edit goes to it as text.
// This part: the constants, the page's one state, and the worker's protocol. The page's script
// is its parts in the order web/assemble_page.cmake names them, run as one function.

const $ = (id) => document.getElementById(id);
// Lines drawn above and below those in sight: a few rows of the table, whose fields are what
// a frame costs to paint, and more of the diagnostics and echo lines, which are plain text.
const TABLE_OVERSCAN = 6;
const LINES_OVERSCAN = 20;
const BUSY_SHOWN_MS = 250;   // work that takes longer says so in the status
const LARGEST_FILE = 64 << 20; // what the page takes in at all; lists of 16 MiB are fine
const PAUSE_MS = 400;        // typing paused: the downloads are made anew
const DRAFT_KEY = 'ztprog-draft'; // and, after a colon, the id of the page that keeps the draft
const LARGEST_DRAFT = 2 << 20; // bytes of a list the browser's storage is asked to keep
// A test asks for a smaller limit with ?largest-draft=BYTES, to reach it with a small list.
const largestDraft = ((asked) => (Number.isSafeInteger(asked) && asked > 0 ? asked :
  LARGEST_DRAFT))(Number(new URLSearchParams(location.search).get('largest-draft')));
// The page's one state: what the module told of the list and the images, and where the person
// is in the table. An answer of the worker is applied in one place (applyState for the
// summary, applyWindows for what is in sight, showImages for the opened images).
const state = {
  info: {models: [], map: {columns: 16}, cells: [], operations: {}}, // what the module tells once
  summary: null, // the last summary of the list
  current: {row: 0, cell: 0},
  anchor: 0, // the other end of the selected rows, with current.row
  opening: false, // a list is being opened: the table takes no keys meanwhile
  keysNotUsed: 0, // keys typed in the table while it opened, told once it is open
  freshEdit: true, // the next key in a cell begins a new step
  pendingFocus: null, // the cell to focus once its row is drawn
  typing: null, // the cell being typed in, which keeps what is typed until it is left
  tableItems: {first: 0, items: []},
  slotsShown: [], // the list's slot map, as the summaries left it
  changes: 0, // how many answers changed the list: the downloads are of one of them
  imageReport: null, // the opened images, as the module reported them
  tableName: '', // the table whose header row the note offers to take as a line
  headedList: 0, // and the list opened from it
};

// --- The worker, made of the module's loader and the worker's script in this page.
const source = [$('zt-core').textContent, '\n', $('zt-worker').textContent];
const worker = new Worker(URL.createObjectURL(new Blob(source, {type: 'text/javascript'})));
const pending = new Map();
// The operations of the worker are the module's table, which info's answer gives
// (state.info.operations), each with what the page must know of it: `keepsTyping`, it leaves the
// rows as they are, so that a cell being typed in keeps its text; `replayed`, a draft replays it.
function operationOf(op) {
  return state.info.operations[op] || {};
}
let nextId = 1;
let active = 0; // operations under way, reading files included
const timings = [];

const asked = {}; // how many requests of each kind the page made, for its tests
function request(op, args, transfer) {
  const id = nextId++;
  asked[op] = (asked[op] || 0) + 1;
  if (!operationOf(op).keepsTyping) {
    state.typing = null; // the rows change under the cells
  }
  workBegins();
  sentToWorker(id, op, args); // kept with the draft until it is answered
  return new Promise((resolve, reject) => {
    pending.set(id, {resolve, reject});
    worker.postMessage({id, op, args, view: currentView(), keep: largestDraft}, transfer || []);
  });
}

worker.onmessage = (event) => {
  const reply = event.data;
  const waiter = pending.get(reply.id);
  pending.delete(reply.id);
  if (reply.error) {
    showMessage('The page met an error it cannot handle: ' + reply.error);
    const error = new Error(reply.error);
    error.told = true; // the person has read it: whoever waited for the answer tells it no more
    if (waiter) waiter.reject(error);
  } else {
    if (reply.outcome && reply.outcome.models) { // told once, at the start
      state.info = reply.outcome;
      $('csv-separator').replaceChildren(...state.info.separators.map((name) => new Option(name, name)));
      $('model').replaceChildren(...state.info.models.map(({name}) => new Option(name, name)));
    }
    if (reply.state) applyState(reply.state);
    applyWindows(reply.windows);
    if (waiter) waiter.resolve(reply.outcome);
  }
  answeredByWorker(reply); // the draft is kept as this answer leaves the list
  if (pending.size === 0 && active === 0) workEnds();
};

// A request that failed has been told: nothing waits for its answer any more.
function told(error) {
  if (!error || !error.told) showMessage('The page met an error it cannot handle: ' + error);
}

// Runs an operation, timed from the event that began it until its answer is drawn. One that
// fails is told once and gives nothing back (undefined), so that nothing goes on from it.
async function operation(what, started, run) {
  active++;
  workBegins();
  try {
    return await run();
  } catch (error) {
    told(error);
    return undefined;
  } finally {
    void document.body.offsetHeight; // the page laid out anew belongs to the time it took
    timings.push({what, ms: performance.now() - started});
    active--;
    if (pending.size === 0 && active === 0) workEnds();
  }
}

// "Working..." is shown once work has gone on a while, so that a key's quick answer does not
// make the status flicker (nor restyle the page twice a key).
let busyTimer = 0;
function workBegins() {
  if (busyTimer || document.body.classList.contains('busy')) return;
  busyTimer = setTimeout(() => {
    busyTimer = 0;
    if (pending.size > 0 || active > 0) document.body.classList.add('busy');
  }, BUSY_SHOWN_MS);
}
function workEnds() {
  clearTimeout(busyTimer);
  busyTimer = 0;
  document.body.classList.remove('busy');
}

function busy() {
  return pending.size > 0 || active > 0 || downloadsDue;
}

async function whenIdle() {
  while (busy() || viewDirty) {
    await new Promise((resolve) => setTimeout(resolve, 1));
  }
}

const urls = {}; // the downloads' object URLs

function showMessage(text) {
  $('message').textContent = text;
}
function showStatus(text) {
  $('status').textContent = text;
}
