#!/usr/bin/python3
"""The page's layout: at a phone's 360 pixels the table first and every message whole, every
control labelled, nothing wider than the screen, and at 360 and 1280 pixels no diagnostic,
remark, echo or standard-error line cut. Screenshots are kept in ZT_TEST_OUTPUT/ENGINE/. Run as
page.py says:

  ZT_PAGE=build/web/web/ztprog.html ... /usr/bin/python3 web/tests/layout_test.py webkit Phone
"""

from page import EXAMPLES, MISTAKE_LISTS, OUTPUT, Keys, PageTest, image_of, list_of, main, run_ztimage


class Phone(PageTest):
    """At 360 px wide every message can be read whole and the table comes first."""
    width, height = 360, 640

    def test_every_message_can_be_read_in_full_at_360_px(self):
        self.page.window_size(self.width, self.height)
        self.page.js("document.getElementById('start').hidden = true")
        name = "mistakes.prg"
        self.page.open_list(self.list_file(name, MISTAKE_LISTS[name]))
        expected, _ = run_ztimage("check", name, files={name: MISTAKE_LISTS[name]})
        buttons = self.page.find_all("#diagnostics button")
        self.assertEqual(len(buttons), len(expected.splitlines()) - 1)
        for button in buttons:
            self.page.js("arguments[0].focus()", button)
            detail = self.page.element("problem-detail")
            self.assertTrue(detail.text.startswith(button.property("textContent")))
            cut = self.page.js("const e = arguments[0]; return e.scrollWidth > e.clientWidth + 1",
                               detail)
            self.assertFalse(cut, button.property("textContent"))
        cut_lines = self.page.js("""
          return [...document.querySelectorAll('#console [data-index]')]
            .filter(e => e.scrollWidth > e.clientWidth + 1).map(e => e.textContent);""")
        self.assertEqual(cut_lines, [])
        first = image_of(["1 433125 145000", "7 216000 0"])
        second = image_of(["1 433125 145000", "7 216125 0", "300 1 2"])
        self.page.give_file("Open image", self.list_file("a.bin", first))
        self.page.give_file("Compare with", self.list_file("b.bin", second))
        for box in ("image-diff", "image-show"):
            cut = self.page.js("const e = document.getElementById(arguments[0]);"
                               "return e.scrollWidth > e.clientWidth + 1", box)
            self.assertFalse(cut, box)

    def test_the_table_and_its_slots_fit_a_phone(self):
        self.page.window_size(self.width, self.height)
        self.page.js("document.getElementById('start').hidden = true")
        self.page.open_list(EXAMPLES / "ZT310.prg")
        cut = self.page.js("""
          return [...document.querySelectorAll('#list-table thead th')]
            .filter(e => getComputedStyle(e).display !== 'none' &&
                         e.scrollWidth > e.clientWidth + 1).map(e => e.textContent);""")
        self.assertEqual(cut, [])
        cut = self.page.js("""
          return [...document.querySelectorAll('#list-rows input:not([data-cell="3"])')]
            .filter(e => e.scrollWidth > e.clientWidth + 1).map(e => e.value);""")
        self.assertEqual(cut, [])
        # A remark longer than its cell is read whole in the line below the table.
        row = self.page.js("""return Number([...document.querySelectorAll(
          '#list-rows input[data-cell="3"]')].find(e => e.value.length > 8).dataset.row)""")
        self.page.cell(row, 3).click()
        remark = self.page.cell(row, 3).property("value")
        self.assertIn(f'remark "{remark}"', self.page.text("row-info"))
        sizes = self.page.js("""
          return [...document.querySelectorAll('#slot-map .slot')].slice(0, 32)
            .map(e => { const r = e.getBoundingClientRect(); return [r.width, r.height]; });""")
        self.assertTrue(all(w >= 24 and h >= 24 for w, h in sizes), sizes[:3])
        top = self.page.js("return document.getElementById('table-box')"
                           ".getBoundingClientRect().top")
        self.assertLess(top + 3 * 32, self.height)  # the first rows are on the first screen
        self.page.screenshot("phone-table.png")


class Layout(PageTest):
    width, height = 360, 800  # a phone's; each test sets the size it needs

    def test_every_control_has_a_label(self):
        unnamed = self.page.js("""
          return [...document.querySelectorAll('input, select, textarea, button, a, [tabindex]')]
            .filter(e => !(e.labels && e.labels.length) && !e.getAttribute('aria-label') &&
                         !e.getAttribute('aria-labelledby') && !e.textContent.trim())
            .map(e => e.outerHTML.slice(0, 80));""")
        self.page.open_list(EXAMPLES / "ZT310.prg")
        unnamed += self.page.js("""
          return [...document.querySelectorAll('#list-rows input')]
            .filter(e => !e.getAttribute('aria-label')).map(e => e.outerHTML);""")
        self.assertEqual(unnamed, [])

    def test_the_page_fits_a_phone(self):
        self.page.window_size(360, 800)
        self.assertEqual(self.page.js("return window.innerWidth"), 360)
        self.page.open_list(EXAMPLES / "ZT310.prg")
        self.page.give_file("Open image", self.list_file("ZT310.bin", image_of(["1 433125 0"])))
        overflowing = self.page.js("""
          const width = document.documentElement.clientWidth;
          return [...document.querySelectorAll('body *')]
            .filter(e => e.getBoundingClientRect().right > width + 0.5)
            .map(e => e.outerHTML.slice(0, 60));""")
        self.assertEqual(overflowing, [])
        self.assertLessEqual(self.page.js("return document.documentElement.scrollWidth"),
                             self.page.js("return document.documentElement.clientWidth"))
        self.page.screenshot("phone.png")

    def test_a_screenshot_for_the_readme(self):
        self.page.window_size(1000, 1500)
        data = (EXAMPLES / "ZT310.prg").read_bytes().replace(b"\n3 ", b"\n0 ", 1)
        self.page.open_list(self.list_file("ZT310.prg", data))
        self.page.type_into(5, 2, "14510")
        self.page.js("window.scrollTo(0, 0)")
        self.page.screenshot("screenshot.png")
        self.assertTrue((OUTPUT / self.engine_name / "screenshot.png").stat().st_size > 0)


# Every text a person must read, in the page as it stands, that is cut where it stands: wider
# or taller than its box, or kept on one line (white-space pre or nowrap) or ended by an ellipsis,
# so that a longer one would be; each remark wider than its cell; each heading word broken
# across two lines; each note in a cell smaller than 12 px.
CUT_TEXT = """
const shown = e => e.getClientRects().length > 0 && getComputedStyle(e).display !== 'none';
const texts = ['#diagnostics button', '#console [data-index]', '#warnings', '#row-info',
               '#problem-detail', '#list-rows td.check'];
const cut = [];
for (const e of document.querySelectorAll(texts.join(', '))) {
  if (!shown(e) || !e.textContent) continue;
  const style = getComputedStyle(e);
  const tall = style.overflowY !== 'visible' && !/auto|scroll/.test(style.overflowY) &&
    e.scrollHeight > e.clientHeight + 1;
  if (e.scrollWidth > e.clientWidth + 1 || tall || style.textOverflow === 'ellipsis' ||
      /^(pre|nowrap)$/.test(style.whiteSpace)) {
    cut.push('text: ' + e.textContent.slice(0, 60));
  }
}
for (const e of document.querySelectorAll('#list-rows input[data-cell="3"]')) {
  if (!shown(e) || e === document.activeElement) continue; // typed in: the field scrolls
  const whole = e.parentElement.querySelector('.cell-whole');
  const seen = whole && shown(whole) && whole.textContent === e.value &&
    getComputedStyle(e).color === 'rgba(0, 0, 0, 0)' ? whole : e;
  const style = getComputedStyle(seen);
  if (seen.scrollWidth > seen.clientWidth + 1 || (seen !== e && /^(pre|nowrap)$/.test(style.whiteSpace))) {
    cut.push('remark: ' + e.value);
  }
}
for (const th of document.querySelectorAll('#list-table thead th')) {
  if (!shown(th)) continue;
  if (th.scrollWidth > th.clientWidth + 1) cut.push('heading: ' + th.textContent);
  const text = th.firstChild;
  for (const word of text.textContent.matchAll(/\\S+/g)) {
    const range = document.createRange();
    range.setStart(text, word.index);
    range.setEnd(text, word.index + word[0].length);
    if (range.getClientRects().length !== 1) cut.push('heading word: ' + word[0]);
  }
}
for (const note of document.querySelectorAll('#list-rows .cell-problem')) {
  if (note.textContent && parseFloat(getComputedStyle(note).fontSize) < 12) {
    cut.push('note of ' + getComputedStyle(note).fontSize + ': ' + note.textContent);
  }
}
return cut;
"""


class WholeText(PageTest):
    """At 360 and at 1280 px every diagnostic, remark, echo and standard-error line reads whole."""

    def assert_nothing_cut(self, width):
        self.page.window_size(width, 900)
        self.assertEqual(self.page.js("return window.innerWidth"), width)
        self.page.js("document.getElementById('start').hidden = true")
        found = []
        for name, data in [("mistakes.prg", MISTAKE_LISTS["mistakes.prg"]),
                           ("heading.prg", MISTAKE_LISTS["heading.prg"]),
                           ("ZT310.prg", (EXAMPLES / "ZT310.prg").read_bytes()),
                           ("long.prg", list_of(["1 433125 145000 " + "a remark longer than any"
                                                 " remark cell is wide, even on a wide screen"] * 2
                                                + ["2 216000 0 short"]))]:
            self.page.open_list(self.list_file(name, data))
            self.page.type_into(self.page.row_count() - 1, 1, "2161x")  # a note in a cell
            self.page.press("Next problem")
            self.page.drawn()
            found += [f"{name}: {what}" for what in self.page.js(CUT_TEXT)]
        first = image_of(["1 433125 145000", "7 216000 0"])
        second = image_of(["1 433125 145000", "7 216125 0", "300 1 2"])
        self.page.give_file("Open image", self.list_file("a.bin", first))
        self.page.give_file("Compare with", self.list_file("b.bin", second))
        found += self.page.js(CUT_TEXT)
        self.record(f"texts cut at {width} px: {len(found)}" +
                    "".join(f"\n  {what}" for what in found))
        self.assertEqual(found, [])

    def test_rows_a_long_remark_makes_taller_are_all_drawn_and_gone_through_by_keys(self):
        for width in (1280, 360):
            self.page.window_size(width, 900)
            remark = " ".join(["remark"] * 25)
            data = list_of([f"{n} {216000 + 125 * n} 0 {remark if n % 3 else 'short'}"
                            for n in range(1, 81)])
            self.page.open_list(self.list_file("tall.prg", data))
            self.assertEqual([row[:4] for row in self.page.rows()],
                             [line.split(" ", 3) for line in data.decode().splitlines()])
            self.page.cell(0, 3).click()
            rows = []
            for _ in range(79):
                self.page.key(Keys.DOWN)
                rows.append(self.page.js("return document.activeElement.dataset.row"))
            self.assertEqual(rows, [str(row) for row in range(1, 80)], width)

    def test_nothing_is_cut_at_360_px(self):
        self.assert_nothing_cut(360)

    def test_nothing_is_cut_at_1280_px(self):
        self.assert_nothing_cut(1280)


if __name__ == "__main__":
    main(Phone, Layout, WholeText)
