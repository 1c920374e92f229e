"""Shared helpers of the desktop end-to-end tests: the app under WebDriver, real key presses through
xdotool, and the typing view's read-outs. Each feature keeps its tests in a test_<feature>.py file beside
this one; e2e.py finds and runs them."""

import base64
import ctypes
import glob
import os
import re
import sqlite3
import subprocess
import time

from webdriver import Session

HERE = os.path.dirname(os.path.abspath(__file__))
WORK = os.environ["VELMORAN_DESKTOP_WORK"]
DIST = os.environ["VELMORAN_UI_DIST"]
ARTIFACTS = os.environ["VELMORAN_DESKTOP_ARTIFACTS"]
EXIT_FILE = os.path.join(WORK, "exit-code")
os.environ["VELMORAN_EXIT_FILE"] = EXIT_FILE  # read by app-wrapper.sh
# Under automation the app prints to this PDF file instead of opening the print dialog (see print_to_pdf).
PRINT_FILE = os.path.join(WORK, "printed.pdf")
os.environ["VELMORAN_PRINT_TO_FILE"] = PRINT_FILE
TITLE = "Velmoran Typing Tutor"
APP_ID = "com.velmoran.typingtutor"
APP_VERSION = os.environ["VELMORAN_APP_VERSION"]

TESTS = []


def test(fn=None, *, own_app=False):
    """Registers a test. A test gets the shared app session, or with own_app=True the WebDriver driver,
    after the shared session has been closed (for tests that start the app themselves)."""

    def register(f):
        f.own_app = own_app
        TESTS.append(f)
        return f

    return register(fn) if fn is not None else register


def check(condition, message):
    if not condition:
        raise AssertionError(message)


class App:
    """One run of the app inside a WebDriver session."""

    def __init__(self, driver):
        if os.path.exists(EXIT_FILE):
            os.remove(EXIT_FILE)
        self.session = Session(driver, os.path.join(HERE, "app-wrapper.sh"))
        self.session.wait_for("return document.readyState === 'complete' && !!window.__VELMORAN_IPC__")

    def close(self, end=None):
        """Closes the window as a user would, or ends the app with `end`; gives the app's exit code."""
        (end or self.session.close_window)()
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and not os.path.exists(EXIT_FILE):
            time.sleep(0.1)
        self.session.delete()
        if not os.path.exists(EXIT_FILE):
            return None
        with open(EXIT_FILE) as f:
            return int(f.read().strip() or "-1")


def bundle_files():
    return sorted(glob.glob(os.path.join(DIST, "assets", "*.js")))


def reload_page(s):
    """Reloads after the script has returned, so WebDriver never waits on a page that is unloading."""
    s.execute("window.__before_reload = true; setTimeout(() => location.reload(), 50);")
    deadline = time.monotonic() + 20
    while True:
        try:
            if s.execute("return !window.__before_reload && document.readyState === 'complete' && !!window.__VELMORAN_IPC__"):
                return
        except Exception:  # noqa: BLE001 - the frame may be gone for a moment during the reload
            pass
        check(time.monotonic() < deadline, "the page did not come back after the reload")
        time.sleep(0.1)


def navigate(s, label):
    """Opens a screen through its sidebar button."""
    s.wait_for(
        """const button = [...document.querySelectorAll('nav[aria-label="Main navigation"] button')]
          .find((b) => b.textContent.trim() === arguments[0]);
        if (!button) return false;
        button.click();
        return button.getAttribute('aria-current') === 'page';""",
        label,
    )


def screenshot(s, name):
    """Saves a screenshot of the window to the artifacts folder; gives its path."""
    time.sleep(0.3)  # let the last paint land
    png = s.driver.request("GET", f"/session/{s.id}/screenshot")
    path = os.path.join(ARTIFACTS, name)
    with open(path, "wb") as f:
        f.write(base64.b64decode(png))
    return path


def screenshots_at_sizes(s, name):
    """Screenshots of the window at 1200x800 and 960x640 (name-WxH.png); the window gets its size back."""
    path = f"/session/{s.id}/window/rect"
    before = s.driver.request("GET", path)
    try:
        for width, height in ((1200, 800), (960, 640)):
            s.driver.request("POST", path, {"width": width, "height": height})
            s.wait_for(f"return window.innerWidth <= {width} && window.innerHeight <= {height}", timeout=5)
            screenshot(s, f"{name}-{width}x{height}.png")
    finally:
        s.driver.request("POST", path, {"width": before["width"], "height": before["height"]})


def db_rows(s, sql, *params):
    """Reads the app's database beside the running app, read-only."""
    path = s.invoke("db_status")["value"]["dbPath"]
    con = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    try:
        return con.execute(sql, params).fetchall()
    finally:
        con.close()


def print_to_pdf(s, script, *args, timeout=60):
    """Runs a script that makes the page print, and gives the path of the PDF that came out."""
    if os.path.exists(PRINT_FILE):
        os.remove(PRINT_FILE)
    s.execute(script, *args)
    deadline = time.monotonic() + timeout
    while not os.path.exists(PRINT_FILE):
        check(time.monotonic() < deadline, "printing wrote no PDF")
        time.sleep(0.2)
    return PRINT_FILE


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout.strip()


def request_close(window):
    """Asks a window to close as a window manager does (WM_DELETE_WINDOW), so that the app goes through its
    own closing. xdotool's windowclose destroys the window instead, and the toolkit then ends on an X error."""

    class ClientMessage(ctypes.Structure):
        _fields_ = [
            ("type", ctypes.c_int),
            ("serial", ctypes.c_ulong),
            ("send_event", ctypes.c_int),
            ("display", ctypes.c_void_p),
            ("window", ctypes.c_ulong),
            ("message_type", ctypes.c_ulong),
            ("format", ctypes.c_int),
            ("data", ctypes.c_long * 5),
        ]

    class Event(ctypes.Union):
        _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    check(display, "no X display to send the close request to")
    try:
        event = Event()
        event.client.type = 33  # ClientMessage
        event.client.window = int(window)
        event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        check(x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event)) != 0, "the close request was not sent")
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


def process_state(pid):
    """What a process that shows no window is doing, for the failure's message: its state, threads, the
    processors it may run on and the machine's load."""
    try:
        with open(f"/proc/{pid}/status") as f:
            fields = dict(line.rstrip("\n").split(":\t", 1) for line in f if ":\t" in line)
        with open(f"/proc/{pid}/wchan") as f:
            wchan = f.read().strip()
        with open("/proc/loadavg") as f:
            load = f.read().split()[:3]
    except OSError as error:
        return f"gone ({error.strerror})"
    keys = ("State", "Threads", "Cpus_allowed_list", "voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")
    return ", ".join(f"{k} {fields.get(k, '?').strip()}" for k in keys) + f", waiting in {wchan or '-'}, load {' '.join(load)}"


def app_window(pid=None, timeout=30):
    """The app's visible window. xdotool's own --sync wait is not used: Xlib ends it with status 1 when a
    window it is looking at goes away meanwhile (a previous app closing), so each search is retried instead."""
    # --all: xdotool matches any one condition by default, so another app's window would answer for this pid.
    args = ["search", "--all", "--onlyvisible", *(["--pid", str(pid)] if pid else []), "--name", TITLE]
    deadline = time.monotonic() + timeout
    while True:
        found = subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        if time.monotonic() > deadline:
            raise AssertionError(f"no visible window {TITLE!r}" + (f" of process {pid}: {process_state(pid)}" if pid else ""))
        time.sleep(0.2)


def processes_running(executable):
    """Ids of the processes whose executable is `executable`."""
    found = []
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                if os.readlink(f"/proc/{pid}/exe") == executable:
                    found.append(int(pid))
            except OSError:
                pass
    return found


def focus_app_window():
    xdotool("windowfocus", "--sync", app_window())


def count_handled_keys(s):
    """Counts every key press the page handles from now on (window.__handled), for press and type_text.
    Modifiers are left out: a capital's Shift would otherwise stand for a key still on its way."""
    s.execute(
        """window.__handled = 0;
        if (!window.__countingKeys) {
          window.__countingKeys = true;
          const modifiers = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock'];
          window.addEventListener('keydown', (e) => { if (!modifiers.includes(e.key)) window.__handled += 1; });
        }"""
    )


def press(s, *keys):
    """Presses keys one by one with xdotool, each after the view handled the one before."""
    for key in keys:
        before = s.execute("return window.__handled")
        xdotool("key", "--clearmodifiers", key)
        s.wait_for(f"return window.__handled > {before}", timeout=20)


def type_text(s, text):
    before = s.execute("return window.__handled")
    xdotool("type", "--delay", "15", "--clearmodifiers", text)
    # The keys are queued by the X server; a busy machine only delays them, so allow time per key.
    s.wait_for(f"return window.__handled >= {before + len(text)}", timeout=20 + len(text) * 0.5)


# X key names of the key codes the on-screen keyboard marks.
X_KEY_NAMES = {
    "Space": "space", "Minus": "minus", "Equal": "equal", "BracketLeft": "bracketleft",
    "BracketRight": "bracketright", "Backslash": "backslash", "Semicolon": "semicolon", "Quote": "apostrophe",
    "Comma": "comma", "Period": "period", "Slash": "slash", "Backquote": "grave", "Backspace": "BackSpace",
}  # fmt: skip


def x_key_name(code):
    if code.startswith("Key"):
        return code[3:].lower()
    if code.startswith("Digit"):
        return code[5:]
    return X_KEY_NAMES[code]


def strip_figures(s):
    text = s.execute("return document.querySelector('[data-testid=\"status-strip\"]').innerText")
    figures = {}
    for label in ("Characters", "Errors", "Backspaces"):
        m = re.search(label + r": (\d+)", text)
        figures[label] = int(m.group(1)) if m else None
    return figures, text


def hinted_key(s):
    """The key the on-screen keyboard marks next, as an X key name with Shift when a Shift key is marked.
    The keyboard follows a key one frame after the text: the marks are read a few frames later."""
    code, shift = s.execute_async(
        """const done = arguments[arguments.length - 1];
        const read = () => {
          const expected = document.querySelector('[data-style="expected"]');
          done([expected ? expected.getAttribute('data-code') : null, !!document.querySelector('[data-style="shift"]')]);
        };
        requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(read)));"""
    )
    if code is None:
        return None
    return ("shift+" if shift else "") + x_key_name(code)


COMPLETION = re.compile(
    r"Net Speed: ([\d.]+) WPM \(([\d.]+) CPM\) • Accuracy: ([\d.]+)% \(Keystroke: ([\d.]+)%\) • Corrected Errors: (\d+)"
)


def completion_figures(s):
    s.wait_for("return document.body.innerText.includes('Session Complete')", timeout=10)
    line = s.execute("return document.querySelector('[data-testid=\"completion-line\"]').innerText")
    m = COMPLETION.search(line)
    check(m is not None, f"completion line {line!r}")
    net_wpm, net_cpm, accuracy, keystroke, corrected = m.groups()
    check(float(net_wpm) > 0 and abs(float(net_cpm) - float(net_wpm) * 5) < 0.05, f"speeds in {line!r}")
    card = s.execute("return document.querySelector('[data-metric=\"Net Speed\"]').innerText")
    check(f"{round(float(net_wpm))} WPM" in card, f"net speed card {card!r} for {net_wpm}")
    return float(accuracy), float(keystroke), int(corrected)


def wrong_segments(s):
    return s.execute(
        "return document.querySelectorAll('[aria-label=\"Typing practice input area\"] .bg-red-100').length"
    )


def run_fixture(key):
    """Starts the fixture app without WebDriver, presses `key` until it ends; gives its exit code."""
    log = open(os.path.join(os.environ["VELMORAN_DESKTOP_ARTIFACTS"], "fixture.log"), "ab")
    proc = subprocess.Popen([os.environ["VELMORAN_FIXTURE_APP"]], stdout=log, stderr=log)
    try:
        window = app_window(proc.pid)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            # The page may still be loading: press again until it answers by ending the app.
            subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", key], capture_output=True)
            try:
                return proc.wait(0.5)
            except subprocess.TimeoutExpired:
                pass
        return None
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        log.close()
