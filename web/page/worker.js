// The page's worker: it holds the WebAssembly module (ZtCore, put before this script in the same
// worker) and so the list, its image and the opened images, and answers the page's requests one
// at a time, in order. Every rule is the module's; this only moves bytes in and out of it.
//
// A request is {id, op, args, view, keep}; the answer is {id, outcome, state?, draft?, windows}.
// Each request is one call of the module: the operation of its table (web/page_operations.hpp,
// which the module gives once) by its index, with its arguments as the table declares them,
// `view` (the rows, diagnostics and console lines that the page shows, which come back in
// `windows`) and `keep`. The module answers a request that changed the list, or the model, with
// the summary it makes of it (of the slot map only the slots that changed since the last
// summary), and the list's text for the page's draft when it is no longer than `keep` bytes.
// The list's and the image's bytes leave the module only when the page asks for them
// ("downloads"), and the list's for the draft.
'use strict';

const encoder = new TextEncoder();
const decoder = new TextDecoder();
let core = null;
let operations = null; // the module's table of operations, by name
const waiting = [];

// Result `index` of the last call, copied out of the module's memory.
function resultBytes(index) {
  const at = core._zt_result_data(index);
  return core.HEAPU8.slice(at, at + core._zt_result_size(index));
}

// The words of a request's arguments, as its operation declares them: a text or a file copied
// into the module's memory (to be freed in `held`) as its address and size, a flag as 1 or 0.
function argumentWords(operation, args, held) {
  const words = [];
  for (const {name, kind} of operation.arguments) {
    const value = args[name];
    if (kind === 'text') {
      const bytes = typeof value === 'string' ? encoder.encode(value) : new Uint8Array(value);
      const at = core._malloc(Math.max(bytes.length, 1));
      held.push(at);
      core.HEAPU8.set(bytes, at);
      words.push(at, bytes.length);
    } else {
      words.push(kind === 'flag' ? (value ? 1 : 0) : value);
    }
  }
  return words;
}

// Makes the request of the module, and gives its answer: the JSON, with the bytes it names put
// in (the draft's list in `draft.list`, the others in the outcome by their names).
function call(operation, args, view, keep, transfer) {
  const held = [];
  try {
    const words = argumentWords(operation, args, held);
    words.push(...view.rows, ...view.diagnostics, ...view.console, keep);
    const at = core._malloc(words.length * 4);
    held.push(at);
    new Uint32Array(core.HEAPU8.buffer, at, words.length).set(words);
    core._zt_call(operation.index, at, words.length);
  } finally {
    held.forEach((at) => core._free(at));
  }
  const reply = JSON.parse(decoder.decode(resultBytes(0)));
  reply.bytes.forEach((name, i) => {
    const bytes = resultBytes(i + 1);
    transfer.push(bytes.buffer);
    if (name === 'draft') reply.draft.list = bytes;
    else reply.outcome[name] = bytes;
  });
  delete reply.bytes;
  return reply;
}

function answer({id, op, args, view, keep}) {
  try {
    const transfer = [];
    const reply = call(operations[op], args || {}, view, keep, transfer);
    reply.id = id;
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
  core._zt_operations();
  operations = JSON.parse(decoder.decode(resultBytes(0)));
  while (waiting.length) {
    answer(waiting.shift());
  }
}, (error) => {
  postMessage({id: 0, error: 'the page could not start its WebAssembly module: ' + error});
});
