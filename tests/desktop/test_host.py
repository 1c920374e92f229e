"""The desktop host: embedded assets, the command bridge, framework commands, navigation policy,
web storage across restarts and start-up failures."""

import base64
import contextlib
import glob
import hashlib
import os
import resource
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

from harness import (
    APP_ID,
    App,
    APP_VERSION,
    DIST,
    TITLE,
    WORK,
    app_window,
    bundle_files,
    check,
    request_close,
    run_fixture,
    test,
    xdotool,
)
from webdriver import Driver

# The app's processes as the benchmarks read them from /proc.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
from app_processes import descendants  # noqa: E402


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
def flag_stands_still_where_the_view_paints_without_compositing(app):
    # Xvfb's OpenGL runs on the processor, so the host paints without compositing and says so; a waving
    # flag would then repaint the whole view for every frame.
    s = app.session
    state = s.execute(
        """const flag = document.querySelector('.vlr-flag-svg');
        return [document.documentElement.dataset.compositing, flag && getComputedStyle(flag).animationName];"""
    )
    check(state == ["off", "none"], f"compositing and flag animation: {state}")


@test
def command_round_trip(app):
    s = app.session
    reply = s.invoke("app_health_check")
    check(reply["ok"], f"app_health_check failed: {reply}")
    value = reply["value"]
    check(value["version"] == APP_VERSION and value["status"] == "ok", f"health {value}")
    expected_dir = os.path.join(os.environ["XDG_DATA_HOME"], APP_ID)
    check(value["dataDir"] == expected_dir, f"dataDir {value['dataDir']} != {expected_dir}")
    # Errors come back as data, never as script, and every call settles.
    name = 'x"); window.__pwned = 1; ("</script>'
    reply = s.invoke(name)
    check(reply == {"ok": False, "error": f"Command {name} not found", "type": "string"}, f"unknown command {reply}")
    check(s.execute("return window.__pwned === undefined"), "a reply ran as script")
    raw = s.execute_async(
        """const done = arguments[0];
        window.webkit.messageHandlers.velmoranIpc.postMessage("not json").then((v) => done("resolved " + v), (e) => done(e.message));"""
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
def key_press_reaches_page(app):
    s = app.session
    s.execute(
        """window.__keys = [];
        window.addEventListener('keydown', (e) => window.__keys.push([e.code, e.key, e.shiftKey]));"""
    )
    xdotool("windowfocus", "--sync", app_window())
    cases = [("a", ["KeyA", "a", False]), ("semicolon", ["Semicolon", ";", False]), ("shift+2", ["Digit2", "@", True])]
    for keys, expected in cases:
        s.execute("window.__keys = []")
        xdotool("key", "--clearmodifiers", keys)
        got = s.wait_for("return window.__keys.filter((k) => k[0] !== 'ShiftLeft').slice(-1)[0]", timeout=5)
        check(got == expected, f"{keys}: {got} != {expected}")


@test
def toolkit_keys_and_the_context_menu_leave_the_page_alone(app):
    # Keys the page leaves alone reach the toolkit's own bindings, and the view's menu offers Reload.
    s = app.session
    s.execute(
        """window.__marker = 1; window.__keys = []; window.__codes = [];
        window.addEventListener('keydown', (e) => { window.__keys.push(e.key); window.__codes.push(e.code); });"""
    )
    window = app_window()
    xdotool("windowfocus", "--sync", window)
    for keys in ("F7", "Menu", "shift+F10", "ctrl+period", "ctrl+semicolon", "ctrl+shift+i"):
        s.execute("window.__keys = []")
        xdotool("key", "--clearmodifiers", keys)
        time.sleep(0.3)
        xdotool("key", "--clearmodifiers", "a")
        got = s.wait_for("return window.__keys.includes('a') && window.__keys", timeout=5)
        check(got, f"after {keys} the next key did not reach the page")
    # Control with Alt is AltGr to the Hindi layouts: the same keys with Alt are theirs.
    for keys, code in (("ctrl+alt+period", "Period"), ("ctrl+alt+semicolon", "Semicolon"), ("ctrl+alt+shift+i", "KeyI")):
        s.execute("window.__codes = []")
        xdotool("key", "--clearmodifiers", keys)
        check(s.wait_for(f"return window.__codes.includes('{code}')", timeout=5), f"{keys} did not reach the page")
    # A Hindi layout with a Latin one beside it: Control with the key of ; gives च, which the toolkit's
    # bindings still match through the Latin layout.
    subprocess.run(["setxkbmap", "-layout", "in,us"], check=True)
    try:
        s.execute("window.__codes = []")
        xdotool("keydown", "ctrl")
        xdotool("key", "47")
        xdotool("keyup", "ctrl")
        time.sleep(0.3)
        xdotool("key", "38")
        got = s.wait_for("return window.__codes.includes('KeyA') && window.__codes", timeout=5)
        check(got, "after Control with the key of ; under a Hindi layout the next key did not reach the page")
    finally:
        subprocess.run(["setxkbmap", "-layout", "us"], check=True)
    # Right-click on blank space, then the menu's first item, if a menu opened.
    xdotool("mousemove", "--window", window, "600", "30", "click", "3")
    time.sleep(0.5)
    xdotool("key", "Down", "Return")
    time.sleep(1)
    check(s.execute("return window.__marker === 1"), "the page was reloaded from its menu")
    s.execute("window.__keys = []")
    xdotool("key", "--clearmodifiers", "a")
    check(s.wait_for("return window.__keys.includes('a')", timeout=5), "keys no longer reach the page after the menu")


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
def a_dropped_address_does_not_replace_the_page(app):
    s = app.session
    source = os.path.join(os.path.dirname(os.environ["VELMORAN_FIXTURE_APP"]), "velmoran-drag-source")
    page = s.url()
    # The page sees the drag pass over it, so a drop that never reached the window cannot pass for a refused one.
    s.execute("window.__marker = 1; addEventListener('dragover', () => (window.__dragged = true), true)")
    target = app_window()
    # The app's own page and one of its pictures: either would replace the running page.
    for uri in ("velmoran://localhost/index.html", "velmoran://localhost/logo-full.png"):
        log_path = os.path.join(WORK, "drag-source.log")
        with open(log_path, "w") as log:
            proc = subprocess.Popen([source, "drag source", uri], stdout=log, stderr=subprocess.STDOUT)
        try:
            deadline = time.monotonic() + 20
            while not (found := subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^drag source$"],
                                               capture_output=True, text=True).stdout.split()):
                check(time.monotonic() < deadline, "the drag source showed no window")
                time.sleep(0.1)
            xdotool("windowmove", found[0], "1220", "40")
            time.sleep(0.3)
            xdotool("mousemove", "1300", "100")
            time.sleep(0.2)
            xdotool("mousedown", "1")
            # The toolkits negotiate a drop over several motions; a pointer that jumps is never offered it.
            for step in range(1, 21):
                xdotool("mousemove", str(1300 - 30 * step), str(100 + 5 * step))
                time.sleep(0.1)
            xdotool("mousemove", "--window", target, "703", "203")
            time.sleep(1)
            xdotool("mouseup", "1")
            deadline = time.monotonic() + 10
            while "drag" not in open(log_path).read():
                check(time.monotonic() < deadline, f"the drag of {uri} did not end")
                time.sleep(0.1)
        finally:
            proc.terminate()
            proc.wait()
        time.sleep(1)
        check(s.url() == page, f"dropping {uri} navigated to {s.url()}")
        check(s.execute("return window.__marker === 1"), f"dropping {uri} replaced the page")
        check(s.execute("return window.__dragged === true"), f"the drag of {uri} never reached the page")
        s.execute("window.__dragged = false")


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


@test(own_app=True)
def local_storage_survives_restart(_driver):
    # WebDriver sessions get throw-away storage, so this runs the real storage path on its own.
    code = run_fixture("s")
    check(code == 0, f"storing and closing the window ended the app with {code}")
    code = run_fixture("r")
    check(code == 3, f"after a restart the stored value was {'missing' if code == 4 else f'not checked ({code})'}")


@test(own_app=True)
def local_storage_survives_a_second_window_closing(_driver):
    # Two windows share the web view's storage, and the web engine deleted the storage file when a window whose
    # own copy of it was empty (after a progress reset, say) closed: the other window's stored value went too.
    check(run_fixture("s") == 0, "storing and closing the window failed")
    [stored] = glob.glob(os.path.join(WORK, "data", APP_ID, "webview", "**", "localstorage.sqlite3"), recursive=True)
    with sqlite3.connect(stored) as db:
        db.execute("DELETE FROM ItemTable")
    log = open(os.path.join(os.environ["VELMORAN_DESKTOP_ARTIFACTS"], "second-window.log"), "ab")
    first = subprocess.Popen([os.environ["VELMORAN_APP"]], stdout=log, stderr=log)
    try:
        app_window(first.pid)
        time.sleep(5)  # the page loads and reads its storage
        code = run_fixture("s")
        check(code == 0, f"the second window's storing and closing ended with {code}")
        first.terminate()
        check(first.wait(60) == 0, "the first window did not close cleanly")
    finally:
        if first.poll() is None:
            first.kill()
            first.wait()
        log.close()
    code = run_fixture("r")
    check(code == 3, f"after the first window closed the second one's value was {'lost' if code == 4 else code}")


@test(own_app=True)
def termination_signals_close_the_app_as_its_window_does(_driver):
    # A logout or `kill` sends SIGTERM (a terminal Ctrl+C, SIGINT): the app goes the way of a closed
    # window, which finishes the commands the page has sent, and ends with 0 instead of dying of it.
    log = open(os.path.join(os.environ["VELMORAN_DESKTOP_ARTIFACTS"], "signals.log"), "ab")
    for number in (signal.SIGTERM, signal.SIGINT):
        proc = subprocess.Popen([os.environ["VELMORAN_APP"]], stdout=log, stderr=log)
        try:
            app_window(proc.pid)
            proc.send_signal(number)
            code = proc.wait(60)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        check(code == 0, f"{signal.Signals(number).name} ended the app with {code}")
        # The database file holds everything by itself once the app has ended: its log is folded in.
        database = os.path.join(WORK, "data", APP_ID, "data", "velmoran.db")
        check(os.path.exists(database), f"no database at {database}")
        wal = database + "-wal"
        check(not os.path.exists(wal) or os.path.getsize(wal) == 0, f"the log holds {os.path.getsize(wal)} bytes at exit")
    log.close()


@test(own_app=True)
def an_app_without_a_session_bus_closes_cleanly_beside_one_with_it(_driver):
    # Started through su or sudo, the app has no session bus, and the toolkit's accessibility took the bus
    # that another session's app announces on the display: it could not use it, and closing the window crashed.
    log = open(os.path.join(os.environ["VELMORAN_DESKTOP_ARTIFACTS"], "no-session-bus.log"), "ab")
    announcing = subprocess.Popen(["dbus-run-session", "--", os.environ["VELMORAN_APP"]], stdout=log, stderr=log)
    env = {k: v for k, v in os.environ.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
    env["XDG_DATA_HOME"] = os.path.join(WORK, "no-session-bus")
    alone = None
    try:
        app_window()
        alone = subprocess.Popen([os.environ["VELMORAN_APP"]], stdout=log, stderr=log, env=env)
        app_window(alone.pid)
        time.sleep(3)  # the page loads
        alone.send_signal(signal.SIGTERM)
        code = alone.wait(60)
        check(code == 0, f"the app without a session bus ended with {code}")
    finally:
        if alone is not None and alone.poll() is None:
            alone.kill()
            alone.wait()
        # The announcing app runs under its own bus: it is ended itself, and its bus then goes with it.
        for pid in descendants(announcing.pid)[1:]:
            with contextlib.suppress(OSError):
                if os.readlink(f"/proc/{pid}/exe") == os.path.realpath(os.environ["VELMORAN_APP"]):
                    os.kill(pid, signal.SIGTERM)
        try:
            announcing.wait(60)
        except subprocess.TimeoutExpired:
            announcing.kill()
            announcing.wait()
        log.close()


@contextlib.contextmanager
def headless_compositor(log, screen=(1024, 640)):
    """A Wayland compositor with no screen; gives the environment of an app shown on it."""
    runtime = tempfile.mkdtemp(dir=WORK)
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    width, height = screen
    compositor = subprocess.Popen(["weston", "--backend=headless-backend.so", "--socket=velmoran", "--idle-time=0",
                                   f"--width={width}", f"--height={height}"], env=env, stdout=log, stderr=log)
    try:
        deadline = time.monotonic() + 20
        while not os.path.exists(os.path.join(runtime, "velmoran")):
            check(compositor.poll() is None and time.monotonic() < deadline, "the compositor did not start")
            time.sleep(0.2)
        env.update(WAYLAND_DISPLAY="velmoran", GDK_BACKEND="wayland")
        env.pop("DISPLAY", None)
        yield compositor, env
    finally:
        if compositor.poll() is None:
            compositor.kill()
            compositor.wait()


@test(own_app=True)
def a_compositor_gone_first_leaves_the_database_whole(_driver):
    # On Wayland a logout may stop the compositor before the session's signals reach the app, and the toolkit
    # then ends the process at once: the page's last commands were dropped and velmoran.db lacked what its log
    # held. The app now ends as it does when its X display goes, also when the compositor goes while the page
    # draws (the toolkit then found the connection gone first when it wrote out a frame).
    log = open(os.path.join(os.environ["VELMORAN_DESKTOP_ARTIFACTS"], "wayland.log"), "ab")
    draw = """const d = document.body.appendChild(document.createElement('div'));
      d.style.cssText = 'position: fixed; top: 0; left: 0; z-index: 99999; font-size: 40px; background: white';
      (function next(t) { d.textContent = t; requestAnimationFrame(next); })(0);"""
    try:
        for name, script in (("idle", None), ("drawing", draw), ("drawing again", draw), ("drawing a third time", draw)):
            data = tempfile.mkdtemp(dir=WORK)
            with headless_compositor(log) as (compositor, env):
                driver = Driver(dict(env, XDG_DATA_HOME=data))
                try:
                    app = App(driver)
                    if script:
                        app.session.execute(script)
                    # A first start writes the new database through its log.
                    wal = os.path.join(data, APP_ID, "data", "velmoran.db-wal")
                    check(os.path.getsize(wal) > 0, f"{name}: the database's log is empty before the compositor goes")
                    time.sleep(1)
                    code = app.close(compositor.terminate)
                    check(code == 1, f"{name}: the app ended with {code} when its compositor went")
                    check(os.path.getsize(wal) == 0, f"{name}: the database's log still holds {os.path.getsize(wal)} bytes")
                finally:
                    driver.close()
    finally:
        log.close()


@test(own_app=True)
def the_page_keeps_its_sizes_under_the_toolkits_own_title_bar(_driver):
    # On Wayland the toolkit draws the title bar inside the window's size: the page opened 37 pixels short of
    # 1200x800 and could be made 960x603, below the smallest layout. The bar grows with the desktop's text, also
    # when that changes while the app runs. On a screen too small for the page and a bar, the window must still
    # fit when maximised: a window larger than the compositor allows ends the app.
    log = open(os.path.join(os.environ["VELMORAN_DESKTOP_ARTIFACTS"], "wayland-sizes.log"), "ab")

    def text_scale(config, factor):
        # Read through GSettings' key file, which the toolkit watches.
        folder = os.path.join(config, "glib-2.0", "settings")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "keyfile"), "w") as f:
            f.write(f"[org/gnome/desktop/interface]\ntext-scaling-factor={factor}\n")

    rows = (
        ((1600, 1000), (1.0, None), [1200, 800]),
        ((2600, 1500), (1.0, 2.0), None),
        ((2600, 1500), (2.0, 1.0), None),
        ((1024, 600), (1.0, None), None),
    )
    try:
        for screen, (scale, later), opening in rows:
            name = f"{screen}, text {scale} then {later}"
            with headless_compositor(log, screen) as (compositor, env):
                config = tempfile.mkdtemp(dir=WORK)
                text_scale(config, scale)
                env = dict(env, XDG_DATA_HOME=tempfile.mkdtemp(dir=WORK), XDG_CONFIG_HOME=config,
                           GSETTINGS_BACKEND="keyfile")
                driver = Driver(env)
                try:
                    s = App(driver).session
                    page = "return [window.innerWidth, window.innerHeight]"
                    rect = f"/session/{s.id}/window/rect"
                    if opening:
                        check(s.execute(page) == opening, f"{name}: the page opened at {s.execute(page)}")
                    if later:
                        before = s.execute("return window.innerWidth")
                        text_scale(config, later)
                        s.wait_for(f"return window.innerWidth !== {before}", timeout=10)
                    if screen[1] > 640 * (later or scale) + 100:
                        s.driver.request("POST", rect, {"width": 700, "height": 400})
                        time.sleep(1)
                        check(s.execute(page) == [960, 640], f"{name}: the page was made {s.execute(page)}")
                    s.driver.request("POST", f"/session/{s.id}/window/maximize", {})
                    time.sleep(1)
                    check(compositor.poll() is None, f"{name}: the compositor ended")
                    width, height = s.execute(page)
                    check(width <= screen[0] and height < screen[1], f"{name}: the maximised page is {width}x{height}")
                    s.delete()
                finally:
                    driver.close()
    finally:
        log.close()


@test(own_app=True)
def large_text_gets_a_window_the_page_fits_in(_driver):
    # The web view scales the page with the desktop's text size: at 1.25 times, a window of 960x640 screen
    # pixels left the page 768 pixels wide and the header ran off its edge. The window's sizes are the page's.
    # The server forgets root properties when its last client leaves, so one stays connected meanwhile.
    keeper = subprocess.Popen(["xprop", "-root", "-spy", "_VELMORAN_KEEP"], stdout=subprocess.DEVNULL)
    log = open(os.path.join(os.environ["VELMORAN_DESKTOP_ARTIFACTS"], "large-text.log"), "ab")
    proc = None
    try:
        time.sleep(0.5)
        subprocess.run(["xprop", "-root", "-format", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                        "Xft.dpi:\t120\n"], check=True)
        proc = subprocess.Popen([os.environ["VELMORAN_APP"]], stdout=log, stderr=log)
        window = app_window(proc.pid)

        def geometry():
            shape = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).split())
            return int(shape["WIDTH"]), int(shape["HEIGHT"])

        # 1200x800 page pixels are 1500x1000 on screen, bounded by this 1400x1000 screen.
        deadline = time.monotonic() + 10
        while geometry() != (1400, 1000) and time.monotonic() < deadline:
            time.sleep(0.2)
        check(geometry() == (1400, 1000), f"the window opened at {geometry()}")
        xdotool("windowsize", window, "960", "640")
        time.sleep(1)
        check(geometry() == (1200, 800), f"the smallest window is {geometry()}, not 960x640 page pixels")
        request_close(window)
        check(proc.wait(30) == 0, "closing the window did not end the app with 0")
    finally:
        if proc is not None and proc.poll() is None:
            proc.kill()
            proc.wait()
        subprocess.run(["xprop", "-root", "-remove", "RESOURCE_MANAGER"])
        keeper.kill()
        keeper.wait()
        log.close()


def open_fixture_print_dialog(env=None, cwd=None):
    """Starts the fixture app without WebDriver and opens GTK's print dialog with P. Gives the process, its
    log, its main window, a function that lists its visible windows, and the dialog."""
    log = open(os.path.join(os.environ["VELMORAN_DESKTOP_ARTIFACTS"], "fixture.log"), "ab")
    proc = subprocess.Popen([os.environ["VELMORAN_FIXTURE_APP"]], stdout=log, stderr=log, env=env, cwd=cwd)

    def windows():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid), "."],
                               capture_output=True, text=True)
        return found.stdout.split()

    try:
        window = app_window(proc.pid)
        dialog = press_print(window, windows)
    except BaseException:
        end_fixture(proc, log)
        raise
    return proc, log, window, windows, dialog


def press_print(window, windows):
    """Presses P in the fixture's window until its print dialog shows; gives the dialog."""
    dialogs = []
    deadline = time.monotonic() + 30
    while not dialogs and time.monotonic() < deadline:
        # The page may still be loading: press again until the dialog is there.
        subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "p"], capture_output=True)
        time.sleep(0.5)
        dialogs = [w for w in windows() if w != window]
    check(len(dialogs) == 1, f"printing opened {len(dialogs)} dialogs")
    return dialogs[0]


def end_fixture(proc, log):
    if proc.poll() is None:
        proc.kill()
        proc.wait()
    log.close()


@test(own_app=True)
def print_dialog_keeps_the_window_and_gives_way_to_a_logout(_driver):
    # WebKit runs the print dialog in a loop of its own. A window closed behind it left the dialog with no
    # window (its Print then crashed the app), and a logout left the app running until someone answered it.
    proc, log, window, windows, dialog = open_fixture_print_dialog()
    try:
        state = subprocess.run(["xprop", "-id", dialog, "_NET_WM_STATE"], capture_output=True, text=True).stdout
        check("_NET_WM_STATE_MODAL" in state, f"the print dialog is not modal: {state.strip()}")
        request_close(window)
        time.sleep(1)
        check(proc.poll() is None and sorted(windows()) == sorted([window, dialog]),
              "the window closed behind the print dialog")
        proc.send_signal(signal.SIGTERM)
        code = proc.wait(60)
        check(code == 0, f"SIGTERM with the print dialog open ended the app with {code}")
    finally:
        end_fixture(proc, log)


@test(own_app=True)
def a_first_pdf_goes_home_when_there_is_no_documents_folder(_driver):
    # Without a Documents folder the print dialog offered the app's working folder: from a menu entry that
    # names the install's own folder, the PDF went into a version of the app that the next update removes.
    home = os.path.join(WORK, "home-without-documents")
    started_in = os.path.join(WORK, "started-in")
    for folder in (home, started_in, os.path.join(home, ".config")):
        os.makedirs(folder, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
    proc, log, window, windows, dialog = open_fixture_print_dialog(env, cwd=started_in)
    try:
        deadline = time.monotonic() + 60
        while windows() != [window]:
            check(time.monotonic() < deadline, "the print dialog did not print")
            # The dialog's one printer, Print to File, is chosen in its list once it is there; Alt+P prints.
            subprocess.run(["xdotool", "mousemove", "--window", dialog, "85", "91", "click", "1", "sleep", "0.5",
                            "key", "alt+p"], capture_output=True)
            time.sleep(1)
        deadline = time.monotonic() + 30
        while not glob.glob(os.path.join(home, "*.pdf")) and time.monotonic() < deadline:
            time.sleep(0.2)
        check(glob.glob(os.path.join(home, "*.pdf")),
              f"no PDF in the home folder; in the working folder: {os.listdir(started_in)}")
    finally:
        end_fixture(proc, log)


@test(own_app=True)
def the_print_dialog_closed_unanswered_leaves_the_app_running(_driver):
    # WebKit destroys its print dialog once it has the answer. Closed with Escape or by the window manager,
    # the dialog had already destroyed itself, and the second destruction touched freed memory: a warning
    # at best, a crash at worst. Warnings are made fatal here to show it.
    proc, log, window, windows, dialog = open_fixture_print_dialog(dict(os.environ, G_DEBUG="fatal-criticals"))
    closes = {
        "Escape": lambda: subprocess.run(["xdotool", "windowfocus", "--sync", dialog, "key", "Escape"]),
        "the window manager's close": lambda: request_close(dialog),
    }
    try:
        for number, (name, close) in enumerate(closes.items()):
            if number > 0:
                dialog = press_print(window, windows)
            close()
            deadline = time.monotonic() + 10
            while proc.poll() is None and windows() != [window] and time.monotonic() < deadline:
                time.sleep(0.2)
            check(proc.poll() is None, f"{name}: closing the print dialog ended the app with {proc.returncode}")
            check(windows() == [window], f"{name}: the print dialog stayed")
        proc.send_signal(signal.SIGTERM)
        check(proc.wait(60) == 0, "the app did not end with 0 after its print dialogs")
    finally:
        end_fixture(proc, log)


def web_processes(pid):
    """The web content processes started for the app with this process id (not its network process)."""
    found = []
    for child in descendants(pid)[1:]:
        try:
            with open(f"/proc/{child}/cmdline", "rb") as f:
                if os.path.basename(f.read().split(b"\0")[0]) == b"WebKitWebProcess":
                    found.append(child)
        except OSError:
            pass
    return found


@test(own_app=True)
def a_crashed_page_takes_its_print_dialog_with_it(_driver):
    # The page that asked for the printout is gone: printing from the dialog left behind wrote nothing and
    # closed as if the file had been saved.
    proc, log, window, windows, _dialog = open_fixture_print_dialog()
    try:
        crashed = web_processes(proc.pid)
        check(crashed, "no web process found")
        for pid in crashed:
            os.kill(pid, signal.SIGKILL)
        deadline = time.monotonic() + 20
        while windows() != [window]:
            check(time.monotonic() < deadline, f"the print dialog stayed after the page crashed: {windows()}")
            time.sleep(0.2)
        check(proc.poll() is None, "the app ended with its page")
        # The page came back and answers its keys: R ends the app with 3 or 4 (a value stored or not).
        deadline = time.monotonic() + 30
        while proc.poll() is None and time.monotonic() < deadline:
            subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "r"], capture_output=True)
            time.sleep(0.5)
        code = proc.wait(30)
        check(code in (3, 4), f"the page did not come back after the crash (exit code {code})")
    finally:
        end_fixture(proc, log)


@test(own_app=True)
def a_page_crashed_before_it_was_first_shown_comes_back(_driver):
    # A reload has nothing to load before the first page was shown: the window stayed blank for good.
    # The kill has to land between the web engine's own launch (killed within it, the process takes the app
    # with it: SIGTRAP, with nothing of ours in the log) and the first page: later after such an ending,
    # sooner after a round that found the page already shown.
    delay = 0.4
    for attempt in range(10):
        log_path = os.path.join(os.environ["VELMORAN_DESKTOP_ARTIFACTS"], f"early-crash-{attempt}.log")
        with open(log_path, "wb") as log:
            proc = subprocess.Popen([os.environ["VELMORAN_FIXTURE_APP"]], stdout=log, stderr=log)
        try:
            deadline = time.monotonic() + 30
            while not web_processes(proc.pid):
                check(time.monotonic() < deadline and proc.poll() is None, "no web process started")
                time.sleep(0.01)
            time.sleep(delay)
            for pid in web_processes(proc.pid):
                os.kill(pid, signal.SIGKILL)
            time.sleep(1)
            if proc.poll() is None:
                window = app_window(proc.pid)
                # The page answers its keys: R ends the app with 3 or 4 (a value stored or not).
                deadline = time.monotonic() + 30
                while proc.poll() is None and time.monotonic() < deadline:
                    subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "r"], capture_output=True)
                    time.sleep(0.5)
            code = proc.poll()
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        with open(log_path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        handled = "velmoran: the web process stopped" in text
        if code == -signal.SIGTRAP and not handled:
            delay *= 1.6
            continue
        check(code in (3, 4), f"the page did not come back after its crash (exit code {code}); see {log_path}")
        if "before the page was shown" in text:
            return
        delay /= 2
    check(False, "no kill landed between the web engine's launch and the first page")


@test(own_app=True)
def startup_failures_stop_with_101(_driver):
    # The window may already be up; the setup hook's failure still ends the process at once.
    blocked = os.path.join(WORK, "blocked-data")
    os.makedirs(blocked, exist_ok=True)
    with open(os.path.join(blocked, APP_ID), "w") as f:
        f.write("a file where the data folder belongs")
    env_unresolvable = {k: v for k, v in os.environ.items() if k != "HOME"}
    env_unresolvable["XDG_DATA_HOME"] = "relative/folder"
    # A file where the web view keeps its storage: the web engine's own start ended the app with SIGTRAP.
    blocked_storage = os.path.join(WORK, "blocked-storage")
    os.makedirs(os.path.join(blocked_storage, APP_ID), exist_ok=True)
    with open(os.path.join(blocked_storage, APP_ID, "webview"), "w") as f:
        f.write("a file where the web view's storage belongs")
    hook = "error while setting up the application: the setup hook failed: "
    cases = [
        (dict(os.environ, XDG_DATA_HOME=blocked), hook + "Failed to create data directory: "),
        (env_unresolvable, hook + "Failed to resolve the local data folder: "),
        (
            dict(os.environ, XDG_DATA_HOME=blocked_storage),
            "error while setting up the application: the web view's storage cannot be used: "
            f"{os.path.join(blocked_storage, APP_ID, 'webview')}: Not a directory",
        ),
    ]
    for env, line in cases:
        run = subprocess.run([os.environ["VELMORAN_APP"]], env=env, capture_output=True, text=True, timeout=60)
        check(run.returncode == 101, f"exit code {run.returncode} for {line!r}")
        check(line in run.stderr, f"stderr lacks {line!r}: {run.stderr[-500:]!r}")
    # Over a file size limit the kernel's signal ended the app without a word, a new database half seeded.
    limit = 1 << 20
    run = subprocess.run(
        [os.environ["VELMORAN_APP"]],
        env=dict(os.environ, XDG_DATA_HOME=os.path.join(WORK, "small-files"), MESA_SHADER_CACHE_DISABLE="true"),
        preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)),
        capture_output=True, text=True, timeout=60,
    )  # fmt: skip
    check(run.returncode == 101, f"exit code {run.returncode} over a file size limit")
    check(hook in run.stderr and "disk I/O error" in run.stderr, f"stderr: {run.stderr[-500:]!r}")
