// The page: draws what the worker's module says of the list and the images, and hands it what the
// person does. It holds no rule of the list, the record or the image: the rows' cells, how each
// row is read, the diagnostics, the echo lines, the bytes and the slot map all come from the
// module, and every edit goes to it as text.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const OVERSCAN = 20;        // rows drawn above and below those in sight
  const LARGEST_FILE = 64 << 20; // what the page takes in at all; lists of 16 MiB are fine
  const PAUSE_MS = 400;        // typing paused: the downloads and the kept draft are made anew
  const DRAFT_KEY = 'ztprog-draft';
  const LARGEST_DRAFT = 2 << 20; // bytes of a list the browser's storage is asked to keep
  let info = {models: [], map: {columns: 16}, cells: []}; // what the module tells once

  // --- The worker, made of the module's loader and the worker's script in this page.
  const source = [$('zt-core').textContent, '\n', $('zt-worker').textContent];
  const worker = new Worker(URL.createObjectURL(new Blob(source, {type: 'text/javascript'})));
  const pending = new Map();
  // The requests that leave the rows as they are, so that a cell being typed in keeps its text.
  const KEEP_TYPING = ['setCell', 'view', 'downloads', 'table', 'tabSeparated', 'markSaved',
    'problemAfter'];
  let nextId = 1;
  let active = 0; // operations under way, reading files included
  const timings = [];

  const asked = {}; // how many requests of each kind the page made, for its tests
  function request(op, args, transfer) {
    const id = nextId++;
    asked[op] = (asked[op] || 0) + 1;
    if (!KEEP_TYPING.includes(op)) {
      typing = null; // the rows change under the cells
    }
    document.body.classList.add('busy');
    return new Promise((resolve, reject) => {
      pending.set(id, {resolve, reject});
      worker.postMessage({id, op, args, view: currentView()}, transfer || []);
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
        info = reply.outcome;
        $('csv-separator').replaceChildren(...info.separators.map((name) => new Option(name, name)));
        $('model').replaceChildren(...info.models.map(({name}) => new Option(name, name)));
      }
      if (reply.state) applyState(reply.state);
      applyWindows(reply.windows);
      if (waiter) waiter.resolve(reply.outcome);
    }
    if (pending.size === 0 && active === 0) document.body.classList.remove('busy');
  };

  // A request that failed has been told: nothing waits for its answer any more.
  function told(error) {
    if (!error || !error.told) showMessage('The page met an error it cannot handle: ' + error);
  }

  // Runs an operation, timed from the event that began it until its answer is drawn. One that
  // fails is told once and gives nothing back (undefined), so that nothing goes on from it.
  async function operation(what, started, run) {
    active++;
    document.body.classList.add('busy');
    try {
      return await run();
    } catch (error) {
      told(error);
      return undefined;
    } finally {
      void document.body.offsetHeight; // the page laid out anew belongs to the time it took
      timings.push({what, ms: performance.now() - started});
      active--;
      if (pending.size === 0 && active === 0) document.body.classList.remove('busy');
    }
  }

  function busy() {
    return pending.size > 0 || active > 0 || downloadsDue;
  }

  async function whenIdle() {
    while (busy() || viewDirty) {
      await new Promise((resolve) => setTimeout(resolve, 1));
    }
  }

  // --- State: what the last answer said.
  let summary = null;
  let current = {row: 0, cell: 0};
  let anchor = 0;       // the other end of the selected rows, with current.row
  let opening = false;  // a file is being opened: the table takes no keys meanwhile
  let freshEdit = true;
  let pendingFocus = null;
  let typing = null; // the cell being typed in, which keeps what is typed until it is left
  let tableItems = {first: 0, items: []};
  let slotsShown = [];
  const urls = {};

  function showMessage(text) {
    $('message').textContent = text;
  }
  function showStatus(text) {
    $('status').textContent = text;
  }

  // --- Lists drawn in part: only the lines in sight (and some around) are in the page.
  class Lines {
    constructor(box, list, lineHeight) {
      this.box = box;
      this.list = list;
      this.lineHeight = lineHeight;
      this.total = 0;
      this.box.addEventListener('scroll', () => scheduleView());
    }
    height() {
      return this.lineHeight() || 24;
    }
    window() {
      const h = this.height();
      const first = Math.max(0, Math.floor(this.box.scrollTop / h) - OVERSCAN);
      const count = Math.ceil(this.box.clientHeight / h) + 2 * OVERSCAN;
      return [first, count];
    }
    covers([first, count], drawn) {
      return drawn && first >= drawn.first &&
        Math.min(first + count, this.total) <= drawn.first + drawn.count;
    }
  }

  const remPixels = () => parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
  const table = new Lines($('table-box'), $('list-rows'), () => rowHeight);
  const diagnosticsView = new Lines($('diagnostics-box'), $('diagnostics'), () => 1.5 * remPixels());
  const consoleView = new Lines($('console-box'), $('console'), () => 1.5 * remPixels());
  let rowHeight = 2 * remPixels();
  let rowMeasured = false;
  window.addEventListener('resize', () => { rowMeasured = false; });
  const drawn = {rows: null, diagnostics: null, console: null};

  function currentView() {
    return {rows: table.window(), diagnostics: diagnosticsView.window(), console: consoleView.window()};
  }

  let viewDirty = false;
  let viewScheduled = false;
  function scheduleView() {
    viewDirty = true;
    if (viewScheduled) return;
    viewScheduled = true;
    requestAnimationFrame(() => {
      viewScheduled = false;
      if (pending.size > 0) { // the answer under way brings the windows; look again after it
        setTimeout(scheduleView, 10);
        return;
      }
      viewDirty = false;
      const view = currentView();
      if (!table.covers(view.rows, drawn.rows) ||
          !diagnosticsView.covers(view.diagnostics, drawn.diagnostics) ||
          !consoleView.covers(view.console, drawn.console)) {
        request('view').catch(told);
      }
    });
  }

  function applyWindows(windows) {
    drawRows(windows.rows);
    drawLines(diagnosticsView, windows.diagnostics, drawDiagnostic);
    drawLines(consoleView, windows.console, (element, text) => set(element, 'textContent', text));
    drawn.rows = {first: windows.rows.first, count: windows.rows.items.length};
    drawn.diagnostics = {first: windows.diagnostics.first, count: windows.diagnostics.items.length};
    drawn.console = {first: windows.console.first, count: windows.console.items.length};
  }

  function drawLines(view, {first, items}, fill) {
    const list = view.list;
    const tag = list.tagName === 'OL' ? 'li' : 'div';
    while (list.children.length > items.length) list.lastElementChild.remove();
    while (list.children.length < items.length) list.appendChild(document.createElement(tag));
    items.forEach((item, i) => {
      set(list.children[i].dataset, 'index', String(first + i));
      fill(list.children[i], item, first + i);
    });
    const h = view.height();
    set(list.style, 'paddingTop', first * h + 'px');
    set(list.style, 'paddingBottom', Math.max(0, view.total - first - items.length) * h + 'px');
    if (tag === 'li') set(list, 'start', first + 1);
  }

  function drawDiagnostic(element, problem) {
    const {line, severity, text} = problem;
    let button = element.firstElementChild;
    if (!button) {
      button = document.createElement('button');
      button.type = 'button';
      button.addEventListener('click', () => {
        const row = Number(button.dataset.line) - 1;
        showProblem(button.problem);
        if (summary && row < summary.rows) chooseRow(row, 0, false);
      });
      button.addEventListener('focus', () => showProblem(button.problem));
      element.appendChild(button);
    }
    set(button, 'textContent', text);
    set(button, 'className', 'sev-text-' + severity);
    set(button.dataset, 'line', String(line));
    set(button, 'title', text);
    button.problem = problem;
  }

  // A diagnostic shown whole, wrapped, with its explanation: every one can be read in full,
  // however narrow the screen.
  function showProblem(problem) {
    const detail = $('problem-detail');
    if (!problem) {
      detail.replaceChildren();
      return;
    }
    const line = document.createElement('div');
    line.className = 'sev-text-' + problem.severity;
    line.textContent = problem.text;
    const parts = [line];
    if (problem.explanation) {
      const words = document.createElement('div');
      words.className = 'explanation';
      words.textContent = problem.explanation;
      parts.push(words);
    }
    detail.replaceChildren(...parts);
  }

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
    tr.inputs = info.cells.map((name, cell) => {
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
      return input;
    });
    const check = tr.appendChild(document.createElement('td'));
    check.className = 'check';
    return tr;
  }

  function drawRows({first, items}) {
    tableItems = {first, items};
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
    const total = summary ? summary.rows : 0;
    table.total = total;
    set(topSpacer.style, 'height', first * rowHeight + 'px');
    set(bottomSpacer.style, 'height', Math.max(0, total - last) * rowHeight + 'px');
    topSpacer.hidden = first === 0;
    bottomSpacer.hidden = total <= last;
    if (pendingFocus && rowElements.get(pendingFocus.row)) {
      const {row, cell} = pendingFocus;
      pendingFocus = null;
      rowElements.get(row).inputs[cell].focus();
    }
    showRowInfo();
  }

  // Sets what differs from what the element shows already: most of a row stays as it was.
  function set(element, property, value) {
    if (element[property] !== value) element[property] = value;
  }

  function selection() {
    const first = Math.min(anchor, current.row);
    return {first, count: Math.abs(anchor - current.row) + 1};
  }

  function rowClass(row, item) {
    const {first, count} = selection();
    return 'row' + (item.read === 'entry' ? '' : ' ' + item.read) +
      (item.replaced ? ' replaced' : '') + (row === current.row ? ' current' : '') +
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
        input.setAttribute('aria-label', `Line ${row + 1} ${info.cells[cell]}`);
      });
    }
    set(tr.dataset, 'severity', item.severity);
    set(tr.dataset, 'read', item.read);
    item.cells.forEach((text, cell) => {
      const input = tr.inputs[cell];
      if (input !== typing && input.value !== text) input.value = text;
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
    const {row} = current;
    if (!summary || row >= summary.rows) {
      $('row-info').textContent = '';
      return;
    }
    const item = tableItems.items[row - tableItems.first];
    if (!item) return;
    const {count} = selection();
    let text = `Line ${row + 1}: ${item.reading}.`;
    text += item.messages.map(({severity, text: message}) => ` ${severity}: ${message}`).join('');
    if (count > 1) text += ` ${count} lines selected.`;
    $('row-info').textContent = text;
  }

  function redrawRows() {
    for (const [row, tr] of rowElements) {
      const item = tableItems.items[row - tableItems.first];
      if (item) set(tr, 'className', rowClass(row, item));
    }
    showRowInfo();
  }

  // The person chose a row (a click, the arrows, a diagnostic): it becomes the current row,
  // and with `extend` the selection reaches from its other end to it.
  function chooseRow(row, cell, extend) {
    if (!summary || summary.rows === 0) return;
    row = Math.max(0, Math.min(row, summary.rows - 1));
    current = {row, cell};
    if (!extend) anchor = row;
    redrawRows();
    focusRow(row, cell);
  }

  // Brings the row into sight and puts the focus in its cell, now or once it is drawn.
  function focusRow(row, cell) {
    if (!summary || summary.rows === 0) return;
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
      pendingFocus = {row, cell};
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
      current = {row, cell};
      redrawRows();
      return;
    }
    current = {row, cell};
    anchor = row;
    redrawRows();
  });

  tbody.addEventListener('focusin', (event) => {
    if (event.target.tagName === 'INPUT') freshEdit = true;
  });

  tbody.addEventListener('focusout', () => {
    typing = null;
  });

  tbody.addEventListener('beforeinput', (event) => {
    if (opening) event.preventDefault(); // keys belong to the list they are typed in
  });

  tbody.addEventListener('input', (event) => {
    const input = event.target;
    if (input.tagName !== 'INPUT' || !summary) return;
    const started = performance.now();
    const {row, cell} = placeOf(input);
    if (current.row !== row || anchor !== row) {
      current = {row, cell};
      anchor = row;
      redrawRows();
    }
    const args = {list: summary.list, row, cell, text: input.value, fresh: freshEdit};
    freshEdit = false;
    typing = input;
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
      current = {row, cell};
      if (!inSelection(row)) anchor = row;
      moveRows(by);
    } else if (event.altKey && event.key === 'Delete') {
      event.preventDefault();
      current = {row, cell};
      if (!inSelection(row)) anchor = row;
      deleteRows();
    } else if (event.ctrlKey && event.key === 'Enter') {
      event.preventDefault();
      addRow(row + 1, cell);
    } else if (vertical) {
      event.preventDefault();
      if (event.shiftKey && !inSelection(row)) anchor = row;
      chooseRow(row + by, cell, event.shiftKey);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      if (row + 1 < summary.rows) chooseRow(row + 1, cell, false);
      else addRow(row + 1, 0);
    }
  });

  function inSelection(row) {
    const {first, count} = selection();
    return row >= first && row < first + count;
  }

  // Runs an edit of the list open now, and tells when it was refused.
  async function edit(what, op, args, started) {
    const outcome = await operation(what, started || performance.now(),
      () => request(op, Object.assign({list: summary.list}, args)));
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
    if (!summary || to < 0 || to + count > summary.rows) return;
    if (await edit('move line', 'moveRows', {first, count, to})) {
      anchor += by;
      chooseRow(current.row + by, current.cell, true);
    }
  }

  async function deleteRows() {
    if (!summary || summary.rows === 0) return;
    const {first, count} = selection();
    if (!await edit('delete line', 'deleteRows', {first, count})) return;
    showStatus(count > 1 ? `Deleted ${count} lines.` : `Deleted line ${first + 1}.`);
    if (summary.rows) {
      const row = Math.min(first, summary.rows - 1);
      anchor = row;
      chooseRow(row, current.cell, false);
    }
  }

  async function pasteRows(at, text, started) {
    if (!await edit('paste', 'pasteRows', {at, text}, started)) return;
    showStatus('Pasted lines into the list.');
    chooseRow(at, 0, false);
  }

  async function copyRows(all) {
    const {first, count} = all ? {first: 0, count: summary.rows} : selection();
    const copied = await operation('copy', performance.now(),
      () => request('tabSeparated', {first, count}));
    if (!copied) return false;
    const {text} = copied;
    try {
      await navigator.clipboard.writeText(text);
      showStatus(`Copied ${count} lines, their cells separated by tabs.`);
      return true;
    } catch (error) {
      showMessage('The browser did not let the page copy: ' + error.message);
      return false;
    }
  }

  $('add-row').addEventListener('click', () =>
    addRow(summary && summary.rows ? current.row + 1 : 0, 0));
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
    else if (summary.rows && current.row >= summary.rows) chooseRow(summary.rows - 1, 0, false);
  }
  $('undo').addEventListener('click', () => undoOrRedo('undo'));
  $('redo').addEventListener('click', () => undoOrRedo('redo'));
  document.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
    const key = event.key.toLowerCase();
    const inList = !event.target.closest || event.target.closest('#table-box') ||
      event.target === document.body || event.target.closest('.toolbar');
    if (!inList) return; // the paste box and other fields keep their own undo
    if (key === 'z' && !event.shiftKey) {
      event.preventDefault();
      undoOrRedo('undo');
    } else if (key === 'y' || (key === 'z' && event.shiftKey)) {
      event.preventDefault();
      undoOrRedo('redo');
    }
  });

  // --- The list's state: counts, the slot map, the console, the downloads.
  let changes = 0; // how many answers changed the list: the downloads are of one of them

  function applyState(state) {
    summary = state;
    changes++;
    showProblem(null); // what it said may no longer hold
    table.total = summary.rows;
    diagnosticsView.total = summary.diagnostics;
    consoleView.total = summary.consoleLines;
    $('list-table').setAttribute('aria-rowcount', summary.rows + 1);
    $('empty-hint').hidden = summary.rows !== 0;
    $('counts').textContent = summary.counts;
    $('warnings').textContent = summary.warningText;
    $('model').value = summary.model;
    $('undo').disabled = !summary.canUndo;
    $('redo').disabled = !summary.canRedo;
    $('list-name').textContent = summary.listName;
    if (current.row >= summary.rows) current = {row: Math.max(0, summary.rows - 1), cell: current.cell};
    anchor = Math.min(anchor, Math.max(0, summary.rows - 1));
    slotsShown.length = summary.imageSlots;
    for (const {index, slot} of state.slotChanges) slotsShown[index] = slot;
    drawMap($('slot-map'), $('slot-info'), slotsShown, state.slotChanges.map(({index}) => index));
    $('image-note').textContent = summary.imageNote;
    $('image-note').classList.toggle('has-errors', summary.errors > 0);
    for (const [id, name] of [['download-image', summary.imageFile],
      ['download-list', summary.listFile], ['download-csv', summary.tableFile]]) {
      const link = $(id);
      link.download = name;
      link.textContent = 'Download ' + name;
      withoutBytes(link);
    }
    // The downloads' bytes (and the kept draft) are made as soon as the change is drawn, and
    // while keys are typed when typing pauses; until then a link has none.
    clearTimeout(pauseTimer);
    if (typing) pauseTimer = setTimeout(makeDownloads, PAUSE_MS);
    else makeDownloadsSoon();
    if (!document.body.dataset.ready) document.body.dataset.ready = '1';
  }

  // The downloads' bytes, made when they are needed: the list and the image when typing pauses
  // (the list is then kept as a draft too), any of them when its link is pointed at or focused,
  // and at the latest when it is clicked. A link is never followed to bytes of an older list.
  let pauseTimer = 0;
  let tableChanges = 0; // the table's form changed: its bytes are made anew
  const made = {files: -1, table: -1};
  const making = {files: null, table: null};

  function makeFiles() {
    return make('files', () => changes, () => request('downloads'), ({list, image}) => {
      setDownload('download-image', image, 'application/octet-stream');
      setDownload('download-list', list, 'text/plain');
      keepDraft(list);
    });
  }

  function makeTable() {
    const form = {separator: $('csv-separator').value, header: $('csv-header').checked};
    return make('table', () => changes + tableChanges, () => request('table', form),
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
    ['download-image', makeFiles, () => made.files === changes],
    ['download-list', makeFiles, () => made.files === changes],
    ['download-csv', makeTable, () => made.table === changes + tableChanges],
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

  // --- The draft kept in this browser (nothing leaves the computer), offered after a reload.
  let draftOffer = null;
  function bytesToText(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return text;
  }

  function keepDraft(list) {
    if (draftOffer || !summary) return; // the draft on offer stays until it is taken or let go
    try {
      if (!summary.unsaved) {
        localStorage.removeItem(DRAFT_KEY);
        return;
      }
      if (list.length > LARGEST_DRAFT) throw new RangeError('too large');
      localStorage.setItem(DRAFT_KEY, JSON.stringify({name: summary.listName, model: summary.model,
        named: summary.listName !== summary.listFile, list: bytesToText(list), rows: summary.rows,
        at: Date.now()}));
    } catch (error) {
      showStatus('This list is too large for the browser to keep: download it to keep your work.');
    }
  }

  function offerDraft() {
    let draft = null;
    try {
      draft = JSON.parse(localStorage.getItem(DRAFT_KEY) || 'null');
    } catch (error) {
      draft = null;
    }
    if (!draft || typeof draft.list !== 'string') return false;
    draftOffer = draft;
    $('draft-text').textContent = `This browser kept a list you were editing and had not ` +
      `downloaded: ${draft.name}, ${draft.model}, ${draft.rows} lines, from ` +
      `${new Date(draft.at).toLocaleString()}. Until you restore it or let it go, new work is not kept.`;
    $('draft').hidden = false;
    return true;
  }

  $('restore-draft').addEventListener('click', async () => {
    const draft = draftOffer;
    const bytes = Uint8Array.from(draft.list, (c) => c.charCodeAt(0)).buffer;
    const outcome = await operation('restore', performance.now(), async () => {
      await request('setModel', {model: draft.model});
      return request('restoreList', {bytes, name: draft.named ? draft.name : ''}, [bytes]);
    });
    if (!outcome) return;
    draftOffer = null;
    $('draft').hidden = true;
    showStatus(outcome.status);
    makeDownloads();
  });
  $('discard-draft').addEventListener('click', () => {
    draftOffer = null;
    $('draft').hidden = true;
    localStorage.removeItem(DRAFT_KEY);
    makeDownloads();
  });

  window.addEventListener('beforeunload', (event) => {
    if (summary && summary.unsaved) {
      event.preventDefault();
      event.returnValue = ''; // changes not downloaded: the browser asks before leaving
    }
  });

  // --- Slot maps: one cell per slot, each told by its title (the module's description of it)
  // and, in focus, in the line below; each row of the map begins with the channel of its first
  // slot. `changed` names the slots that changed since the map was drawn; without it, or when
  // the map is drawn in a new shape, every slot is drawn.
  function drawMap(map, infoLine, slots, changed) {
    const columns = mapColumns();
    let all = !changed;
    if (map.columns !== columns) { // drawn anew in the shape the width calls for
      map.columns = columns;
      map.replaceChildren();
      map.slotCells = [];
      all = true;
    }
    set(map.style, 'gridTemplateColumns', `auto repeat(${columns}, minmax(0, 1fr))`);
    if (!map.slotCells) map.slotCells = [];
    const cells = map.slotCells;
    while (cells.length > slots.length) {
      const cell = cells.pop();
      if (cells.length % columns === 0) cell.previousElementSibling.remove();
      cell.remove();
    }
    const drawnBefore = cells.length;
    while (cells.length < slots.length) {
      if (cells.length % columns === 0) {
        const label = map.appendChild(document.createElement('span'));
        label.className = 'map-label';
        label.setAttribute('aria-hidden', 'true');
        label.textContent = cells.length + 1;
      }
      const cell = map.appendChild(document.createElement('div'));
      cell.setAttribute('role', 'option');
      cell.id = map.id + '-' + (cells.length + 1);
      cells.push(cell);
    }
    map.slots = slots;
    const drawSlot = (i) => {
      const slot = slots[i];
      const cell = cells[i];
      cell.className = 'slot' + (slot.kind === 'placed' ? (slot.replaced ? ' replaced' : ' placed') :
        slot.kind === 'malformed' ? ' malformed' : '') + (slot.differs ? ' differs' : '') +
        (i === map.active ? ' active' : '');
      cell.title = slot.text;
      cell.setAttribute('aria-label', slot.text);
    };
    if (all) {
      slots.forEach((slot, i) => drawSlot(i));
    } else {
      for (const i of changed) if (i < slots.length) drawSlot(i);
      for (let i = drawnBefore; i < slots.length; i++) drawSlot(i);
    }
    if (map.active >= slots.length) map.active = undefined;
    if (document.activeElement === map || map.active !== undefined) showSlot(map, infoLine, map.active || 0);
  }

  const narrow = window.matchMedia('(max-width: 30rem)');
  function mapColumns() {
    return narrow.matches ? info.map.narrowColumns : info.map.columns;
  }
  narrow.addEventListener('change', () => {
    drawMap($('slot-map'), $('slot-info'), slotsShown);
    if (imageReport) showImages(imageReport);
  });

  function showSlot(map, infoLine, index) {
    if (!map.slots || !map.slots.length) return;
    const cells = map.slotCells;
    if (map.active !== undefined && cells[map.active]) cells[map.active].classList.remove('active');
    map.active = index;
    const cell = cells[index];
    cell.classList.add('active');
    map.setAttribute('aria-activedescendant', cell.id);
    infoLine.textContent = cell.title;
  }

  function mapControls(map, infoLine) {
    map.addEventListener('mouseover', (event) => {
      if (event.target.classList.contains('slot')) infoLine.textContent = event.target.title;
    });
    map.addEventListener('focus', () => showSlot(map, infoLine, map.active || 0));
    map.addEventListener('keydown', (event) => {
      const columns = mapColumns();
      const moves = {ArrowLeft: -1, ArrowRight: 1, ArrowUp: -columns, ArrowDown: columns};
      const count = map.slotCells ? map.slotCells.length : 0;
      if (!count) return;
      let index = map.active || 0;
      if (event.key in moves) index += moves[event.key];
      else if (event.key === 'Home') index = 0;
      else if (event.key === 'End') index = count - 1;
      else return;
      event.preventDefault();
      showSlot(map, infoLine, Math.max(0, Math.min(count - 1, index)));
    });
  }
  mapControls($('slot-map'), $('slot-info'));
  mapControls($('image-map'), $('image-slot-info'));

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
    showMessage('');
    showStatus(outcome.status);
    current = {row: 0, cell: 0};
    anchor = 0;
    redrawRows();
    table.box.scrollTop = 0;
    scheduleView();
  }

  function openListFile(file, dropped) {
    const started = performance.now();
    showStatus(`Opening ${file.name}...`);
    opening = true; // keys typed from now on belong to no list: the old one is going
    document.body.classList.add('opening');
    return operation('open list', started, async () => {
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
      } else {
        replaced(outcome);
      }
    }).finally(() => {
      opening = false;
      document.body.classList.remove('opening');
    });
  }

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
    operation('open pasted list', performance.now(), async () => {
      const outcome = await request('openList', {bytes, name: '', dropped: false}, [bytes]);
      if (outcome.refused) {
        showMessage(outcome.refused);
        return;
      }
      replaced(outcome);
    });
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
      () => request('problemAfter', {row: current.row}));
    if (!found) return;
    const {problem} = found;
    if (!problem) {
      showProblem(null);
      showStatus('No problems: check finds nothing to tell.');
      return;
    }
    showProblem(problem);
    const row = problem.line - 1;
    if (row < summary.rows) chooseRow(row, 0, false);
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
    const name = info.models[0].list;
    const outcome = await operation('open example', performance.now(),
      () => request('openList', {bytes, name, dropped: false}, [bytes]));
    if (!outcome) return;
    $('start').hidden = true;
    replaced(outcome);
  });

  // --- Opened images.
  let imageReport = null;
  function showImages(report) {
    imageReport = report;
    $('edit-as-list').disabled = !report;
    $('compare-image').disabled = !report;
    if (!report) return;
    const compare = report.compare;
    $('image-names').textContent = report.names;
    $('image-show').textContent = report.show;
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
    if (!offerDraft()) offerStart();
  });
})();
