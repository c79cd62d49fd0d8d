"""A headless Chromium driven through its DevTools protocol, over one WebSocket.

Browser() starts Chromium with a new, empty profile and a DevTools port that it picks
itself; open_page() gives a Page (one tab) to load, read, type into and photograph.
Everything waits with a deadline and raises BrowserError when one runs out.
"""

import base64
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

import websocket

# How long Chromium may take to say where its DevTools listen, and a call to answer.
START_SECONDS = 30
CALL_SECONDS = 30

CHROMIUM_FLAGS = [
    "--headless=new",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-extensions",
    "--window-size=1024,768",
    "--force-device-scale-factor=1",
    "--remote-debugging-port=0",
]


class BrowserError(Exception):
    pass


class BrowserProcess:
    """A browser started with a new, empty profile, whose standard error says where its
    remote protocol listens: the address is the group of the pattern `listening`."""

    def __init__(self, command, profile, listening, what):
        self._profile = profile
        self._pattern = re.compile(listening)
        self._process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self._log = []  # the browser's standard error, kept for error messages
        self._listening = threading.Event()
        self._address = None
        self._reader = threading.Thread(target=self._read_log, daemon=True)
        self._reader.start()
        if not self._listening.wait(START_SECONDS) or self._address is None:
            self.close()
            raise BrowserError(f"{what} did not open its remote port:\n" + self.log())

    def _read_log(self):
        for raw in self._process.stderr:
            line = raw.decode("utf-8", "replace").rstrip()
            self._log.append(line)
            found = self._pattern.search(line)
            if found:
                self._address = found.group(1)
                self._listening.set()
        self._listening.set()

    def log(self):
        return "\n".join(self._log[-40:])

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        self._end_process(terminate=True)

    def _end_process(self, terminate):
        """Ends the browser (asked to, or waited for when it was told otherwise), its log and
        its profile."""
        if self._process.poll() is None:
            if terminate:
                self._process.terminate()
            try:
                self._process.wait(10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        self._reader.join(10)
        self._process.stderr.close()
        shutil.rmtree(self._profile, ignore_errors=True)


class Browser(BrowserProcess):
    """One Chromium process and its DevTools connection; use it with `with`."""

    def __init__(self, chromium="chromium", extra_flags=()):
        profile = tempfile.mkdtemp(prefix="ffx-chromium-")
        # Chromium's own sandbox cannot start for root; everyone else keeps it.
        sandbox = ["--no-sandbox"] if os.geteuid() == 0 else []
        super().__init__([chromium, *CHROMIUM_FLAGS, *sandbox, *extra_flags,
                          f"--user-data-dir={profile}", "about:blank"],
                         profile, r"DevTools listening on (ws://\S+)", "Chromium")
        self._socket = websocket.create_connection(
            self._address, timeout=CALL_SECONDS, suppress_origin=True, enable_multithread=True)
        self._next_id = 0
        self._answers = {}   # call id -> answer not yet collected
        self._events = []    # (session, method, params) not yet collected
        self._lock = threading.Lock()

    @property
    def pid(self):
        """The browser's own process, above every other process of it."""
        return self._process.pid

    def close(self):
        if getattr(self, "_socket", None) is not None:
            try:
                self._socket.close()
            except Exception:
                pass
            self._socket = None
        self._end_process(terminate=True)

    # ---- The protocol ----

    def call(self, method, params=None, session=None, seconds=CALL_SECONDS):
        """Sends one command and returns its result; raises BrowserError on an error."""
        with self._lock:
            self._next_id += 1
            call_id = self._next_id
        message = {"id": call_id, "method": method, "params": params or {}}
        if session is not None:
            message["sessionId"] = session
        self._socket.send(json.dumps(message))
        deadline = time.monotonic() + seconds
        while call_id not in self._answers:
            self._receive(deadline, f"an answer to {method}")
        answer = self._answers.pop(call_id)
        if "error" in answer:
            raise BrowserError(f"{method}: {answer['error'].get('message')}")
        return answer.get("result", {})

    def wait_event(self, method, session=None, seconds=CALL_SECONDS, match=lambda params: True):
        """The parameters of the next event `method` (of `session`) that `match` accepts."""
        deadline = time.monotonic() + seconds
        while True:
            for index, (from_session, name, params) in enumerate(self._events):
                if name == method and from_session == session and match(params):
                    del self._events[index]
                    return params
            self._receive(deadline, f"the event {method}")

    def take_events(self, method, session=None):
        """Every event `method` (of `session`) received so far, oldest first."""
        taken = [params for (s, name, params) in self._events if name == method and s == session]
        self._events = [e for e in self._events if not (e[1] == method and e[0] == session)]
        return taken

    def _receive(self, deadline, what):
        left = deadline - time.monotonic()
        if left <= 0:
            raise BrowserError(f"no {what} in time")
        self._socket.settimeout(left)
        try:
            message = json.loads(self._socket.recv())
        except websocket.WebSocketTimeoutException:
            raise BrowserError(f"no {what} in time") from None
        if "id" in message:
            self._answers[message["id"]] = message
        else:
            self._events.append((message.get("sessionId"), message["method"],
                                 message.get("params", {})))

    def open_page(self, width=1024, height=768):
        """A new tab of `width` x `height` CSS pixels at one device pixel each."""
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget",
                            {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, target, session)
        page.call("Page.enable")
        page.call("Runtime.enable")
        page.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        return page


class Page:
    """One tab of the browser."""

    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session
        self._console = []  # (level, text) of the console lines taken so far

    def call(self, method, params=None, seconds=CALL_SECONDS):
        return self.browser.call(method, params, self.session, seconds)

    def load(self, path):
        """Opens a local file and waits until it has loaded."""
        self.browser.take_events("Page.loadEventFired", self.session)
        self.call("Page.navigate", {"url": "file://" + os.path.abspath(path)})
        self.browser.wait_event("Page.loadEventFired", self.session)

    def run_before_load(self, source):
        """Runs the script `source` in every document the tab loads from now on, before any
        script of the document's own."""
        self.call("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def evaluate(self, expression, seconds=CALL_SECONDS):
        """The value of a JavaScript expression (awaited when it is a promise)."""
        result = self.call("Runtime.evaluate", {
            "expression": expression, "returnByValue": True, "awaitPromise": True,
            "timeout": int(seconds * 1000)}, seconds + 5)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise BrowserError(f"{expression}: {text}")
        return result["result"].get("value")

    def wait_for(self, expression, seconds=CALL_SECONDS, what=None):
        """Waits until `expression` is true on the page, checking once an animation frame."""
        script = f"""new Promise((resolve, reject) => {{
            const until = performance.now() + {seconds * 1000};
            const check = () => {{
              if ({expression}) resolve(true);
              else if (performance.now() > until) resolve(false);
              else setTimeout(check, 20);
            }};
            check();
        }})"""
        if not self.evaluate(script, seconds + 5):
            raise BrowserError(f"the page did not show {what or expression} within {seconds} s")

    def press(self, code, key, virtual_key, text=""):
        """One press and release of a key, as the keyboard would send it."""
        for kind in ("keyDown", "keyUp"):
            params = {"type": kind, "code": code, "key": key,
                      "windowsVirtualKeyCode": virtual_key, "nativeVirtualKeyCode": virtual_key}
            if kind == "keyDown" and text:
                params["text"] = text
            self.call("Input.dispatchKeyEvent", params)

    def hold(self, code, key, virtual_key, text="", repeats=1):
        """A key held down long enough for `repeats` auto-repeats, then released."""
        for repeat in range(repeats + 1):
            params = {"type": "keyDown", "code": code, "key": key, "autoRepeat": repeat > 0,
                      "windowsVirtualKeyCode": virtual_key, "nativeVirtualKeyCode": virtual_key}
            if text:
                params["text"] = text
            self.call("Input.dispatchKeyEvent", params)
        self.call("Input.dispatchKeyEvent", {"type": "keyUp", "code": code, "key": key,
                                             "windowsVirtualKeyCode": virtual_key,
                                             "nativeVirtualKeyCode": virtual_key})

    def drop_files(self, paths, x=512, y=384):
        """Drags files from outside the browser onto the page and drops them at (x, y)."""
        data = {"items": [], "files": [os.path.abspath(p) for p in paths],
                "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.call("Input.dispatchDragEvent", {"type": kind, "x": x, "y": y, "data": data})

    def screenshot(self, path):
        """Saves what the page shows as a PNG file."""
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def console(self):
        """The page's console lines so far (oldest first), as (level, text)."""
        for params in self.browser.take_events("Runtime.consoleAPICalled", self.session):
            text = " ".join(str(arg.get("value", arg.get("description", "")))
                            for arg in params.get("args", []))
            self._console.append((params.get("type"), text))
        return list(self._console)
