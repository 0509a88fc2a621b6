#!/usr/bin/python3
"""What the page says: a first visit, the plain words beside each diagnostic, the next problem,
the names of images and the direction of a diff, the severities' colours, the skip link, and
the sentences of the list, the image and its slots, which are the module's words. Run as
page.py says:

  ZT_PAGE=build/web/web/ztprog.html ... /usr/bin/python3 web/tests/words_test.py firefox Words
"""

from pathlib import Path

from page import (EXAMPLES, MISTAKE_LISTS, Keys, PageTest, image_of, list_of, main,
                  run_ztimage, run_ztprog)


class Words(PageTest):
    """The page explains itself: a first visit, the next problem, names and directions."""

    def test_a_first_visit_shows_the_start_and_loads_the_example(self):
        self.assertTrue(self.page.element("start").is_displayed())
        self.assertIn("1 433125 145000", self.page.text("start"))
        # A new, empty list tells nothing before anything is typed.
        self.assertEqual(self.page.diagnostics(), [])
        self.assertEqual(self.page.text("counts"), "")
        self.page.press("Load the example list")
        self.assertFalse(self.page.element("start").is_displayed())
        example = (EXAMPLES / "ZT310.prg").read_bytes()
        self.assertEqual(self.page.list_bytes(), example)
        self.assert_matches_ztprog(example, "ZT310")
        self.page.reload()
        self.assertFalse(self.page.element("start").is_displayed())  # a second visit

    def test_the_start_shows_lines_of_a_list_and_says_apart_how_a_list_ends(self):
        sample = self.page.js("return document.querySelector('#start pre').textContent")
        lines = sample.split("\n")
        # Below the line that names the columns, each line of the sample is an entry.
        _, console, warnings = run_ztprog("\n".join(lines[1:]).encode() + b"\n")
        self.assertTrue(console.endswith(f"Channels Programmed: {len(lines) - 1}\n".encode()),
                        console)
        self.assertEqual(warnings, b"")
        self.assertNotIn("ends the list", sample)
        self.assertIn("ends the list", self.page.text("start"))

    def test_each_diagnostic_keeps_checks_line_and_gets_plain_words_from_the_module(self):
        script = "".join(part.read_text() for part in
                         sorted((Path(__file__).parent.parent / "page").glob("*.js")))
        explained = {}
        for name, data in MISTAKE_LISTS.items():
            with self.subTest(list=name):
                self.page.open_list(self.list_file(name, data))
                expected, _ = run_ztimage("check", name, files={name: data})
                buttons = self.page.find_all("#diagnostics button")
                for button, line in zip(buttons, expected.splitlines()):
                    self.page.js("document.activeElement.blur(); arguments[0].focus()", button)
                    shown = self.page.js("""const d = document.getElementById('problem-detail');
                      return [...d.children].map(c => c.textContent);""")
                    self.assertEqual(shown[0], line)
                    self.assertEqual(len(shown), 2, line)
                    words = shown[1]
                    self.assertGreater(len(words), 30)
                    self.assertNotIn(words, script)  # the words come with the data
                    explained.setdefault(words, line)
        # Findings of different kinds are explained in different words.
        self.assertGreaterEqual(len(explained), 12)

    def test_the_words_for_a_byte_order_mark_say_what_ztprog_does(self):
        data = MISTAKE_LISTS["bom.prg"]
        self.page.open_list(self.list_file("bom.prg", data))
        expected, _ = run_ztimage("check", "bom.prg", files={"bom.prg": data})
        line = next(l for l in expected.splitlines() if "byte-order mark" in l)
        for button in self.page.find_all("#diagnostics button"):
            self.page.js("document.activeElement.blur(); arguments[0].focus()", button)
            shown = self.page.js("""const d = document.getElementById('problem-detail');
              return [...d.children].map(c => c.textContent);""")
            if shown[0] == line:
                self.assertIn("programs no channel", shown[1])
                self.assertIn("without it", shown[1])
                self.assertNotIn("nothing to do", shown[1])
                break
        else:
            self.fail(f"no diagnostic shows {line!r}")
        # Beside the echo, ztprog's own words on how to save it.
        self.assertIn("this list begins with a byte-order mark, which ztprog cannot read",
                      self.page.text("warnings"))

    def test_each_rows_worst_severity_shows_in_its_own_colour(self):
        self.page.open_list(self.list_file("colours.prg", list_of(
            ["1 433125 145000", "0 433125 145000", "300 433125 145000", "2 216100 0"])))
        colours = self.page.js("""
          return [...document.querySelectorAll('#list-rows tr.row')].map(tr => {
            const badge = tr.querySelector('td.line span:last-child');
            return [badge.textContent, getComputedStyle(badge).backgroundColor];
          });""")
        self.assertEqual([letter for letter, _ in colours], ["", "E", "W", "N"])
        backgrounds = [colour for _, colour in colours[1:]]
        self.assertEqual(len(set(backgrounds)), 3, backgrounds)
        self.assertNotIn("rgba(0, 0, 0, 0)", backgrounds)

    def test_next_problem_goes_from_problem_to_problem_in_line_order(self):
        name = "mistakes.prg"
        data = MISTAKE_LISTS[name]
        self.page.open_list(self.list_file(name, data))
        expected, _ = run_ztimage("check", name, files={name: data})
        lines = expected.splitlines()[:-1]
        by_line = sorted(lines, key=lambda l: int(l.split(":")[1]))
        seen = []
        self.page.cell(0, 0).click()
        for _ in range(len({int(l.split(":")[1]) for l in lines}) + 1):
            self.page.press("Next problem")
            detail = self.page.text("problem-detail")
            line = int(detail.split(":")[1])
            self.assertTrue(any(detail.startswith(l) for l in lines), detail)
            seen.append(line)
            focused = self.page.js("return document.activeElement.dataset.row")
            self.assertEqual(int(focused), line - 1)
        distinct = sorted({int(l.split(":")[1]) for l in by_line})
        # From line 1 on: each line with a problem after it in turn, then round to the first.
        after_first = [n for n in distinct if n > 1]
        self.assertEqual(seen, (after_first + distinct)[:len(seen)])

    def test_the_image_download_tells_its_channels_and_the_lists_errors(self):
        cases = [
            (["1 433125 145000"], "1 channel placed in the 256 slots."),
            (["1 433125 145000", "300 433125 145000"], "2 channels placed in the 300 slots."),
            (["0 433125 145000", "2 216000 0"],
             "1 channel placed in the 256 slots; the list has 1 error: "),
        ]
        for lines, said in cases:
            with self.subTest(lines=lines):
                self.page.open_list(self.list_file("note.prg", list_of(lines)))
                self.assertTrue(self.page.text("image-note").startswith(said),
                                self.page.text("image-note"))
                self.assertEqual(self.page.download("download-image"),
                                 run_ztprog(list_of(lines))[0])

    def test_images_are_named_and_the_diff_says_its_direction(self):
        first = image_of(["1 433125 145000", "7 216000 0"])
        second = image_of(["1 433125 145000", "7 216125 0"])
        self.page.give_file("Open image", self.list_file("old.bin", first))
        self.assertIn("old.bin", self.page.text("image-names"))
        self.page.give_file("Compare with", self.list_file("new.bin", second))
        self.assertIn("A: old.bin", self.page.text("image-names"))
        self.assertIn("B: new.bin", self.page.text("image-names"))
        self.assertIn("in A (old.bin) -> what it holds in B (new.bin)",
                      self.page.text("diff-direction"))
        diff, _ = run_ztimage("diff", "old.bin", "new.bin",
                              files={"old.bin": first, "new.bin": second})
        self.assertEqual(self.page.text("image-diff"), diff)

    def test_the_skip_link_leads_to_the_image_and_the_focus_ring_shows_whole(self):
        self.page.reload()  # Tab goes from the start of the page
        self.page.key(Keys.TAB)
        link = self.page.active()
        self.assertEqual(link.text, "Skip to the image and its downloads")
        self.assertTrue(link.is_displayed())
        link.send_keys(Keys.ENTER)
        self.assertEqual(self.page.js("return location.hash"), "#image-heading")
        self.page.open_list(self.list_file("ring.prg", b"0 433125 145000\n"))
        button = self.page.find("#diagnostics button")
        self.page.js("arguments[0].focus()", button)
        offset = self.page.js("return parseFloat(getComputedStyle(arguments[0]).outlineOffset)",
                              button)
        self.assertLess(offset, 0)  # drawn inside the line, which clips what stands outside


class Sentences(PageTest):
    """What the page says of the list, the image and its slots is the module's words."""

    def slot_title(self, map_id, channel):
        return self.page.js("return document.getElementById(arguments[0]).title",
                            f"{map_id}-{channel}")

    def test_a_blank_image_reads_as_no_channels_placed(self):
        self.page.press("New empty list")
        self.assertEqual(self.page.text("image-note"), "No channels placed in the 256 slots.")
        self.assertEqual(self.slot_title("slot-map", 2), "Channel 2: blank")
        blank = run_ztprog(b"")[0]
        self.page.give_file("Open image", self.list_file("blank.bin", blank))
        self.assertEqual(self.slot_title("image-map", 1), "Channel 1: blank")
        self.page.press("Edit as list")
        self.assertEqual(self.page.text("status"), "The image is now the list: 0 lines.")
        self.assertEqual(self.page.text("image-note"), "No channels placed in the 256 slots.")
        self.assertEqual(self.page.download("download-image"), blank)

    def test_the_slots_and_the_note_follow_each_edit(self):
        data = list_of(["1 433125 145000", "1 216000 0", "3 216125 125"])
        self.page.open_list(self.list_file("words.prg", data))
        self.assertEqual(self.page.text("status"), "Opened words.prg: 3 lines.")
        self.assertEqual(self.page.text("image-note"), "2 channels placed in the 256 slots.")
        self.assertEqual(self.slot_title("slot-map", 1),
                         "Channel 1: first value 216000, second value 0, from line 2, which "
                         "replaces 1 earlier line")
        self.page.type_into(2, 0, "2")
        self.assertEqual(self.slot_title("slot-map", 2),
                         "Channel 2: first value 216125, second value 125, from line 3")
        self.assertEqual(self.slot_title("slot-map", 3), "Channel 3: blank")
        self.page.press("Undo")
        self.assertEqual(self.slot_title("slot-map", 3),
                         "Channel 3: first value 216125, second value 125, from line 3")
        self.assertEqual(self.slot_title("slot-map", 2), "Channel 2: blank")
        self.page.open_list(self.list_file("clean.prg", list_of(["1 433125 145000"])))
        self.page.press("Next problem")
        self.assertEqual(self.page.text("status"), "No problems: check finds nothing to tell.")


if __name__ == "__main__":
    main(Words, Sentences)
