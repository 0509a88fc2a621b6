"""The three browser engines the page is tested in, behind one small interface.

- chromium: Debian's chromium, headless, through chromedriver (python3-selenium);
- webkit: WebKitGTK's MiniBrowser through WebKitWebDriver (webkit2gtk-driver, python3-selenium),
  in an Xvfb of its own, since MiniBrowser has no headless mode;
- firefox: Firefox ESR, headless, through its own Marionette server (marionette.py), since
  Debian packages no driver for it.

Each starts in a fresh profile of its own and is driven the same way: scripts run in the page
(js, js_async), elements found by CSS and clicked or typed in, keys and pointer actions as
WebDriver's actions, file inputs given a path, the window sized, screenshots, tabs, and the
files the browser saves by a click on a download link in `downloads`. What one engine's driver
cannot do raises Unsupported, whose message says why; a test skips that step with it.
"""

import base64
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

from marionette import ELEMENT_KEY, Marionette, MarionetteError

ENGINES = ("chromium", "firefox", "webkit")


class Unsupported(Exception):
    """A step that this engine's driver cannot take; the message says why."""


class Element:
    """An element of the page, as one engine's driver knows it."""

    def __init__(self, engine, ref):
        self.engine = engine
        self.ref = ref

    @property
    def id(self):
        return self.engine.element_id(self.ref)

    def click(self):
        self.engine.click(self)

    def send_keys(self, *keys):
        """Keys typed into the element as WebDriver's Element Send Keys types them: a modifier
        among them stays pressed until the end; a file input takes a path."""
        self.engine.send_keys(self, "".join(keys))

    def clear(self):
        self.engine.clear(self)

    @property
    def text(self):
        """The element's text as it is rendered (WebDriver's Get Element Text)."""
        return self.engine.element_text(self)

    def attribute(self, name):
        """The element's attribute `name` as it stands in the DOM, or None."""
        return self.engine.js("return arguments[0].getAttribute(arguments[1])", self, name)

    def property(self, name):
        return self.engine.js("return arguments[0][arguments[1]]", self, name)

    def is_displayed(self):
        return self.engine.is_displayed(self)

    def is_selected(self):
        return bool(self.property("checked") or self.property("selected"))

    def find(self, css):
        found = self.engine.js("return arguments[0].querySelector(arguments[1])", self, css)
        if found is None:
            raise LookupError(f"no {css} in the element")
        return found


class Actions:
    """WebDriver's actions of a keyboard and a mouse, one tick at a time, performed at once."""

    def __init__(self, engine):
        self.engine = engine
        self.keyboard = []
        self.mouse = []

    def tick(self, key=None, pointer=None):
        self.keyboard.append(key or {"type": "pause", "duration": 0})
        self.mouse.append(pointer or {"type": "pause", "duration": 0})
        return self

    def key_down(self, key):
        return self.tick(key={"type": "keyDown", "value": key})

    def key_up(self, key):
        return self.tick(key={"type": "keyUp", "value": key})

    def send_keys(self, *keys):
        for key in "".join(keys):
            self.key_down(key).key_up(key)
        return self

    def click(self, element):
        self.tick(pointer={"type": "pointerMove", "origin": {ELEMENT_KEY: element.id},
                           "x": 0, "y": 0, "duration": 0})
        self.tick(pointer={"type": "pointerDown", "button": 0})
        return self.tick(pointer={"type": "pointerUp", "button": 0})

    def perform(self):
        self.engine.perform_actions([
            {"type": "key", "id": "keyboard", "actions": self.keyboard},
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
             "actions": self.mouse}])


def wait_for(what, check, seconds):
    """What `check()` gives once it gives something true, asked every 50 ms; TimeoutError
    naming `what` after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        found = check()
        if found:
            return found
        if time.monotonic() > deadline:
            raise TimeoutError(f"{what} did not come within {seconds} s")
        time.sleep(0.05)


def start(name, width, height, gl_compositing=False):
    """A browser of the engine `name` on a blank page, its viewport `width` by `height`;
    WebKitGTK composites its pages on GL only when asked (see WebKit)."""
    engines = {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}
    if name not in engines:
        raise ValueError(f"no engine {name!r}: one of {', '.join(ENGINES)}")
    if name == "webkit":
        return WebKit(width, height, gl_compositing)
    return engines[name](width, height)


class Engine:
    name = ""

    def __init__(self):
        self.profile = Path(tempfile.mkdtemp(prefix=f"ztprog-{self.name}-"))
        self.downloads = self.profile / "downloads"
        self.downloads.mkdir()

    def remove_profile(self):
        shutil.rmtree(self.profile, ignore_errors=True)

    def unwrap(self, value):
        """A value a script gave back: its elements as Element."""
        element = self.element_of(value)
        if element is not None:
            return element
        if isinstance(value, list):
            return [self.unwrap(v) for v in value]
        if isinstance(value, dict):
            return {k: self.unwrap(v) for k, v in value.items()}
        return value

    def wrap(self, value):
        """A value given to a script: elements as the driver knows them."""
        if isinstance(value, Element):
            return value.ref
        if isinstance(value, (list, tuple)):
            return [self.wrap(v) for v in value]
        if isinstance(value, dict):
            return {k: self.wrap(v) for k, v in value.items()}
        return value

    def find(self, css):
        found = self.js("return document.querySelector(arguments[0])", css)
        if found is None:
            raise LookupError(f"no element {css} in the page")
        return found

    def find_all(self, css):
        return self.js("return [...document.querySelectorAll(arguments[0])]", css)

    def window_size(self, width, height):
        """The window sized so that the page's viewport is `width` by `height` CSS pixels, as
        in a headless browser, whatever the browser's own toolbars take of the window."""
        outer = [width, height]
        for _ in range(3):
            self.set_window_rect(*outer)
            inner = self.viewport()
            if inner == [width, height]:
                return
            outer = [o + wanted - i for o, wanted, i in zip(outer, (width, height), inner)]
        raise RuntimeError(f"{self.name}: no window gives a viewport of {width} by {height}, "
                           f"the last {inner}")

    def viewport(self):
        """The viewport's size once it holds still (a window resized may take a frame)."""
        def settled():
            before = self.js("return [innerWidth, innerHeight]")
            after = self.js_async("requestAnimationFrame(() => requestAnimationFrame(() => "
                                  "arguments[0]([innerWidth, innerHeight])))")
            return after if after == before else None
        return wait_for("a viewport that holds still", settled, 10)

    def network_log(self):
        raise Unsupported(f"{self.name}'s driver gives no log of the browser's network requests")

    def emulate_print(self, on):
        raise Unsupported(f"{self.name}'s driver cannot show the page as it prints")

    def print_pdf(self):
        raise Unsupported(f"{self.name}'s driver cannot print the page to PDF")


# --- Chromium and WebKitGTK, through Selenium.

class SeleniumEngine(Engine):
    def start_driver(self, driver):
        self.driver = driver
        self.driver.set_script_timeout(120)

    def quit(self):
        try:
            self.driver.quit()
        finally:
            self.remove_profile()

    def element_of(self, value):
        from selenium.webdriver.remote.webelement import WebElement
        return Element(self, value) if isinstance(value, WebElement) else None

    def element_id(self, ref):
        return ref.id

    def get(self, url):
        self.driver.get(url)

    def refresh(self):
        self.driver.refresh()

    def js(self, script, *args):
        return self.unwrap(self.driver.execute_script(script, *self.wrap(list(args))))

    def js_async(self, script, *args):
        return self.unwrap(self.driver.execute_async_script(script, *self.wrap(list(args))))

    def click(self, element):
        element.ref.click()

    def send_keys(self, element, text):
        element.ref.send_keys(text)

    def clear(self, element):
        element.ref.clear()

    def element_text(self, element):
        return element.ref.text

    def is_displayed(self, element):
        return element.ref.is_displayed()

    def active(self):
        return Element(self, self.driver.switch_to.active_element)

    def perform_actions(self, actions):
        from selenium.webdriver.remote.command import Command
        self.driver.execute(Command.W3C_ACTIONS, {"actions": actions})
        self.driver.execute(Command.W3C_CLEAR_ACTIONS)

    def set_window_rect(self, width, height):
        self.driver.set_window_size(width, height)

    def screenshot(self):
        return self.driver.get_screenshot_as_png()

    def handle(self):
        return self.driver.current_window_handle

    def handles(self):
        return self.driver.window_handles

    def new_tab(self):
        self.driver.switch_to.new_window("tab")
        return self.driver.current_window_handle

    def switch_to(self, handle):
        self.driver.switch_to.window(handle)

    def close(self):
        self.driver.close()


class Chromium(SeleniumEngine):
    name = "chromium"

    def __init__(self, width, height):
        super().__init__()
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in ["--headless=new", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", f"--user-data-dir={self.profile}",
                     f"--window-size={width},{height}"]:
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
        options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
        options.add_experimental_option("prefs", {
            "download.default_directory": str(self.downloads),
            "download.prompt_for_download": False})
        self.start_driver(webdriver.Chrome(
            options=options, service=Service(executable_path="/usr/bin/chromedriver")))

    def network_log(self):
        """Every URL the browser asked for since the last call, from Chromium's own log."""
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

    def emulate_print(self, on):
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print" if on else ""})

    def saved(self, path):
        """Whether Chromium saved the download at `path` whole: it writes a download under
        another name, and gives it its own once it is whole."""
        return path.exists()

    def print_pdf(self):
        from selenium.webdriver.common.print_page_options import PrintOptions
        options = PrintOptions()
        options.background = False
        return base64.b64decode(self.driver.print_page(options))


class Xvfb:
    """An X server of its own, on the first display free (Xvfb -displayfd picks it)."""

    def __init__(self, width=1920, height=1600):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp"], pass_fds=[write], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        try:
            with os.fdopen(read, "rb") as said:
                number = said.readline().strip()
        finally:
            if not number:
                self.stop()
                raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode("ascii")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class ClosedFiles:
    """The files of a folder that a program has closed after writing them, as Linux's inotify
    tells it (IN_CLOSE_WRITE): WebKitGTK writes a download under its own name from the start, so
    that only its closing says it is whole."""

    IN_CLOSE_WRITE = 0x8
    IN_NONBLOCK = 0o4000

    def __init__(self, folder):
        import ctypes
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init1(self.IN_NONBLOCK)
        if self.fd < 0 or libc.inotify_add_watch(self.fd, str(folder).encode(),
                                                 self.IN_CLOSE_WRITE) < 0:
            raise OSError(ctypes.get_errno(), f"inotify cannot watch {folder}")
        self.closed = set()

    def take(self, name):
        """Whether the file `name` was closed after writing since it was last taken."""
        import struct
        while True:
            try:
                data = os.read(self.fd, 1 << 16)
            except BlockingIOError:
                break
            at = 0
            while at < len(data):
                _, _, _, length = struct.unpack_from("iIII", data, at)
                self.closed.add(data[at + 16:at + 16 + length].rstrip(b"\0").decode())
                at += 16 + length
        if name not in self.closed:
            return False
        self.closed.discard(name)
        return True

    def close(self):
        os.close(self.fd)


class WebKit(SeleniumEngine):
    name = "webkit"
    BROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
    # MiniBrowser's toolbar, at GTK's own sizes, keeps its window at least 447 pixels wide: its
    # buttons and address field drawn small let the window be as narrow as a phone's screen.
    # (The page is drawn by WebKit, which this style does not reach.)
    TOOLBAR_STYLE = ("entry, button, image { min-width: 0; min-height: 0; padding: 0; "
                     "margin: 0; font-size: 1px; -gtk-icon-transform: scale(0.1); }\n")

    def __init__(self, width, height, gl_compositing=False):
        super().__init__()
        from selenium import webdriver
        config = self.profile / "config"
        (config / "gtk-3.0").mkdir(parents=True)
        (config / "gtk-3.0" / "gtk.css").write_text(self.TOOLBAR_STYLE, encoding="utf-8")
        (config / "user-dirs.dirs").write_text(f'XDG_DOWNLOAD_DIR="{self.downloads}"\n',
                                               encoding="utf-8")
        for kind in ("data", "cache"):
            (self.profile / kind).mkdir()
        self.saves = ClosedFiles(self.downloads)
        self.xvfb = Xvfb()
        # WebKitWebDriver starts the browser with its own environment: on that display, with its
        # storage, settings and downloads in the fresh profile. Unless asked, its pages are drawn
        # without compositing on GL, which in an Xvfb is Mesa's software GL, whose rasterizer now
        # and then crashed the page's process under load (a segfault in swrast_dri.so).
        os.environ.update({"DISPLAY": self.xvfb.display, "HOME": str(self.profile),
                           "XDG_CONFIG_HOME": str(config),
                           "XDG_DATA_HOME": str(self.profile / "data"),
                           "XDG_CACHE_HOME": str(self.profile / "cache")})
        if gl_compositing:
            os.environ.pop("WEBKIT_DISABLE_COMPOSITING_MODE", None)
        else:
            os.environ["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1"
        options = webdriver.WebKitGTKOptions()
        options.binary_location = self.BROWSER
        options.add_argument("--automation")
        try:
            self.start_driver(webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver",
                                                  options=options))
            self.window_size(width, height)
        except BaseException:
            self.xvfb.stop()
            raise

    def new_tab(self):
        """A window of its own: MiniBrowser puts a tab its driver opens behind the others,
        hidden, where its pages draw no frame (and so never finish their work)."""
        self.driver.switch_to.new_window("window")
        return self.driver.current_window_handle

    def saved(self, path):
        return self.saves.take(path.name)

    def quit(self):
        try:
            super().quit()
        finally:
            self.xvfb.stop()
            self.saves.close()


# --- Firefox, through Marionette.

FIREFOX_PREFS = {
    "marionette.port": 0,  # a free port, which Firefox writes to MarionetteActivePort
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.page": 0,
    "browser.startup.homepage_override.mstone": "ignore",
    "startup.homepage_welcome_url": "about:blank",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "browser.tabs.warnOnClose": False,
    "browser.warnOnQuit": False,
    "browser.sessionstore.resume_from_crash": False,
    "browser.download.folderList": 2,
    "browser.download.useDownloadDir": True,
    "browser.download.always_ask_before_handling_new_types": False,
    "browser.download.alwaysOpenPanel": False,
    "browser.download.start_downloads_in_tmp_dir": False,
    # The page's clock as fine as the machine's: Firefox gives a page whole milliseconds else,
    # which the figures of bench/page_speed.py would be rounded to.
    "privacy.reduceTimerPrecision": False,
}


# Kept in the browser's own window from the start: the URL of every document a tab loads (the
# state of its load, as the tabs' progress listener sees it) and of every HTTP request a page
# opens, as the observers of requests see it (Firefox's own requests come from no page).
NETWORK_LOG = """
globalThis.ztRequests = [];
const started = Ci.nsIWebProgressListener.STATE_START | Ci.nsIWebProgressListener.STATE_IS_DOCUMENT;
gBrowser.addTabsProgressListener({onStateChange(browser, progress, request, flags) {
  if ((flags & started) === started && request instanceof Ci.nsIChannel) {
    globalThis.ztRequests.push(request.URI.spec);
  }
}});
Services.obs.addObserver({observe(subject) {
  const channel = subject.QueryInterface(Ci.nsIChannel);
  const context = channel.loadInfo && channel.loadInfo.browsingContext;
  if (context && context.isContent) globalThis.ztRequests.push(channel.URI.spec);
}}, 'http-on-opening-request');
"""

# Whether the download to the path arguments[0] has succeeded, from Firefox's list of downloads.
SAVED = """
const [path, done] = arguments;
const {Downloads} = ChromeUtils.importESModule('resource://gre/modules/Downloads.sys.mjs');
Downloads.getList(Downloads.ALL).then(list => list.getAll()).then(all =>
  done(all.some(d => d.target.path === path && d.succeeded)), () => done(false));
"""


class Firefox(Engine):
    name = "firefox"

    def __init__(self, width, height):
        super().__init__()
        prefs = dict(FIREFOX_PREFS, **{"browser.download.dir": str(self.downloads)})
        with open(self.profile / "user.js", "w", encoding="utf-8") as out:
            for name, value in prefs.items():
                out.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        self.process = subprocess.Popen(
            ["firefox-esr", "--marionette", "--headless", "--no-remote", "-remote-allow-system-access", "--profile",
             str(self.profile), "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True,
            env=dict(os.environ, MOZ_CRASHREPORTER_DISABLE="1"))
        try:
            port_file = self.profile / "MarionetteActivePort"
            port = wait_for("Firefox's Marionette port",
                            lambda: port_file.exists() and port_file.read_text().strip(), 60)
            self.client = Marionette(int(port))
            self.client.command("WebDriver:NewSession", {"capabilities": {"alwaysMatch": {
                "unhandledPromptBehavior": "accept",
                "timeouts": {"script": 120_000, "pageLoad": 300_000}}}})
            # The window of Firefox's own toolbars is at least 500 pixels wide: it may be as
            # narrow as a phone's screen.
            self.chrome("const narrow = document.createElement('style');"
                        "narrow.textContent = '* { min-width: 0 !important; }';"
                        "document.documentElement.append(narrow);")
            self.chrome(NETWORK_LOG)
            self.window_size(width, height)
        except BaseException:
            self.stop()
            raise

    def chrome(self, script, *args, run="WebDriver:ExecuteScript"):
        """A script run in the browser's own window, with its privileges; its globals stay
        from one script to the next."""
        self.client.command("Marionette:SetContext", {"value": "chrome"})
        try:
            return self.client.value(run, {"script": script, "args": list(args),
                                           "sandbox": "ztprog", "newSandbox": False})
        finally:
            self.client.command("Marionette:SetContext", {"value": "content"})

    def network_log(self):
        """Every URL a page asked for since the last call: each document a tab loaded and each
        HTTP request a page made, as Firefox's own listeners see them."""
        return self.chrome("return globalThis.ztRequests.splice(0);")

    def emulate_print(self, on):
        self.chrome("gBrowser.selectedBrowser.browsingContext.mediumOverride = arguments[0];",
                    "print" if on else "")

    def saved(self, path):
        """Whether Firefox saved the download at `path` whole, as its list of downloads says."""
        return path.exists() and self.chrome(SAVED, str(path), run="WebDriver:ExecuteAsyncScript")

    def stop(self):
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        self.remove_profile()

    def quit(self):
        try:
            self.client.command("Marionette:Quit", {"flags": ["eForceQuit"]})
            self.client.close()
        except (OSError, MarionetteError):
            pass
        finally:
            self.stop()

    def wrap(self, value):
        if isinstance(value, Element):
            return {ELEMENT_KEY: value.ref}
        return super().wrap(value)

    def element_of(self, value):
        if isinstance(value, dict) and set(value) == {ELEMENT_KEY}:
            return Element(self, value[ELEMENT_KEY])
        return None

    def element_id(self, ref):
        return ref

    def get(self, url):
        self.client.command("WebDriver:Navigate", {"url": url})

    def refresh(self):
        self.client.command("WebDriver:Refresh")

    def js(self, script, *args):
        return self.unwrap(self.client.value("WebDriver:ExecuteScript",
                                             {"script": script, "args": self.wrap(list(args))}))

    def js_async(self, script, *args):
        return self.unwrap(self.client.value("WebDriver:ExecuteAsyncScript",
                                             {"script": script, "args": self.wrap(list(args))}))

    def click(self, element):
        self.client.command("WebDriver:ElementClick", {"id": element.ref})

    def send_keys(self, element, text):
        self.client.command("WebDriver:ElementSendKeys", {"id": element.ref, "text": text})

    def clear(self, element):
        self.client.command("WebDriver:ElementClear", {"id": element.ref})

    def element_text(self, element):
        return self.client.value("WebDriver:GetElementText", {"id": element.ref})

    def is_displayed(self, element):
        return self.client.value("WebDriver:IsElementDisplayed", {"id": element.ref})

    def active(self):
        return self.unwrap(self.client.value("WebDriver:GetActiveElement"))

    def perform_actions(self, actions):
        self.client.command("WebDriver:PerformActions", {"actions": actions})
        self.client.command("WebDriver:ReleaseActions")

    def set_window_rect(self, width, height):
        self.client.command("WebDriver:SetWindowRect", {"width": width, "height": height})

    def screenshot(self):
        return base64.b64decode(self.client.value("WebDriver:TakeScreenshot", {"full": False}))

    def handle(self):
        return self.client.value("WebDriver:GetWindowHandle")

    def handles(self):
        return self.client.command("WebDriver:GetWindowHandles")

    def new_tab(self):
        handle = self.client.command("WebDriver:NewWindow", {"type": "tab"})["handle"]
        self.switch_to(handle)
        return handle

    def switch_to(self, handle):
        self.client.command("WebDriver:SwitchToWindow", {"handle": handle, "focus": True})

    def close(self):
        self.client.command("WebDriver:CloseWindow")

    def print_pdf(self):
        return base64.b64decode(self.client.value("WebDriver:Print", {"background": False}))
