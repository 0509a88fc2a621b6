// The page's script, its part for the drafts kept in this browser (nothing leaves the computer).
//
// Every change of the list is kept as soon as the worker answers it, and once more when the page
// is hidden or goes, with the edits the worker has not answered yet: a reload or a closed tab
// loses no key. Each page keeps its own draft, under DRAFT_KEY, a colon and an id made anew each
// time a page starts; the tab's sessionStorage keeps the id of the page it showed before, whose
// draft a reload offers. An open page holds a Web Lock named by its id, so that a draft whose
// lock is held belongs to a page open in another tab and is not offered: a new page offers the
// drafts no open page owns, and a draft is let go only by the person who chose it there.

const TAB_KEY = 'ztprog-tab'; // in sessionStorage: the id of the page this tab shows
const TOO_LARGE = 'This list is too large for the browser to keep: download it to keep your work.';
const OLDER = 'Work done after it was too large for the browser to keep.';

const drafts = {
  id: newDraftId(),
  before: '', // the id of the page this tab showed before this one
  base: null, // the list as the worker's last answer left it
  fitting: null, // the list as the last answer whose list was not too large to keep left it
  sent: new Map(), // request id -> {op, args, at}: edits of the list not answered yet
  due: false, // a change not yet kept
  marked: false, // this page's kept draft is marked as older than the work
  offered: [], // {key, id, draft} of each draft on offer
};

function newDraftId() {
  const words = crypto.getRandomValues(new Uint32Array(2));
  return Date.now().toString(36) + '-' + [...words].map((word) => word.toString(36)).join('');
}

const draftKey = (id) => DRAFT_KEY + ':' + id;
const lockName = (id) => 'ztprog-page:' + id;

try {
  drafts.before = sessionStorage.getItem(TAB_KEY) || '';
  sessionStorage.setItem(TAB_KEY, drafts.id);
} catch (error) {
  drafts.before = ''; // no storage: no draft is kept, as keepDraft tells
}
if (navigator.locks) {
  navigator.locks.request(lockName(drafts.id), () => new Promise(() => {})).catch(() => {});
}

function bytesToText(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return text;
}

// --- Kept as the list changes.
function sentToWorker(id, op, args) {
  // The requests that change the list, which a draft keeps until they are answered and are made
  // again on the restored list, are those the module's table marks as replayed.
  if (operationOf(op).replayed) {
    drafts.sent.set(id, {op, args: Object.assign({}, args), at: Date.now()});
  }
}

// An answer of the worker: the edit is no longer under way, and a changed list is kept.
function answeredByWorker(reply) {
  drafts.sent.delete(reply.id);
  if (!reply.draft || !reply.state) return;
  const {list, listName, listFile, model, rows, unsaved} = reply.state;
  drafts.base = {number: list, bytes: reply.draft.list || null, unsaved, name: listName, model,
    named: listName !== listFile, rows, at: Date.now()};
  if (drafts.base.bytes) drafts.fitting = drafts.base;
  if (drafts.due) return;
  drafts.due = true;
  setTimeout(keepDraft, 0); // once the answer is drawn; at the latest when the page is hidden
}

// Keeps this page's draft as the list stands with the edits not yet answered, or lets it go
// when the list has no changes that were not downloaded.
function keepDraft() {
  drafts.due = false;
  const base = drafts.base;
  if (!base) return;
  const edits = [...drafts.sent.values()]
    .filter(({args}) => args.list === undefined || args.list === base.number);
  const key = draftKey(drafts.id);
  try {
    if (!base.unsaved && !edits.length) {
      localStorage.removeItem(key);
      drafts.marked = false;
      return;
    }
    if (!base.bytes) throw new RangeError('too large');
    localStorage.setItem(key, JSON.stringify(draftOf(base, edits)));
    drafts.marked = false;
  } catch (error) {
    keepOlder(key);
    showStatus(TOO_LARGE);
  }
}

function draftOf(base, edits) {
  const at = edits.length ? edits[edits.length - 1].at : base.at;
  return {name: base.name, model: base.model, named: base.named, rows: base.rows, at,
    list: bytesToText(base.bytes), edits: edits.map(({op, args}) => ({op, args}))};
}

// The work is too large to keep, or the storage refuses it: this page's draft is the list as the
// last answer that could be kept left it, marked as older than the work, or it goes. (The draft
// kept before may hold edits then under way that made the list too large, when keys come faster
// than their answers: restored, it would be the work it says it is older than.)
function keepOlder(key) {
  if (drafts.marked) return;
  drafts.marked = true;
  try {
    const {fitting} = drafts;
    const ofThisList = fitting && fitting.number === drafts.base.number;
    const kept = ofThisList ? fitting.unsaved && draftOf(fitting, []) : readDraft(key);
    if (!kept) {
      localStorage.removeItem(key);
    } else if (!kept.older) {
      kept.older = true;
      localStorage.setItem(key, JSON.stringify(kept));
    }
  } catch (error) {
    try {
      localStorage.removeItem(key);
    } catch (ignored) {
      // a storage that refuses this too keeps nothing of this page
    }
  }
}

window.addEventListener('pagehide', () => {
  if (drafts.due || drafts.sent.size) keepDraft();
});
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'hidden' && (drafts.due || drafts.sent.size)) keepDraft();
});

// --- Offered when a page starts.
function readDraft(key) {
  const draft = JSON.parse(localStorage.getItem(key) || 'null');
  return draft && typeof draft.list === 'string' ? draft : null;
}

// Every draft kept in this browser but this page's: DRAFT_KEY alone is the one draft that the
// page kept before it kept one for each page.
function keptDrafts() {
  const kept = [];
  try {
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      const id = key === DRAFT_KEY ? '' :
        key.startsWith(DRAFT_KEY + ':') ? key.slice(DRAFT_KEY.length + 1) : null;
      if (id === null || id === drafts.id) continue;
      try {
        const draft = readDraft(key);
        if (draft) kept.push({key, id, draft});
      } catch (error) {
        // not a draft this page can read
      }
    }
  } catch (error) {
    return [];
  }
  return kept;
}

// The locks the open pages hold. The page this tab showed before may not have let go of its own
// yet: it is waited for a while, and held on to only by a page open in another tab (a tab
// duplicated from this one).
async function openPages() {
  if (!navigator.locks) return new Set();
  try {
    const held = new Set((await navigator.locks.query()).held.map(({name}) => name));
    const before = lockName(drafts.before);
    if (drafts.before && held.has(before) && await released(before, 1000)) held.delete(before);
    return held;
  } catch (error) {
    return new Set();
  }
}

function released(name, ms) {
  const stop = new AbortController();
  const timer = setTimeout(() => stop.abort(), ms);
  return navigator.locks.request(name, {signal: stop.signal}, () => true)
    .then(() => true, () => false).finally(() => clearTimeout(timer));
}

async function offerDraft() {
  const kept = keptDrafts();
  const open = await openPages();
  drafts.offered = kept.filter(({id}) => !open.has(lockName(id))).sort((a, b) =>
    (b.id === drafts.before) - (a.id === drafts.before) || b.draft.at - a.draft.at);
  drawOffer();
  return drafts.offered.length > 0;
}

function drawOffer() {
  const offered = drafts.offered;
  $('draft').hidden = offered.length === 0;
  $('draft-intro').textContent = `This browser kept ${offered.length === 1 ? 'a list' : 'lists'} ` +
    'you were editing and had not downloaded:';
  $('draft-list').replaceChildren(...offered.map(offerItem));
}

function offerItem(kept, index) {
  const {draft} = kept;
  const item = document.createElement('li');
  const words = item.appendChild(document.createElement('p'));
  words.id = 'draft-' + index;
  words.textContent = `${draft.name}, ${draft.model}, ${draft.rows} ` +
    `${draft.rows === 1 ? 'line' : 'lines'}, last changed ${new Date(draft.at).toLocaleString()}.` +
    (draft.older ? ' ' + OLDER : '');
  for (const [label, act] of [['Restore it', restoreDraft], ['Let it go', letGo]]) {
    const button = item.appendChild(document.createElement('button'));
    button.type = 'button';
    button.textContent = label;
    button.setAttribute('aria-describedby', words.id);
    button.addEventListener('click', () => act(kept));
  }
  return item;
}

// A draft taken or let go leaves the offer; the focus stays in it while it shows another.
function forget(kept) {
  const index = drafts.offered.indexOf(kept);
  drafts.offered = drafts.offered.filter((other) => other !== kept);
  try {
    if (kept.key !== draftKey(drafts.id)) localStorage.removeItem(kept.key);
  } catch (error) {
    // a storage that refuses it still offers it next time, which loses nothing
  }
  drawOffer();
  const next = $('draft-list').children[Math.min(index, drafts.offered.length - 1)];
  if (next) next.querySelector('button').focus();
}

// The work of this page, when it has changes that were not downloaded, is set aside as a draft of
// no page's, on offer with the others, before a draft takes its place; false when the storage
// refuses it, and the draft must not take its place.
function setAside() {
  keepDraft();
  const key = draftKey(drafts.id);
  try {
    const value = localStorage.getItem(key);
    if (value === null) return true;
    const id = newDraftId();
    localStorage.setItem(draftKey(id), value);
    localStorage.removeItem(key);
    drafts.offered.push({key: draftKey(id), id, draft: JSON.parse(value)});
    drawOffer();
    return true;
  } catch (error) {
    showStatus(TOO_LARGE);
    return false;
  }
}

// A draft restored becomes this page's: it is the list, with the edits it kept that the worker
// had not answered made again.
async function restoreDraft(kept) {
  const {draft} = kept;
  if (!setAside()) return;
  const bytes = Uint8Array.from(draft.list, (c) => c.charCodeAt(0)).buffer;
  const outcome = await operation('restore', performance.now(), async () => {
    await request('setModel', {model: draft.model});
    const restored = await request('restoreList', {bytes, name: draft.named ? draft.name : ''},
      [bytes]);
    for (const {op, args} of draft.edits || []) {
      const list = args.list === undefined ? {} : {list: state.summary.list};
      await request(op, Object.assign({}, args, list));
    }
    return restored;
  });
  if (!outcome) return;
  if (drafts.base) drafts.base.at = draft.at; // restored, the work is as it was then
  keepDraft();
  forget(kept);
  showStatus(outcome.status);
  makeDownloads();
}

function letGo(kept) {
  forget(kept);
}
