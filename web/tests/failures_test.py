#!/usr/bin/python3
"""When things go wrong, and what never leaves the page: a request of the worker that fails is
told once and nothing is left unhandled, work that takes a while says so, and the page makes
no network request and may make none. Run as page.py says:

  ZT_PAGE=build/web/web/ztprog.html ... /usr/bin/python3 web/tests/failures_test.py firefox Failures
"""

from page import PageTest, image_of, list_of, main, run_ztprog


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

    preamble = FAILING_WORKER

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
        # (the request that fails, what makes it, and what the page does after it that may
        # fail too: the downloads asked for once typing pauses)
        cases = [
            ("sortByChannel", lambda: self.page.press("Sort by channel"), None),
            ("undo", lambda: self.page.press("Undo"), None),
            ("problemAfter", lambda: self.page.press("Next problem"), None),
            ("addRow", lambda: (self.page.cell(0, 0).click(), self.page.press("Add line")), None),
            ("setCell", lambda: self.page.type_into(0, 3, "x"), None),
            ("downloads", lambda: self.page.type_into(1, 3, "y"), "downloads"),
        ]
        for op, act, then in cases:
            with self.subTest(op=op):
                self.page.js("document.getElementById('message').textContent = '';"
                             "window.failing = [arguments[0]];", op)
                status = self.page.text("status")
                before = then and self.page.asked(then)
                act()
                if then:
                    self.page.wait_until(f"ztPage.asked.{then} > {before}")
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


# A request the page's script might make: its outcome, and the rule of the page's
# Content-Security-Policy that refused it (each waited for, at most 20 s).
FORBIDDEN = """
const done = arguments[0];
const refused = new Promise((resolve) => {
  document.addEventListener('securitypolicyviolation', (e) => resolve(e.violatedDirective),
                            {once: true});
  setTimeout(() => resolve('nothing'), 20000);
});
const fetched = fetch('http://127.0.0.1:65500/').then(() => 'fetched', () => 'failed');
Promise.all([fetched, refused]).then(([outcome, rule]) => done(outcome + ', refused: ' + rule));
"""


class Network(PageTest):
    """The page sends nothing anywhere."""

    def test_the_page_makes_no_network_request(self):
        self.driver_can(self.page.requests)  # what the start sent: the page itself, its module
        data = list_of(["1 433125 145000", "0 216000 0"])
        self.page.open_list(self.list_file("net.prg", data))
        self.page.type_into(1, 0, "2")
        self.page.download("download-image")
        self.page.download("download-list")
        image = image_of(["1 433125 145000"])
        self.page.give_file("Open image", self.list_file("net.bin", image))
        self.page.give_file("Compare with", self.list_file("net2.bin", image))
        self.page.press("Edit as list")
        self.assertEqual(self.page.js_async(FORBIDDEN), "failed, refused: connect-src")
        self.page.reload()
        sent = self.page.requests()
        schemes = sorted({url.split(":", 1)[0] for url in sent})
        self.record(f"requests the browser made in a session of the page: {len(sent)}, "
                    f"of the schemes {', '.join(schemes)}")
        self.assertTrue(set(schemes) <= {"file", "blob", "data"}, sent)
        self.assertIn("file", schemes)  # the log does hold requests: the page's own reload

    def test_the_page_forbids_itself_every_connection(self):
        self.assertEqual(self.page.js_async(FORBIDDEN), "failed, refused: connect-src")


if __name__ == "__main__":
    main(Failures, Network)
