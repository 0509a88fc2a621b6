// The page's script, its part for lists drawn in part: the rows, diagnostics and echo lines in
// sight, asked of the worker and drawn.

// --- Lists drawn in part: only the lines in sight (and some around) are in the page.
class Lines {
  constructor(box, list, lineHeight, overscan) {
    this.box = box;
    this.overscan = overscan;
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
    const first = Math.max(0, Math.floor(this.box.scrollTop / h) - this.overscan);
    const count = Math.ceil(this.box.clientHeight / h) + 2 * this.overscan;
    return [first, count];
  }
  covers([first, count], drawn) {
    return drawn && first >= drawn.first &&
      Math.min(first + count, this.total) <= drawn.first + drawn.count;
  }
}

const remPixels = () => parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
const table = new Lines($('table-box'), $('list-rows'), () => rowHeight, TABLE_OVERSCAN);
const diagnosticsView = new Lines($('diagnostics-box'), $('diagnostics'), () => 1.5 * remPixels(),
  LINES_OVERSCAN);
const consoleView = new Lines($('console-box'), $('console'), () => 1.5 * remPixels(),
  LINES_OVERSCAN);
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
      if (state.summary && row < state.summary.rows) chooseRow(row, 0, false);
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
