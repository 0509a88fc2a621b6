#!/usr/bin/python3
"""Everyone, on every screen: axe-core's WCAG 2.1 A and AA rules find no violation in any state
the page shows, and the main job (open a list, edit a cell, go to the next problem, download
the image) is done by the keyboard alone. Run as page.py says:

  ZT_PAGE=build/web/web/ztprog.html ... /usr/bin/python3 web/tests/access_test.py firefox Access
"""

from page import MISTAKE_LISTS, Keys, PageTest, image_of, list_of, main, run_ztprog


class Access(PageTest):
    """axe-core finds no violation of WCAG 2.1 A and AA in any state the page shows."""

    def setUp(self):
        self.page.window_size(self.width, self.height)

    def test_the_first_visit(self):
        self.page.js("localStorage.clear()")
        self.page.reload()
        self.assertFalse(self.page.element("start").property("hidden"))
        self.assert_no_violation(self.violations("the first visit"))

    def test_a_list_with_errors_and_a_problem_shown(self):
        name = "mistakes.prg"
        self.page.open_list(self.list_file(name, MISTAKE_LISTS[name]))
        found = self.violations("a list with errors")
        self.page.press("Next problem")
        self.assertNotEqual(self.page.text("problem-detail"), "")
        self.assert_no_violation(found + self.violations("a problem shown"))

    def test_an_image_and_a_diff(self):
        first = image_of(["1 433125 145000", "7 216000 0"])
        second = image_of(["1 433125 145000", "7 216125 0", "300 1 2"])
        self.page.give_file("Open image", self.list_file("a.bin", first))
        self.assertNotEqual(self.page.text("image-show"), "")
        found = self.violations("an image")
        self.page.give_file("Compare with", self.list_file("b.bin", second))
        self.assertNotEqual(self.page.text("image-diff"), "")
        self.assert_no_violation(found + self.violations("a diff"))

    def test_a_list_with_errors_at_360_px(self):
        self.page.window_size(360, 800)
        self.assertEqual(self.page.js("return window.innerWidth"), 360)
        name = "mistakes.prg"
        self.page.open_list(self.list_file(name, MISTAKE_LISTS[name]))
        self.page.press("Next problem")
        self.assert_no_violation(self.violations("a list with errors and a problem shown, 360 px"))

    def test_the_main_job_by_keyboard_alone(self):
        data = list_of(["1 433125 145000 club", "2 216100 0", "3 433125 145000", "0 1 2"])
        self.page.reload()
        self.page.js("document.getElementById('start').hidden = true; document.activeElement.blur()")
        # Open a list: the paste box, by Tab, Enter and typing.
        self.tab_to("document.activeElement.id === 'paste-box' || "
                    "document.activeElement.parentElement.id === 'paste-box'")
        self.page.key(Keys.ENTER)
        self.tab_to("document.activeElement.id === 'paste-text'")
        for line in data.decode("ascii").splitlines():
            self.page.key(line, Keys.ENTER)
        self.tab_to("document.activeElement.id === 'use-pasted'")
        self.page.key(Keys.ENTER)
        self.assertEqual(self.page.row_count(), 4)
        # Edit a cell: the second value of line 2, reached by Tab (the table is one stop of
        # it), Down and Right.
        self.tab_to("document.activeElement.dataset.cell === '0'")
        self.page.key(Keys.DOWN)
        self.page.key(Keys.RIGHT, Keys.RIGHT)
        self.assertEqual(self.page.js("return [document.activeElement.dataset.row, "
                                      "document.activeElement.dataset.cell]"), ["1", "2"])
        self.page.key(Keys.END, Keys.BACKSPACE, "125")
        # Go to the next problem: line 4's error, whose row takes the focus, then round again
        # to line 2's note.
        self.tab_to("document.activeElement.id === 'next-problem'")
        self.page.key(Keys.ENTER)
        self.assertIn(":4: error:", self.page.text("problem-detail"))
        self.assertEqual(self.page.js("return document.activeElement.dataset.row"), "3")
        self.tab_to("document.activeElement.id === 'next-problem'")
        self.page.key(Keys.ENTER)
        self.assertIn(":2: note:", self.page.text("problem-detail"))
        self.assertEqual(self.page.js("return document.activeElement.dataset.row"), "1")
        # Download the image: its link, by Tab and Enter.
        self.tab_to("document.activeElement.id === 'download-image'")
        self.page.key(Keys.ENTER)
        edited = data.replace(b"2 216100 0\n", b"2 216100 125\n")
        self.assertEqual(self.page.saved_file("ZT310.bin"), run_ztprog(edited)[0])

    def tab_to(self, condition, shift=False, limit=400):
        """Presses Tab (or Shift+Tab) until the focus is where `condition` says."""
        for _ in range(limit):
            if self.page.js(f"return Boolean({condition})"):
                return
            if shift:
                self.page.shift_tab()
            else:
                self.page.key(Keys.TAB)
        raise AssertionError(f"Tab never brought the focus to {condition}")


if __name__ == "__main__":
    main(Access)
