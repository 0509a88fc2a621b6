#!/usr/bin/python3
"""The browser page, ztprog.html, in headless Chromium, held to the native ztprog and ztimage.

Each group of tests (a TestCase class, named on the command line) runs in a Chromium of its own,
driven by Selenium through chromedriver: Debian's chromium, chromium-driver and python3-selenium.
Selenium, because it drives the page as a person does (file inputs, keys, clicks) and its
performance log holds every network request the browser makes.

  ZT_PAGE=build/web/web/ztprog.html ZT_NATIVE_ZTPROG=build/default/ztprog \
  ZT_NATIVE_ZTIMAGE=build/default/ztimage/ztimage ZT_EXAMPLES=examples \
  ZT_TEST_OUTPUT=build/web/web/test_output /usr/bin/python3 web/tests/page_test.py Examples

Figures (speeds, the requests counted) are printed and kept in ZT_TEST_OUTPUT/figures-GROUP.txt;
no test passes or fails on a speed. The screenshots are kept in ZT_TEST_OUTPUT.
"""

import base64
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import unittest
import zlib
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

PAGE = Path(os.environ["ZT_PAGE"]).resolve()
ZTPROG = Path(os.environ["ZT_NATIVE_ZTPROG"]).resolve()
ZTIMAGE = Path(os.environ["ZT_NATIVE_ZTIMAGE"]).resolve()
EXAMPLES = Path(os.environ["ZT_EXAMPLES"]).resolve()
OUTPUT = Path(os.environ.get("ZT_TEST_OUTPUT", tempfile.gettempdir())).resolve()
PROMPT = b"Select 1 for ZT310 or 2 for ZT870 - "
ANSWERS = {"ZT310": b"1\n", "ZT870": b"2\n"}


# --- The native programs, run as a user runs them, in a scratch directory.

class Scratch:
    def __init__(self):
        self.path = Path(tempfile.mkdtemp(prefix="ztprog-page-"))

    def file(self, name, data):
        path = self.path / name
        path.write_bytes(data)
        return path

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


def run_ztprog(list_bytes, model="ZT310"):
    """ztprog's image, its console text after the prompt, and its standard error."""
    scratch = Scratch()
    try:
        scratch.file(model + ".prg", list_bytes)
        run = subprocess.run([str(ZTPROG)], input=ANSWERS[model], cwd=scratch.path,
                             capture_output=True, timeout=60)
        assert run.returncode == 0, run
        assert run.stdout.startswith(PROMPT), run.stdout[:80]
        image = (scratch.path / (model + ".bin")).read_bytes()
        return image, run.stdout[len(PROMPT):], run.stderr
    finally:
        scratch.remove()


def run_ztimage(*words, files):
    """ztimage's standard output and error, with `files` (name -> bytes) beside it."""
    scratch = Scratch()
    try:
        for name, data in files.items():
            scratch.file(name, data)
        run = subprocess.run([str(ZTIMAGE), *words], cwd=scratch.path, capture_output=True,
                             timeout=60)
        assert run.returncode in (0, 1), run
        return run.stdout.decode("latin-1"), run.stderr.decode("latin-1")
    finally:
        scratch.remove()


# --- The page in Chromium.

# Scrolls a box of the page from top to bottom and gathers what each of its drawn lines shows:
# the table draws only the rows in sight, so a whole table is read a screenful at a time.
COLLECT = """
const [boxId, kind, done] = arguments;
const box = document.getElementById(boxId);
const seen = new Map();
const gather = () => {
  if (kind === 'rows') {
    for (const tr of box.querySelectorAll('tr.row')) {
      seen.set(Number(tr.dataset.row), [...tr.querySelectorAll('input')].map(i => i.value)
        .concat([tr.dataset.severity, tr.dataset.read]));
    }
  } else {
    for (const element of box.querySelectorAll('[data-index]')) {
      seen.set(Number(element.dataset.index), element.textContent);
    }
  }
};
(async () => {
  box.scrollTop = 0;
  for (;;) {
    await new Promise(r => requestAnimationFrame(r));
    await ztPage.whenIdle();
    gather();
    if (box.scrollTop + box.clientHeight >= box.scrollHeight - 1) break;
    box.scrollTop += Math.max(1, Math.floor(box.clientHeight / 2));
  }
  box.scrollTop = 0;
  await new Promise(r => requestAnimationFrame(r));
  await ztPage.whenIdle();
  done([...seen.entries()].sort((a, b) => a[0] - b[0]));
})();
"""

# The page makes a download's bytes when they are needed (typing paused, the link pointed at or
# focused); the test asks for them as the link would, then reads the link's own href.
DOWNLOAD = """
const [id, done] = arguments;
ztPage.whenIdle().then(() => ztPage.makeDownloads()).then(() => fetch(document.getElementById(id).href)).then(r => r.arrayBuffer()).then(buffer => {
  const bytes = new Uint8Array(buffer);
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  done(btoa(text));
}, error => done('failed: ' + error));
"""

IDLE = "ztPage.whenIdle().then(arguments[0]);"


class Page:
    def __init__(self, width=1280, height=1000):
        self.profile = tempfile.mkdtemp(prefix="ztprog-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in ["--headless=new", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + self.profile,
                     f"--window-size={width},{height}"]:
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
        options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
        self.downloads = Path(self.profile) / "downloads"
        self.downloads.mkdir()
        options.add_experimental_option("prefs", {
            "download.default_directory": str(self.downloads),
            "download.prompt_for_download": False})
        service = Service(executable_path="/usr/bin/chromedriver")
        self.driver = webdriver.Chrome(options=options, service=service)
        self.driver.set_script_timeout(120)
        self.driver.get(PAGE.as_uri())
        self.wait_until("document.body.dataset.ready === '1'")

    def quit(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def js_async(self, script, *args):
        return self.driver.execute_async_script(script, *args)

    def wait_until(self, condition, seconds=60):
        deadline = time.monotonic() + seconds
        while not self.js(f"return Boolean({condition})"):
            if time.monotonic() > deadline:
                raise AssertionError(f"the page never came to {condition}")
            time.sleep(0.01)

    def idle(self):
        self.js_async(IDLE)

    def element(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def labelled(self, words):
        """The control whose label says `words`, as a person finds it."""
        for label in self.driver.find_elements(By.TAG_NAME, "label"):
            if label.text.strip().startswith(words):
                target = label.get_attribute("for")
                if target:
                    return self.element(target)
                return label.find_element(By.CSS_SELECTOR, "input, select, textarea")
        raise AssertionError(f"no control is labelled {words!r}")

    def text(self, element_id):
        return self.js("return document.getElementById(arguments[0]).textContent",
                       element_id)

    def give_file(self, label, path):
        self.labelled(label).send_keys(str(path))
        self.idle()

    def open_list(self, path):
        self.give_file("Open list", path)

    def choose_model(self, model):
        select = self.labelled("Model")
        select.find_element(By.CSS_SELECTOR, f"option[value='{model}']").click()
        self.idle()

    def rows(self):
        return [row for _, row in self.js_async(COLLECT, "table-box", "rows")]

    def row_count(self):
        return int(self.element("list-table").get_attribute("aria-rowcount")) - 1

    def lines_of(self, box_id):
        return [text for _, text in self.js_async(COLLECT, box_id, "lines")]

    def diagnostics(self):
        return self.lines_of("diagnostics-box")

    def check_output(self):
        """The page's check, as `ztimage check` prints it."""
        return "".join(line + "\n" for line in self.diagnostics() + [self.text("counts")])

    def console(self):
        return "".join(line + "\n" for line in self.lines_of("console-box")).encode("latin-1")

    def download(self, element_id):
        encoded = self.js_async(DOWNLOAD, element_id)
        assert not encoded.startswith("failed"), encoded
        return base64.b64decode(encoded)

    def cell(self, row, cell):
        """The input of a row's cell, the row brought into sight first."""
        self.js("""
          const [row] = arguments;
          const box = document.getElementById('table-box');
          const tr = box.querySelector('tr.row');
          const height = tr ? tr.getBoundingClientRect().height : 32;
          box.scrollTop = Math.max(0, row * height - box.clientHeight / 2);""", row)
        self.js_async("requestAnimationFrame(() => ztPage.whenIdle().then(arguments[0]))")
        return self.driver.find_element(
            By.CSS_SELECTOR, f"#list-rows tr[data-row='{row}'] input[data-cell='{cell}']")

    def type_into(self, row, cell, text):
        """Types `text` over a cell's text, key by key, and leaves the cell."""
        element = self.cell(row, cell)
        element.click()
        element.send_keys(Keys.CONTROL, "a")
        element.send_keys(text if text else Keys.DELETE)
        self.idle()
        return element

    def button(self, words):
        for button in self.driver.find_elements(By.TAG_NAME, "button"):
            if button.text.strip() == words:
                return button
        raise AssertionError(f"no button says {words!r}")

    def press(self, words):
        self.button(words).click()
        self.idle()

    def saved_file(self, name, seconds=30):
        """The bytes of a file the browser saved by a click on a download link."""
        path = self.downloads / name
        deadline = time.monotonic() + seconds
        while not path.exists():
            if time.monotonic() > deadline:
                raise AssertionError(f"the browser saved no {name}")
            time.sleep(0.05)
        time.sleep(0.2)  # written whole: Chromium renames a finished download into place
        data = path.read_bytes()
        path.unlink()
        return data

    def list_bytes(self):
        return self.download("download-list")

    def key(self, *keys):
        """Keys pressed where the focus is."""
        ActionChains(self.driver).send_keys(*keys).perform()
        self.idle()

    def chord(self, modifier, key, shift=False):
        chain = ActionChains(self.driver).key_down(modifier)
        if shift:
            chain = chain.key_down(Keys.SHIFT)
        chain = chain.send_keys(key)
        if shift:
            chain = chain.key_up(Keys.SHIFT)
        chain.key_up(modifier).perform()
        self.idle()

    def timings(self, what):
        return [t["ms"] for t in self.js("return ztPage.timings") if t["what"] == what]

    def requests(self):
        """Every request the browser sent since the last call, from the performance log."""
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

    def screenshot(self, name):
        OUTPUT.mkdir(parents=True, exist_ok=True)
        self.driver.save_screenshot(str(OUTPUT / name))


class PageTest(unittest.TestCase):
    width, height = 1280, 1000

    @classmethod
    def setUpClass(cls):
        cls.figures = OUTPUT / f"figures-{cls.__name__}.txt"
        cls.figures.unlink(missing_ok=True)
        cls.page = Page(cls.width, cls.height)
        cls.scratch = Scratch()

    def record(self, text):
        """Prints a figure and keeps it in the group's file of figures."""
        print(text, file=sys.stderr)
        OUTPUT.mkdir(parents=True, exist_ok=True)
        with open(self.figures, "a", encoding="utf-8") as out:
            out.write(text + "\n")

    @classmethod
    def tearDownClass(cls):
        cls.page.quit()
        cls.scratch.remove()

    def list_file(self, name, data):
        return self.scratch.file(name, data)

    def assert_matches_ztprog(self, list_bytes, model):
        """The page's image, console and warnings are ztprog's for the same list."""
        image, console, warnings = run_ztprog(list_bytes, model)
        self.assertEqual(self.page.download("download-image"), image)
        self.assertEqual(self.page.console(), console)
        self.assertEqual(self.page.text("warnings").encode("latin-1"), warnings)

    def assert_opens_as_ztprog_reads_it(self, name, list_bytes):
        """The file opens as a list, and the page tells what check and ztprog make of it."""
        self.page.open_list(self.list_file(name, list_bytes))
        self.assertEqual(self.page.text("message"), "")
        self.assert_matches_check(name, list_bytes)
        self.assert_matches_ztprog(list_bytes, "ZT310")

    def assert_matches_check(self, name, list_bytes):
        expected, _ = run_ztimage("check", name, files={name: list_bytes})
        self.assertEqual(self.page.check_output(), expected)


def list_of(lines, line_end="\n"):
    return "".join(line + line_end for line in lines).encode("latin-1")


# --- The groups.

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
                self.assertEqual(link.get_attribute("download"), model + ".bin")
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

    def test_a_channel_past_256_lengthens_the_image_and_its_map(self):
        data = list_of(["1 433125 145000", "300 216000 0", "2048 216125 125"])
        self.page.choose_model("ZT310")
        self.page.open_list(self.list_file("long.prg", data))
        self.assert_matches_ztprog(data, "ZT310")
        cells = self.page.js("return [...document.querySelectorAll('#slot-map .slot')]"
                             ".map(c => c.className)")
        self.assertEqual(len(cells), 2048)
        placed = [i + 1 for i, c in enumerate(cells) if "placed" in c]
        self.assertEqual(placed, [1, 300, 2048])


MISTAKES = [
    b"1 433125 145000   club repeater",
    b"2 216100 0",
    b"3 433125 -125",
    b"2 433125 145000",
    b"0 433125 145000",
    b"300 433125 145000",
    b"65537 433125 145000",
    b"4 2147483648 145000",
    b"5 433125 145000abc",
    b"6 43\r3125 145000",
    b"7 433125 145000 remark\rwith a CR",
    b"-3 433125 145000",
    b"3000 216000 0",
    b"8 40000000 -1",
    b"",
    b"9 433125 145000",
]

# Lists with a mistake of every kind that `ztimage check` tells, each as a file of its own.
MISTAKE_LISTS = {
    "mistakes.prg": b"\n".join(MISTAKES) + b"\n",
    "ctrl_z.prg": b"1 433125 145000\n2 433125 145000\x1a\n3 433125 145000\n",
    "ctrl_z_line.prg": b"1 433125 145000\n\x1a4 5 6\n7 8 9\n",
    "bom.prg": b"\xef\xbb\xbf1 433125 145000\n2 216000 0\n",
    "heading.prg": b"1 433125 145000\nThe end\n",
    "sign.prg": b"1 433125 145000\n2 - 5\n3 433125 145000\n",
    "too_few.prg": b"1 433125 145000\n2 433125\n3 433125 145000\r\n",
    "empty.prg": b"",
    # Lists go on here: the Tables group saves each in a form chosen by its place, and the
    # empty list must keep one that a table of no rows shows (comma separated).
    "ctrl_z_blank.prg": b"1 433125 145000\n\r\n\x1a; more\n",
    "joined.prg": b"1 433125 145000\r\n\x1a2 433125 145000\r\n\x1a",
}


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
        self.page.js("""document.getElementById('paste-box').open = true;""")
        self.page.labelled("List text").send_keys("1 216000 0\n2 216125 125\n3 216250 250")
        self.page.press("Open pasted list")
        element = self.page.cell(0, 1)
        element.click()
        element.send_keys(Keys.ARROW_DOWN)
        self.page.idle()
        focused = self.page.js("return [document.activeElement.dataset.row,"
                               " document.activeElement.dataset.cell]")
        self.assertEqual(focused, ["1", "1"])
        self.page.driver.switch_to.active_element.send_keys(Keys.ALT, Keys.ARROW_UP)
        self.page.idle()
        self.assertEqual([row[0] for row in self.cells()], ["2", "1", "3"])
        self.page.driver.switch_to.active_element.send_keys(Keys.CONTROL, Keys.ENTER)
        self.page.idle()
        self.assertEqual(self.page.row_count(), 4)
        self.page.driver.switch_to.active_element.send_keys("9 216000 0")
        self.page.idle()
        self.assertEqual(self.page.download("download-list"),
                         b"2 216125 125\n9 216000 0\n1 216000 0\n3 216250 250")

    def test_spreadsheet_cells_are_pasted_in_and_copied_out(self):
        self.page.press("Add line")
        self.page.js("""
          const input = document.querySelector('#list-rows tr[data-row="0"] input');
          const data = new DataTransfer();
          data.setData('text/plain', '1\\t433125\\t145000\\tclub net\\r\\n2\\t216000\\t0\\r\\n');
          input.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true,
                                                           cancelable: true}));""")
        self.page.idle()
        self.assertEqual(self.cells(), [["1", "433125", "145000", "club net"],
                                        ["2", "216000", "0", ""]])
        self.page.js("""window.copied = null;
          navigator.clipboard.writeText = (text) => { window.copied = text;
                                                      return Promise.resolve(); };""")
        self.page.press("Copy table")
        self.assertEqual(self.page.js("return window.copied"),
                         "1\t433125\t145000\tclub net\n2\t216000\t0\t\n")

    def test_a_dropped_file_opens_as_the_list(self):
        self.page.js("""
          const data = new DataTransfer();
          data.items.add(new File(['4 433125 145000\\n0 1 2\\n'], 'dropped.prg'));
          document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true,
                                                             cancelable: true}));""")
        self.page.idle()
        self.assertEqual(self.cells(), [["4", "433125", "145000", ""], ["0", "1", "2", ""]])
        self.assertTrue(self.page.diagnostics()[0].startswith("dropped.prg:2: error:"))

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
        self.assertEqual(self.page.element("download-list").get_attribute("download"),
                         "ZT870.prg")
        self.assert_matches_ztprog(data, "ZT870")
        self.page.choose_model("ZT310")
        self.assert_matches_ztprog(data, "ZT310")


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
                problem = element.get_attribute("aria-invalid") == "true"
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
                self.assertEqual(element.get_attribute("aria-invalid") == "true", marked)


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
        self.page.js("""
          const input = document.activeElement;
          const data = new DataTransfer();
          data.setData('text/plain', '7\\t216500\\t0\\n8\\t216625\\t0\\n');
          input.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true,
                                                           cancelable: true}));""")
        self.page.idle()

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
            "pasted list": self.open_pasted,
        }

    def open_pasted(self):
        self.page.js("document.getElementById('paste-box').open = true;")
        box = self.page.labelled("List text")
        box.clear()
        box.send_keys("6 433125 145000\n")
        self.page.press("Open pasted list")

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
        self.page.driver.refresh()
        self.page.wait_until("document.body.dataset.ready === '1'")
        self.page.idle()
        self.assertTrue(self.page.element("draft").is_displayed())
        self.assertIn("keep.prg", self.page.text("draft-text"))
        self.page.press("Restore it")
        self.assertEqual(self.page.list_bytes(), edited)
        self.assertEqual(self.page.text("list-name"), "keep.prg")
        self.assertEqual(self.page.element("download-image").text, "Download ZT870.bin")
        self.assert_matches_ztprog(edited, "ZT870")
        # Let go, the draft is not offered again.
        self.page.driver.refresh()
        self.page.wait_until("document.body.dataset.ready === '1'")
        self.page.press("Let it go")
        self.page.driver.refresh()
        self.page.wait_until("document.body.dataset.ready === '1'")
        self.page.idle()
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
        self.assertTrue(self.page.element("download-list").get_attribute("href")
                        .startswith("blob:"))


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
                self.page.driver.switch_to.active_element.send_keys(Keys.SHIFT, Keys.ARROW_DOWN)
                self.page.idle()
        else:
            ActionChains(self.page.driver).key_down(Keys.SHIFT).click(
                self.page.cell(last, 0)).key_up(Keys.SHIFT).perform()
            self.page.idle()

    def test_selected_rows_are_deleted_moved_copied_and_cut_together(self):
        self.page.js("""window.copied = null;
          navigator.clipboard.writeText = (text) => { window.copied = text;
                                                      return Promise.resolve(); };""")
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
                    self.select(1, 3, by_keys)
                    self.assertEqual(len(self.page.driver.find_elements(
                        By.CSS_SELECTOR, "#list-rows tr.selected")), 3)
                    self.page.press(button)
                    self.assertEqual(self.page.list_bytes(), list_of(lines))
                    if copied:
                        self.assertEqual(self.page.js("return window.copied"), copied)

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
        select.find_element(By.CSS_SELECTOR, f"option[value='{separator}']").click()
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
                self.assertEqual(link.get_attribute("download"), model + ".csv")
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
        self.page.driver.refresh()
        self.page.wait_until("document.body.dataset.ready === '1'")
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
                buttons = self.page.driver.find_elements(By.CSS_SELECTOR, "#diagnostics button")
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
        for button in self.page.driver.find_elements(By.CSS_SELECTOR, "#diagnostics button"):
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

    def test_the_slot_map_rows_are_labelled_with_their_first_channel(self):
        data = list_of(["1 433125 145000", "2048 216000 0"])
        self.page.open_list(self.list_file("map.prg", data))
        labels = self.page.js("return [...document.querySelectorAll('#slot-map .map-label')]"
                              ".map(l => Number(l.textContent))")
        self.assertEqual(labels, list(range(1, 2049, 16)))
        height = self.page.js("return document.getElementById('slot-map')"
                              ".getBoundingClientRect().height")
        self.assertLess(height, 0.6 * self.height)  # 2048 slots stay compact: the map scrolls

    def test_the_skip_link_leads_to_the_image_and_the_focus_ring_shows_whole(self):
        self.page.driver.refresh()  # Tab goes from the start of the page
        self.page.wait_until("document.body.dataset.ready === '1'")
        ActionChains(self.page.driver).send_keys(Keys.TAB).perform()
        link = self.page.driver.switch_to.active_element
        self.assertEqual(link.text, "Skip to the image and its downloads")
        self.assertTrue(link.is_displayed())
        link.send_keys(Keys.ENTER)
        self.assertEqual(self.page.js("return location.hash"), "#image-heading")
        self.page.open_list(self.list_file("ring.prg", b"0 433125 145000\n"))
        button = self.page.driver.find_element(By.CSS_SELECTOR, "#diagnostics button")
        self.page.js("arguments[0].focus()", button)
        offset = self.page.js("return parseFloat(getComputedStyle(arguments[0]).outlineOffset)",
                              button)
        self.assertLess(offset, 0)  # drawn inside the line, which clips what stands outside


class Phone(PageTest):
    """At 360 px wide every message can be read whole and the table comes first."""
    width, height = 360, 640

    def test_every_message_can_be_read_in_full_at_360_px(self):
        self.page.driver.set_window_size(self.width, self.height)
        self.page.js("document.getElementById('start').hidden = true")
        name = "mistakes.prg"
        self.page.open_list(self.list_file(name, MISTAKE_LISTS[name]))
        expected, _ = run_ztimage("check", name, files={name: MISTAKE_LISTS[name]})
        buttons = self.page.driver.find_elements(By.CSS_SELECTOR, "#diagnostics button")
        self.assertEqual(len(buttons), len(expected.splitlines()) - 1)
        for button in buttons:
            self.page.js("arguments[0].focus()", button)
            detail = self.page.element("problem-detail")
            self.assertTrue(detail.text.startswith(button.get_attribute("textContent")))
            cut = self.page.js("const e = arguments[0]; return e.scrollWidth > e.clientWidth + 1",
                               detail)
            self.assertFalse(cut, button.get_attribute("textContent"))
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
        self.page.driver.set_window_size(self.width, self.height)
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
        remark = self.page.cell(row, 3).get_attribute("value")
        self.assertIn(f'remark "{remark}"', self.page.text("row-info"))
        sizes = self.page.js("""
          return [...document.querySelectorAll('#slot-map .slot')].slice(0, 32)
            .map(e => { const r = e.getBoundingClientRect(); return [r.width, r.height]; });""")
        self.assertTrue(all(w >= 24 and h >= 24 for w, h in sizes), sizes[:3])
        top = self.page.js("return document.getElementById('table-box')"
                           ".getBoundingClientRect().top")
        self.assertLess(top + 3 * 32, self.height)  # the first rows are on the first screen
        self.page.screenshot("phone-table.png")


class Faults(PageTest):
    """Faults found by using the page as a new user would, each held by a test."""

    def open_text(self, lines):
        data = list_of(lines)
        self.page.open_list(self.list_file("faults.prg", data))
        return data

    def test_delete_line_deletes_the_chosen_line_after_shift_tab_to_the_toolbar(self):
        lines = [f"{i} {216000 + 125 * i} 0" for i in range(1, 6)]
        self.open_text(lines)
        self.page.cell(2, 0).click()
        for _ in range(40):
            if self.page.js("return document.activeElement.id") == "delete-row":
                break
            self.page.driver.switch_to.active_element.send_keys(Keys.SHIFT, Keys.TAB)
        self.assertEqual(self.page.js("return document.activeElement.id"), "delete-row")
        self.page.driver.switch_to.active_element.send_keys(Keys.ENTER)
        self.page.idle()
        self.assertEqual(self.page.download("download-list"),
                         list_of(lines[:2] + lines[3:]))

    def test_delete_line_has_a_shortcut(self):
        lines = [f"{i} {216000 + 125 * i} 0" for i in range(1, 6)]
        self.open_text(lines)
        self.page.cell(3, 1).click()
        self.page.driver.switch_to.active_element.send_keys(Keys.ALT, Keys.DELETE)
        self.page.idle()
        self.assertEqual(self.page.download("download-list"), list_of(lines[:3] + lines[4:]))
        focused = self.page.js("return [document.activeElement.dataset.row,"
                               " document.activeElement.dataset.cell]")
        self.assertEqual(focused, ["3", "1"])

    def test_keys_typed_while_a_file_opens_stay_with_the_old_list(self):
        self.open_text(["1 433125 145000", "2 216000 0"])
        self.page.cell(1, 0).click()
        self.page.driver.switch_to.active_element.send_keys(Keys.END)
        lines = [f"{i % 2048 + 1} {216000 + 125 * (i % 1000)} 0" for i in range(300_000)]
        big = list_of(lines)
        self.page.labelled("Open list").send_keys(str(self.list_file("big.prg", big)))
        ActionChains(self.page.driver).send_keys("7").perform()
        self.page.idle()
        self.assertEqual(self.page.row_count(), len(lines))
        self.assertEqual(self.page.download("download-list"), big)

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

    def test_bytes_of_255_too_short_for_a_slot_are_no_list(self):
        for size in (1, 15):
            with self.subTest(size=size):
                self.page.open_list(self.list_file("ff.prg", b"\xff" * size))
                self.assertIn("is not a channel list", self.page.text("message"))

    def test_a_dropped_image_opens_as_an_image(self):
        image = image_of(["1 433125 145000", "3 216000 0"])
        encoded = base64.b64encode(image).decode()
        self.page.js("""
          const bytes = Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0));
          const data = new DataTransfer();
          data.items.add(new File([bytes], 'dropped.bin'));
          document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true,
                                                             cancelable: true}));""", encoded)
        self.page.idle()
        shown, _ = run_ztimage("show", "dropped.bin", files={"dropped.bin": image})
        self.assertEqual(self.page.text("image-show"), shown)
        self.assertEqual(self.page.text("message"), "")


def image_of(lines, model="ZT310"):
    return run_ztprog(list_of(lines), model)[0]


class Images(PageTest):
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


def noise(size, seed):
    return random.Random(seed).randbytes(size)


class BadInput(PageTest):
    def assert_still_answers(self):
        """The page still takes an edit and checks it."""
        self.page.press("New empty list")
        self.page.press("Add line")
        self.page.type_into(0, 0, "0 433125 145000")
        self.assertEqual(self.page.text("counts"), "1 entry, 1 error, 0 warnings")

    def test_a_file_that_is_no_list_is_refused_and_the_list_stays(self):
        self.page.open_list(EXAMPLES / "ZT310.prg")
        png = b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x10" + noise(2000, 1)
        cases = {
            "random.bin": (noise(1 << 20, 2), "is not a channel list"),
            "picture.png": (png, "is not a channel list"),
            "unicode.prg": ("1 433125 145000\n".encode("utf-16"), "UTF-16"),
            "ZT310.bin": (image_of(["1 433125 145000"]), "Open image"),
        }
        for name, (data, words) in cases.items():
            with self.subTest(file=name):
                self.page.open_list(self.list_file(name, data))
                self.assertIn(name, self.page.text("message"))
                self.assertIn(words, self.page.text("message"))
                self.assertEqual(self.page.row_count(), 40)
        self.assert_still_answers()

    def test_a_file_that_is_no_image_is_refused(self):
        cases = {
            "random.bin": (noise(1 << 20, 3), "longer than any channel image"),
            "empty.bin": (b"", "is empty"),
            "list.prg": (b"1 433125 145000\n" * 300, "Open list"),
            "short.bin": (noise(4096, 4), "no slot of it is blank or a record"),
        }
        for name, (data, words) in cases.items():
            with self.subTest(file=name):
                self.page.give_file("Open image", self.list_file(name, data))
                self.assertIn(name, self.page.text("image-message"))
                self.assertIn(words, self.page.text("image-message"))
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


class Network(PageTest):
    def test_the_page_makes_no_network_request(self):
        self.page.requests()  # what the start of the page sent: the page itself, its module
        data = list_of(["1 433125 145000", "0 216000 0"])
        self.page.open_list(self.list_file("net.prg", data))
        self.page.type_into(1, 0, "2")
        self.page.download("download-image")
        self.page.download("download-list")
        image = image_of(["1 433125 145000"])
        self.page.give_file("Open image", self.list_file("net.bin", image))
        self.page.give_file("Compare with", self.list_file("net2.bin", image))
        self.page.press("Edit as list")
        self.page.driver.refresh()
        self.page.wait_until("document.body.dataset.ready === '1'")
        sent = self.page.requests()
        schemes = sorted({url.split(":", 1)[0] for url in sent})
        self.record(f"requests the browser made in a session of the page: {len(sent)}, "
                    f"of the schemes {', '.join(schemes)}")
        self.assertTrue(set(schemes) <= {"file", "blob", "data"}, sent)
        self.assertIn("file", schemes)  # the log does hold requests: the page's own reload

    def test_the_page_forbids_itself_every_connection(self):
        outcome = self.page.js_async("""
          const done = arguments[0];
          let refused = null;
          document.addEventListener('securitypolicyviolation',
                                    (e) => { refused = e.violatedDirective; });
          fetch('http://127.0.0.1:9/').then(() => done('fetched'),
            () => setTimeout(() => done('refused: ' + refused), 50));""")
        self.assertEqual(outcome, "refused: connect-src")
        self.assertFalse([url for url in self.page.requests() if url.startswith("http")])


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
        self.page.driver.set_window_size(360, 800)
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
        self.page.driver.set_window_size(1000, 1500)
        data = (EXAMPLES / "ZT310.prg").read_bytes().replace(b"\n3 ", b"\n0 ", 1)
        self.page.open_list(self.list_file("ZT310.prg", data))
        self.page.type_into(5, 2, "14510")
        self.page.js("window.scrollTo(0, 0)")
        self.page.screenshot("screenshot.png")
        self.assertTrue((OUTPUT / "screenshot.png").stat().st_size > 0)


class Speed(PageTest):
    """Figures, printed: no test passes or fails on them."""

    def one_edit(self, rows):
        """40 edits of one cell of a list of `rows` lines (channels 1 to 256 over and over),
        each from the key to the check drawn again: their median and the slowest."""
        data = list_of([f"{(i - 1) % 256 + 1} {216000 + 125 * i} {125 * i}"
                        for i in range(1, rows + 1)])
        name = f"speed{rows}.prg"
        self.page.open_list(self.list_file(name, data))
        self.page.cell(10, 1)
        for i in range(40):
            self.page.js_async("""
              const [value, done] = arguments;
              const input = document.querySelector('#list-rows tr[data-row="10"] input[data-cell="1"]');
              input.focus();
              input.value = value;
              input.dispatchEvent(new Event('input', {bubbles: true}));
              ztPage.whenIdle().then(done);""", str(217250 + 125 * (i % 2)))
        edits = self.page.timings("edit")[-40:]
        self.assertEqual(len(edits), 40)
        # The last edit gave line 11 its first value back.
        self.assertEqual(self.page.download("download-list"), data)
        if rows <= 2048:
            self.assert_matches_check(name, data)
        self.record(f"one edit of a {rows:,}-row list, checked and drawn again: median "
                    f"{statistics.median(edits):.1f} ms, slowest {max(edits):.1f} ms "
                    f"({len(edits)} edits)")

    def test_one_edit_of_a_256_row_list(self):
        self.one_edit(256)

    def test_one_edit_of_a_2048_row_list(self):
        self.one_edit(2048)

    def test_one_edit_of_a_100000_row_list(self):
        self.one_edit(100_000)

    def test_keys_make_the_downloads_anew_only_when_typing_pauses(self):
        data = list_of([f"{i} {216000 + 125 * i} {125 * i}" for i in range(1, 257)])
        self.page.open_list(self.list_file("pause.prg", data))
        self.page.download("download-list")  # the bytes of the list as opened are made
        before = self.page.js("return Object.assign({}, ztPage.asked)")
        element = self.page.cell(20, 3)
        element.click()
        element.send_keys("abcdefghij")
        during = self.page.js("return Object.assign({}, ztPage.asked)")
        self.page.idle()
        time.sleep(1)  # typing has paused
        self.page.idle()
        after = self.page.js("return Object.assign({}, ztPage.asked)")
        self.assertEqual(during.get("setCell", 0) - before.get("setCell", 0), 10)
        self.assertLessEqual(during.get("downloads", 0) - before.get("downloads", 0), 1)
        self.assertEqual(after.get("downloads", 0) - during.get("downloads", 0), 1)
        self.assertEqual(self.page.list_bytes(),
                         data.replace(b"21 218625 2625\n", b"21 218625 2625 abcdefghij\n"))

    def test_opening_a_100000_line_list(self):
        lines = [f"{i % 2048 + 1} {216000 + 125 * (i % 5000)} {125 * (i % 3000)}"
                 for i in range(100_000)]
        data = list_of(lines)
        for attempt in range(5):
            self.page.open_list(self.list_file(f"lines{attempt}.prg", data))
        self.assertEqual(self.page.row_count(), 100_000)
        # The last rows, scrolled to, show the last lines of the list.
        self.page.js("const b = document.getElementById('table-box'); b.scrollTop = b.scrollHeight;")
        self.page.js_async("requestAnimationFrame(() => ztPage.whenIdle().then(arguments[0]))")
        last = self.page.js("""
          const rows = [...document.querySelectorAll('#list-rows tr.row')];
          const tr = rows[rows.length - 1];
          return [Number(tr.dataset.row), ...[...tr.querySelectorAll('input')].map(i => i.value)];""")
        self.assertEqual(last, [99_999] + lines[-1].split() + [""])
        self.assertEqual(self.page.download("download-image"), run_ztprog(data)[0])
        opens = self.page.timings("open list")[-5:]
        self.record(f"opening a 100,000-line list ({len(data)} bytes), from the file chosen to "
                    f"the table drawn: {', '.join(f'{t:.0f}' for t in opens)} ms, slowest "
                    f"{max(opens):.0f} ms")



# --- Everyone, on every screen: axe-core's WCAG 2.1 A and AA rules, the keyboard alone, and
# every text a person must read whole where it stands.

AXE_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"]
AXE_RUN = """
const [tags, done] = arguments;
axe.run(document, {runOnly: {type: 'tag', values: tags}, resultTypes: ['violations']})
  .then(results => done(results.violations.map(v => ({id: v.id, impact: v.impact,
    nodes: v.nodes.length, first: v.nodes[0].target.join(' '),
    why: v.nodes[0].failureSummary}))), error => done('failed: ' + error));
"""


class Access(PageTest):
    """axe-core finds no violation of WCAG 2.1 A and AA in any state the page shows."""

    def setUp(self):
        self.page.driver.set_window_size(self.width, self.height)

    def violations(self, what):
        """axe-core's violations on the page as it stands, each told in the figures."""
        self.page.idle()
        if not self.page.js("return typeof axe !== 'undefined'"):
            self.page.js(Path(os.environ["ZT_AXE_CORE"]).read_text(encoding="utf-8"))
        found = self.page.js_async(AXE_RUN, AXE_TAGS)
        self.assertIsInstance(found, list, found)
        summary = ", ".join(f"{v['id']} ({v['nodes']} nodes, first {v['first']})"
                            for v in found) or "none"
        self.record(f"axe-core, WCAG 2.1 A and AA, {what}: {summary}")
        return found

    def assert_no_violation(self, found):
        self.assertEqual(found, [], "\n".join(f"{v['id']}: {v['first']}: {v['why']}"
                                               for v in found))

    def test_the_first_visit(self):
        self.page.js("localStorage.clear()")
        self.page.driver.refresh()
        self.page.wait_until("document.body.dataset.ready === '1'")
        self.page.idle()
        self.assertFalse(self.page.element("start").get_attribute("hidden"))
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
        self.page.driver.set_window_size(360, 800)
        self.assertEqual(self.page.js("return window.innerWidth"), 360)
        name = "mistakes.prg"
        self.page.open_list(self.list_file(name, MISTAKE_LISTS[name]))
        self.page.press("Next problem")
        self.assert_no_violation(self.violations("a list with errors and a problem shown, 360 px"))


    def test_the_main_job_by_keyboard_alone(self):
        data = list_of(["1 433125 145000 club", "2 216100 0", "3 433125 145000", "0 1 2"])
        self.page.driver.refresh()
        self.page.wait_until("document.body.dataset.ready === '1'")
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
                ActionChains(self.page.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB) \
                    .key_up(Keys.SHIFT).perform()
            else:
                ActionChains(self.page.driver).send_keys(Keys.TAB).perform()
        raise AssertionError(f"Tab never brought the focus to {condition}")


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
        self.page.driver.set_window_size(width, 900)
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
            self.page.js_async("requestAnimationFrame(() => ztPage.whenIdle().then(arguments[0]))")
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
            self.page.driver.set_window_size(width, 900)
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


# --- The channel card, printed to PDF by Chromium and read back by pdftotext.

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
        from selenium.webdriver.common.print_page_options import PrintOptions
        self.page.wait_until("!document.getElementById('card').classList.contains('stale')")
        options = PrintOptions()
        options.background = False
        pdf = base64.b64decode(self.page.driver.print_page(options))
        OUTPUT.mkdir(parents=True, exist_ok=True)
        (OUTPUT / name).write_bytes(pdf)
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
        self.page.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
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
            self.page.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
        self.assertEqual(colours, ["background rgba(0, 0, 0, 0)", "border rgb(0, 0, 0)",
                                   "color rgb(0, 0, 0)"])
        self.assertEqual(shown, ["card"])

    def test_printed_right_after_an_edit_the_card_never_shows_the_list_before_it(self):
        self.page.open_list(self.list_file("one.prg", list_of(["5 433125 0 before"])))
        self.print_pdf("card-before.pdf")
        self.page.js_async("""
          const done = arguments[0];
          const input = document.querySelector('#list-rows tr[data-row="0"] input[data-cell="3"]');
          input.focus();
          input.value = 'after';
          input.dispatchEvent(new Event('input', {bubbles: true}));
          ztPage.whenIdle().then(done);""")
        pdf = base64.b64decode(self.page.driver.print_page())  # at once: the card may be stale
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


class Steps(PageTest):
    """Fill down counts on from the channel as typed, and a step that changes nothing is no
    Undo press; keys act on the lines chosen, however chosen; the verdict of a compare; a
    table's header row in any words."""

    def select(self, first, last):
        self.page.cell(first, 0).click()
        ActionChains(self.page.driver).key_down(Keys.SHIFT).click(
            self.page.cell(last, 0)).key_up(Keys.SHIFT).perform()
        self.page.idle()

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
        scratch = Scratch()
        try:
            a = scratch.file("a.bin", first)
            b = scratch.file("b.bin", second)
            return subprocess.run([str(ZTIMAGE), "diff", str(a), str(b)], capture_output=True,
                                  timeout=60).returncode
        finally:
            scratch.remove()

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
                            self.page.driver.switch_to.active_element.send_keys(
                                Keys.SHIFT, Keys.ARROW_DOWN)
                            self.page.idle()
                    else:
                        ActionChains(self.page.driver).key_down(Keys.SHIFT).click(
                            self.page.cell(3, 1)).key_up(Keys.SHIFT).perform()
                        self.page.idle()
                    self.assertIn("3 lines selected.", self.page.text("row-info"))
                    self.page.driver.switch_to.active_element.send_keys(*chord)
                    self.page.idle()
                    self.assertEqual(self.page.list_bytes(), list_of(expected))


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
        time.sleep(1)  # typing has paused: the bytes are made
        self.page.idle()
        self.assert_links_hold("an edit, typing paused", edited)

        self.page.press("Undo")
        self.assert_links_hold("undo", listed)
        self.page.press("Redo")
        self.assert_links_hold("redo", edited)
        self.page.choose_model("ZT870")
        self.assert_links_hold("a model change", edited, "ZT870")


# Put in the page before its script runs: the worker is handed an operation it does not know
# in place of those named in window.failing, so that it fails as it would on a fault of its own;
# every unhandled rejection is counted.
FAILING_WORKER = """
window.failing = [];
window.slow = {}; // the milliseconds a request of each kind waits before the worker has it
window.rejections = [];
window.addEventListener('unhandledrejection', (event) => window.rejections.push(String(event.reason)));
const post = Worker.prototype.postMessage;
Worker.prototype.postMessage = function (message, transfer) {
  if (message && window.failing.includes(message.op)) {
    message = Object.assign({}, message, {op: 'no such operation'});
  }
  const wait = message && window.slow[message.op];
  if (wait) {
    setTimeout(() => post.call(this, message, transfer), wait);
    return undefined;
  }
  return post.call(this, message, transfer);
};
"""


class Failures(PageTest):
    """A request that fails is told once to the person, and nothing is left unhandled."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                        {"source": FAILING_WORKER})
        cls.page.driver.refresh()
        cls.page.wait_until("document.body.dataset.ready === '1'")

    def setUp(self):
        self.page.js("window.rejections.length = 0; window.failing = []; window.slow = {};")
        self.data = list_of(["3 433125 145000", "1 216000 0", "2 216125 125"])
        self.page.open_list(self.list_file("fails.prg", self.data))
        self.page.js("document.getElementById('message').textContent = '';")

    def messages(self):
        return self.page.text("message").count("The page met an error it cannot handle")

    def test_working_is_said_of_work_that_takes_a_while_and_of_nothing_quicker(self):
        working = ("getComputedStyle(document.getElementById('status'), '::after').content"
                   ".includes('Working...')")
        self.page.js("""window.workingSaid = false;
          new MutationObserver(() => { window.workingSaid ||= %s; })
            .observe(document.body, {attributes: true});""" % working)
        self.page.type_into(0, 3, "quick")  # a key's answer is back long before 250 ms
        self.assertFalse(self.page.js("return window.workingSaid"))
        self.page.js("window.slow = {sortByChannel: 1500};"
                     "document.getElementById('sort-rows').click();")
        self.page.wait_until(working)
        self.page.idle()
        self.assertFalse(self.page.js(f"return {working}"))
        self.assertEqual(self.page.list_bytes(),
                         list_of(["1 216000 0", "2 216125 125", "3 433125 145000 quick"]))

    def test_a_failing_request_is_told_once_and_the_page_goes_on(self):
        cases = [
            ("sortByChannel", lambda: self.page.press("Sort by channel")),
            ("undo", lambda: self.page.press("Undo")),
            ("problemAfter", lambda: self.page.press("Next problem")),
            ("addRow", lambda: (self.page.cell(0, 0).click(), self.page.press("Add line"))),
            ("setCell", lambda: self.page.type_into(0, 3, "x")),
            ("downloads", lambda: self.page.type_into(1, 3, "y")),
        ]
        for op, act in cases:
            with self.subTest(op=op):
                self.page.js("document.getElementById('message').textContent = '';"
                             "window.failing = [arguments[0]];", op)
                status = self.page.text("status")
                act()
                time.sleep(0.6)  # typing paused: the downloads are asked for
                self.page.idle()
                self.assertEqual(self.messages(), 1, self.page.text("message"))
                self.assertEqual(self.page.js("return window.rejections"), [])
                if op in ("sortByChannel", "undo", "problemAfter"):
                    self.assertEqual(self.page.text("status"), status)  # no word of success
                self.page.js("window.failing = [];")
        # The page goes on: the list is as the requests that did not fail left it.
        self.page.press("New empty list")
        self.page.open_list(self.list_file("again.prg", self.data))
        self.assertEqual(self.page.list_bytes(), self.data)
        self.assertEqual(self.page.download("download-image"), run_ztprog(self.data)[0])
        self.assertEqual(self.page.js("return window.rejections"), [])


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
    groups = sys.argv[1:] or ["Examples", "Diagnostics", "Editing", "TypedCells", "Faults",
                              "NothingLost", "Table", "Tables",
                              "Words", "Phone",
                              "Images", "BadInput", "Network", "Layout", "Speed", "Access", "WholeText", "Card",
                              "Steps", "Downloads", "Failures", "Sentences"]
    suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(globals()[g])
                               for g in groups)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)

