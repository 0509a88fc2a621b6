"""The browser page, ztprog.html, as its tests drive it in any of the three engines, and the
native ztprog and ztimage it is held to.

Each group of tests (a TestCase class) runs in a browser of its own, of the engine named first
on the command line (engines.py: chromium, firefox, webkit), then the groups:

  ZT_PAGE=build/web/web/ztprog.html ZT_NATIVE_ZTPROG=build/default/ztprog \
  ZT_NATIVE_ZTIMAGE=build/default/ztimage/ztimage ZT_EXAMPLES=examples \
  ZT_TEST_OUTPUT=build/web/web/test_output ZT_AXE_CORE=build/npm/node_modules/axe-core/axe.min.js \
  /usr/bin/python3 web/tests/opening_test.py firefox Examples

Figures (the requests counted, axe-core's findings) are printed and kept in
ZT_TEST_OUTPUT/figures-ENGINE-GROUP.txt, the screenshots in ZT_TEST_OUTPUT/ENGINE/. A step that
an engine's driver cannot take is skipped on that engine, and the skip says why.
"""

import base64
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

import engines
from engines import Actions, Unsupported

# WebDriver's codes of the keys (Selenium's table of them).
from selenium.webdriver.common.keys import Keys

PAGE = Path(os.environ["ZT_PAGE"]).resolve()
ZTPROG = Path(os.environ["ZT_NATIVE_ZTPROG"]).resolve()
ZTIMAGE = Path(os.environ["ZT_NATIVE_ZTIMAGE"]).resolve()
EXAMPLES = Path(os.environ["ZT_EXAMPLES"]).resolve()
OUTPUT = Path(os.environ.get("ZT_TEST_OUTPUT", tempfile.gettempdir())).resolve()
PROMPT = b"Select 1 for ZT310 or 2 for ZT870 - "
ANSWERS = {"ZT310": b"1\n", "ZT870": b"2\n"}
ENGINE = os.environ.get("ZT_ENGINE", "chromium")  # the runner's first argument sets it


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
    return run_ztimage_status(*words, files=files)[:2]


def run_ztimage_status(*words, files):
    """ztimage's standard output, standard error and exit status."""
    scratch = Scratch()
    try:
        for name, data in files.items():
            scratch.file(name, data)
        run = subprocess.run([str(ZTIMAGE), *words], cwd=scratch.path, capture_output=True,
                             timeout=60)
        assert run.returncode in (0, 1), run
        return run.stdout.decode("latin-1"), run.stderr.decode("latin-1"), run.returncode
    finally:
        scratch.remove()


def list_of(lines, line_end="\n"):
    return "".join(line + line_end for line in lines).encode("latin-1")


def image_of(lines, model="ZT310"):
    return run_ztprog(list_of(lines), model)[0]


def noise(size, seed):
    return random.Random(seed).randbytes(size)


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


# --- The page in a browser.

# Scrolls a box of the page to `top`, as the wheel does, and waits until the page has drawn
# what is in sight there: the scroll event (which some engines fire a frame later), a frame,
# then the page idle. A wheel turns a while after the last key: with the focus in the box, two
# frames are drawn first, in which the engine brings the cell focused into sight (Firefox does
# that at its next layout, which would come after the scroll and undo it).
SCROLL = """
const frame = () => new Promise(r => requestAnimationFrame(r));
const scrollBox = (box, top) =>
  (box.contains(document.activeElement) ? frame().then(frame) : Promise.resolve())
  .then(() => new Promise((resolve) => {
    const before = box.scrollTop;
    box.scrollTop = top;
    if (box.scrollTop === before) resolve();
    else box.addEventListener('scroll', resolve, {once: true});
  })).then(frame).then(() => ztPage.whenIdle());
"""

# Scrolls a box of the page from top to bottom and gathers what each of its drawn lines shows:
# the table draws only the rows in sight, so a whole table is read a screenful at a time.
COLLECT = SCROLL + """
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
  await scrollBox(box, 0);
  for (;;) {
    gather();
    if (box.scrollTop + box.clientHeight >= box.scrollHeight - 1) break;
    await scrollBox(box, box.scrollTop + Math.max(1, Math.floor(box.clientHeight / 2)));
  }
  await scrollBox(box, 0);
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
DRAWN = "requestAnimationFrame(() => ztPage.whenIdle().then(arguments[0]));"
READY = "document.body.dataset.ready === '1'"

# The control a label names, as a person finds it: the first label whose words begin so.
LABELLED = """
const [words] = arguments;
for (const label of document.querySelectorAll('label')) {
  if (label.textContent.trim().startsWith(words)) {
    return label.htmlFor ? document.getElementById(label.htmlFor)
                         : label.querySelector('input, select, textarea');
  }
}
return null;
"""

# The first button in sight whose words are these.
BUTTON = """
const [words] = arguments;
return [...document.querySelectorAll('button')]
  .find(b => b.getClientRects().length > 0 && b.innerText.trim() === words) || null;
"""


# A text field of the test's own, which is not the page's, put in the page to copy from or paste
# into; window.ztScratchField keeps it and the element that had the focus.
SCRATCH_FIELD = """
const field = document.createElement('textarea');
field.value = arguments[0];
window.ztScratchField = [field, document.activeElement];
document.body.append(field);
field.focus();
field.select();
"""


class Page:
    """The page in a browser of the engine `engine`, its viewport `width` by `height`. With a
    `preamble`, a script run before the page's own in every page of it (a copy of the page
    that holds it, beside the group's other files, is what the browser opens). WebKitGTK
    composites on GL with `gl_compositing` alone (engines.WebKit)."""

    def __init__(self, engine, width=1280, height=1000, preamble=None, scratch=None,
                 gl_compositing=False):
        self.engine_name = engine
        self.url = PAGE.as_uri()
        if preamble:
            html = PAGE.read_text(encoding="utf-8")
            assert html.count("<title>") == 1, "the page has one <title>"
            copy = Path(scratch) / "ztprog.html"
            copy.write_text(html.replace("<title>", f"<script>{preamble}</script>\n<title>"),
                            encoding="utf-8")
            self.url = copy.as_uri()
        self.engine = engines.start(engine, width, height, gl_compositing)
        try:
            self.load()
        except BaseException:
            self.engine.quit()
            raise

    def quit(self):
        self.engine.quit()

    # --- Driving the browser.
    def load(self, url=None):
        """Opens the page (or `url`) in the current tab and waits until it is ready."""
        self.engine.get(url or self.url)
        self.ready()

    def reload(self):
        self.engine.refresh()
        self.ready()

    def ready(self):
        self.wait_until(READY)
        self.idle()

    def js(self, script, *args):
        return self.engine.js(script, *args)

    def js_async(self, script, *args):
        return self.engine.js_async(script, *args)

    def wait_until(self, condition, seconds=60):
        """Polls the page until `condition` (a JavaScript expression) holds."""
        deadline = time.monotonic() + seconds
        while not self.js(f"return Boolean({condition})"):
            if time.monotonic() > deadline:
                raise AssertionError(f"the page never came to {condition}")
            time.sleep(0.01)

    def idle(self):
        self.js_async(IDLE)

    def drawn(self):
        """A frame drawn, then the page idle."""
        self.js_async(DRAWN)

    def element(self, element_id):
        return self.find("#" + element_id)

    def find(self, css):
        return self.engine.find(css)

    def find_all(self, css):
        return self.engine.find_all(css)

    def active(self):
        return self.engine.active()

    def window_size(self, width, height):
        self.engine.window_size(width, height)

    def screenshot(self, name):
        folder = OUTPUT / self.engine_name
        folder.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(self.engine.screenshot())

    def new_tab(self, url=None):
        """A new tab, the current one now, showing `url` (the page's when None)."""
        handle = self.engine.new_tab()
        self.load(url)
        return handle

    def switch_to(self, handle):
        self.engine.switch_to(handle)

    def close_tab(self, handle, then):
        self.engine.switch_to(handle)
        self.engine.close()
        self.engine.switch_to(then)

    def handle(self):
        return self.engine.handle()

    def handles(self):
        return self.engine.handles()

    # --- Keys and the mouse, where the focus is.
    def key(self, *keys):
        """Keys pressed where the focus is, one after the other."""
        Actions(self.engine).send_keys(*keys).perform()
        self.idle()

    def chord(self, modifier, key, shift=False):
        actions = Actions(self.engine).key_down(modifier)
        if shift:
            actions.key_down(Keys.SHIFT)
        actions.send_keys(key)
        if shift:
            actions.key_up(Keys.SHIFT)
        actions.key_up(modifier).perform()
        self.idle()

    def shift_tab(self):
        self.chord(Keys.SHIFT, Keys.TAB)

    def shift_click(self, element):
        Actions(self.engine).key_down(Keys.SHIFT).click(element).key_up(Keys.SHIFT).perform()
        self.idle()

    # --- The page's controls, as a person finds them.
    def labelled(self, words):
        """The control whose label says `words`."""
        control = self.js(LABELLED, words)
        if control is None:
            raise AssertionError(f"no control is labelled {words!r}")
        return control

    def button(self, words):
        button = self.js(BUTTON, words)
        if button is None:
            raise AssertionError(f"no button in sight says {words!r}")
        return button

    def press(self, words):
        self.button(words).click()
        self.idle()

    def text(self, element_id):
        return self.js("return document.getElementById(arguments[0]).textContent",
                       element_id)

    def give_file(self, label, path):
        self.labelled(label).send_keys(str(path))
        self.idle()

    def open_list(self, path):
        self.give_file("Open list", path)

    def open_pasted(self, text):
        """The list `text`, typed into the paste box (Enter between its lines) and opened."""
        self.js("document.getElementById('paste-box').open = true;")
        box = self.labelled("List text")
        box.clear()
        box.send_keys(text.replace("\n", Keys.ENTER))
        self.press("Open pasted list")

    def copy(self, text):
        """`text` put on the clipboard by Ctrl+C, as copied from another program's field."""
        self.js(SCRATCH_FIELD, text)
        self.chord(Keys.CONTROL, "c")
        self.js("const [field, focused] = window.ztScratchField; field.remove(); focused.focus();")

    def paste(self, text):
        """`text` pasted where the focus is by Ctrl+V, as copied from another program's field:
        the browser's own clipboard and paste event, whose data the page reads."""
        self.copy(text)
        self.chord(Keys.CONTROL, "v")

    def clipboard(self):
        """The text on the clipboard, as pasted into another program's field by Ctrl+V."""
        self.js(SCRATCH_FIELD, "")
        self.chord(Keys.CONTROL, "v")
        return self.js("const [field, focused] = window.ztScratchField; field.remove(); "
                       "focused.focus(); return field.value;")

    def choose_model(self, model):
        self.labelled("Model").find(f"option[value='{model}']").click()
        self.idle()

    # --- What the page shows.
    def rows(self):
        return [row for _, row in self.js_async(COLLECT, "table-box", "rows")]

    def row_count(self):
        return int(self.element("list-table").attribute("aria-rowcount")) - 1

    def lines_of(self, box_id):
        return [text for _, text in self.js_async(COLLECT, box_id, "lines")]

    def diagnostics(self):
        return self.lines_of("diagnostics-box")

    def check_output(self):
        """The page's check, as `ztimage check` prints it."""
        return "".join(line + "\n" for line in self.diagnostics() + [self.text("counts")])

    def console(self):
        return "".join(line + "\n" for line in self.lines_of("console-box")).encode("latin-1")

    def focused(self):
        """The current cell's [row, cell] when the focus is in one, else the focused element's
        id (or its tag name)."""
        return self.js("""
          const e = document.activeElement;
          if (e.closest('#table-box') && e.dataset.row !== undefined) {
            return [Number(e.dataset.row), Number(e.dataset.cell)];
          }
          return e.id || e.tagName;""")

    def timings(self, what):
        return [t["ms"] for t in self.js("return ztPage.timings") if t["what"] == what]

    def asked(self, op):
        """How many requests of the kind `op` the page has sent to its worker."""
        return self.js("return ztPage.asked[arguments[0]] || 0", op)

    # --- The table's cells.
    def scroll_table(self, top):
        """The table scrolled to `top` pixels (to its end when None), and what is in sight
        there drawn."""
        self.js_async(SCROLL + """
          const [top, done] = arguments;
          const box = document.getElementById('table-box');
          scrollBox(box, top === null ? box.scrollHeight - box.clientHeight : top).then(done);""",
                      top)

    def cell(self, row, cell):
        """The input of a row's cell, the row brought into sight first."""
        self.js_async(SCROLL + """
          const [row, done] = arguments;
          const box = document.getElementById('table-box');
          const tr = box.querySelector('tr.row');
          const height = tr ? tr.getBoundingClientRect().height : 32;
          scrollBox(box, Math.max(0, Math.round(row * height - box.clientHeight / 2))).then(done);""",
                      row)
        return self.find(f"#list-rows tr[data-row='{row}'] input[data-cell='{cell}']")

    def type_into(self, row, cell, text):
        """Types `text` over a cell's text, key by key, and leaves the cell."""
        element = self.cell(row, cell)
        element.click()
        element.send_keys(Keys.CONTROL, "a")
        element.send_keys(text if text else Keys.DELETE)
        self.idle()
        return element

    def set_cell(self, element, text):
        """A cell's text set whole, as an input method would give it, and the answer drawn."""
        self.js_async("""
          const [input, text, done] = arguments;
          input.focus();
          input.value = text;
          input.dispatchEvent(new Event('input', {bubbles: true}));
          ztPage.whenIdle().then(done);""", element, text)

    # --- The downloads.
    def download(self, element_id):
        encoded = self.js_async(DOWNLOAD, element_id)
        assert not encoded.startswith("failed"), encoded
        return base64.b64decode(encoded)

    def list_bytes(self):
        return self.download("download-list")

    def saved_file(self, name, seconds=30):
        """The bytes of a file the browser saved by a click on a download link."""
        path = self.engine.downloads / name
        engines.wait_for(f"the browser saving {name}", lambda: self.engine.saved(path), seconds)
        data = path.read_bytes()
        path.unlink()
        return data

    def requests(self):
        """Every request the browser sent since the last call."""
        return self.engine.network_log()


# --- The tests' groups.

class PageTest(unittest.TestCase):
    """A group of tests: one browser of the engine under test, one page in it."""

    width, height = 1280, 1000
    preamble = None  # a script run in every page of the group before the page's own

    @classmethod
    def setUpClass(cls):
        cls.engine_name = ENGINE
        cls.figures = OUTPUT / f"figures-{ENGINE}-{cls.__name__}.txt"
        cls.figures.unlink(missing_ok=True)
        cls.scratch = Scratch()
        try:
            cls.page = Page(ENGINE, cls.width, cls.height, cls.preamble, cls.scratch.path)
        except BaseException:
            cls.scratch.remove()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.page.quit()
        cls.scratch.remove()

    def record(self, text):
        """Prints a figure and keeps it in the group's file of figures."""
        print(text, file=sys.stderr)
        OUTPUT.mkdir(parents=True, exist_ok=True)
        with open(self.figures, "a", encoding="utf-8") as out:
            out.write(text + "\n")

    def driver_can(self, step, *args):
        """`step(*args)`, a step of the engine's driver, or the test skipped on an engine whose
        driver cannot take it, saying why."""
        try:
            return step(*args)
        except Unsupported as reason:
            self.skipTest(str(reason))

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

    # --- axe-core's WCAG 2.1 A and AA rules, which run in any engine.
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


AXE_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"]
AXE_RUN = """
const [tags, done] = arguments;
axe.run(document, {runOnly: {type: 'tag', values: tags}, resultTypes: ['violations']})
  .then(results => done(results.violations.map(v => ({id: v.id, impact: v.impact,
    nodes: v.nodes.length, first: v.nodes[0].target.join(' '),
    why: v.nodes[0].failureSummary}))), error => done('failed: ' + error));
"""


def main(*groups):
    """Runs the groups named on the command line, of those given, in the engine named before
    them: FILE.py ENGINE [GROUP...], every group given when none is named."""
    global ENGINE
    by_name = {group.__name__: group for group in groups}
    if len(sys.argv) < 2 or sys.argv[1] not in engines.ENGINES or \
            not set(sys.argv[2:]) <= set(by_name):
        sys.exit(f"usage: {sys.argv[0]} {{{','.join(engines.ENGINES)}}} "
                 f"[{' | '.join(by_name)}]...")
    ENGINE = sys.argv[1]
    loader = unittest.defaultTestLoader
    suite = unittest.TestSuite(loader.loadTestsFromTestCase(by_name[name])
                               for name in sys.argv[2:] or by_name)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    for test, reason in result.skipped:
        print(f"skipped on {ENGINE}: {test.id()}: {reason}")
    sys.exit(0 if result.wasSuccessful() else 1)
