// The page's worker: it holds the WebAssembly module (ZtCore, put before this script in the same
// worker) and so the list, its image and the opened images, and answers the page's requests one
// at a time, in order. Every rule is the module's; this only moves bytes in and out of it.
//
// A request is {id, op, args, view}; the answer is {id, outcome, state?, windows}. After any
// request that changes the list, or the model, the answer carries the whole state that the page
// draws: the counts, the row flags, the slot map, the list's bytes and the image's bytes.
// `view` names the rows, diagnostics and console lines that the page shows, which come back in
// `windows`.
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

// The last call's result, copied out of the module's memory.
function resultBytes() {
  const at = core._zt_result_data();
  return core.HEAPU8.slice(at, at + core._zt_result_size());
}

function resultJson() {
  return JSON.parse(decoder.decode(resultBytes()));
}

const CHANGED = {changed: true};

const ops = {
  setModel({model}) {
    withText(model, (at, size) => core._zt_set_model(at, size));
    return CHANGED;
  },
  openList({bytes, name}) {
    withBytes(new Uint8Array(bytes), (at, size) =>
      withText(name, (nameAt, nameSize) => core._zt_open_list(at, size, nameAt, nameSize)));
    const outcome = resultJson();
    return outcome.ok ? CHANGED : {refused: outcome.message};
  },
  newList() {
    core._zt_new_list();
    return CHANGED;
  },
  setCell({row, cell, text, fresh}) {
    withText(text, (at, size) => core._zt_set_cell(row, cell, at, size, fresh ? 1 : 0));
    return CHANGED;
  },
  pasteRows({at, text}) {
    withText(text, (textAt, size) => core._zt_paste_rows(at, textAt, size));
    return CHANGED;
  },
  addRow({at}) {
    core._zt_add_row(at);
    return CHANGED;
  },
  deleteRow({row}) {
    core._zt_delete_row(row);
    return CHANGED;
  },
  moveRow({from, to}) {
    core._zt_move_row(from, to);
    return CHANGED;
  },
  tabSeparated() {
    core._zt_tab_separated();
    return {text: decoder.decode(resultBytes())};
  },
  openImage({which, bytes, name}) {
    withBytes(new Uint8Array(bytes), (at, size) =>
      withText(name, (nameAt, nameSize) => core._zt_open_image(which, at, size, nameAt, nameSize)));
    const outcome = resultJson();
    return outcome.ok ? {images: imageReport()} : {refused: outcome.message};
  },
  editImageAsList() {
    core._zt_edit_image_as_list();
    const outcome = resultJson();
    return {changed: outcome.ok, complaints: outcome.complaints};
  },
  view() {
    return {};
  },
};

function imageReport() {
  core._zt_image_report();
  return resultJson();
}

function state(transfer) {
  core._zt_analyse();
  const summary = resultJson();
  core._zt_row_flags();
  const flags = resultBytes();
  core._zt_slots();
  const slots = resultJson();
  core._zt_list_text();
  const list = resultBytes();
  core._zt_image();
  const image = resultBytes();
  transfer.push(flags.buffer, list.buffer, image.buffer);
  return {summary, flags, slots, list, image};
}

function windows(view) {
  const take = (call, [first, count]) => {
    call(first, count);
    return {first, items: resultJson()};
  };
  return {
    rows: take(core._zt_rows, view.rows),
    diagnostics: take(core._zt_diagnostics, view.diagnostics),
    console: take(core._zt_console, view.console),
  };
}

function answer({id, op, args, view}) {
  try {
    const outcome = ops[op](args || {});
    const transfer = [];
    const reply = {id, outcome};
    if (outcome.changed) {
      reply.state = state(transfer);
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
  core = module;
  core._zt_analyse();
  while (waiting.length) {
    answer(waiting.shift());
  }
}, (error) => {
  postMessage({id: 0, error: 'the page could not start its WebAssembly module: ' + error});
});
