// The page's worker: it holds the WebAssembly module (ZtCore, put before this script in the same
// worker) and so the list, its image and the opened images, and answers the page's requests one
// at a time, in order. Every rule is the module's; this only moves bytes in and out of it.
//
// A request is {id, op, args, view, keep}; the answer is {id, outcome, state?, draft?, windows}.
// After any request that changes the list, or the model, the answer carries the summary the
// module makes of it (of the slot map only the slots that changed since the last summary), and
// the list's text for the page's draft when it is no longer than `keep` bytes. `view` names the
// rows, diagnostics and console lines that the page shows, which come back in `windows`. The
// list's and the image's bytes leave the module only when the page asks for them ("downloads"),
// and the list's for the draft.
'use strict';

const encoder = new TextEncoder();
const decoder = new TextDecoder();
let core = null;
const waiting = [];

// Calls `call` with `bytes` copied into the module's memory, as (pointer, size).
function withBytes(bytes, call) {
  const at = core._malloc(Math.max(bytes.length, 1));
  core.HEAPU8.set(bytes, at);
  try {
    return call(at, bytes.length);
  } finally {
    core._free(at);
  }
}

function withText(text, call) {
  return withBytes(encoder.encode(text), call);
}

function withFile(bytes, name, call) {
  return withBytes(new Uint8Array(bytes), (at, size) =>
    withText(name, (nameAt, nameSize) => call(at, size, nameAt, nameSize)));
}

// The last call's result, copied out of the module's memory.
function resultBytes() {
  const at = core._zt_result_data();
  return core.HEAPU8.slice(at, at + core._zt_result_size());
}

function resultJson() {
  return JSON.parse(decoder.decode(resultBytes()));
}

// Runs a call of the module and gives its JSON outcome.
function call(run) {
  run();
  return resultJson();
}

const ops = {
  info: () => Object.assign(call(() => core._zt_info()), {changed: true}), // the state with it
  setModel: ({model}) => call(() => withText(model, (at, size) => core._zt_set_model(at, size))),
  openList: ({bytes, name, dropped}) => {
    const outcome = call(() => withFile(bytes, name, (at, size, nameAt, nameSize) =>
      core._zt_open_list(at, size, nameAt, nameSize, dropped ? 1 : 0)));
    if (outcome.image) outcome.images = call(() => core._zt_image_report());
    return outcome;
  },
  restoreList: ({bytes, name}) => call(() => withFile(bytes, name, (at, size, nameAt, nameSize) =>
    core._zt_restore_list(at, size, nameAt, nameSize))),
  newList: () => call(() => core._zt_new_list()),
  headerAsLine: () => call(() => core._zt_header_as_line()),
  setCell: ({list, row, cell, text, fresh}) => call(() =>
    withText(text, (at, size) => core._zt_set_cell(list, row, cell, at, size, fresh ? 1 : 0))),
  pasteRows: ({list, at, text}) => call(() =>
    withText(text, (textAt, size) => core._zt_paste_rows(list, at, textAt, size))),
  addRow: ({list, at}) => call(() => core._zt_add_row(list, at)),
  deleteRows: ({list, first, count}) => call(() => core._zt_delete_rows(list, first, count)),
  moveRows: ({list, first, count, to}) => call(() => core._zt_move_rows(list, first, count, to)),
  fillDown: ({list, first, count}) => call(() => core._zt_fill_down(list, first, count)),
  sortByChannel: () => call(() => core._zt_sort_by_channel()),
  problemAfter: ({row}) => call(() => core._zt_problem_after(row)),
  undo: () => call(() => core._zt_undo()),
  redo: () => call(() => core._zt_redo()),
  markSaved: () => call(() => core._zt_mark_saved()),
  tabSeparated: ({first, count}) => call(() => core._zt_tab_separated(first, count)),
  downloads: (args, transfer) => {
    core._zt_list_text();
    const list = resultBytes();
    core._zt_image();
    const image = resultBytes();
    transfer.push(list.buffer, image.buffer);
    return {list, image};
  },
  table: ({separator, header}, transfer) => {
    withText(separator, (at, size) => core._zt_table_text(at, size, header ? 1 : 0));
    const table = resultBytes();
    transfer.push(table.buffer);
    return {table};
  },
  card: () => call(() => core._zt_card()),
  openImage: ({which, bytes, name}) => {
    const outcome = call(() => withFile(bytes, name, (at, size, nameAt, nameSize) =>
      core._zt_open_image(which, at, size, nameAt, nameSize)));
    if (outcome.image) outcome.images = call(() => core._zt_image_report());
    return outcome;
  },
  editImageAsList: () => call(() => core._zt_edit_image_as_list()),
  view: () => ({}),
};

function windows(view) {
  const take = (run, [first, count]) => {
    run(first, count);
    return {first, items: resultJson()};
  };
  return {
    rows: take(core._zt_rows, view.rows),
    diagnostics: take(core._zt_diagnostics, view.diagnostics),
    console: take(core._zt_console, view.console),
  };
}

// The list's text, for the draft the page keeps, when it is no longer than `largest` bytes; its
// length alone when it is longer.
function draftOf(largest, transfer) {
  const size = core._zt_list_size();
  if (!(size <= largest)) return {size};
  core._zt_list_text();
  const list = resultBytes();
  transfer.push(list.buffer);
  return {size, list};
}

function answer({id, op, args, view, keep}) {
  try {
    const transfer = [];
    const outcome = ops[op](args || {}, transfer);
    const reply = {id, outcome};
    if (outcome.changed) {
      core._zt_analyse();
      reply.state = resultJson();
      reply.draft = draftOf(keep, transfer);
    }
    reply.windows = windows(view);
    postMessage(reply, transfer);
  } catch (error) {
    postMessage({id, error: String(error && error.stack || error)});
  }
}

onmessage = (event) => {
  if (core) {
    answer(event.data);
  } else {
    waiting.push(event.data);
  }
};

ZtCore().then((module) => {
  core = module; // the first summary, info's, gives the page every slot of the map
  while (waiting.length) {
    answer(waiting.shift());
  }
}, (error) => {
  postMessage({id: 0, error: 'the page could not start its WebAssembly module: ' + error});
});
