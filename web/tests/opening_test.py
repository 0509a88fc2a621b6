#!/usr/bin/python3
"""Lists and images opened in the page, held to what ztprog and ztimage make of the same files:
the examples, a mistake of every kind, images shown, listed and compared, files that are no list
or no image, and the slot maps. Run as page.py says, naming the engine and the groups:

  ZT_PAGE=build/web/web/ztprog.html ... /usr/bin/python3 web/tests/opening_test.py webkit Examples
"""

import base64
import zlib

from page import (EXAMPLES, MISTAKE_LISTS, MISTAKES, Keys, PageTest, image_of, list_of, main,
                  noise, run_ztimage, run_ztprog)


class Examples(PageTest):
    def test_examples_give_ztprogs_image_and_console(self):
        for model in ("ZT310", "ZT870"):
            with self.subTest(model=model):
                path = EXAMPLES / (model + ".prg")
                data = path.read_bytes()
                self.page.choose_model(model)
                self.page.open_list(path)
                self.assertEqual(self.page.text("message"), "")
                lines = data.decode().splitlines()
                self.assertEqual(self.page.row_count(), len(lines))
                rows = self.page.rows()
                self.assertEqual(len(rows), len(lines))
                for line, row in zip(lines, rows):
                    fields = line.split(maxsplit=3)
                    fields += [""] * (4 - len(fields))
                    self.assertEqual(row[:4], fields)
                    self.assertEqual(row[4:], ["", "entry"])
                self.assertEqual(self.page.diagnostics(), [])
                self.assert_matches_check(path.name, data)
                self.assert_matches_ztprog(data, model)
                self.assert_sums_are_ztimages(self.page.download("download-image"))
                link = self.page.element("download-image")
                self.assertEqual(link.text, f"Download {model}.bin")
                self.assertEqual(link.attribute("download"), model + ".bin")
                list_link = self.page.element("download-list")
                self.assertEqual(list_link.text, f"Download {model}.prg")
                self.assertEqual(self.page.download("download-list"), data)
                self.assert_map_tells_slots_as_show_does(data, model)

    def assert_sums_are_ztimages(self, image):
        """Beside the download, the image's figures as ztimage sum gives them, which are
        zlib's CRC-32 and the plain sum of its bytes."""
        sums, _ = run_ztimage("sum", "image.bin", files={"image.bin": image})
        self.assertEqual(self.page.text("image-sums"), sums)
        self.assertEqual(sums, f"length: {len(image)} bytes\nsum: {sum(image) % 65536:04X}\n"
                               f"crc32: {zlib.crc32(image):08X}\n")

    def assert_map_tells_slots_as_show_does(self, data, model):
        """Moving through the slot map with the keys tells each slot's values as ztimage show
        reads them from the image."""
        image = run_ztprog(data, model)[0]
        shown, _ = run_ztimage("show", "image.bin", files={"image.bin": image})
        readings = {int(c): (f, s) for c, f, s in
                    (line.split() for line in shown.splitlines()[1:-1])}
        self.page.element("slot-map").send_keys(Keys.HOME)
        for channel in range(1, 6):
            info = self.page.text("slot-info")
            first, second = readings[channel]
            self.assertTrue(info.startswith(f"Channel {channel}: first value {first}, "
                                            f"second value {second}, from line "), info)
            self.page.element("slot-map").send_keys(Keys.ARROW_RIGHT)


class Diagnostics(PageTest):
    def test_each_kind_of_mistake_is_told_as_ztimage_check_tells_it(self):
        for name, data in MISTAKE_LISTS.items():
            with self.subTest(list=name):
                self.assert_opens_as_ztprog_reads_it(name, data)

    def test_a_list_that_ends_early_is_told_beside_the_echo_as_ztprog_tells_it(self):
        self.page.open_list(self.list_file("heading.prg", MISTAKE_LISTS["heading.prg"]))
        self.assertEqual(
            self.page.text("warnings"),
            "ZT310.prg:2: the list ends here: this line and the rest of the file are not read\n")
        self.page.open_list(self.list_file("ends.prg", b"1 433125 145000\n\n\n"))
        self.assertEqual(self.page.text("warnings"), "")
        self.page.open_list(self.list_file("joined.prg", MISTAKE_LISTS["joined.prg"]))
        self.assertEqual(
            self.page.text("warnings"),
            "ZT310.prg:2: the list ends here at a byte 26 (Ctrl+Z): the rest of the file is not "
            "read\n")
        self.page.open_list(self.list_file("padded.prg", b"1 433125 145000\r\n\x1a\x1a\r\n"))
        self.assertEqual(self.page.text("warnings"), "")

    def test_each_diagnostic_stands_at_its_row_with_its_severity(self):
        name = "mistakes.prg"
        self.page.open_list(self.list_file(name, MISTAKE_LISTS[name]))
        expected, _ = run_ztimage("check", name, files={name: MISTAKE_LISTS[name]})
        worst = {}
        for line in expected.splitlines()[:-1]:
            _, number, severity, _ = line.split(":", 3)
            rank = ["note", "warning", "error"].index(severity.strip())
            worst[int(number)] = max(worst.get(int(number), -1), rank)
        rows = self.page.rows()
        self.assertEqual(len(rows), len(MISTAKES))
        for index, row in enumerate(rows):
            rank = worst.get(index + 1)
            self.assertEqual(row[4], "" if rank is None else ["note", "warning", "error"][rank],
                             f"line {index + 1}")
        # The blank line ends the list; the line after it is never read.
        self.assertEqual([row[5] for row in rows[-3:]], ["entry", "ending", "unread"])

    def test_an_edit_to_channel_0_is_an_error_on_its_row_until_it_is_fixed(self):
        name = "mistakes.prg"
        self.page.open_list(self.list_file(name, MISTAKE_LISTS[name]))
        before = self.page.check_output()
        self.page.type_into(0, 0, "0")
        row = self.page.rows()[0]
        self.assertEqual([row[0], row[4]], ["0", "error"])
        edited = self.page.download("download-list")
        self.assertEqual(edited, MISTAKE_LISTS[name].replace(b"1 433125", b"0 433125", 1))
        self.assert_matches_check(name, edited)
        self.assertIn(f"{name}:1: error: channel 0 has no slot; its record will not be stored",
                      self.page.diagnostics())
        self.assert_matches_ztprog(edited, "ZT310")
        self.page.type_into(0, 0, "1")
        row = self.page.rows()[0]
        self.assertEqual([row[0], row[4]], ["1", ""])
        self.assertEqual(self.page.check_output(), before)
        self.assertEqual(self.page.download("download-list"), MISTAKE_LISTS[name])


# The slot map of each list: its slots as ztprog's image holds them (the image grows to the slot
# of a channel past 256), each row labelled with the channel of its first slot.
SLOT_MAPS = [
    # (lines, slots, placed, replaced by a later line)
    (["1 433125 145000"], 256, [1], []),
    (["1 433125 145000", "300 216000 0", "2048 216125 125"], 2048, [1, 300, 2048], []),
    (["5 433125 145000", "7 216000 0", "5 216125 125"], 256, [5, 7], [5]),
    ([], 256, [], []),
]


class Images(PageTest):
    def test_the_slot_map_shows_each_slot_of_ztprogs_image(self):
        for lines, slots, placed, replaced in SLOT_MAPS:
            with self.subTest(lines=lines):
                data = list_of(lines)
                self.page.open_list(self.list_file("map.prg", data))
                self.assert_matches_ztprog(data, "ZT310")
                self.assertEqual(len(run_ztprog(data)[0]), 16 * slots)
                cells = self.page.js("return [...document.querySelectorAll('#slot-map .slot')]"
                                     ".map(c => c.className.split(' '))")
                self.assertEqual(len(cells), slots)
                self.assertEqual([i + 1 for i, c in enumerate(cells)
                                  if "placed" in c or "replaced" in c], placed)
                self.assertEqual([i + 1 for i, c in enumerate(cells) if "replaced" in c],
                                 replaced)
                labels = self.page.js("return [...document.querySelectorAll("
                                      "'#slot-map .map-label')].map(l => Number(l.textContent))")
                self.assertEqual(labels, list(range(1, slots + 1, 16)))
                height = self.page.js("return document.getElementById('slot-map')"
                                      ".getBoundingClientRect().height")
                self.assertLess(height, 0.6 * self.height)  # 2048 slots stay compact: it scrolls

    def test_an_opened_image_is_shown_listed_and_compared_as_ztimage_does(self):
        first = image_of(["1 433125 145000", "7 216000 0", "17 1216000 32000"])
        second = image_of(["1 433125 145000", "7 216125 0", "9 216000 0", "300 433125 145000"])
        files = {"first.bin": first, "second.bin": second}
        self.page.give_file("Open image", self.list_file("first.bin", first))
        self.assertEqual(self.page.text("image-message"), "")
        shown, _ = run_ztimage("show", "first.bin", files=files)
        self.assertEqual(self.page.text("image-show"), shown)

        self.page.give_file("Compare with", self.list_file("second.bin", second))
        diff, _ = run_ztimage("diff", "first.bin", "second.bin", files=files)
        self.assertEqual(self.page.text("image-diff"), diff)
        named = [int(line.split(":")[0].split()[1]) for line in diff.splitlines()
                 if line.startswith("channel ")]
        marked = self.page.js("return [...document.querySelectorAll('#image-map .slot')]"
                              ".flatMap((c, i) => c.classList.contains('differs') ? [i + 1] : [])")
        self.assertEqual(marked, [7, 9, 17])
        self.assertEqual(marked, [n for n in named if n <= len(first) // 16])

        self.page.press("Edit as list")
        self.assertEqual(self.page.download("download-image"), first)
        self.assertEqual(self.page.text("image-message"), "")

    def test_an_image_with_a_malformed_slot_lists_what_it_can(self):
        image = bytearray(image_of(["1 433125 145000", "5 216000 0"]))
        image[16 * 3:16 * 4] = bytes(range(16))  # channel 4: no record
        files = {"odd.bin": bytes(image)}
        self.page.give_file("Open image", self.list_file("odd.bin", bytes(image)))
        shown, _ = run_ztimage("show", "odd.bin", files=files)
        self.assertEqual(self.page.text("image-show"), shown)
        self.page.press("Edit as list")
        listed, complaints = run_ztimage("list", "odd.bin", files=files)
        self.assertEqual(self.page.text("image-message"), complaints)
        self.assertEqual(self.page.download("download-list"), listed.encode())
        cells = self.page.js("return [...document.querySelectorAll('#image-map .slot')]"
                             ".map(c => c.className)")
        self.assertIn("malformed", cells[3])


class BadInput(PageTest):
    def assert_still_answers(self):
        """The page still takes an edit and checks it."""
        self.page.press("New empty list")
        self.page.press("Add line")
        self.page.type_into(0, 0, "0 433125 145000")
        self.assertEqual(self.page.text("counts"), "1 entry, 1 error, 0 warnings")

    def test_a_file_that_is_no_list_or_no_image_is_refused_and_the_page_goes_on(self):
        self.page.open_list(EXAMPLES / "ZT310.prg")
        png = b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x10" + noise(2000, 1)
        cases = [
            # (opened as, file, bytes, words of the message)
            ("Open list", "random.bin", noise(1 << 20, 2), "is not a channel list"),
            ("Open list", "picture.png", png, "is not a channel list"),
            ("Open list", "unicode.prg", "1 433125 145000\n".encode("utf-16"), "UTF-16"),
            ("Open list", "ZT310.bin", image_of(["1 433125 145000"]), "Open image"),
            ("Open list", "ff.prg", b"\xff", "is not a channel list"),
            ("Open list", "ff15.prg", b"\xff" * 15, "is not a channel list"),
            ("Open image", "random.bin", noise(1 << 20, 3), "longer than any channel image"),
            ("Open image", "empty.bin", b"", "is empty"),
            ("Open image", "list.prg", b"1 433125 145000\n" * 300, "Open list"),
            ("Open image", "short.bin", noise(4096, 4), "no slot of it is blank or a record"),
        ]
        for label, name, data, words in cases:
            with self.subTest(opened_as=label, file=name):
                self.page.give_file(label, self.list_file(name, data))
                message = self.page.text("message" if label == "Open list" else "image-message")
                self.assertIn(name, message)
                self.assertIn(words, message)
                self.assertEqual(self.page.row_count(), 40)  # the list stays
        self.assert_still_answers()

    def test_a_list_of_16_mib_is_read_while_the_page_answers(self):
        lines = [f"{i % 2048 + 1} {216000 + 125 * (i % 1000)} {125 * (i % 777)}  remark {i}"
                 for i in range(500_000)]
        data = list_of(lines)[: 16 << 20]
        data = data[: data.rindex(b"\n") + 1]
        path = self.list_file("big.prg", data)
        self.page.labelled("Open list").send_keys(str(path))
        # The worker reads the list; the page's own thread is free to answer meanwhile.
        self.assertTrue(self.page.js("return ztPage.busy()"))
        self.page.idle()
        self.assertEqual(self.page.row_count(), data.count(b"\n"))
        expected, _ = run_ztimage("check", "big.prg", files={"big.prg": data})
        self.assertEqual(self.page.text("counts"), expected.splitlines()[-1])
        self.assertEqual(self.page.download("download-image"), run_ztprog(data)[0])
        line_count = data.count(b"\n")
        self.record(f"a list of {len(data)} bytes ({line_count} lines) opened in "
                    f"{self.page.timings('open list')[-1]:.0f} ms")
        self.assert_still_answers()


class Faults(PageTest):
    """Faults found by using the page as a new user would, each held by a test."""

    def test_lists_that_ztprog_reads_are_opened(self):
        cases = {
            "nul.prg": b"1 433125 145000 a\x00b\n2 216000 0\n",
            "colour.prg": b"1 433125 145000 \x1b[31mred\x1b[0m\n2 216000 0\n",
            "ctrl_z_nul.prg": b"1 433125 145000\n\x1a" + b"\x00" * 40,
            "end_nul.prg": b"1 433125 145000\n\n" + b"\x00" * 40 + b"\n",
            "ff_remark.prg": b"1 433125 145000 " + b"\xff" * 64 + b"\n2 216000 0\n",
        }
        for name, data in cases.items():
            with self.subTest(file=name):
                self.assert_opens_as_ztprog_reads_it(name, data)
                self.assertEqual(self.page.download("download-list"), data)

    def test_a_dropped_file_opens_as_a_list_or_an_image_as_its_bytes_say(self):
        image = image_of(["1 433125 145000", "3 216000 0"])
        cases = [("dropped.prg", b"4 433125 145000\n0 1 2\n"), ("dropped.bin", image)]
        for name, data in cases:
            with self.subTest(file=name):
                self.page.js("""
                  const [bytes, name] = arguments;
                  const data = new DataTransfer();
                  data.items.add(new File([Uint8Array.from(atob(bytes), c => c.charCodeAt(0))],
                                          name));
                  document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: data,
                    bubbles: true, cancelable: true}));""", base64.b64encode(data).decode(), name)
                self.page.idle()
                self.assertEqual(self.page.text("message"), "")
                if data is image:
                    shown, _ = run_ztimage("show", name, files={name: image})
                    self.assertEqual(self.page.text("image-show"), shown)
                    continue
                self.assertEqual([row[:4] for row in self.page.rows()],
                                 [["4", "433125", "145000", ""], ["0", "1", "2", ""]])
                self.assertTrue(self.page.diagnostics()[0].startswith(f"{name}:2: error:"))
                self.assertEqual(self.page.list_bytes(), data)


if __name__ == "__main__":
    main(Examples, Diagnostics, Images, BadInput, Faults)
