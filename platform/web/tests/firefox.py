"""A headless Firefox driven through WebDriver BiDi, over one WebSocket, with the part of
browser.py's interface that the page's fixture uses.

Firefox() starts Firefox with a new, empty profile and a remote port that it picks itself;
open_page() gives a FirefoxPage (its one tab) to load, read, type into and photograph.
Everything waits with a deadline and raises BrowserError when one runs out.
"""

import base64
import json
import os
import tempfile
import time

import websocket

from browser import CALL_SECONDS, BrowserError, BrowserProcess, Page

# Preferences of the new profile: nothing of Firefox's own that reaches for the network or
# asks the person anything on a first start.
PREFERENCES = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.auto": False,
    "extensions.update.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "network.captive-portal-service.enabled": False,
    "services.settings.server": "data:,",
}

# WebDriver's names of the keys that are not characters.
KEY_VALUES = {"Escape": "\ue00c", "Enter": "\ue007", "Tab": "\ue004"}


class Firefox(BrowserProcess):
    """One Firefox process and its BiDi session; use it with `with`."""

    def __init__(self, firefox="firefox-esr"):
        profile = tempfile.mkdtemp(prefix="ffx-firefox-")
        with open(os.path.join(profile, "user.js"), "w") as prefs:
            for name, value in PREFERENCES.items():
                prefs.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        super().__init__([firefox, "--headless", "--no-remote", "--remote-debugging-port=0",
                          "--profile", profile, "about:blank"],
                         profile, r"WebDriver BiDi listening on (ws://\S+)", "Firefox")
        self._socket = websocket.create_connection(self._address + "/session",
                                                   timeout=CALL_SECONDS, suppress_origin=True)
        self._next_id = 0
        self._events = []  # (method, params) not yet collected
        self.call("session.new", {"capabilities": {}})

    def close(self):
        if getattr(self, "_socket", None) is not None:
            try:
                self.call("browser.close", seconds=10)
            except Exception:
                pass
            try:
                self._socket.close()
            except Exception:
                pass
            self._socket = None
        # Told to close over the session: waited for rather than terminated.
        self._end_process(terminate=False)

    def call(self, method, params=None, seconds=CALL_SECONDS):
        """Sends one command and returns its result; raises BrowserError on an error."""
        self._next_id += 1
        call_id = self._next_id
        self._socket.send(json.dumps({"id": call_id, "method": method, "params": params or {}}))
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise BrowserError(f"no answer to {method} in time")
            self._socket.settimeout(left)
            try:
                message = json.loads(self._socket.recv())
            except websocket.WebSocketTimeoutException:
                raise BrowserError(f"no answer to {method} in time") from None
            if message.get("id") == call_id:
                if message.get("type") == "error":
                    raise BrowserError(f"{method}: {message.get('error')}: "
                                       f"{message.get('message')}")
                return message.get("result", {})
            if message.get("type") == "event":
                self._events.append((message["method"], message.get("params", {})))

    def open_page(self, width=1024, height=768):
        """The browser's tab at `width` x `height` CSS pixels, one device pixel each."""
        context = self.call("browsingContext.getTree")["contexts"][0]["context"]
        self.call("browsingContext.setViewport", {
            "context": context, "viewport": {"width": width, "height": height},
            "devicePixelRatio": 1})
        return FirefoxPage(self, context)


class FirefoxPage(Page):
    """The tab of a Firefox, as browser.Page offers it to the fixture."""

    def __init__(self, firefox, context):
        super().__init__(firefox, context, None)
        self.context = context

    def call(self, method, params=None, seconds=CALL_SECONDS):
        return self.browser.call(method, params, seconds)

    def load(self, path):
        self.call("browsingContext.navigate", {
            "context": self.context, "url": "file://" + os.path.abspath(path), "wait": "complete"})

    def run_before_load(self, source):
        self.call("script.addPreloadScript", {"functionDeclaration": f"() => {{ {source} }}",
                                              "contexts": [self.context]})

    def evaluate(self, expression, seconds=CALL_SECONDS):
        # The value goes over as JSON, which holds what the tests read.
        result = self.call("script.evaluate", {
            "expression": f"(async () => JSON.stringify(await ({expression})))()",
            "target": {"context": self.context}, "awaitPromise": True}, seconds + 5)
        if result.get("type") == "exception":
            details = result.get("exceptionDetails", {})
            raise BrowserError(f"{expression}: {details.get('text')}")
        value = result["result"]
        return json.loads(value["value"]) if value.get("type") == "string" else None

    def keys(self, actions):
        self.call("input.performActions", {"context": self.context, "actions": [
            {"type": "key", "id": "keyboard", "actions": actions}]})

    def press(self, code, key, virtual_key, text=""):
        value = KEY_VALUES.get(key, key)
        self.keys([{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}])

    def pointer(self, kind, x, y):
        """A press and release of a pointer of `kind` ("mouse", "touch", "pen") at (x, y)."""
        self.call("input.performActions", {"context": self.context, "actions": [{
            "type": "pointer", "id": kind, "parameters": {"pointerType": kind},
            "actions": [{"type": "pointerMove", "x": int(x), "y": int(y)},
                        {"type": "pointerDown", "button": 0},
                        {"type": "pointerUp", "button": 0}]}]})

    def screenshot(self, path):
        data = self.call("browsingContext.captureScreenshot", {"context": self.context})["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))
