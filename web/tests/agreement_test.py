#!/usr/bin/python3
"""The page against the programs on lists no one wrote by hand: random lists opened, and random
edits typed, each time the page's image, console and warnings are ztprog's for the list the page
holds, its check is `ztimage check`'s, and undo brings back the bytes opened. Run as page.py
says, naming the engine and the groups:

  ZT_PAGE=build/web/web/ztprog.html ... /usr/bin/python3 web/tests/agreement_test.py firefox RandomEdits
"""

import random

from page import PageTest, main, run_ztprog

LISTS = 600      # random lists opened, each held to ztprog and check
SESSIONS = 25    # lists edited, ...
EDITS = 40       # ... each with this many random edits, then undone to the bytes opened

# The shapes of line the reader knows, each made from a random source.
SHAPES = [
    lambda r: f"{r.randint(1, 256)} {r.randint(216000, 440000)} {r.randint(0, 9999) * 125}",
    lambda r: f"{r.randint(1, 256)} {r.randint(216000, 440000)} {r.randint(0, 9999)} "
              f"{r.choice(['club', 'repeater  north', 'x' * 40])}",
    lambda r: f"{r.choice([0, 257, 2048, 2049, 65535, 65536, 4294967295])} 433125 145000",
    lambda r: f"{r.randint(1, 256)} {r.choice([99999999, 2147483648, -1, 4294967296])} 0",
    lambda r: f"{r.randint(1, 256)} {r.randint(216000, 440000)}",
    lambda r: "",
    lambda r: r.choice(["channel first second", "# heading", "  ", "\t1 433125 145000"]),
    lambda r: f"{r.randint(1, 256)} 433125 145000\r",
    lambda r: f"{r.randint(1, 256)} 433\r125 145000",
    lambda r: f"{r.randint(1, 256)} 433125 145000 \x1a rest",
    lambda r: f"{r.randint(1, 256)} 433125.5 145000",
]
WEIGHTS = [40, 10, 4, 3, 3, 2, 2, 3, 1, 1, 2]


def random_list(r):
    lines = [r.choices(SHAPES, WEIGHTS)[0](r) for _ in range(r.randint(0, 24))]
    end = "\r\n" if r.random() < 0.2 else "\n"
    text = end.join(lines) + ("" if r.random() < 0.15 else end)
    return text.encode("latin-1")


# A random text for a cell: a channel, a value, a remark, or nothing.
def random_cell(r, cell):
    if cell == 3:
        return r.choice(["", "club", "north  gate", "\x1a"])
    return r.choice([str(r.randint(1, 300)), str(r.randint(0, 450000)), "", "-5", "12x",
                     "4294967296", "65535"])


class Agreement(PageTest):
    def assert_page_is_the_programs(self, name, list_bytes):
        self.assert_matches_ztprog(list_bytes, "ZT310")
        self.assert_matches_check(name, list_bytes)


class RandomLists(Agreement):
    """Every list: the page's image, console, warnings and check are the programs'."""

    def test_random_lists_open_as_ztprog_and_check_read_them(self):
        r = random.Random(2026)
        for number in range(LISTS):
            data = random_list(r)
            name = f"random{number}.prg"
            with self.subTest(list=number, data=data):
                self.page.open_list(self.list_file(name, data))
                self.assertEqual(self.page.text("message"), "")
                self.assertEqual(self.page.list_bytes(), data)
                self.assert_page_is_the_programs(name, data)


class RandomEdits(Agreement):
    """Every edit: the page's image is ztprog's for the list it holds, and every fourth edit its
    console, warnings and check too; undo brings back the bytes opened."""

    def test_random_edits_make_ztprogs_bytes_and_undo_brings_back_the_list(self):
        r = random.Random(1226)
        for session in range(SESSIONS):
            data = random_list(r) or b"1 433125 145000\n"
            name = f"edited{session}.prg"
            self.page.open_list(self.list_file(name, data))
            rows = self.page.row_count()
            for edit in range(EDITS):
                row, cell = r.randrange(rows), r.randrange(4)
                text = random_cell(r, cell)
                with self.subTest(session=session, edit=edit, row=row, cell=cell, text=text):
                    element = self.page.cell(row, cell)
                    before = self.page.asked("setCell")
                    self.page.set_cell(element, text)
                    self.assertEqual(self.page.asked("setCell"), before + 1)
                    edited = self.page.list_bytes()
                    if edit % 4 == 3:
                        self.assert_page_is_the_programs(name, edited)
                    else:
                        self.assertEqual(self.page.download("download-image"),
                                         run_ztprog(edited)[0])
            with self.subTest(session=session, undo=True):
                # Each edit that changed the list is at most one step (typing on in one cell
                # may be one step with the keys before it); the open itself is a step too, so
                # undo stops at the bytes opened.
                for _ in range(EDITS):
                    if self.page.list_bytes() == data:
                        break
                    self.page.press("Undo")
                self.assertEqual(self.page.list_bytes(), data)
                self.assert_page_is_the_programs(name, data)
            self.page.cell(0, 0)  # the first rows are in sight for the next list's edits
        self.record(f"{SESSIONS * EDITS} random edits in {SESSIONS} sessions held to ztprog "
                    f"and check, each session undone to the bytes opened")


if __name__ == "__main__":
    main(RandomLists, RandomEdits)
