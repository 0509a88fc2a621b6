#!/usr/bin/python3
"""Editing the list in the page: lines added, typed, moved, deleted, selected and acted on
together, sorted and filled down; typed cells that keep their text; spreadsheet cells and CSV
tables in and out; the model. Each change held to what ztprog and check make of the list the
page holds. Run as page.py says:

  ZT_PAGE=build/web/web/ztprog.html ... /usr/bin/python3 web/tests/editing_test.py firefox Table
"""

from page import (EXAMPLES, MISTAKE_LISTS, Keys, PageTest, image_of, list_of, main, run_ztprog,
                  run_ztimage_status)


class Editing(PageTest):
    def setUp(self):
        self.page.choose_model("ZT310")
        self.page.press("New empty list")

    def cells(self):
        return [row[:4] for row in self.page.rows()]

    def test_lines_are_added_typed_moved_and_deleted(self):
        self.assertEqual(self.page.row_count(), 0)
        self.page.press("Add line")
        self.page.type_into(0, 0, "5")
        self.page.type_into(0, 1, "433125")
        self.page.type_into(0, 2, "145000")
        self.page.type_into(0, 3, "club")
        self.page.press("Add line")
        self.page.type_into(1, 0, "5")
        self.page.type_into(1, 1, "216000")
        self.page.type_into(1, 2, "0")
        self.assertEqual(self.cells(), [["5", "433125", "145000", "club"],
                                        ["5", "216000", "0", ""]])
        # A later line for the same channel wins: its slot holds the second line's record.
        self.assertEqual(self.page.download("download-list"),
                         b"5 433125 145000 club\n5 216000 0\n")
        self.assert_matches_ztprog(b"5 433125 145000 club\n5 216000 0\n", "ZT310")
        self.assertIn("replaced", self.page.js(
            "return document.querySelector('#list-rows tr[data-row=\"0\"]').className"))
        self.page.press("Move line up")  # the current line is line 2
        self.assertEqual(self.cells(), [["5", "216000", "0", ""],
                                        ["5", "433125", "145000", "club"]])
        self.assert_matches_ztprog(b"5 216000 0\n5 433125 145000 club\n", "ZT310")
        self.page.press("Move line down")
        self.assertEqual(self.cells()[1], ["5", "216000", "0", ""])
        self.page.press("Delete line")
        self.assertEqual(self.cells(), [["5", "433125", "145000", "club"]])
        self.assertEqual(self.page.download("download-list"), b"5 433125 145000 club\n")

    def test_the_keyboard_moves_between_lines_and_moves_lines(self):
        self.page.open_pasted("1 216000 0\n2 216125 125\n3 216250 250")
        element = self.page.cell(0, 1)
        element.click()
        element.send_keys(Keys.ARROW_DOWN)
        self.page.idle()
        focused = self.page.js("return [document.activeElement.dataset.row,"
                               " document.activeElement.dataset.cell]")
        self.assertEqual(focused, ["1", "1"])
        self.page.active().send_keys(Keys.ALT, Keys.ARROW_UP)
        self.page.idle()
        self.assertEqual([row[0] for row in self.cells()], ["2", "1", "3"])
        self.page.active().send_keys(Keys.CONTROL, Keys.ENTER)
        self.page.idle()
        self.assertEqual(self.page.row_count(), 4)
        self.page.active().send_keys("9 216000 0")
        self.page.idle()
        self.assertEqual(self.page.download("download-list"),
                         b"2 216125 125\n9 216000 0\n1 216000 0\n3 216250 250")

    def test_spreadsheet_cells_are_pasted_in_and_copied_out(self):
        self.page.press("Add line")
        self.page.cell(0, 0).click()
        self.page.paste("1\t433125\t145000\tclub net\n2\t216000\t0\n")
        self.assertEqual(self.cells(), [["1", "433125", "145000", "club net"],
                                        ["2", "216000", "0", ""]])
        self.page.press("Copy table")
        self.assertEqual(self.page.clipboard(), "1\t433125\t145000\tclub net\n2\t216000\t0\t\n")

    def test_a_cr_lf_list_keeps_its_line_ends(self):
        data = b"1 433125 145000\r\n2 216000 0\r\n"
        self.page.open_list(self.list_file("crlf.prg", data))
        self.assertEqual(self.page.download("download-list"), data)
        self.page.cell(1, 0).click()
        self.page.press("Add line")
        self.page.type_into(2, 0, "3 216125 125")
        self.assertEqual(self.page.download("download-list"),
                         data + b"3 216125 125\r\n")
        self.assert_matches_ztprog(data + b"3 216125 125\r\n", "ZT310")

    def test_the_model_names_the_downloads_and_the_report(self):
        data = list_of(["1 433125 145000", "0 216000 0"])
        self.page.open_list(self.list_file("model.prg", data))
        self.page.choose_model("ZT870")
        self.assertEqual(self.page.element("download-image").text, "Download ZT870.bin")
        self.assertEqual(self.page.element("download-list").attribute("download"),
                         "ZT870.prg")
        self.assert_matches_ztprog(data, "ZT870")
        self.page.choose_model("ZT310")
        self.assert_matches_ztprog(data, "ZT310")

    def test_delete_line_deletes_the_chosen_line_after_shift_tab_to_the_toolbar(self):
        lines = [f"{i} {216000 + 125 * i} 0" for i in range(1, 6)]
        self.page.open_list(self.list_file("lines.prg", list_of(lines)))
        self.page.cell(2, 0).click()
        for _ in range(40):
            if self.page.js("return document.activeElement.id") == "delete-row":
                break
            self.page.active().send_keys(Keys.SHIFT, Keys.TAB)
        self.assertEqual(self.page.js("return document.activeElement.id"), "delete-row")
        self.page.active().send_keys(Keys.ENTER)
        self.page.idle()
        self.assertEqual(self.page.download("download-list"),
                         list_of(lines[:2] + lines[3:]))

    def test_delete_line_has_a_shortcut(self):
        lines = [f"{i} {216000 + 125 * i} 0" for i in range(1, 6)]
        self.page.open_list(self.list_file("lines.prg", list_of(lines)))
        self.page.cell(3, 1).click()
        self.page.active().send_keys(Keys.ALT, Keys.DELETE)
        self.page.idle()
        self.assertEqual(self.page.download("download-list"), list_of(lines[:3] + lines[4:]))
        focused = self.page.js("return [document.activeElement.dataset.row,"
                               " document.activeElement.dataset.cell]")
        self.assertEqual(focused, ["3", "1"])


class TypedCells(PageTest):
    """What a person types stays in the cell it was typed in, and the line is made of the cells."""

    LINE = "1 433125 145000 club"

    def test_a_typed_cell_keeps_its_text(self):
        # (cell, text typed, the cells shown once the cell is left, the list's line)
        cases = [
            (1, "433125x", ["1", "433125x", "145000", "club"], b"1 433125x 145000 club\n"),
            (1, "4331 25", ["1", "4331 25", "145000", "club"], b"1 4331 25 145000 club\n"),
            (0, "", ["", "433125", "145000", "club"], b"433125 145000 club\n"),
            (2, "145000 x", ["1", "433125", "145000 x", "club"], b"1 433125 145000 x club\n"),
            (3, "north", ["1", "433125", "145000", "north"], b"1 433125 145000 north\n"),
        ]
        for cell, text, shown, line in cases:
            with self.subTest(cell=cell, text=text):
                self.page.open_list(self.list_file("typed.prg", self.LINE.encode() + b"\n"))
                self.page.type_into(0, cell, text)
                self.page.cell(0, (cell + 1) % 4).click()  # leave the cell
                self.page.idle()
                self.assertEqual(self.page.rows()[0][:4], shown)
                self.assertEqual(self.page.download("download-list"), line)
                self.assert_matches_ztprog(line, "ZT310")
                self.assert_matches_check("typed.prg", line)

    def test_a_cell_that_is_no_whole_number_says_so_in_the_cell(self):
        self.page.open_list(self.list_file("typed.prg", self.LINE.encode() + b"\n"))
        for text, marked in [("433125x", True), ("4331 25", True), ("433250", False)]:
            with self.subTest(text=text):
                element = self.page.type_into(0, 1, text)
                problem = element.attribute("aria-invalid") == "true"
                self.assertEqual(problem, marked)
                said = self.page.js("return document.querySelector("
                                    "'#list-rows tr[data-row=\"0\"] td.cell-1 .cell-problem')"
                                    "?.textContent || ''")
                self.assertEqual("not a whole number" in said, marked, said)
        # In a channel cell, every text the reader ends the list at gets the note; "-+5",
        # which the reader takes as 5, gets none.
        for text, marked in [("--5", True), ("+-5", True), ("++5", True), ("-+5", False)]:
            with self.subTest(channel=text):
                element = self.page.type_into(0, 0, text)
                self.assertEqual(element.attribute("aria-invalid") == "true", marked)


class Table(PageTest):
    """Several rows selected and acted on together; sort; fill down."""

    LINES = [f"{c} {216000 + 125 * i} 0" for i, c in enumerate([5, 3, 9, 3, 1])]

    def setUp(self):
        self.data = list_of(self.LINES)
        self.page.open_list(self.list_file("table.prg", self.data))

    def select(self, first, last, by_keys):
        self.page.cell(first, 0).click()
        if by_keys:
            for _ in range(last - first):
                self.page.active().send_keys(Keys.SHIFT, Keys.ARROW_DOWN)
                self.page.idle()
        else:
            self.page.shift_click(self.page.cell(last, 0))

    def test_selected_rows_are_deleted_moved_copied_and_cut_together(self):
        L = self.LINES
        cases = [
            ("Delete line", L[:1] + L[4:], None),
            ("Move line up", [L[1], L[2], L[3], L[0], L[4]], None),
            ("Move line down", [L[0], L[4], L[1], L[2], L[3]], None),
            ("Copy lines", L, "3\t216125\t0\t\n9\t216250\t0\t\n3\t216375\t0\t\n"),
            ("Cut lines", L[:1] + L[4:], "3\t216125\t0\t\n9\t216250\t0\t\n3\t216375\t0\t\n"),
        ]
        for by_keys in (False, True):
            for button, lines, copied in cases:
                with self.subTest(button=button, by_keys=by_keys):
                    self.setUp()
                    self.page.copy("nothing copied yet")
                    self.select(1, 3, by_keys)
                    self.assertEqual(len(self.page.find_all("#list-rows tr.selected")), 3)
                    self.page.press(button)
                    self.assertEqual(self.page.list_bytes(), list_of(lines))
                    if copied:
                        self.assertEqual(self.page.clipboard(), copied)

    def test_sorting_by_channel_keeps_the_order_of_a_channel_given_twice(self):
        self.page.press("Sort by channel")
        L = self.LINES
        self.assertEqual(self.page.list_bytes(), list_of([L[4], L[1], L[3], L[0], L[2]]))
        self.assertIn("Channel 3 stands on more than one line: those lines keep their order",
                      self.page.text("status"))
        # The later line of channel 3 still gives its slot: the image is ztprog's of the
        # unsorted list.
        self.assertEqual(self.page.download("download-image"), run_ztprog(self.data)[0])

    def test_fill_down_counts_on_from_the_first_selected_channel(self):
        self.select(0, 3, by_keys=False)
        self.page.press("Fill down channels")
        lines = [f"{c} {216000 + 125 * i} 0" for i, c in enumerate([5, 6, 7, 8, 1])]
        self.assertEqual(self.page.list_bytes(), list_of(lines))
        self.assert_matches_ztprog(list_of(lines), "ZT310")


class Tables(PageTest):
    """Lists opened from and saved as tables of comma separated values, by the module's C++."""

    def save_csv(self, separator, header):
        select = self.page.labelled("CSV separator")
        select.find(f"option[value='{separator}']").click()
        box = self.page.element("csv-header")
        if box.is_selected() != header:
            box.click()
        self.page.idle()
        return self.page.download("download-csv")

    def test_a_list_saved_as_csv_and_opened_again_gives_ztprogs_image(self):
        lists = dict(MISTAKE_LISTS)
        lists["example.prg"] = (EXAMPLES / "ZT310.prg").read_bytes()
        forms = [("comma", True), ("semicolon", False), ("tab", True), ("comma", False)]
        for i, (name, data) in enumerate(lists.items()):
            separator, header = forms[i % len(forms)]
            with self.subTest(list=name, separator=separator, header=header):
                self.page.open_list(self.list_file(name, data))
                table = self.save_csv(separator, header)
                self.assertEqual(table.startswith(b"channel"), header)
                self.page.open_list(self.list_file("saved.csv", table))
                self.assertEqual(self.page.text("message"), "")
                self.assertIn(f"{separator} separated", self.page.text("status"))
                self.assertEqual(self.page.download("download-image"), run_ztprog(data)[0])

    def test_the_table_is_named_for_the_model(self):
        for model in ("ZT870", "ZT310"):
            with self.subTest(model=model):
                self.page.choose_model(model)
                link = self.page.element("download-csv")
                self.assertEqual(link.attribute("download"), model + ".csv")
                self.assertEqual(link.text, f"Download {model}.csv")

    def test_tables_from_spreadsheets_open_as_lists(self):
        list_bytes = b"1 433125 145000 north, hill\n2 216000 -125\n"
        cases = {
            "comma.csv": b'channel,first value,second value,remark\r\n'
                         b'1,433125,145000,"north, hill"\r\n2,216000,-125,\r\n',
            "semicolon.csv": b'1;433125;145000;north, hill\n2;216000;-125\n',
            "tab.tsv": b'Channel\tFirst value\tSecond value\tRemark\n'
                       b'1\t433125\t145000\tnorth, hill\n2\t216000\t-125\t\n',
            "bom.csv": b'\xef\xbb\xbfchannel;first value;second value;remark\r\n'
                       b'1;433125;145000;north, hill\r\n2;216000;-125;\r\n',
        }
        for name, table in cases.items():
            with self.subTest(table=name):
                self.page.open_list(self.list_file(name, table))
                self.assertEqual(self.page.list_bytes(), list_bytes)
                self.assert_matches_ztprog(list_bytes, "ZT310")


class Steps(PageTest):
    """Fill down counts on from the channel as typed, and a step that changes nothing is no
    Undo press; keys act on the lines chosen, however chosen; the verdict of a compare; a
    table's header row in any words."""

    def select(self, first, last):
        self.page.cell(first, 0).click()
        self.page.shift_click(self.page.cell(last, 0))

    def test_fill_down_counts_on_from_the_channel_as_typed(self):
        for first in ("65535", "4294967295"):
            with self.subTest(first=first):
                data = list_of([f"{first} 433125 145000", "1 216000 0", "1 216125 0"])
                self.page.open_list(self.list_file("count.prg", data))
                self.select(0, 2)
                self.page.press("Fill down channels")
                n = int(first)
                filled = list_of([f"{first} 433125 145000", f"{n + 1} 216000 0",
                                  f"{n + 2} 216125 0"])
                self.assertEqual(self.page.list_bytes(), filled)
                self.assert_matches_check("count.prg", filled)
                self.assert_matches_ztprog(filled, "ZT310")

    def test_a_step_that_changes_nothing_is_no_undo_press(self):
        lines = ["1 433125 145000", "2 216000 0", "3 216125 0"]
        data = list_of(lines)
        changed = list_of(lines[:2] + ["3 216125 0 club"])
        for what in ("own text", "fill of counted channels"):
            with self.subTest(step=what):
                self.page.open_list(self.list_file("same.prg", data))
                self.page.type_into(2, 3, "club")
                if what == "own text":
                    self.page.type_into(1, 1, "216000")
                else:
                    self.select(0, 2)
                    self.page.press("Fill down channels")
                self.assertEqual(self.page.list_bytes(), changed)
                self.page.press("Undo")  # takes back the remark at once
                self.assertEqual(self.page.list_bytes(), data)

    def diff_status(self, first, second):
        """ztimage diff's exit status for the two images: 0 when they agree."""
        return run_ztimage_status("diff", "a.bin", "b.bin",
                                  files={"a.bin": first, "b.bin": second})[2]

    def test_a_compare_ends_in_a_verdict_of_what_to_do(self):
        image = image_of(["1 433125 145000", "7 216000 0", "17 1216000 32000"])
        other = image_of(["1 433125 145000", "7 216125 0"])
        holds = "says the device holds the image."
        again = "says the device does not hold the image: burn again and compare again."
        cases = [
            ("readback.bin", image + b"\xff" * 28672,
             "readback.bin holds ZT310.bin: every slot is the same, and the 28672 bytes past "
             "the image's end are blank. Read back from the device, readback.bin " + holds),
            ("readback.bin", image[:-16] + b"\x00" * 16,
             "readback.bin does not hold ZT310.bin: 1 slot differs. Read back from the device, "
             "readback.bin " + again),
            ("other.bin", other,
             "other.bin does not hold ZT310.bin: 2 slots differ. Read back from the device, "
             "other.bin " + again),
            ("same.bin", image,
             "same.bin holds ZT310.bin: every slot is the same. Read back from the device, "
             "same.bin " + holds),
        ]
        self.page.give_file("Open image", self.list_file("ZT310.bin", image))
        self.assertEqual(self.page.text("image-verdict"), "")
        for name, second, verdict in cases:
            with self.subTest(compared=name, verdict=verdict[:40]):
                self.page.give_file("Compare with", self.list_file(name, second))
                self.assertEqual(self.page.text("image-message"), "")
                self.assertEqual(self.page.text("image-verdict"), verdict)
                self.assertEqual(self.diff_status(image, second) == 0, holds in verdict)

    def test_a_header_row_in_words_of_its_own_is_told_and_can_be_a_line(self):
        table = (b"Kanal;Frequenz 1;Frequenz 2;Bemerkung\r\n1;433125;145000;Club\r\n"
                 b"2;216000;0;\r\n")
        headed = b"1 433125 145000 Club\n2 216000 0\n"
        self.page.open_list(self.list_file("kanal.csv", table))
        self.assertEqual(self.page.text("message"), "")
        self.assertEqual(self.page.list_bytes(), headed)
        self.assert_matches_ztprog(headed, "ZT310")
        self.assertIn("with a header row", self.page.text("status"))
        note = self.page.element("header-note")
        self.assertTrue(note.is_displayed())
        self.assertEqual(self.page.text("header-taken"),
                         'Took the first row, "Kanal;Frequenz 1;Frequenz 2;Bemerkung", as a header '
                         "and no line: its channel and value cells are no whole numbers, as those "
                         "of the rows below are.")
        self.page.press("Take it as a line")
        lined = b"Kanal Frequenz 1 Frequenz 2 Bemerkung\n" + headed
        self.assertEqual(self.page.list_bytes(), lined)
        self.assertEqual(self.page.rows()[0][:4], ["Kanal", "Frequenz 1", "Frequenz 2", "Bemerkung"])
        self.assert_matches_ztprog(lined, "ZT310")
        self.assertFalse(note.is_displayed())
        self.assertIn("without a header row", self.page.text("status"))
        self.page.press("Undo")
        self.assertEqual(self.page.list_bytes(), headed)
        # The note is of the list opened from the table: gone with it.
        self.page.open_list(self.list_file("kanal.csv", table))
        self.assertTrue(note.is_displayed())
        self.page.press("Undo")
        self.assertEqual(self.page.list_bytes(), headed)
        self.assertFalse(note.is_displayed())
        # A table whose first row is a line of numbers has no header to take.
        self.page.open_list(self.list_file("plain.csv", b"1;433125;145000\r\n"))
        self.assertFalse(note.is_displayed())

    def test_keys_act_on_the_lines_chosen_by_shift_click_as_by_shift_arrows(self):
        lines = [f"{i} {216000 + 125 * i} 0" for i in range(1, 7)]
        L = lines
        cases = [
            ((Keys.ALT, Keys.DELETE), L[:1] + L[4:]),
            ((Keys.ALT, Keys.ARROW_UP), [L[1], L[2], L[3], L[0], L[4], L[5]]),
            ((Keys.ALT, Keys.ARROW_DOWN), [L[0], L[4], L[1], L[2], L[3], L[5]]),
        ]
        for by_keys in (False, True):
            for chord, expected in cases:
                with self.subTest(key=chord[1], by_keys=by_keys):
                    self.page.open_list(self.list_file("chosen.prg", list_of(lines)))
                    self.page.cell(1, 1).click()
                    self.page.idle()
                    if by_keys:
                        for _ in range(2):
                            self.page.active().send_keys(
                                Keys.SHIFT, Keys.ARROW_DOWN)
                            self.page.idle()
                    else:
                        self.page.shift_click(self.page.cell(3, 1))
                    self.assertIn("3 lines selected.", self.page.text("row-info"))
                    self.page.active().send_keys(*chord)
                    self.page.idle()
                    self.assertEqual(self.page.list_bytes(), list_of(expected))


if __name__ == "__main__":
    main(Editing, TypedCells, Table, Tables, Steps)
