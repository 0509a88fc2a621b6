#!/usr/bin/python3
"""The drafts the page keeps in this browser: every key kept at once, one draft for each tab.
Run as page.py says, naming the engine and the groups:

  ZT_PAGE=build/web/web/ztprog.html ... /usr/bin/python3 web/tests/draft_test.py firefox DraftTabs
"""

from engines import wait_for
from page import Keys, PageTest, list_of, main, run_ztprog

TOO_LARGE = "This list is too large for the browser to keep: download it to keep your work."
OLDER = "Work done after it was too large for the browser to keep."

# Put in the page before its script runs: requests of the kinds named in window.held never reach
# the worker, as if it were still at them when the page goes.
HELD_WORKER = """
window.held = [];
const post = Worker.prototype.postMessage;
Worker.prototype.postMessage = function (message, transfer) {
  if (message && window.held.includes(message.op)) return undefined;
  return post.call(this, message, transfer);
};
"""

# The drafts on offer, each as its words (an item of the offer, or the offer's one text).
OFFERED = """
const box = document.getElementById('draft');
if (box.hidden) return [];
const items = [...box.querySelectorAll('li')];
if (!items.length) return [document.getElementById('draft-text').textContent];
return items.map(li => li.querySelector('p').textContent);
"""

# Clicks the button that says `button` of the one draft on offer whose words hold `words`.
CHOOSE = """
const [words, button] = arguments;
const box = document.getElementById('draft');
let items = [...box.querySelectorAll('li')];
if (!items.length && !box.hidden) items = [box];
items = items.filter(item => item.querySelector('p').textContent.includes(words));
if (items.length !== 1) return items.length;
const found = [...items[0].querySelectorAll('button')].filter(b => b.textContent === button);
if (found.length !== 1) return -1;
found[0].click();
return 1;
"""


# Whether a draft kept in this browser's storage holds the text arguments[0].
KEPT = """
return Object.keys(localStorage).some(key => key.startsWith('ztprog-draft') &&
                                             localStorage.getItem(key).includes(arguments[0]));
"""


class DraftTest(PageTest):
    LINES = ["1 433125 145000 club", "2 216000 0", "3 216125 125"]
    query = ""
    preamble = HELD_WORKER  # every page can hold requests back from its worker

    def setUp(self):
        self.original = list_of(self.LINES)
        self.fresh()

    def load(self, url=None):
        self.page.load(url or self.page.url + self.query)

    def reload(self):
        self.page.reload()

    def type_and_pause(self, row, cell, text):
        """Types `text` over a cell's text, then waits until typing has paused, as the page
        tells it: its downloads asked for anew."""
        before = self.page.asked("downloads")
        self.page.type_into(row, cell, text)
        self.page.wait_until(f"ztPage.asked.downloads > {before}")
        self.page.idle()

    def wait_kept(self, text):
        """Waits until a draft in this browser's storage holds `text`."""
        wait_for(f"a draft that holds {text!r}", lambda: self.page.js(KEPT, text), 30)

    def fresh(self):
        """A page of its own with nothing kept: what the page before kept is cleared, and the
        page that cleared it keeps nothing, having nothing of its own."""
        self.load()
        self.page.js("localStorage.clear()")
        self.reload()
        self.assertEqual(self.offered(), [])

    def open_kept(self, name="keep.prg", data=None):
        self.page.choose_model("ZT310")
        self.page.open_list(self.list_file(name, data or self.original))

    def offered(self):
        return self.page.js(OFFERED)

    def choose(self, words, button):
        found = self.page.js(CHOOSE, words, button)
        self.assertEqual(found, 1, f"{button!r} of the one draft naming {words!r}: "
                                   f"{self.offered()}")
        self.page.idle()

    def key(self, row, cell, text):
        """One key typed at the end of a cell, and nothing waited for."""
        element = self.page.cell(row, cell)
        element.click()
        element.send_keys(Keys.END, text)

    def assert_restores(self, words, expected, model="ZT310"):
        self.choose(words, "Restore it")
        self.assertEqual(self.page.list_bytes(), expected)
        self.assertEqual(self.page.element("download-image").text, f"Download {model}.bin")
        self.assertEqual(self.page.download("download-image"), run_ztprog(expected, model)[0])

    def draft_keys(self):
        return self.page.js("return Object.keys(localStorage)"
                            ".filter(key => key.startsWith('ztprog-draft')).sort()")


class DraftReloads(DraftTest):
    """A reload at any moment after a key offers that key's edit back."""

    def test_a_reload_right_after_a_key_offers_its_edit(self):
        # (when the page reloads after the key: at once, once the worker answered it, once its
        # draft is kept; whether the key is the list's first edit; whether the worker is still
        # at it, its answer never come)
        cases = [(moment, first, False) for first in (True, False)
                 for moment in ("at once", "answered", "kept")]
        cases += [("at once", True, True), ("at once", False, True)]
        for moment, first, held in cases:
            with self.subTest(reloaded=moment, first_edit=first, worker_still_at_it=held):
                self.fresh()
                self.open_kept()
                expected = self.original
                if not first:
                    self.type_and_pause(2, 3, "kept")
                    expected = expected.replace(b"125 125", b"125 125 kept")
                if held:
                    self.page.js("window.held = ['setCell']")
                self.key(0, 3, "s")
                expected = expected.replace(b"club", b"clubs")
                if moment == "answered":
                    self.page.idle()
                elif moment == "kept":
                    self.wait_kept("clubs")
                self.reload()
                offered = self.offered()
                self.assertEqual(len(offered), 1, offered)
                self.assert_restores("keep.prg", expected)
                self.assertTrue(offered[0].startswith("keep.prg, ZT310, 3 lines, last changed "),
                                offered)

    def test_the_offer_names_each_drafts_file_model_lines_and_time(self):
        self.page.choose_model("ZT870")
        self.page.press("New empty list")
        self.page.press("Add line")
        self.page.press("Add line")
        before = self.page.js("return Date.now()")
        self.page.type_into(1, 0, "7")
        after = self.page.js("return Date.now()")
        self.reload()
        offered = self.offered()
        self.assertEqual(len(offered), 1, offered)
        # The time of the last change, which came between the two the test read.
        times = self.page.js("""
          const [from, to] = arguments, times = [];
          for (let at = from; at < to + 1000; at += 1000) {
            times.push(new Date(Math.min(at, to)).toLocaleString());
          }
          return times;""", before, after)
        self.assertIn(offered[0], [f"ZT870.prg, ZT870, 2 lines, last changed {when}."
                                   for when in times])
        self.assertEqual(self.page.text("draft-intro"),
                         "This browser kept a list you were editing and had not downloaded:")
        self.page.choose_model("ZT870")  # new work, kept beside the draft on offer
        self.page.press("New empty list")
        self.page.press("Add line")
        self.reload()
        self.assertEqual(self.page.text("draft-intro"),
                         "This browser kept lists you were editing and had not downloaded:")
        self.assertEqual(len(self.offered()), 2, self.offered())
        self.assert_no_violation(self.violations("two drafts on offer"))
        self.choose("2 lines", "Restore it")
        self.assertEqual(self.page.list_bytes(), b"\n7\n")
        self.assertEqual(len(self.offered()), 1, self.offered())

    def test_work_not_downloaded_is_set_aside_when_a_draft_takes_its_place(self):
        self.open_kept()
        self.page.type_into(0, 3, "first")
        first = self.original.replace(b"club", b"first")
        self.reload()
        self.page.press("Add line")
        self.page.type_into(0, 0, "9")
        self.assert_restores("keep.prg", first)
        offered = self.offered()  # the work it replaced, on offer now
        self.assertEqual(len(offered), 1, offered)
        self.assertTrue(offered[0].startswith("ZT310.prg, ZT310, 1 line, last changed "), offered)
        self.reload()
        self.assertEqual(len(self.offered()), 2, self.offered())
        self.assert_restores("ZT310.prg", b"9\n")
        self.assert_restores("keep.prg", first)

    def test_the_one_draft_an_earlier_page_kept_is_offered_too(self):
        kept = b"5 433125 145000 old\n"
        at = 1798761600000  # 2027-01-01, 00:00 UTC
        self.page.js("localStorage.setItem('ztprog-draft', JSON.stringify({name: 'old.prg', "
                     "model: 'ZT870', named: true, list: arguments[0], rows: 1, at: arguments[1]}))",
                     kept.decode("latin-1"), at)
        when = self.page.js("return new Date(arguments[0]).toLocaleString()", at)
        self.reload()
        offered = self.offered()
        self.assertEqual(offered, [f"old.prg, ZT870, 1 line, last changed {when}."])
        self.assert_restores("old.prg", kept, "ZT870")
        self.assertEqual(self.page.text("list-name"), "old.prg")
        keys = self.draft_keys()
        self.assertEqual(len(keys), 1, keys)
        self.assertNotEqual(keys[0], "ztprog-draft")  # this page's now
        self.reload()  # restored and not changed since: as it was then
        self.assertEqual(self.offered(), [f"old.prg, ZT870, 1 line, last changed {when}."])


class DraftTabs(DraftTest):
    """Each tab keeps a draft of its own, and lets go of no other's."""

    def new_tab(self):
        """A new tab, the current one now, blank."""
        return self.page.engine.new_tab()

    def close_tab(self, handle, then):
        self.page.close_tab(handle, then)

    def test_a_tab_closed_right_after_a_key_leaves_its_edit_on_offer(self):
        for held in (False, True):
            with self.subTest(worker_still_at_it=held):
                self.fresh()
                closing = self.page.handle()
                spare = self.new_tab()
                self.page.switch_to(closing)
                self.open_kept()
                if held:
                    self.assertTrue(self.page.js("return Array.isArray(window.held)"))
                    self.page.js("window.held = ['setCell']")
                self.key(1, 3, "z")
                self.close_tab(closing, spare)
                self.load()
                offered = self.offered()
                self.assertEqual(len(offered), 1, offered)
                self.assert_restores("keep.prg", self.original.replace(b"216000 0",
                                                                       b"216000 0 z"))

    def test_letting_go_in_one_tab_keeps_the_other_tabs_draft(self):
        first = self.page.handle()
        self.open_kept("first.prg")
        self.page.type_into(0, 3, "one")
        self.wait_kept("one")
        one = self.original.replace(b"club", b"one")
        second = self.page.new_tab()
        # The first tab's draft is that tab's, still open.
        self.assertFalse(any("first.prg" in text for text in self.offered()), self.offered())
        self.open_kept("second.prg")
        self.page.type_into(0, 3, "two")
        self.wait_kept("two")
        self.reload()
        offered = self.offered()
        self.assertEqual(len(offered), 1, offered)
        self.assertIn("second.prg", offered[0])
        self.choose("second.prg", "Let it go")
        self.assertEqual(self.offered(), [])
        self.reload()
        self.assertEqual(self.offered(), [])
        self.assertEqual(len(self.draft_keys()), 1, self.draft_keys())  # the first tab's
        self.close_tab(first, second)
        self.reload()
        offered = self.offered()
        self.assertEqual(len(offered), 1, offered)
        self.assertIn("first.prg", offered[0])
        self.assert_restores("first.prg", one)
        self.assertEqual(len(self.draft_keys()), 1, self.draft_keys())  # now this tab's

    def test_a_tab_opened_from_another_takes_none_of_its_drafts_for_its_own(self):
        first = self.page.handle()
        self.open_kept("opener.prg")
        self.page.type_into(0, 3, "opener")
        self.wait_kept("opener")
        handles = set(self.page.handles())
        # Opened by the page's own window.open, its sessionStorage a copy of this tab's: from a
        # button of the test's own, clicked, as browsers let a click open a window.
        self.page.js("""const button = document.body.appendChild(document.createElement('button'));
          button.textContent = 'Open this page again';
          button.addEventListener('click', () => { button.remove(); window.open(location.href); });""")
        self.page.press("Open this page again")
        (opened,) = wait_for("the tab window.open opened",
                             lambda: set(self.page.handles()) - handles, 30)
        self.page.switch_to(opened)
        self.page.ready()
        self.assertFalse(any("opener.prg" in text for text in self.offered()), self.offered())
        self.open_kept("opened.prg")
        self.page.type_into(0, 3, "opened")
        self.reload()
        offered = self.offered()
        self.assertEqual(len(offered), 1, offered)
        self.assertIn("opened.prg", offered[0])
        self.choose("opened.prg", "Let it go")
        self.close_tab(opened, first)
        self.reload()
        offered = self.offered()
        self.assertEqual(len(offered), 1, offered)
        self.assert_restores("opener.prg", self.original.replace(b"club", b"opener"))

    def test_a_draft_restored_in_another_tab_is_that_tabs(self):
        first = self.page.handle()
        self.open_kept("moved.prg")
        self.page.type_into(1, 3, "moved")
        moved = self.original.replace(b"216000 0", b"216000 0 moved")
        self.close_tab(first, self.new_tab())
        self.load()
        self.assert_restores("moved.prg", moved)
        self.page.type_into(2, 3, "more")
        more = moved.replace(b"125 125", b"125 125 more")
        self.reload()
        offered = self.offered()
        self.assertEqual(len(offered), 1, offered)  # one draft: the one this tab took over
        self.assert_restores("moved.prg", more)


class DraftLimits(DraftTest):
    """A list too large to keep, or a storage that refuses it, is told, and no older draft of
    the tab is offered as if it were the work in hand."""

    def limited(self, largest):
        self.query = f"?largest-draft={largest}"
        self.fresh()
        self.open_kept()

    def tearDown(self):
        self.query = ""

    def test_a_list_as_large_as_the_limit_is_kept_and_one_byte_more_is_not(self):
        edited = self.original.replace(b"club", b"clubs")
        self.limited(len(edited))
        self.page.type_into(0, 3, "clubs")
        self.assertNotEqual(self.page.text("status"), TOO_LARGE)
        self.page.type_into(0, 3, "clubsx")  # one byte more than the limit
        self.assertEqual(self.page.text("status"), TOO_LARGE)
        self.reload()
        offered = self.offered()
        self.assertEqual(len(offered), 1, offered)
        self.assertTrue(offered[0].endswith(" " + OLDER), offered)
        self.assert_restores("keep.prg", edited)  # what was kept, said to be older

    def test_a_list_grown_too_large_leaves_no_older_draft_as_if_it_were_this_one(self):
        self.limited(80)
        self.page.type_into(0, 3, "small")
        self.page.type_into(2, 3, "a remark that makes the list larger than it may be")
        self.assertEqual(self.page.text("status"), TOO_LARGE)
        self.reload()
        for text in self.offered():
            self.assertTrue(text.endswith(" " + OLDER), text)

    def test_a_storage_that_refuses_the_draft_is_told(self):
        self.open_kept()
        self.page.type_into(0, 3, "kept")
        self.page.js("""
          const set = Storage.prototype.setItem;
          Storage.prototype.setItem = function (key, value) {
            if (String(key).startsWith('ztprog-draft')) {
              throw new DOMException('the quota is used up', 'QuotaExceededError');
            }
            return set.call(this, key, value);
          };""")
        self.page.type_into(1, 3, "lost")
        self.assertEqual(self.page.text("status"), TOO_LARGE)
        self.reload()
        for text in self.offered():
            self.assertTrue(text.endswith(" " + OLDER), text)


if __name__ == "__main__":
    main(DraftReloads, DraftTabs, DraftLimits)
