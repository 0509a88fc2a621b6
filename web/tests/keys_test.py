#!/usr/bin/python3
"""The page's keys: keys typed while a list opens, and the table as one stop of Tab that the
arrows move in. Run as page.py says, naming the engine and the groups:

  ZT_PAGE=build/web/web/ztprog.html ... /usr/bin/python3 web/tests/keys_test.py webkit TabStop
"""

import re

from page import Actions, Keys, PageTest, list_of, main


def tells(status, sentence):
    """Whether the status line says `sentence`, its count whole (3 keys, not 13 keys)."""
    return re.search(r"(?<!\d)" + re.escape(sentence), status) is not None


def numbered_list(count):
    return list_of([f"{i % 2048 + 1} {216000 + 125 * (i % 1000)} {125 * (i % 3000)}"
                    for i in range(count)])


# Put in the page before its script runs: while window.holdOpens is set, the lists sent to the
# worker to open wait until window.releaseOpens() sends them, so keys typed meanwhile are typed
# while the list opens however fast it opens.
HELD_OPENS = """
window.holdOpens = false;
const heldOpens = [];
const post = Worker.prototype.postMessage;
Worker.prototype.postMessage = function (message, transfer) {
  if (window.holdOpens && message && message.op === 'openList') {
    heldOpens.push([this, message, transfer]);
    return undefined;
  }
  return post.call(this, message, transfer);
};
window.releaseOpens = () => {
  window.holdOpens = false;
  for (const [worker, message, transfer] of heldOpens.splice(0)) post.call(worker, message, transfer);
};
"""


def typed(*keys):
    return lambda actions: actions.send_keys(*keys)


def line_keys(actions):
    """Alt+Down would move the line, Ctrl+Enter add one, Ctrl+Z undo: on which list?"""
    return actions.key_down(Keys.ALT).send_keys(Keys.ARROW_DOWN).key_up(Keys.ALT) \
        .key_down(Keys.CONTROL).send_keys(Keys.ENTER, "z").key_up(Keys.CONTROL)


class OpeningKeys(PageTest):
    """Keys typed in the table while a large list opens are used or told, never lost unsaid."""

    preamble = HELD_OPENS
    SMALL = ["1 433125 145000", "2 216000 0"]
    LINES = 100_000
    BIG = numbered_list(LINES)

    # (how the big list is opened, the keys typed in line 2 of the small one meanwhile, what the
    # status says of them, and the line they would make there: when the status does not tell
    # them, undo must bring back the small list with them in it)
    CASES = [
        ("file", typed("789"), "3 keys typed while opening were not used", "2789 216000 0"),
        ("file", typed("7"), "1 key typed while opening was not used", "27 216000 0"),
        ("file", typed(Keys.BACKSPACE, "5"), "2 keys typed while opening were not used",
         "5 216000 0"),
        ("file", line_keys, "3 keys typed while opening were not used", None),
        ("pasted", typed("12"), "2 keys typed while opening were not used", None),
        ("file", typed(), None, None),
        ("pasted", typed(), None, None),
    ]

    def test_keys_typed_while_a_list_opens_are_told_with_their_count(self):
        for opened, keys, told, typed_line in self.CASES:
            with self.subTest(opened=opened, told=told):
                self.page.open_list(self.list_file("small.prg", list_of(self.SMALL)))
                self.page.cell(1, 0).click()
                self.page.active().send_keys(Keys.END)
                self.page.idle()
                self.page.js("window.holdOpens = true")
                if opened == "file":
                    self.page.labelled("Open list").send_keys(str(self.list_file("big.prg",
                                                                                 self.BIG)))
                else:
                    self.page.js("document.getElementById('paste-text').value = arguments[0];"
                                 "document.getElementById('use-pasted').click();",
                                 self.BIG.decode())
                keys(Actions(self.page.engine)).perform()
                # The keys went in while the list was opening (else the test tests nothing);
                # then the list is let through to the worker.
                self.assertTrue(self.page.js("return ztPage.busy()"))
                self.page.js("window.releaseOpens()")
                self.page.idle()
                self.assertEqual(self.page.row_count(), self.LINES)
                self.assertEqual(self.page.list_bytes(), self.BIG)
                status = self.page.text("status")
                if told is None:
                    name = "big.prg" if opened == "file" else "the pasted list"
                    self.assertEqual(status, f"Opened {name}: {self.LINES} lines.")
                elif typed_line is None or tells(status, told):
                    self.assertTrue(tells(status, told), status)
                else:
                    self.assertNotIn("typed while opening", status)
                    self.page.press("Undo")
                    self.assertEqual(self.page.list_bytes(),
                                     list_of([self.SMALL[0], typed_line]),
                                     f"keys neither told nor kept: {status!r}")


class TabStop(PageTest):
    """The table of 2,048 lines is one stop of Tab: Tab and Shift+Tab leave it from any cell and
    come back to the cell last current; the arrows, Page Up and Page Down move in it;
    the focus stays in it when its cell is scrolled out of sight."""

    ROWS = 2048

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.data = numbered_list(cls.ROWS)

    def setUp(self):
        self.page.open_list(self.list_file("tab.prg", self.data))
        self.assertEqual(self.page.row_count(), self.ROWS)

    def focused(self):
        return self.page.focused()

    def scroll_box(self, top=None):
        """Scrolls the table, as the wheel does, to `top` or to its end, and waits for its rows."""
        self.page.scroll_table(top)

    def test_one_tab_leaves_the_table_from_any_cell_and_shift_tab_comes_back_to_it(self):
        for row, cell in [(0, 0), (1000, 2), (self.ROWS - 1, 3), (7, 1)]:
            with self.subTest(row=row, cell=cell):
                self.page.cell(row, cell).click()
                self.page.idle()
                self.page.key(Keys.TAB)
                self.assertEqual(self.focused(), "next-problem")
                self.page.shift_tab()
                self.assertEqual(self.focused(), [row, cell])
                self.page.shift_tab()
                self.assertEqual(self.focused(), "copy-table")
                self.page.key(Keys.TAB)
                self.assertEqual(self.focused(), [row, cell])

    def test_the_arrows_page_keys_and_ctrl_home_and_end_move_from_cell_to_cell(self):
        self.page.cell(0, 0).click()
        self.page.idle()
        self.page.key(Keys.TAB)
        self.page.shift_tab()  # come in by the keyboard: the cell's whole text is chosen
        steps = [(Keys.ARROW_RIGHT, [0, 1]), (Keys.ARROW_RIGHT, [0, 2]), (Keys.ARROW_RIGHT, [0, 3]),
                 (Keys.ARROW_DOWN, [1, 3]), (Keys.ARROW_LEFT, [1, 2]), (Keys.ARROW_LEFT, [1, 1]),
                 (Keys.ARROW_LEFT, [1, 0]), (Keys.ARROW_LEFT, [1, 0]), (Keys.ARROW_UP, [0, 0]),
                 (Keys.ARROW_UP, [0, 0])]
        for key, place in steps:
            self.page.key(key)
            self.assertEqual(self.focused(), place, key)
        # A page of rows at a time: the rows in sight, less one.
        self.page.key(Keys.PAGE_DOWN)
        down = self.focused()
        self.assertGreater(down[0], 5)
        self.assertEqual(down[1], 0)
        self.page.key(Keys.PAGE_DOWN)
        self.assertEqual(self.focused(), [2 * down[0], 0])
        self.page.key(Keys.PAGE_UP)
        self.assertEqual(self.focused(), down)
        self.page.chord(Keys.CONTROL, Keys.END)
        self.assertEqual(self.focused(), [self.ROWS - 1, 0])
        self.page.chord(Keys.CONTROL, Keys.HOME)
        self.assertEqual(self.focused(), [0, 0])
        # Within a cell's text the caret moves as ever, and the arrows leave it at its ends.
        self.page.key(Keys.END, Keys.ARROW_LEFT)
        self.assertEqual(self.focused(), [0, 0])
        self.assertEqual(self.page.js("return document.activeElement.selectionStart"), 0)
        self.page.key(Keys.ARROW_RIGHT, Keys.ARROW_RIGHT)
        self.assertEqual(self.focused(), [0, 1])

    def test_a_cell_scrolled_out_of_sight_keeps_the_focus_in_the_table(self):
        self.page.cell(3, 1).click()
        self.page.idle()
        self.scroll_box()
        self.assertFalse(self.page.js(
            "return Boolean(document.querySelector('#list-rows tr[data-row=\"3\"]'))"))
        self.assertEqual(self.focused(), "table-box")
        # From there one Tab leaves, and Shift+Tab comes back to line 4's cell, in sight again.
        self.page.key(Keys.TAB)
        self.assertEqual(self.focused(), "next-problem")
        self.page.shift_tab()
        self.assertEqual(self.focused(), [3, 1])
        # Scrolled away again, Down goes on from the cell last current, and a key typed comes
        # back to its cell.
        self.scroll_box(30000)
        self.assertEqual(self.focused(), "table-box")
        self.page.key(Keys.ARROW_DOWN)
        self.assertEqual(self.focused(), [4, 1])
        self.scroll_box(30000)
        self.page.key("9")
        self.assertEqual(self.focused(), [4, 1])
        lines = self.data.decode().splitlines(keepends=True)
        first = lines[4].split(" ", 2)
        lines[4] = " ".join([first[0], first[1] + "9", first[2]])
        self.assertEqual(self.page.list_bytes(), "".join(lines).encode())

    def test_the_table_stays_clean_for_axe_with_its_one_stop(self):
        self.page.cell(10, 2).click()
        self.page.idle()
        found = self.violations("a 2,048-line table, a cell current")
        self.scroll_box()
        found += self.violations("a 2,048-line table, its current cell out of sight")
        self.assert_no_violation(found)


if __name__ == "__main__":
    main(OpeningKeys, TabStop)
