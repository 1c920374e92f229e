"""The settings screen in the app, against the fake cloud server and the test session's real keyring: account
creation, sign-in, Sync Now delivering queued records to the server, sign-out; a database backup written
where the card says; the home-row choice kept across a reload; the screen at smaller window sizes with an English
and a Hindi student."""

import http.client
import http.server
import json
import os
import re
import signal
import sqlite3
import subprocess
import threading
import time

from harness import (
    App,
    app_window,
    check,
    count_handled_keys,
    focus_app_window,
    navigate,
    press,
    processes_running,
    reload_page,
    screenshot,
    test,
    type_text,
)

FAKE_CLOUD = os.path.join(os.path.dirname(os.environ["VELMORAN_APP"]), "velmoran-fake-cloud")
PASSWORD = "steady-practice"
USERNAME = "ASHA3210"


class FakeCloud:
    """The fake cloud server program on an ephemeral port."""

    def __init__(self, accounts=()):
        check(os.access(FAKE_CLOUD, os.X_OK), f"the fake cloud server is not built: {FAKE_CLOUD}")
        extra = [arg for account in accounts for arg in ("--account", account)]
        self.process = subprocess.Popen([FAKE_CLOUD, "--port", "0", *extra], stdout=subprocess.PIPE, text=True)
        base_url = self.process.stdout.readline().strip()
        check(base_url.startswith("http://127.0.0.1:"), f"the fake cloud server said {base_url!r}")
        self.port = int(base_url.rsplit(":", 1)[1])

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class RecordingProxy:
    """Passes every request on to the fake cloud server and keeps each exchange, so the test sees what the
    server was sent and what it answered."""

    def __init__(self, upstream_port):
        self.exchanges = []
        # Seconds each request waits before it is passed on: a slow server.
        self.delay = 0
        proxy = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def forward(self):
                body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
                time.sleep(proxy.delay)
                headers = {k: v for k, v in self.headers.items() if k.lower() not in ("host", "connection")}
                upstream = http.client.HTTPConnection("127.0.0.1", upstream_port, timeout=30)
                upstream.request(self.command, self.path, body=body or None, headers=headers)
                reply = upstream.getresponse()
                data = reply.read()
                upstream.close()
                proxy.exchanges.append((self.command, self.path.split("?", 1)[0], body, reply.status, data))
                self.send_response(reply.status)
                for key, value in reply.getheaders():
                    if key.lower() not in ("content-length", "transfer-encoding", "connection"):
                        self.send_header(key, value)
                if reply.status != 204:
                    self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            do_GET = do_POST = forward

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def requests_to(self, path):
        return [e for e in self.exchanges if e[1] == path]

    def delivered(self):
        """The queued items that the server took from a sync push (accepted, or already held from an earlier
        push), as their idempotency keys, and the ids of the records they carried."""
        keys, entities = set(), set()
        for _, _, body, status, data in self.requests_to("/api/v1/sync/push/"):
            if status != 200:
                continue
            entity_of = {e["idempotencyKey"]: e["entityId"] for e in json.loads(body)["events"]}
            for answer in json.loads(data)["results"]:
                if answer["status"] in ("accepted", "duplicate"):
                    keys.add(answer["idempotencyKey"])
                    entities.add(entity_of[answer["idempotencyKey"]])
        return keys, entities

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def keyring_record():
    """The app's token record in the session's Secret Service, read as JSON, or None. Never printed."""
    found = subprocess.run(
        ["secret-tool", "lookup", "service", "com.velmoran.typingtutor", "username", "cloud_auth_tokens"],
        capture_output=True,
        text=True,
    )
    return json.loads(found.stdout) if found.returncode == 0 and found.stdout else None


def main_text(s):
    return s.execute("return document.querySelector('main').innerText")


def click(s, name):
    """Clicks the screen's button with exactly this text."""
    s.wait_for(
        """const button = [...document.querySelectorAll('main button')].find((b) => b.textContent.trim() === arguments[0]);
        if (!button || button.disabled) return false;
        button.click();
        return true;""",
        name,
    )


FIELD = """const label = [...document.querySelectorAll('main label')].find((l) => l.textContent === arguments[0]);
const field = label && document.getElementById(label.htmlFor);"""


def field_value(s, label):
    return s.execute(FIELD + "return field ? field.value : null;", label)


def fill(s, label, text):
    """Types into the form field under this label with real key presses, replacing what it held."""
    s.wait_for(FIELD + "if (!field) return false; field.focus(); return document.activeElement === field;", label)
    press(s, "ctrl+a")
    if text:
        type_text(s, text)
    else:
        press(s, "BackSpace")
    deadline = time.monotonic() + 10
    while field_value(s, label) != text and time.monotonic() < deadline:
        time.sleep(0.1)
    check(field_value(s, label) == text, f"{label} holds {field_value(s, label)!r} after typing {text!r}")


def enter_devanagari(s, label, text):
    """Puts Devanagari into a form field as the web view's text input would. xdotool cannot type it reliably:
    it maps each such letter onto a spare key only for the moment of its press, and under load the web view
    reads the key after the map was restored and gets another character."""
    s.execute(
        FIELD
        + """field.focus();
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, arguments[1]);
        field.dispatchEvent(new Event('input', { bubbles: true }));""",
        label,
        text,
    )
    check(field_value(s, label) == text, f"{label} holds {field_value(s, label)!r} after entering {text!r}")


def submit_form(s):
    """Presses Return in the password field, as a student would."""
    s.wait_for(FIELD + "field.focus(); return document.activeElement === field;", "Password")
    press(s, "Return")


def tile(s, label):
    return s.execute(
        """const name = [...document.querySelectorAll('main p')].find((p) => p.textContent === arguments[0]);
        return name?.nextElementSibling?.textContent ?? null;""",
        label,
    )


def testid_text(s, testid):
    return s.execute(f"return document.querySelector('[data-testid=\"{testid}\"]')?.textContent ?? null")


def open_settings(s):
    """Opens the settings screen afresh (from another screen), once it has read the core."""
    navigate(s, "Dashboard")
    navigate(s, "Settings")
    s.wait_for("return !!document.querySelector('[data-testid=\"device-id\"]')")
    s.wait_for("return !!document.querySelector('[data-testid=\"db-path\"]')")


def practice_run(s, duration=60):
    """A practice run of the active student, as the page sends it to be saved."""
    student = next(p for p in s.invoke("list_student_profiles")["value"] if p["isActive"])
    return {
        "studentId": student["id"], "lessonId": None, "layoutId": "layout-en-qwerty",
        "startedAt": "2026-01-05T10:00:00.000Z", "durationSec": duration, "grossWpm": 32.0, "netWpm": 30.5,
        "accuracy": 96.5, "keystrokesTotal": 160, "errorsUncorrected": 1, "errorsCorrected": 2,
    }  # fmt: skip


def save_practice_run(s):
    reply = s.invoke("save_practice_session", {"input": practice_run(s)})
    check(reply["ok"], f"save_practice_session {reply}")
    return reply["value"]["id"]


def queue_practice_run(s, run):
    """Sends a run to be saved without waiting for its reply, which may come after other commands."""
    s.execute("window.__VELMORAN_IPC__.invoke('save_practice_session', {input: arguments[0]}).catch(() => undefined)", run)


def signed_in_line(s):
    return s.wait_for(
        """const line = [...document.querySelectorAll('main p')].find((p) => p.textContent.startsWith('Signed in as'));
        return line ? line.textContent : false;""",
        timeout=40,
    )


def wait_for_form(s, submit_label):
    s.wait_for(
        "return [...document.querySelectorAll('main button')].some((b) => b.textContent === arguments[0]);",
        submit_label,
        timeout=40,
    )


@test
def cloud_account_is_created_signed_in_synced_and_signed_out(app):
    s = app.session
    check(keyring_record() is None, "a cloud sign-in is stored before the test")
    # Its own student: signing in renames an active profile still called "Guest Student" after the account.
    before = next(p for p in s.invoke("list_student_profiles")["value"] if p["isActive"])
    created = s.invoke(
        "create_student_profile",
        {"input": {"displayName": "Cloud Learner", "preferredLanguage": "en", "targetWpm": 35, "makeActive": True}},
    )
    check(created["ok"] and created["value"]["isActive"], f"create_student_profile {created}")
    reload_page(s)
    cloud = FakeCloud()
    proxy = RecordingProxy(cloud.port)
    try:
        first_run = save_practice_run(s)
        open_settings(s)
        check("Offline Mode" in main_text(s), "the account card does not say Offline Mode")
        pending_before = int(tile(s, "Pending Sync"))
        check(pending_before >= 1, f"pending items before the sync: {pending_before}")

        # Creating the account. A name in Devanagari alone gives no username, so nothing can be sent yet.
        click(s, "Create Cloud Account")
        focus_app_window()
        count_handled_keys(s)
        fill(s, "Cloud Server URL", proxy.url)
        enter_devanagari(s, "Full Name", "सुनील कुमार")
        check(field_value(s, "Username (Auto-generated from Name & Mobile)") == "", "a username from a Hindi name")
        check(
            s.execute("return [...document.querySelectorAll('main button')].find((b) => b.textContent === 'Register & Link Device').disabled"),
            "the register button is enabled without a username",
        )  # fmt: skip
        screenshot(s, "settings-register-hindi-name.png")
        fill(s, "Full Name", "Asha Verma")
        fill(s, "Email", "asha@example.com")
        fill(s, "Mobile Number", "98765 43210")
        check(field_value(s, "Username (Auto-generated from Name & Mobile)") == USERNAME, "generated username")

        # The web view's own check refuses a short password: nothing reaches the server.
        fill(s, "Password", "abc")
        submit_form(s)
        time.sleep(1)
        check(proxy.requests_to("/api/v1/auth/register/") == [], "a short password was sent")
        check(s.execute(FIELD + "return field.validity.tooShort;", "Password"), "the short password is not refused")

        fill(s, "Password", PASSWORD)
        submit_form(s)
        line = signed_in_line(s)
        check(re.fullmatch(rf"Signed in as {USERNAME} \(STU-\d+\)", line), f"signed-in line {line!r}")
        # The form went away with the focus in it: the panel's first button has it now.
        s.wait_for("return document.activeElement?.textContent === 'Sync Now'")
        check(len(proxy.requests_to("/api/v1/auth/register/")) == 1, "registration requests")
        check(proxy.requests_to("/api/v1/devices/register/"), "the device was not registered")
        stored = keyring_record()
        check(stored is not None, "no token record in the keyring after registering")
        check((stored["apiBaseUrl"], stored["username"]) == (proxy.url, USERNAME), "the stored record's account")
        check("Cloud Not Linked" not in s.execute("return document.querySelector('aside').innerText"),
              "the sidebar does not show the account")  # fmt: skip
        screenshot(s, "settings-signed-in.png")

        # Signing out from the keyboard: the form that comes back takes the focus. It keeps the fields but the
        # password; a wrong password shows the server's refusal.
        s.execute("[...document.querySelectorAll('main button')].find((b) => b.textContent === 'Sign Out').focus()")
        press(s, "space")
        wait_for_form(s, "Register & Link Device")
        check(keyring_record() is None, "the token record outlived the sign-out")
        s.wait_for("return document.activeElement?.textContent === 'Sign In'")
        click(s, "Sign In")
        check(field_value(s, "Username") == USERNAME and field_value(s, "Password") == "", "fields after sign-out")
        fill(s, "Password", "wrong-password")
        submit_form(s)
        alert = s.wait_for("return document.querySelector('main [role=\"alert\"]')?.textContent || false", timeout=40)
        check(alert == "Login failed (HTTP 401 Unauthorized)", f"form error {alert!r}")
        fill(s, "Password", PASSWORD)
        submit_form(s)
        line = signed_in_line(s)
        check(line.startswith(f"Signed in as {USERNAME} (STU-"), f"signed-in line {line!r}")
        check(keyring_record() is not None, "no token record after signing in")

        # The update check: the framework's updater finds nothing here, so the core asks the form's server.
        click(s, "Check for Updates")
        message = s.wait_for("return document.querySelector('[data-testid=\"update-message\"]')?.textContent || false", timeout=60)
        check(message == "You are up to date (v0.1.66).", f"update message {message!r}")
        check(proxy.requests_to("/api/v1/updates/latest/"), "the update check did not ask the server")

        # Sync Now delivers the queued records (a background pass may have taken some already).
        second_run = save_practice_run(s)
        click(s, "Sync Now")
        result = s.wait_for("return document.querySelector('[data-testid=\"sync-result\"]')?.textContent || false", timeout=60)
        m = re.fullmatch(r"(.+) \(Pending remaining: (\d+)\)", result)
        check(m is not None, f"sync line {result!r}")
        check(
            re.fullmatch(r"Synced \d+ new, \d+ already synced, 0 failed\.", m.group(1))
            or m.group(1).startswith("All local records are already synchronized."),
            f"sync message {m.group(1)!r}",
        )
        check(m.group(2) == "0", f"pending after the sync: {result!r}")
        # The tiles are read again after the pass.
        deadline = time.monotonic() + 20
        while tile(s, "Pending Sync") != "0" and time.monotonic() < deadline:
            time.sleep(0.1)
        check(tile(s, "Pending Sync") == "0", f"pending tile {tile(s, 'Pending Sync')!r} after the sync")
        # One queued item per change, so a record created and then edited is delivered as two items.
        keys, entities = proxy.delivered()
        check({first_run, second_run} <= entities, "the saved runs did not reach the server")
        check(len(keys) >= pending_before + 1, f"{len(keys)} items delivered of {pending_before} + 1 pending")
        screenshot(s, "settings-synced.png")

        click(s, "Sign Out")
        wait_for_form(s, "Sign In & Register Device")
        check(keyring_record() is None, "the token record outlived the sign-out")
        check("Offline Mode" in main_text(s), "the account card does not say Offline Mode after signing out")
        check("Cloud Not Linked" in s.execute("return document.querySelector('aside').innerText"),
              "the sidebar still shows the account")  # fmt: skip
    finally:
        if keyring_record() is not None:
            s.invoke("cloud_logout")
        proxy.close()
        cloud.close()
        s.invoke("set_active_student_profile", {"profileId": before["id"]})
        s.invoke("delete_student_profile", {"profileId": created["value"]["id"]})
        reload_page(s)


@test
def late_replies_from_a_slow_server_leave_the_app_running(app):
    # The view replaces the script context it reads replies with once it has been unused for a while; replies
    # made in the old one, after a slow server answered, once brought the whole app down.
    s = app.session
    cloud = FakeCloud(accounts=["SLOW1234:" + PASSWORD])
    proxy = RecordingProxy(cloud.port)
    try:
        login = s.invoke("cloud_login", {"apiBaseUrl": proxy.url, "username": "SLOW1234", "password": PASSWORD})
        check(login["ok"], f"cloud_login {login}")
        proxy.delay = 10
        # Flapping network: each "online" event starts a sync pass, and so does the start of the page.
        for _ in range(3):
            s.execute("window.dispatchEvent(new Event('online'))")
            time.sleep(0.2)
        time.sleep(1)
        reload_page(s)
        for _ in range(2):
            s.execute("window.dispatchEvent(new Event('online'))")
            time.sleep(0.3)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            time.sleep(5)
            check(s.execute("return document.readyState") == "complete", "the page went away")
        proxy.delay = 0
        check(s.invoke("app_health_check")["ok"], "the app stopped answering commands")
    finally:
        proxy.delay = 0
        s.invoke("cloud_logout")
        proxy.close()
        cloud.close()


def app_process():
    running = processes_running(os.path.realpath(os.environ["VELMORAN_APP"]))
    check(running, "the app's process is not running")
    return running[0]


def signals_of_a_logout():
    # The session's SIGHUP follows its SIGTERM, and a session bus that goes away raises SIGTERM of its own: the
    # app may get another signal at any moment of its ending.
    pid = app_process()
    os.kill(pid, signal.SIGTERM)
    try:
        while True:
            time.sleep(0.01)
            os.kill(pid, signal.SIGHUP)
    except ProcessLookupError:
        pass


def display_gone():
    # The X server drops the app's connection, as when it stops at a logout before the session's signals.
    subprocess.run(["xdotool", "windowkill", app_window(app_process())], check=True)


@test(own_app=True)
def ending_saves_a_run_queued_behind_hung_network_calls(driver):
    # Each "online" event of a flapping network queues a sync pass and an update check, and the commands run one
    # at a time: against a server that never answers, a run saved behind them waited past the time the ending
    # app gives its commands, and was lost. So was it when a logout's second signal, or the display going
    # first, ended the app before its commands were finished.
    cloud = FakeCloud(accounts=["HANG1234:" + PASSWORD])
    proxy = RecordingProxy(cloud.port)
    ends = (
        ("its window closed", None, 0),
        ("a logout's signals", signals_of_a_logout, 0),
        ("its display gone", display_gone, 1),
    )
    try:
        for duration, (name, end, status) in enumerate(ends, start=47):
            app = App(driver)
            s = app.session
            ended = False
            try:
                login = s.invoke("cloud_login", {"apiBaseUrl": proxy.url, "username": "HANG1234", "password": PASSWORD})
                check(login["ok"], f"{name}: cloud_login {login}")
                run = practice_run(s, duration)
                path = s.invoke("db_status")["value"]["dbPath"]
                proxy.delay = 300
                for _ in range(4):
                    s.execute("window.dispatchEvent(new Event('online'))")
                queue_practice_run(s, run)
                time.sleep(1)
                ended = True
                code = app.close(end)
                check(code == status, f"{name}: the app ended with {code}, not {status}, within 20 s")
                with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
                    saved = db.execute("SELECT COUNT(*) FROM practice_sessions WHERE duration_sec = ?", (duration,))
                    check(saved.fetchone()[0] == 1, f"{name}: the run saved before the app ended is not in the database")
            finally:
                proxy.delay = 0
                if not ended:
                    app.close()
    finally:
        proxy.close()
        cloud.close()


@test(own_app=True)
def a_second_ctrl_c_ends_the_app_while_it_finishes_its_commands(driver):
    # The ending waits for the page's commands (here a save held by a locked database) with no main loop to
    # hand a signal to: a second Ctrl+C was only noted, and the person who pressed it waited on.
    app = App(driver)
    s = app.session
    run = practice_run(s, 50)
    lock = sqlite3.connect(s.invoke("db_status")["value"]["dbPath"], isolation_level=None)
    lock.execute("BEGIN EXCLUSIVE")
    try:
        queue_practice_run(s, run)
        time.sleep(0.5)

        def ctrl_c_twice():
            pid = app_process()
            os.kill(pid, signal.SIGINT)
            time.sleep(1)
            os.kill(pid, signal.SIGINT)

        code = app.close(ctrl_c_twice)
        check(code == 128 + signal.SIGINT, f"the second Ctrl+C left the app to end with {code}")
    finally:
        lock.close()


@test
def backup_from_the_database_card_is_on_disk(app):
    s = app.session
    open_settings(s)
    db_path = testid_text(s, "db-path")
    data_dir = testid_text(s, "data-dir")
    check(db_path.startswith(data_dir + os.sep), f"database {db_path} outside the data folder {data_dir}")
    click(s, "Create Backup Now")
    message = s.wait_for(
        "const m = document.querySelector('[data-testid=\"backup-message\"]')?.textContent; return m || false;", timeout=40
    )
    check(message.startswith("Backup saved: "), f"backup line {message!r}")
    path = message[len("Backup saved: ") :]
    check(os.path.isfile(path) and os.path.getsize(path) > 0, f"no backup at {path}")
    check(path.startswith(data_dir + os.sep), f"backup {path} outside the data folder {data_dir}")
    with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
        check(db.execute("PRAGMA integrity_check").fetchone()[0] == "ok", "the backup is damaged")
        check(db.execute("SELECT COUNT(*) FROM student_profiles").fetchone()[0] >= 1, "the backup has no profiles")
    check(s.execute("return document.querySelector('main button[disabled]')") is None, "a button stays disabled")
    s.execute("document.querySelector('[data-testid=\"backup-message\"]').scrollIntoView({ block: 'center' })")
    screenshot(s, "settings-backup.png")


@test
def home_row_choice_is_kept_across_a_reload(app):
    s = app.session
    pressed = """return [...document.querySelectorAll('main button[aria-pressed]')]
      .filter((b) => b.getAttribute('aria-pressed') === 'true').map((b) => b.textContent);"""
    open_settings(s)
    click_option = """const b = [...document.querySelectorAll('main button')].find((b) => b.textContent.startsWith(arguments[0]));
      b.click(); return b.getAttribute('aria-pressed') === 'true';"""
    try:
        s.wait_for(click_option, "Traditional / Shifted Style (G & K)")
        reload_page(s)
        open_settings(s)
        chosen = [t for t in s.execute(pressed) if "(G & K)" in t or "(F & J)" in t]
        check(len(chosen) == 1 and chosen[0].startswith("Traditional / Shifted Style (G & K)Active"), f"chosen {chosen}")
        screenshot(s, "settings-home-row-shifted.png")
    finally:
        s.wait_for(click_option, "Standard Touch Typing (F & J)")


@test
def settings_screen_fits_smaller_windows(app):
    """The screen with an English student and then with a Hindi one (a Devanagari name in the header and in the
    account form), with the longest form shown: nothing wider than the window, no control clipped."""
    s = app.session
    before = next(p for p in s.invoke("list_student_profiles")["value"] if p["isActive"])
    rect = s.driver.request("GET", f"/session/{s.id}/window/rect")
    hindi = None
    try:
        for language in ("en", "hi"):
            if language == "hi":
                hindi = s.invoke(
                    "create_student_profile",
                    {"input": {"displayName": "सुनीता शर्मा", "preferredLanguage": "hi", "targetWpm": 25, "makeActive": True}},
                )  # fmt: skip
                check(hindi["ok"], f"create_student_profile {hindi}")
                reload_page(s)
            open_settings(s)
            click(s, "Create Cloud Account")
            enter_devanagari(s, "Full Name", "सुनीता शर्मा" if language == "hi" else "Asha Verma")
            for width, height in ((1200, 800), (960, 640)):
                s.driver.request("POST", f"/session/{s.id}/window/rect", {"width": width, "height": height})
                s.wait_for("return window.innerWidth <= arguments[0]", width)
                overflow = s.execute("const m = document.querySelector('main'); return m.scrollWidth - m.clientWidth")
                check(overflow <= 0, f"sideways overflow {overflow} at {width}x{height} ({language})")
                clipped = s.execute(
                    """return [...document.querySelectorAll('main button, main input')]
                      .filter((el) => el.scrollWidth > el.clientWidth + 1).map((el) => el.textContent || el.value);"""
                )
                check(clipped == [], f"clipped controls at {width}x{height} ({language}): {clipped}")
                screenshot(s, f"settings-{language}-{width}x{height}.png")
                s.execute("document.querySelector('main').scrollTop = 100000")
                screenshot(s, f"settings-{language}-{width}x{height}-end.png")
                s.execute("document.querySelector('main').scrollTop = 0")
            s.driver.request("POST", f"/session/{s.id}/window/rect", {"width": rect["width"], "height": rect["height"]})
    finally:
        s.driver.request("POST", f"/session/{s.id}/window/rect", {"width": rect["width"], "height": rect["height"]})
        if hindi and hindi["ok"]:
            s.invoke("set_active_student_profile", {"profileId": before["id"]})
            s.invoke("delete_student_profile", {"profileId": hindi["value"]["id"]})
            reload_page(s)


LOCKED_KEYRING = r"""
mkdir -p -m 700 "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME"
echo -n test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
# The keyring's password prompt can show on the test display.
dbus-update-activation-environment DISPLAY XAUTHORITY
printf %s "$TOKENS" | secret-tool store --label=tokens service com.velmoran.typingtutor username cloud_auth_tokens
gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
  --method org.freedesktop.Secret.Service.Lock "['/org/freedesktop/secrets/collection/login']" >/dev/null
"$VELMORAN_APP" & app=$!
for _ in $(seq 150); do
  xdotool search --all --onlyvisible --pid "$app" --name "Velmoran Typing Tutor" >/dev/null && break
  sleep 0.2
done
sleep 5  # the start-up's account status reads the tokens
start=$(date +%s)
kill -TERM "$app"
wait "$app"
echo "ended with $? after $(( $(date +%s) - start )) s"
"""


@test(own_app=True)
def a_locked_keyring_holds_up_no_command(_driver):
    # A keyring left locked at login (an automatic login, a password changed by an administrator): reading the
    # account's tokens put up its password prompt and held every command behind it, so a window closed
    # meanwhile waited a minute and dropped what it had not yet saved.
    home = os.path.join(os.environ["VELMORAN_DESKTOP_WORK"], "locked-keyring")
    tokens = {"access": "a", "refresh": "r", "apiBaseUrl": "http://127.0.0.1:9", "username": USERNAME,
              "firstName": None, "studentCode": None}
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
               XDG_CONFIG_HOME=f"{home}/config", TOKENS=json.dumps(tokens, separators=(",", ":")))
    run = subprocess.run(["dbus-run-session", "--", "bash", "-c", LOCKED_KEYRING], env=env, capture_output=True,
                         text=True, timeout=240)
    ended = re.search(r"ended with (\d+) after (\d+) s", run.stdout)
    check(ended and ended.group(1) == "0", f"the app did not end cleanly: {run.stdout[-300:]!r} {run.stderr[-500:]!r}")
    check(int(ended.group(2)) < 20, f"ending took {ended.group(2)} s")
    check("abandoned" not in run.stderr, "commands were abandoned at exit")
