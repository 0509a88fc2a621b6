// The page: draws what the worker's module says of the list and the images, and hands it what the
// person does. It holds no rule of the list, the record or the image: the rows' cells, how each
// row is read, the diagnostics, the echo lines, the bytes and the slot map all come from the
// module, and every edit goes to it as text.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const OVERSCAN = 20;        // rows drawn above and below those in sight
  const LARGEST_FILE = 64 << 20; // what the page takes in at all; lists of 16 MiB are fine
  const CELL_NAMES = ['channel', 'first value', 'second value', 'remark'];
  const SEVERITY = ['', 'note', 'warning', 'error'];
  const HOW_READ = ['read as an entry', 'ends the list', 'not read: it stands behind the end of the list'];

  // --- The worker, made of the module's loader and the worker's script in this page.
  const source = [$('zt-core').textContent, '\n', $('zt-worker').textContent];
  const worker = new Worker(URL.createObjectURL(new Blob(source, {type: 'text/javascript'})));
  const pending = new Map();
  let nextId = 1;
  let active = 0; // operations under way, reading files included
  const timings = [];

  function request(op, args, transfer) {
    const id = nextId++;
    if (op !== 'setCell' && op !== 'view') typing = null; // the rows change under the cells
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
      if (waiter) waiter.reject(new Error(reply.error));
    } else {
      if (reply.state) applyState(reply.state);
      applyWindows(reply.windows);
      if (waiter) waiter.resolve(reply.outcome);
    }
    if (pending.size === 0 && active === 0) document.body.classList.remove('busy');
  };

  // Runs an operation, timed from the event that began it until its answer is drawn.
  async function operation(what, started, run) {
    active++;
    document.body.classList.add('busy');
    try {
      return await run();
    } finally {
      void document.body.offsetHeight; // the page laid out anew belongs to the time it took
      timings.push({what, ms: performance.now() - started});
      active--;
      if (pending.size === 0 && active === 0) document.body.classList.remove('busy');
    }
  }

  function busy() {
    return pending.size > 0 || active > 0;
  }

  async function whenIdle() {
    while (busy() || viewDirty) {
      await new Promise((resolve) => setTimeout(resolve, 1));
    }
  }

  // --- State: what the last answer said.
  let summary = null;
  let flags = new Uint8Array(0);
  let current = {row: 0, cell: 0};
  let freshEdit = true;
  let pendingFocus = null;
  let typing = null; // the cell being typed in, which keeps what is typed until it is left
  let tableItems = {first: 0, items: []};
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
        request('view');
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

  function drawDiagnostic(element, [line, severity, text]) {
    let button = element.firstElementChild;
    if (!button) {
      button = document.createElement('button');
      button.type = 'button';
      button.addEventListener('click', () => {
        const row = Number(button.dataset.line) - 1;
        if (summary && row < summary.rows) focusRow(row, 0);
      });
      element.appendChild(button);
    }
    set(button, 'textContent', text);
    set(button, 'className', 'sev-text-' + severity);
    set(button.dataset, 'line', String(line));
    set(button, 'title', text);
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
    tr.inputs = CELL_NAMES.map((name, cell) => {
      const td = tr.appendChild(document.createElement('td'));
      const input = td.appendChild(document.createElement('input'));
      input.type = 'text';
      input.spellcheck = false;
      input.autocomplete = 'off';
      input.dataset.cell = cell;
      if (cell === 1 || cell === 2) input.className = 'value';
      if (cell < 3) input.inputMode = 'numeric';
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

  function fillRow(tr, row, [channel, first, second, remark, messages]) {
    const rowFlags = flags[row] || 0;
    const how = rowFlags & 3;
    const severity = rowFlags >> 4;
    set(tr, 'className', 'row' + ['', ' ending', ' unread'][how] + (rowFlags & 4 ? ' replaced' : '') +
      (row === current.row ? ' current' : ''));
    if (tr.row !== row) {
      tr.row = row;
      tr.dataset.row = row;
      tr.setAttribute('aria-rowindex', row + 2);
      tr.firstElementChild.firstElementChild.textContent = row + 1;
      tr.inputs.forEach((input, cell) => {
        input.dataset.row = row;
        input.setAttribute('aria-label', `Line ${row + 1} ${CELL_NAMES[cell]}`);
      });
    }
    set(tr.dataset, 'severity', SEVERITY[severity]);
    set(tr.dataset, 'read', ['entry', 'ending', 'unread'][how]);
    [channel, first, second, remark].forEach((text, cell) => {
      const input = tr.inputs[cell];
      if (input !== typing && input.value !== text) input.value = text;
    });
    const said = messages.map(([s, text]) => SEVERITY[s] + ': ' + text).join('\n');
    if (tr.said !== said) {
      tr.said = said;
      const badge = tr.firstElementChild.lastElementChild;
      badge.className = severity ? 'sev sev-' + severity : '';
      badge.textContent = severity ? SEVERITY[severity][0].toUpperCase() : '';
      badge.title = said;
      badge.setAttribute('aria-label', said.replace(/\n/g, '; '));
      const check = tr.lastElementChild;
      check.replaceChildren(...messages.map(([s, text], i) => {
        const span = document.createElement('span');
        span.className = 'sev-text-' + s;
        span.textContent = (i ? '; ' : '') + SEVERITY[s] + ': ' + text;
        return span;
      }));
      check.title = said;
    }
  }

  function showRowInfo() {
    const {row} = current;
    if (!summary || row >= summary.rows) {
      $('row-info').textContent = '';
      return;
    }
    const item = tableItems.items[row - tableItems.first];
    const rowFlags = flags[row] || 0;
    let text = `Line ${row + 1}: ${HOW_READ[rowFlags & 3]}` +
      (rowFlags & 4 ? '; a later line for the same channel replaces it' : '') + '.';
    if (item) text += item[4].map(([s, message]) => ` ${SEVERITY[s]}: ${message}`).join('');
    $('row-info').textContent = text;
  }

  function setCurrent(row, cell) {
    if (current.row !== row) {
      const old = rowElements.get(current.row);
      if (old) old.classList.remove('current');
    }
    current = {row, cell};
    const tr = rowElements.get(row);
    if (tr) tr.classList.add('current');
    showRowInfo();
  }

  // Brings the row into sight and puts the focus in its cell, now or once it is drawn.
  function focusRow(row, cell) {
    if (!summary || summary.rows === 0) return;
    row = Math.max(0, Math.min(row, summary.rows - 1));
    setCurrent(row, cell);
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
      request('view');
    }
  }

  tbody.addEventListener('focusin', (event) => {
    const input = event.target;
    if (input.tagName !== 'INPUT') return;
    setCurrent(Number(input.dataset.row), Number(input.dataset.cell));
    freshEdit = true;
  });

  tbody.addEventListener('focusout', (event) => {
    const input = event.target;
    if (input.tagName !== 'INPUT') return;
    // The cell shows again what the module reads in it, once the person leaves it.
    typing = null;
    const item = tableItems.items[Number(input.dataset.row) - tableItems.first];
    if (item && !busy()) input.value = item[Number(input.dataset.cell)];
  });

  tbody.addEventListener('input', (event) => {
    const input = event.target;
    if (input.tagName !== 'INPUT') return;
    const started = performance.now();
    const args = {row: Number(input.dataset.row), cell: Number(input.dataset.cell),
      text: input.value, fresh: freshEdit};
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
    const row = Number(input.dataset.row);
    const cell = Number(input.dataset.cell);
    if (event.altKey && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) {
      event.preventDefault();
      moveRow(row, event.key === 'ArrowUp' ? -1 : 1);
    } else if (event.ctrlKey && event.key === 'Enter') {
      event.preventDefault();
      addRow(row + 1, cell);
    } else if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
      event.preventDefault();
      focusRow(row + (event.key === 'ArrowUp' ? -1 : 1), cell);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      if (row + 1 < summary.rows) focusRow(row + 1, cell);
      else addRow(row + 1, 0);
    }
  });

  async function addRow(at, cell) {
    await operation('add line', performance.now(), () => request('addRow', {at}));
    focusRow(at, cell || 0);
  }

  async function moveRow(row, by) {
    const to = row + by;
    if (!summary || to < 0 || to >= summary.rows) return;
    await operation('move line', performance.now(), () => request('moveRow', {from: row, to}));
    focusRow(to, current.cell);
  }

  async function pasteRows(at, text, started) {
    await operation('paste', started, () => request('pasteRows', {at, text}));
    showStatus('Pasted lines into the list.');
    focusRow(at, 0);
  }

  $('add-row').addEventListener('click', () =>
    addRow(summary && summary.rows ? current.row + 1 : 0, 0));
  $('delete-row').addEventListener('click', async () => {
    if (!summary || summary.rows === 0) return;
    const row = current.row;
    await operation('delete line', performance.now(), () => request('deleteRow', {row}));
    if (summary.rows) focusRow(Math.min(row, summary.rows - 1), current.cell);
  });
  $('move-up').addEventListener('click', () => moveRow(current.row, -1));
  $('move-down').addEventListener('click', () => moveRow(current.row, 1));
  $('copy-table').addEventListener('click', async () => {
    const {text} = await operation('copy', performance.now(), () => request('tabSeparated'));
    try {
      await navigator.clipboard.writeText(text);
      showStatus(`Copied ${summary.rows} lines, their cells separated by tabs.`);
    } catch (error) {
      showMessage('The browser did not let the page copy: ' + error.message);
    }
  });

  // --- The list's state: counts, flags, the slot map, the console, the downloads.
  function applyState(state) {
    summary = state.summary;
    flags = state.flags;
    table.total = summary.rows;
    diagnosticsView.total = summary.diagnostics;
    consoleView.total = summary.consoleLines;
    $('list-table').setAttribute('aria-rowcount', summary.rows + 1);
    $('empty-hint').hidden = summary.rows !== 0;
    $('counts').textContent = summary.counts;
    $('warnings').textContent = summary.warningText;
    $('model').value = summary.model;
    if (current.row >= summary.rows) current = {row: Math.max(0, summary.rows - 1), cell: current.cell};
    drawMap($('slot-map'), $('slot-info'), state.slots);
    setDownload('download-image', summary.model + '.bin', state.image, 'application/octet-stream');
    setDownload('download-list', summary.model + '.prg', state.list, 'text/plain');
    if (!document.body.dataset.ready) document.body.dataset.ready = '1';
  }

  function setDownload(id, name, bytes, type) {
    const link = $(id);
    if (urls[id]) URL.revokeObjectURL(urls[id]);
    urls[id] = URL.createObjectURL(new Blob([bytes], {type}));
    link.href = urls[id];
    link.download = name;
    link.textContent = 'Download ' + name;
  }

  // --- Slot maps: one cell per slot, each told by its title and, in focus, in the line below.
  function describeSlot(index, [kind, first, second, line, replaced, differs]) {
    let text = `Channel ${index + 1}: `;
    if (kind === 0) text += 'blank';
    else if (kind === 2) text += 'malformed';
    else text += `first value ${first}, second value ${second}`;
    if (line) text += `, from line ${line}`;
    if (replaced) text += `, which replaces ${replaced} earlier ${replaced === 1 ? 'line' : 'lines'}`;
    if (differs) text += '; differs from the image it is compared with';
    return text;
  }

  function drawMap(map, info, slots) {
    while (map.children.length > slots.length) map.lastElementChild.remove();
    while (map.children.length < slots.length) {
      const cell = map.appendChild(document.createElement('div'));
      cell.setAttribute('role', 'option');
      cell.id = map.id + '-' + map.children.length;
    }
    map.slots = slots;
    slots.forEach((slot, i) => {
      const cell = map.children[i];
      const key = slot.join(' ');
      if (cell.key === key) return;
      cell.key = key;
      const [kind, , , , replaced, differs] = slot;
      cell.className = 'slot' + ['', kind === 1 && replaced ? ' replaced' : ' placed', ' malformed'][kind] +
        (differs ? ' differs' : '') + (i === map.active ? ' active' : '');
      cell.title = describeSlot(i, slot);
      cell.setAttribute('aria-label', cell.title);
    });
    if (map.active >= slots.length) map.active = undefined;
    if (document.activeElement === map || map.active !== undefined) showSlot(map, info, map.active || 0);
  }

  function showSlot(map, info, index) {
    if (!map.slots || !map.slots.length) return;
    if (map.active !== undefined && map.children[map.active]) map.children[map.active].classList.remove('active');
    map.active = index;
    const cell = map.children[index];
    cell.classList.add('active');
    map.setAttribute('aria-activedescendant', cell.id);
    info.textContent = cell.title;
  }

  function mapControls(map, info) {
    map.addEventListener('mouseover', (event) => {
      const index = Array.prototype.indexOf.call(map.children, event.target);
      if (index >= 0) info.textContent = event.target.title;
    });
    map.addEventListener('focus', () => showSlot(map, info, map.active || 0));
    map.addEventListener('keydown', (event) => {
      const moves = {ArrowLeft: -1, ArrowRight: 1, ArrowUp: -16, ArrowDown: 16};
      const count = map.children.length;
      if (!count) return;
      let index = map.active || 0;
      if (event.key in moves) index += moves[event.key];
      else if (event.key === 'Home') index = 0;
      else if (event.key === 'End') index = count - 1;
      else return;
      event.preventDefault();
      showSlot(map, info, Math.max(0, Math.min(count - 1, index)));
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

  function openListFile(file) {
    const started = performance.now();
    showStatus(`Opening ${file.name}...`);
    return operation('open list', started, async () => {
      const bytes = await readFile(file, showMessage);
      if (!bytes) return;
      const outcome = await request('openList', {bytes, name: file.name}, [bytes]);
      if (outcome.refused) {
        showMessage(outcome.refused);
        showStatus('');
        return;
      }
      showMessage('');
      showStatus(`Opened ${file.name}: ${summary.rows} lines.`);
      setCurrent(0, 0);
      table.box.scrollTop = 0;
      scheduleView();
    });
  }

  $('open-list').addEventListener('change', (event) => {
    const file = event.target.files[0];
    if (file) openListFile(file).finally(() => { event.target.value = ''; });
  });

  $('new-list').addEventListener('click', () => {
    operation('new list', performance.now(), () => request('newList')).then(() => {
      showMessage('');
      showStatus('A new, empty list.');
    });
  });

  $('use-pasted').addEventListener('click', () => {
    const bytes = new TextEncoder().encode($('paste-text').value).buffer;
    operation('open pasted list', performance.now(), async () => {
      const outcome = await request('openList', {bytes, name: ''}, [bytes]);
      if (outcome.refused) {
        showMessage(outcome.refused);
        return;
      }
      showMessage('');
      showStatus(`Opened the pasted list: ${summary.rows} lines.`);
      setCurrent(0, 0);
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
    openListFile(file);
  });

  // --- Opened images.
  function showImages(report) {
    $('edit-as-list').disabled = !report;
    $('compare-image').disabled = !report;
    if (!report) return;
    $('image-show').textContent = report.show;
    drawMap($('image-map'), $('image-slot-info'), report.slots);
    const compare = report.compare;
    $('image-diff').textContent = compare ? compare.diff : '';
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
      showMessage('');
      showStatus(`The image is now the list: ${summary.rows} lines.`);
      setCurrent(0, 0);
      table.box.scrollTop = 0;
      scheduleView();
    });
  });

  window.addEventListener('resize', scheduleView);

  // The page's own word on its work, for its tests and anyone curious: when it is done, and
  // how long each operation took, from the event to the answer drawn.
  window.ztPage = {whenIdle, timings, busy};

  operation('start', performance.now(), () => request('newList'));
})();
