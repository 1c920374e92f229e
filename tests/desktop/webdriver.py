"""A small WebDriver client (standard library only) for WebKitWebDriver driving the desktop app."""

import json
import os
import socket
import subprocess
import time
import urllib.error
import urllib.request


class WebDriverError(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Driver:
    """One WebKitWebDriver process; sessions start the app through it."""

    def __init__(self, env):
        self.port = free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        self.log = open(os.path.join(env["VELMORAN_DESKTOP_ARTIFACTS"], "webdriver.log"), "ab")
        self.process = subprocess.Popen(
            ["WebKitWebDriver", f"--port={self.port}"], env=env, stdout=self.log, stderr=self.log
        )
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            try:
                self.request("GET", "/status")
                return
            except (OSError, WebDriverError):
                time.sleep(0.1)
        raise WebDriverError("WebKitWebDriver did not start")

    def request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method)
        req.add_header("Content-Type", "application/json")
        try:
            with urllib.request.urlopen(req, timeout=timeout) as response:
                return json.loads(response.read() or b"{}").get("value")
        except urllib.error.HTTPError as error:
            payload = error.read().decode(errors="replace")
            raise WebDriverError(f"{method} {path}: {error.code} {payload}") from None

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()


class Session:
    def __init__(self, driver, binary, args=()):
        self.driver = driver
        caps = {
            "capabilities": {
                "alwaysMatch": {"webkitgtk:browserOptions": {"binary": binary, "args": ["--automation", *args]}}
            }
        }
        value = driver.request("POST", "/session", caps)
        self.id = value["sessionId"]

    def _path(self, suffix):
        return f"/session/{self.id}{suffix}"

    def execute(self, script, *args):
        return self.driver.request("POST", self._path("/execute/sync"), {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        return self.driver.request("POST", self._path("/execute/async"), {"script": script, "args": list(args)})

    def invoke(self, command, args=None):
        """Calls the IPC bridge from the page; gives {"ok": ..., "value"/"error": ...}."""
        return self.execute_async(
            """
            const [command, args, done] = arguments;
            window.__VELMORAN_IPC__.invoke(command, args).then(
              (value) => done({ ok: true, value }),
              (error) => done({ ok: false, error, type: typeof error }));
            """,
            command,
            args if args is not None else {},
        )

    def url(self):
        return self.driver.request("GET", self._path("/url"))

    def wait_for(self, script, *args, timeout=20):
        """Runs the script with the arguments until it gives a true value."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.execute(script, *args)
            if value:
                return value
            time.sleep(0.1)
        raise WebDriverError(f"timed out waiting for: {script.strip()}")

    def close_window(self):
        try:
            self.driver.request("DELETE", self._path("/window"), timeout=20)
        except (WebDriverError, OSError):
            pass

    def delete(self):
        try:
            self.driver.request("DELETE", self._path(""), timeout=20)
        except (WebDriverError, OSError):
            pass
