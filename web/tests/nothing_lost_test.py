#!/usr/bin/python3
"""Nothing lost: every change undone and redone, work not downloaded asked about and offered
back, and the downloads, by a click and by a key, always of the list as it stands. Run as page.py
says:

  ZT_PAGE=build/web/web/ztprog.html ... /usr/bin/python3 web/tests/nothing_lost_test.py webkit Downloads
"""

import base64

from page import Keys, PageTest, image_of, list_of, main, run_ztimage, run_ztprog


class NothingLost(PageTest):
    """Every change can be undone and redone; work not downloaded is asked about, and kept."""

    LINES = ["1 433125 145000 club", "2 216000 0", "3 216125 125"]

    def setUp(self):
        self.page.js("localStorage.clear()")
        self.page.choose_model("ZT310")
        self.original = list_of(self.LINES)
        self.page.open_list(self.list_file("keep.prg", self.original))

    def paste(self):
        self.page.cell(1, 0).click()
        self.page.paste("7\t216500\t0\n8\t216625\t0\n")

    def edit_as_list(self):
        image = image_of(["5 433125 145000"])
        self.page.give_file("Open image", self.list_file("keep.bin", image))
        self.page.press("Edit as list")

    def actions(self):
        return {
            "typing": lambda: self.page.type_into(1, 1, "216250"),
            "add": lambda: (self.page.cell(0, 0).click(), self.page.press("Add line")),
            "delete": lambda: (self.page.cell(2, 0).click(), self.page.press("Delete line")),
            "move": lambda: (self.page.cell(2, 0).click(), self.page.press("Move line up")),
            "paste": self.paste,
            "open": lambda: self.page.open_list(self.list_file("other.prg", b"9 1 2\n")),
            "edit as list": self.edit_as_list,
            "new list": lambda: self.page.press("New empty list"),
            "pasted list": lambda: self.page.open_pasted("6 433125 145000\n"),
        }

    def test_every_change_is_undone_and_redone_by_button_and_key(self):
        for what, action in self.actions().items():
            with self.subTest(change=what):
                self.setUp()
                action()
                changed = self.page.list_bytes()
                self.assertNotEqual(changed, self.original)
                self.page.press("Undo")
                self.assertEqual(self.page.list_bytes(), self.original)
                self.page.press("Redo")
                self.assertEqual(self.page.list_bytes(), changed)
                self.page.cell(0, 3).click() if self.page.row_count() else None
                self.page.chord(Keys.CONTROL, "z")
                self.assertEqual(self.page.list_bytes(), self.original)
                self.page.chord(Keys.CONTROL, "y")
                self.assertEqual(self.page.list_bytes(), changed)
                self.page.chord(Keys.CONTROL, "z")
                self.page.chord(Keys.CONTROL, "z", shift=True)
                self.assertEqual(self.page.list_bytes(), changed)
                self.assert_matches_ztprog(changed, "ZT310")

    def test_keys_typed_in_one_cell_are_undone_together(self):
        element = self.page.cell(0, 3)
        element.click()
        element.send_keys(Keys.END, " north")
        self.page.idle()
        self.assertEqual(self.page.list_bytes(), self.original.replace(b"club", b"club north"))
        self.page.press("Undo")
        self.assertEqual(self.page.list_bytes(), self.original)

    def test_replacing_a_list_with_changes_says_undo_brings_it_back(self):
        cases = [("open", False), ("new list", False), ("open", True), ("new list", True),
                 ("edit as list", True), ("pasted list", True), ("pasted list", False)]
        for what, changed_first in cases:
            with self.subTest(replaced_by=what, changed=changed_first):
                self.setUp()
                if changed_first:
                    self.page.type_into(0, 0, "4")
                self.actions()[what]()
                said = self.page.text("status")
                self.assertEqual("Undo (Ctrl+Z) brings it back" in said, changed_first, said)
                if changed_first:
                    self.page.press("Undo")
                    self.assertEqual(self.page.list_bytes(),
                                     self.original.replace(b"1 433125", b"4 433125"))

    def test_the_work_is_offered_back_after_a_reload(self):
        self.page.choose_model("ZT870")
        self.page.type_into(2, 3, "kept")
        edited = self.original.replace(b"3 216125 125", b"3 216125 125 kept")
        self.assertEqual(self.page.list_bytes(), edited)
        self.page.reload()
        self.assertTrue(self.page.element("draft").is_displayed())
        self.assertIn("keep.prg", self.page.text("draft-text"))
        self.page.press("Restore it")
        self.assertEqual(self.page.list_bytes(), edited)
        self.assertEqual(self.page.text("list-name"), "keep.prg")
        self.assertEqual(self.page.element("download-image").text, "Download ZT870.bin")
        self.assert_matches_ztprog(edited, "ZT870")
        # Let go, the draft is not offered again.
        self.page.reload()
        self.page.press("Let it go")
        self.page.reload()
        self.assertFalse(self.page.element("draft").is_displayed())

    def test_leaving_asks_first_while_changes_are_not_downloaded(self):
        asks = ("return !window.dispatchEvent(new Event('beforeunload', {cancelable: true}))")
        self.assertFalse(self.page.js(asks))  # a list just opened is its file
        self.page.type_into(0, 0, "4")
        self.assertTrue(self.page.js(asks))
        self.page.element("download-list").click()
        edited = self.page.saved_file("ZT310.prg")
        self.assertEqual(edited, self.original.replace(b"1 433125", b"4 433125"))
        self.page.idle()
        self.assertFalse(self.page.js(asks))
        self.page.type_into(0, 0, "5")
        self.assertTrue(self.page.js(asks))
        self.page.press("Undo")  # back to the list as it was downloaded
        self.assertFalse(self.page.js(asks))

    def test_a_link_clicked_right_after_typing_saves_the_list_as_typed(self):
        element = self.page.cell(1, 1)
        element.click()
        element.send_keys(Keys.CONTROL, "a")
        element.send_keys("216375")
        self.page.element("download-list").click()  # before the page has made the bytes
        expected = self.original.replace(b"216000", b"216375")
        self.assertEqual(self.page.saved_file("ZT310.prg"), expected)
        self.page.element("download-image").click()
        self.assertEqual(self.page.saved_file("ZT310.bin"), run_ztprog(expected)[0])
        self.assertTrue(self.page.element("download-list").property("href")
                        .startswith("blob:"))


LINKS = """
const done = arguments[0];
const ids = ['download-image', 'download-list', 'download-csv'];
Promise.all(ids.map((id) => {
  const link = document.getElementById(id);
  const seen = {id, name: link.download, disabled: link.getAttribute('aria-disabled'),
                href: link.getAttribute('href')};
  if (!seen.href) return seen;
  return fetch(seen.href).then(r => r.arrayBuffer()).then(buffer => {
    const bytes = new Uint8Array(buffer);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return Object.assign(seen, {bytes: btoa(text)});
  }, error => Object.assign(seen, {bytes: 'failed: ' + error}));
})).then(done);
"""


class Downloads(PageTest):
    """A download link holds the bytes of the list as it stands, or none while they are made:
    read without pointing at it or focusing it, right after each kind of change."""

    def setUp(self):
        self.page.js("localStorage.clear()")
        self.page.choose_model("ZT310")

    def links(self):
        return {link["id"]: link for link in self.page.js_async(LINKS)}

    def assert_links_hold(self, what, list_bytes, model="ZT310", made=True):
        """Every link holds the bytes of `list_bytes` for `model`, or none and says so; with
        `made`, every link holds them."""
        links = self.links()
        image = run_ztprog(list_bytes, model)[0]
        for link in links.values():
            with self.subTest(change=what, link=link["id"]):
                if link["href"] is None:
                    self.assertFalse(made, f"{link['id']} has no bytes after {what}")
                    self.assertEqual(link["disabled"], "true")
                    continue
                self.assertIsNone(link["disabled"])
                data = base64.b64decode(link["bytes"])
                if link["id"] == "download-image":
                    self.assertEqual(link["name"], f"{model}.bin")
                    self.assertEqual(data, image)
                elif link["id"] == "download-list":
                    self.assertEqual(link["name"], f"{model}.prg")
                    self.assertEqual(data, list_bytes)
                else:
                    self.assertEqual(link["name"], f"{model}.csv")
                    rows = [r.split(",")[:3] for r in data.decode("latin-1").splitlines()]
                    rows = [r for r in rows if r and r[0].strip().lstrip("-").isdigit()]
                    self.assertEqual(rows, [l.split()[:3] for l in
                                            list_bytes.decode("latin-1").splitlines()])

    def test_every_link_holds_the_current_bytes_or_none_after_each_change(self):
        opened = list_of(["1 433125 145000", "2 216000 0", "3 216125 125"])
        self.page.open_list(self.list_file("ZT310.prg", opened))
        self.assert_links_hold("a list opened", opened)

        image = image_of(["5 433125 145000", "9 216000 125"])
        self.page.give_file("Open image", self.list_file("other.bin", image))
        self.assert_links_hold("an image opened", opened)

        self.page.press("Edit as list")
        listed, _ = run_ztimage("list", "other.bin", files={"other.bin": image})
        listed = listed.encode("latin-1")
        self.assertEqual(run_ztprog(listed)[0], image)
        self.assert_links_hold("Edit as list", listed)

        element = self.page.cell(0, 1)
        element.click()
        element.send_keys(Keys.CONTROL, "a")
        element.send_keys("216000")
        self.page.idle()
        edited = listed.replace(b"5 433125 145000", b"5 216000 145000")
        self.assert_links_hold("an edit, while typing", edited, made=False)
        self.page.wait_until("document.getElementById('download-list').hasAttribute('href')")
        self.page.idle()  # typing has paused: the bytes are made
        self.assert_links_hold("an edit, typing paused", edited)

        self.page.press("Undo")
        self.assert_links_hold("undo", listed)
        self.page.press("Redo")
        self.assert_links_hold("redo", edited)
        self.page.choose_model("ZT870")
        self.assert_links_hold("a model change", edited, "ZT870")

    def test_keys_make_the_downloads_anew_only_when_typing_pauses(self):
        data = list_of([f"{i} {216000 + 125 * i} {125 * i}" for i in range(1, 257)])
        self.page.open_list(self.list_file("pause.prg", data))
        self.page.download("download-list")  # the bytes of the list as opened are made
        before = self.page.js("return Object.assign({}, ztPage.asked)")
        element = self.page.cell(20, 3)
        element.click()
        element.send_keys("abcdefghij")
        during = self.page.js("return Object.assign({}, ztPage.asked)")
        # Typing has paused: the downloads are asked for once.
        self.page.wait_until(f"ztPage.asked.downloads > {during.get('downloads', 0)}")
        self.page.idle()
        after = self.page.js("return Object.assign({}, ztPage.asked)")
        self.assertEqual(during.get("setCell", 0) - before.get("setCell", 0), 10)
        self.assertLessEqual(during.get("downloads", 0) - before.get("downloads", 0), 1)
        self.assertEqual(after.get("downloads", 0) - during.get("downloads", 0), 1)
        self.assertEqual(self.page.list_bytes(),
                         data.replace(b"21 218625 2625\n", b"21 218625 2625 abcdefghij\n"))


if __name__ == "__main__":
    main(NothingLost, Downloads)
