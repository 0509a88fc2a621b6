#!/usr/bin/python3
"""The channel card: printing the page gives the card and nothing else of it, every channel of
the image with the image's checksums, black on white, no row across two pages, never a card of
the list before an edit. The browser prints it to PDF (Chromium's and Firefox's drivers can),
which pdftotext reads back. Run as page.py says:

  ZT_PAGE=build/web/web/ztprog.html ... /usr/bin/python3 web/tests/card_test.py firefox Card
"""

import re
import subprocess
import tempfile
import zlib
from pathlib import Path

from page import EXAMPLES, OUTPUT, Keys, PageTest, list_of, main, run_ztimage, run_ztprog


def pdf_pages(pdf):
    """The text of each page of `pdf`, as pdftotext lays it out."""
    with tempfile.TemporaryDirectory(prefix="ztprog-pdf-") as scratch:
        path = Path(scratch) / "card.pdf"
        path.write_bytes(pdf)
        run = subprocess.run(["pdftotext", "-layout", str(path), "-"], capture_output=True,
                             check=True, timeout=60)
    return run.stdout.decode("utf-8").split("\f")[:-1]


class Card(PageTest):
    """Printing the page gives the channel card and nothing else of the page."""

    def print_pdf(self, name):
        """The page printed to PDF by the browser, once its card is of the list as it stands;
        kept as ZT_TEST_OUTPUT/ENGINE/NAME."""
        self.page.wait_until("!document.getElementById('card').classList.contains('stale')")
        pdf = self.driver_can(self.page.engine.print_pdf)
        folder = OUTPUT / self.engine_name
        folder.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(pdf)
        return pdf

    def controls_text(self):
        return self.page.js("""
          return [...document.querySelectorAll('button, a, summary')]
            .map(e => e.textContent.trim()).filter(t => t);""")

    def test_the_card_holds_every_channel_and_the_images_checksums(self):
        data = (EXAMPLES / "ZT310.prg").read_bytes()
        self.page.open_list(self.list_file("ZT310.prg", data))
        pages = pdf_pages(self.print_pdf("card.pdf"))
        text = "".join(pages)
        image, _, _ = run_ztprog(data)
        listed, _ = run_ztimage("list", "ZT310.bin", files={"ZT310.bin": image})
        remarks = {}
        for number, line in enumerate(data.decode("latin-1").splitlines(), 1):
            words = line.split()
            remarks[words[0]] = (" ".join(words[3:]), number)
        lines = [" ".join(line.split()) for line in text.splitlines()]
        channels = listed.splitlines()
        self.assertEqual(len(channels), 40)
        for entry in channels:
            channel = entry.split()[0]
            remark, number = remarks[channel]
            row = " ".join([entry] + ([remark] if remark else []) + [str(number)])
            self.assertIn(row, lines)
        self.assertIn(f"CRC-32 {zlib.crc32(image):08X}", lines)
        self.assertIn(f"Sum of bytes {sum(image) % 65536:04X} (the bytes added up, modulo 65536)",
                      lines)
        self.assertIn("Model ZT310", lines)
        self.assertIn("List ZT310.prg", lines)
        self.assertIn(f"Image ZT310.bin, {len(image)} bytes", lines)
        for control in self.controls_text():
            self.assertNotIn(control, text)

    def test_no_row_is_cut_across_two_pages(self):
        words = " ".join(["bench"] * 60)  # rows of several lines, which a page break would cut
        data = list_of([f"{n} {216000 + 125 * n} {125 * n} begin{n} {words} end{n}"
                        for n in range(1, 257)])
        self.page.open_list(self.list_file("long.prg", data))
        pages = pdf_pages(self.print_pdf("card-long.pdf"))
        self.assertGreater(len(pages), 2)
        for n in range(1, 257):
            begins = [i for i, page in enumerate(pages) if re.search(rf"\bbegin{n}\b", page)]
            ends = [i for i, page in enumerate(pages) if re.search(rf"\bend{n}\b", page)]
            self.assertEqual((len(begins), begins), (1, ends), n)
        for page in pages:
            self.assertIn("Channel", page.split("begin")[0])  # the headings on every page

    def test_the_card_is_black_on_white(self):
        self.page.open_list(EXAMPLES / "ZT310.prg")
        self.driver_can(self.page.engine.emulate_print, True)
        try:
            colours = self.page.js("""
              const seen = new Set();
              for (const e of [document.getElementById('card'),
                               ...document.querySelectorAll('#card *')]) {
                const style = getComputedStyle(e);
                if (style.display === 'none') continue;
                seen.add('color ' + style.color);
                seen.add('background ' + style.backgroundColor);
                seen.add('border ' + style.borderTopColor);
              }
              return [...seen].sort();""")
            shown = self.page.js("""
              return [...document.body.children].filter(e => getComputedStyle(e).display !== 'none')
                .map(e => e.id);""")
        finally:
            self.page.engine.emulate_print(False)
        self.assertEqual(colours, ["background rgba(0, 0, 0, 0)", "border rgb(0, 0, 0)",
                                   "color rgb(0, 0, 0)"])
        self.assertEqual(shown, ["card"])

    def test_printed_right_after_an_edit_the_card_never_shows_the_list_before_it(self):
        self.page.open_list(self.list_file("one.prg", list_of(["5 433125 0 before"])))
        self.print_pdf("card-before.pdf")
        self.page.set_cell(self.page.cell(0, 3), "after")
        pdf = self.page.engine.print_pdf()  # at once: the card may be stale
        text = " ".join("".join(pdf_pages(pdf)).split())
        self.assertNotIn("before", text)
        stale = "This card is not of the list as it now stands: close the print and print again."
        self.assertTrue(("5 433125 0 after 1" in text) != (stale in text), text)

    def test_the_print_button_and_ctrl_p_make_the_card_then_print(self):
        self.page.open_list(self.list_file("two.prg", list_of(["5 433125 0 first",
                                                                "5 216000 125 second"])))
        self.page.js("window.printed = 0; window.print = () => { window.printed += 1; };")
        self.page.press("Print channel card")
        self.page.wait_until("window.printed === 1")
        self.assertEqual(self.page.text("card-rows"), "5216000125second2 (replaces 1 earlier line)")
        self.page.type_into(1, 3, "changed")
        self.page.chord(Keys.CONTROL, "p")
        self.page.wait_until("window.printed === 2")
        self.assertEqual(self.page.text("card-rows"), "5216000125changed2 (replaces 1 earlier line)")
        self.assertFalse(self.page.js(
            "return document.getElementById('card').classList.contains('stale')"))
        self.assertNotEqual(self.page.text("card-date"), "")


if __name__ == "__main__":
    main(Card)
