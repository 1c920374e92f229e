"""Desktop end-to-end tests: the real app under Xvfb, driven by WebKitWebDriver and xdotool."""

import base64
import glob
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import Driver, Session  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
WORK = os.environ["VELMORAN_DESKTOP_WORK"]
DIST = os.environ["VELMORAN_UI_DIST"]
EXIT_FILE = os.path.join(WORK, "exit-code")
os.environ["VELMORAN_EXIT_FILE"] = EXIT_FILE  # read by app-wrapper.sh
TITLE = "Velmoran Typing Tutor"
APP_ID = "com.velmoran.typingtutor"

TESTS = []


def test(fn):
    TESTS.append(fn)
    return fn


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

    def close(self):
        """Closes the window as a user would and gives the app's exit code."""
        self.session.close_window()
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


@test
def page_loads_from_embedded_assets(app):
    s = app.session
    check(s.url().startswith("velmoran://localhost/"), f"unexpected address {s.url()}")
    state = s.execute("return [document.title, document.getElementById('root').childElementCount]")
    check(state[0] == TITLE, f"title {state[0]!r}")
    check(state[1] > 0, "the interface did not mount into #root")
    for path in sorted(glob.glob(os.path.join(DIST, "**", "*"), recursive=True)):
        if not os.path.isfile(path):
            continue
        rel = "/" + os.path.relpath(path, DIST)
        got = s.execute_async(
            """const [path, done] = arguments;
            fetch(path).then((r) => r.arrayBuffer()).then((b) => {
              const bytes = new Uint8Array(b); let bin = "";
              for (let i = 0; i < bytes.length; i += 8192) bin += String.fromCharCode(...bytes.subarray(i, i + 8192));
              done(btoa(bin)); }, (e) => done("error: " + e));""",
            rel,
        )
        with open(path, "rb") as f:
            check(base64.b64decode(got) == f.read(), f"{rel} differs from the interface build")
    # A path that names no file gets the page.
    text = s.execute_async("const done = arguments[0]; fetch('/lessons').then((r) => r.text()).then(done);")
    with open(os.path.join(DIST, "index.html"), encoding="utf-8") as f:
        check(text == f.read(), "/lessons did not answer with the page")


@test
def command_round_trip(app):
    s = app.session
    reply = s.invoke("app_health_check")
    check(reply["ok"], f"app_health_check failed: {reply}")
    value = reply["value"]
    check(value["version"] == "0.1.66" and value["status"] == "ok", f"health {value}")
    expected_dir = os.path.join(os.environ["XDG_DATA_HOME"], APP_ID)
    check(value["dataDir"] == expected_dir, f"dataDir {value['dataDir']} != {expected_dir}")
    # Errors come back as data, never as script, and every call settles.
    name = 'x"); window.__pwned = 1; ("</script>'
    reply = s.invoke(name)
    check(reply == {"ok": False, "error": f"Command {name} not found", "type": "string"}, f"unknown command {reply}")
    check(s.execute("return window.__pwned === undefined"), "a reply ran as script")
    raw = s.execute_async(
        """const done = arguments[0];
        window.webkit.messageHandlers.velmoranIpc.postMessage("not json").then(done, (e) => done("rejected " + e));"""
    )
    check(raw.startswith('{"ok":false,"error":"Invalid IPC message'), f"malformed message reply {raw!r}")
    # Replies keep the order the commands were sent in.
    order = s.execute_async(
        """const done = arguments[0]; const seen = [];
        const calls = [0, 1, 2, 3, 4].map((i) => window.__VELMORAN_IPC__.invoke("app_health_check").then(() => seen.push(i)));
        Promise.all(calls).then(() => done(seen));"""
    )
    check(order == [0, 1, 2, 3, 4], f"replies out of order {order}")


@test
def dashboard_shows_the_active_profile_from_the_core(app):
    s = app.session
    reply = s.invoke(
        "create_student_profile",
        {"input": {"displayName": "Asha Verma", "preferredLanguage": "hi", "targetWpm": 30}},
    )
    check(reply["ok"] and reply["value"]["isActive"], f"create_student_profile {reply}")
    # Reload after the script has returned, so WebDriver never waits on a page that is unloading.
    s.execute("window.__before_reload = true; setTimeout(() => location.reload(), 50);")
    deadline = time.monotonic() + 20
    while True:
        try:
            if s.execute("return !window.__before_reload && document.readyState === 'complete' && !!window.__VELMORAN_IPC__"):
                break
        except Exception:  # noqa: BLE001 - the frame may be gone for a moment during the reload
            pass
        check(time.monotonic() < deadline, "the page did not come back after the reload")
        time.sleep(0.1)
    # The switcher's chosen profile and the summary's lesson total (64 built-in lessons) both come from the core.
    s.wait_for(
        """return [...document.querySelectorAll('select')].some((el) => el.selectedOptions[0]?.textContent === 'Asha Verma')
           && document.body.innerText.includes('Good ') && document.body.innerText.includes('/ 64')""",
        timeout=20,
    )
    time.sleep(0.5)  # let the last paint land before the screenshot
    png = s.driver.request("GET", f"/session/{s.id}/screenshot")
    with open(os.path.join(os.environ["VELMORAN_DESKTOP_ARTIFACTS"], "dashboard.png"), "wb") as f:
        f.write(base64.b64decode(png))
    # Switching back through the core shows the guest again after a reload.
    profiles = s.invoke("list_student_profiles")["value"]
    guest = next(p for p in profiles if p["displayName"] == "Guest Student")
    check(s.invoke("set_active_student_profile", {"profileId": guest["id"]})["ok"], "switch back failed")


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout.strip()


@test
def key_press_reaches_page(app):
    s = app.session
    s.execute(
        """window.__keys = [];
        window.addEventListener('keydown', (e) => window.__keys.push([e.code, e.key, e.shiftKey]));"""
    )
    window = xdotool("search", "--sync", "--onlyvisible", "--name", TITLE).splitlines()[0]
    xdotool("windowfocus", "--sync", window)
    cases = [("a", ["KeyA", "a", False]), ("semicolon", ["Semicolon", ";", False]), ("shift+2", ["Digit2", "@", True])]
    for keys, expected in cases:
        s.execute("window.__keys = []")
        xdotool("key", "--clearmodifiers", keys)
        got = s.wait_for("return window.__keys.filter((k) => k[0] !== 'ShiftLeft').slice(-1)[0]", timeout=5)
        check(got == expected, f"{keys}: {got} != {expected}")


# X key names of the key codes the on-screen keyboard marks.
X_KEY_NAMES = {
    "Space": "space", "Minus": "minus", "Equal": "equal", "BracketLeft": "bracketleft",
    "BracketRight": "bracketright", "Backslash": "backslash", "Semicolon": "semicolon", "Quote": "apostrophe",
    "Comma": "comma", "Period": "period", "Slash": "slash", "Backquote": "grave",
}  # fmt: skip


def x_key_name(code):
    if code.startswith("Key"):
        return code[3:].lower()
    if code.startswith("Digit"):
        return code[5:]
    return X_KEY_NAMES[code]


def open_quick_practice(s, layout_id):
    """Opens the practice screen from the header (which has no button for it while it is open) and starts
    a run on the given layout, which must differ from the layout of a run already on screen; gives the target."""
    s.wait_for(
        """if (document.querySelector('[aria-label="Keyboard layout"]')) return true;
        const button = [...document.querySelectorAll('header button')].find((b) => b.textContent.trim() === 'Quick Practice');
        button?.click(); return !!button;"""
    )
    s.wait_for("return !!document.querySelector('[aria-label=\"Keyboard layout\"]')")
    s.execute(
        """const select = document.querySelector('[aria-label="Keyboard layout"]');
        if (select.value !== arguments[0]) {
          Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, arguments[0]);
          select.dispatchEvent(new Event('change', { bubbles: true }));
        }""",
        layout_id,
    )
    s.wait_for(
        f"""const select = document.querySelector('[aria-label="Keyboard layout"]');
        const strip = document.querySelector('[data-testid="status-strip"]');
        return select.value === {json.dumps(layout_id)} && strip && /Characters: 0 \\//.test(strip.textContent);"""
    )
    # Keys go to the box, as after a click into it; every key press is counted once the view handled it.
    return s.execute(
        """const box = document.querySelector('[aria-label="Typing practice input area"]');
        box.focus();
        window.__handled = 0;
        if (!window.__countingKeys) {
          window.__countingKeys = true;
          window.addEventListener('keydown', () => { window.__handled += 1; });
        }
        return box.innerText.normalize('NFC');"""
    )


def focus_app_window():
    window = xdotool("search", "--sync", "--onlyvisible", "--name", TITLE).splitlines()[0]
    xdotool("windowfocus", "--sync", window)


def press(s, *keys):
    """Presses keys one by one with xdotool, each after the view handled the one before."""
    for key in keys:
        before = s.execute("return window.__handled")
        xdotool("key", "--clearmodifiers", key)
        s.wait_for(f"return window.__handled > {before}", timeout=5)


def type_text(s, text):
    before = s.execute("return window.__handled")
    xdotool("type", "--delay", "15", "--clearmodifiers", text)
    s.wait_for(f"return window.__handled >= {before + len(text)}", timeout=10)


def strip_figures(s):
    text = s.execute("return document.querySelector('[data-testid=\"status-strip\"]').innerText")
    figures = {}
    for label in ("Characters", "Errors", "Backspaces"):
        m = re.search(label + r": (\d+)", text)
        figures[label] = int(m.group(1)) if m else None
    return figures, text


def hinted_key(s):
    """The key the on-screen keyboard marks next, as an X key name with Shift when a Shift key is marked."""
    code, shift = s.execute(
        """const expected = document.querySelector('[data-style="expected"]');
        return [expected ? expected.getAttribute('data-code') : null, !!document.querySelector('[data-style="shift"]')];"""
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


@test
def english_run_typed_with_real_keys(app):
    s = app.session
    target = open_quick_practice(s, "en_qwerty")
    check(target == "the quick brown fox jumps over the lazy dog", f"target {target!r}")
    check(hinted_key(s) == "t", f"first hint {hinted_key(s)}")
    focus_app_window()
    type_text(s, "the quicj")
    figures, text = strip_figures(s)
    check([figures["Characters"], figures["Errors"], figures["Backspaces"]] == [9, 1, 0], f"strip {text!r}")
    check("Words: 2 / 9" in text, f"words in {text!r}")
    check(wrong_segments(s) == 1, "the wrong letter is not marked")
    press(s, "BackSpace")
    type_text(s, "k brown fox jumps over the lazy dog")
    accuracy, keystroke, corrected = completion_figures(s)
    figures, text = strip_figures(s)
    check([figures["Characters"], figures["Errors"], figures["Backspaces"]] == [43, 0, 1], f"strip {text!r}")
    # 44 keys of which one was wrong and taken back.
    check((accuracy, keystroke, corrected) == (100.0, 97.73, 1), f"figures {(accuracy, keystroke, corrected)}")
    shown = s.execute("return document.querySelector('[aria-label=\"Typing practice input area\"]').innerText")
    check(shown == target and wrong_segments(s) == 0, f"the box shows {shown!r}")
    # Keys after the end change nothing.
    type_text(s, "xyz")
    check(strip_figures(s)[0]["Characters"] == 43, "keys after the end were counted")


@test
def remington_run_typed_by_the_on_screen_hints(app):
    s = app.session
    target = open_quick_practice(s, "hi_remington_gail")
    units = len(target)
    check(units > 20 and f"/ {units}" in strip_figures(s)[1], f"target {target!r}, strip {strip_figures(s)[1]!r}")
    focus_app_window()
    press(s, "q")
    check(strip_figures(s)[0]["Errors"] == 1, "the wrong key did not count")
    press(s, "BackSpace")
    pressed = []
    try:
        for _ in range(200):
            if s.execute("return document.body.innerText.includes('Session Complete')"):
                break
            key = hinted_key(s)
            check(key is not None, f"no hint after {' '.join(pressed)}")
            pressed.append(key)
            press(s, key)
        accuracy, keystroke, corrected = completion_figures(s)
        figures, text = strip_figures(s)
        check([figures["Characters"], figures["Errors"], figures["Backspaces"]] == [units, 0, 1], f"strip {text!r}")
        check((accuracy, corrected) == (100.0, 1) and 90 < keystroke < 100, f"figures {(accuracy, keystroke, corrected)}")
        shown = s.execute(
            "return document.querySelector('[aria-label=\"Typing practice input area\"]').innerText.normalize('NFC')"
        )
        check(shown == target and wrong_segments(s) == 0, f"the box shows {shown!r}")
        check(units / 2 < len(pressed) < 2 * units, f"{len(pressed)} keys for {units} units")
    finally:
        open_quick_practice(s, "en_qwerty")


@test
def framework_commands_and_refusals(app):
    s = app.session
    for command in ("plugin:window|close", "plugin:window|set_title", "plugin:log|log"):
        reply = s.invoke(command, {"value": "x"})
        check(not reply["ok"] and reply["type"] == "string", f"{command} was not refused: {reply}")
        check(reply["error"] == f'{command} not allowed on window "main"', f"{command}: {reply['error']!r}")
    reply = s.invoke("plugin:updater|check")
    check(not reply["ok"] and "not available" in reply["error"], f"updater {reply}")
    reply = s.invoke("plugin:window|set_fullscreen", {"value": True})
    check(reply == {"ok": True, "value": None}, f"set_fullscreen {reply}")
    reply = s.invoke("plugin:window|set_fullscreen", {"value": False})
    check(reply["ok"], f"set_fullscreen off {reply}")
    reply = s.invoke("plugin:window|set_fullscreen", {})
    check(not reply["ok"] and "`value`" in reply["error"], f"set_fullscreen without value {reply}")


@test
def navigation_stays_on_the_app(app):
    s = app.session
    s.execute("window.__marker = 1; location.href = 'https://example.com/'; window.open('https://example.com/');")
    time.sleep(1)
    check(s.url().startswith("velmoran://localhost/"), f"navigated to {s.url()}")
    check(s.execute("return window.__marker === 1"), "the page was replaced")
    handles = s.driver.request("GET", f"/session/{s.id}/window/handles")
    check(len(handles) == 1, f"a new window opened: {handles}")


@test
def policy_header_present(app):
    s = app.session
    hashes = []
    for path in bundle_files():
        with open(path, "rb") as f:
            hashes.append("'sha256-" + base64.b64encode(hashlib.sha256(f.read()).digest()).decode() + "'")
    expected = (
        "default-src 'self'; img-src 'self' asset: https://asset.localhost data:; "
        "style-src 'self' 'unsafe-inline'; script-src 'self' " + " ".join(hashes)
    )
    headers = s.execute_async(
        """const done = arguments[0];
        Promise.all(['/', '/index.html', '/assets/missing.js', document.querySelector('script[src]').getAttribute('src')]
          .map((p) => fetch(p).then((r) => [r.headers.get('content-security-policy'), r.headers.get('content-type')])))
          .then(done, (e) => done(String(e)));"""
    )
    for policy, kind in headers[:3]:
        check(policy == expected, f"policy {policy!r} != {expected!r}")
        check(kind.startswith("text/html"), f"content type {kind}")
    check(headers[3][0] is None and headers[3][1].startswith("text/javascript"), f"script answer {headers[3]}")
    blocked = s.execute_async(
        """const done = arguments[0];
        const el = document.createElement('script'); el.textContent = 'window.__inline = 1';
        document.body.appendChild(el); setTimeout(() => done(window.__inline === undefined), 200);"""
    )
    check(blocked, "an inline script ran despite the policy")


def run_fixture(key):
    """Starts the fixture app without WebDriver, presses `key` until it ends; gives its exit code."""
    log = open(os.path.join(os.environ["VELMORAN_DESKTOP_ARTIFACTS"], "fixture.log"), "ab")
    proc = subprocess.Popen([os.environ["VELMORAN_FIXTURE_APP"]], stdout=log, stderr=log)
    try:
        window = xdotool("search", "--sync", "--onlyvisible", "--pid", str(proc.pid), "--name", TITLE).splitlines()[0]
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


@test
def local_storage_survives_restart(_driver):
    # WebDriver sessions get throw-away storage, so this runs the real storage path on its own.
    code = run_fixture("s")
    check(code == 0, f"storing and closing the window ended the app with {code}")
    code = run_fixture("r")
    check(code == 3, f"after a restart the stored value was {'missing' if code == 4 else f'not checked ({code})'}")


@test
def startup_failures_stop_with_101(_driver):
    # The window may already be up; the setup hook's failure still ends the process at once.
    blocked = os.path.join(WORK, "blocked-data")
    os.makedirs(blocked, exist_ok=True)
    with open(os.path.join(blocked, APP_ID), "w") as f:
        f.write("a file where the data folder belongs")
    env_unresolvable = {k: v for k, v in os.environ.items() if k != "HOME"}
    env_unresolvable["XDG_DATA_HOME"] = "relative/folder"
    cases = [
        (dict(os.environ, XDG_DATA_HOME=blocked), "Failed to create data directory: "),
        (env_unresolvable, "Failed to resolve the local data folder: "),
    ]
    for env, cause in cases:
        run = subprocess.run([os.environ["VELMORAN_APP"]], env=env, capture_output=True, text=True, timeout=60)
        check(run.returncode == 101, f"exit code {run.returncode} for {cause!r}")
        line = "error while setting up the application: the setup hook failed: " + cause
        check(line in run.stderr, f"stderr lacks {line!r}: {run.stderr[-500:]!r}")


def main():
    driver = Driver(dict(os.environ))
    results = []
    shared = None

    def record(name, fn):
        try:
            fn()
            results.append(True)
            print(f"ok   {name}", flush=True)
        except Exception as error:  # noqa: BLE001 - every failure is reported, the run goes on
            results.append(False)
            print(f"FAIL {name}: {error}", flush=True)
            if not isinstance(error, AssertionError):
                traceback.print_exc()

    def close_shared():
        code = shared.close()
        check(code == 0, f"closing the window ended the app with {code}")

    only = os.environ.get("VELMORAN_DESKTOP_ONLY")
    try:
        for fn in TESTS:
            if only and only not in fn.__name__:
                continue
            if fn in (local_storage_survives_restart, startup_failures_stop_with_101):
                if shared is not None:
                    record("window_close_exits_zero", close_shared)
                    shared = None
                record(fn.__name__, lambda: fn(driver))
                continue
            if shared is None:
                shared = App(driver)
            record(fn.__name__, lambda: fn(shared))
        if shared is not None:
            record("window_close_exits_zero", close_shared)
    finally:
        driver.close()
    passed, failed = results.count(True), results.count(False)
    print(f"{passed} passed, {failed} failed")
    if failed == 0:
        shutil.rmtree(WORK, ignore_errors=True)
    else:
        print(f"artifacts kept in {WORK}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
