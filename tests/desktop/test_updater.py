"""Signed updates: the app, built with a test signing key, finds a newer version on a local HTTPS update
server (certificate authority made here), shows the install progress in its banner, installs it into a
per-user install and restarts into it; a package whose signature does not verify installs nothing."""

import base64
import http.server
import io
import json
import os
import re
import shutil
import ssl
import subprocess
import tarfile
import threading
import time

from harness import (
    APP_VERSION,
    ARTIFACTS,
    HERE,
    WORK,
    app_window,
    check,
    processes_running,
    reload_page,
    request_close,
    screenshot,
    test,
)
from webdriver import Session

ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
BUILD = os.path.dirname(os.path.dirname(os.path.dirname(os.environ["VELMORAN_FIXTURE_APP"])))
TEST_APP = os.path.join(BUILD, "tests", "desktop", "velmoran-typing-tutor-update-test")
SECRET_KEY = os.path.join(BUILD, "tests", "desktop", "update-key", "secret.pem")
SIGNER = os.path.join(BUILD, "velmoran-sign")
EXECUTABLE = "velmoran-typing-tutor"
# The next patch version after the one under test.
NEW_VERSION = re.sub(r"\d+$", lambda m: str(int(m.group()) + 1), APP_VERSION)
INSTALL_OFFERED = (
    """const banner = document.querySelector('[role="status"]');
    return !!banner && [...banner.querySelectorAll('button')].some((b) => b.textContent === """
    + json.dumps(f"Install v{NEW_VERSION} & Restart")
    + ");"
)

# Clicks the banner's install button and gives its status texts, in order, up to the one starting with
# arguments[0].
STATUS_WATCH = """
const [last, done] = arguments;
const statuses = [];
const button = [...document.querySelectorAll('[role="status"] button')].find((b) => b.textContent.startsWith('Install v'));
// The status line sits under the banner's buttons.
const actions = button.parentElement.parentElement;
const record = () => {
  const status = actions.querySelector(':scope > p')?.textContent;
  if (status && status !== statuses[statuses.length - 1]) statuses.push(status);
  if (status && status.startsWith(last)) {
    observer.disconnect();
    done(statuses);
  }
};
const observer = new MutationObserver(record);
observer.observe(actions, { subtree: true, childList: true, characterData: true });
button.click();
"""


class UpdateServer:
    """The update server: the release description at /latest, the package at /package.tar.gz."""

    def __init__(self, tls_dir):
        self.description = None
        self.package = b""
        self.queries = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                if self.path.startswith("/latest"):
                    server.queries.append(self.path.split("?", 1)[-1])
                    body = json.dumps(server.description).encode()
                    self.send_response(200)
                    self.send_header("Content-Type", "application/json")
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                elif self.path == "/package.tar.gz":
                    self.send_response(200)
                    self.send_header("Content-Type", "application/gzip")
                    self.send_header("Content-Length", str(len(server.package)))
                    self.end_headers()
                    # In pieces, so that the banner shows the percentage climb.
                    for at in range(0, len(server.package), 16 * 1024):
                        self.wfile.write(server.package[at : at + 16 * 1024])
                        time.sleep(0.03)
                else:
                    self.send_error(404)

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(tls_dir, "server.pem"), os.path.join(tls_dir, "server.key"))
        self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def url(self, path):
        return f"https://127.0.0.1:{self.port}{path}"

    def offer(self, version, package, signature):
        self.package = package
        self.description = {
            "version": version,
            "notes": "Faster drills",
            "pub_date": "2025-03-01T10:00:00Z",
            "platforms": {"linux-x86_64": {"url": self.url("/package.tar.gz"), "signature": signature}},
        }

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def make_package(folder, version):
    """The per-user package of `version`: the test app, stripped, under the package's top folder."""
    top = f"velmoran-typing-tutor-{version}-linux-x86_64"
    binary = os.path.join(folder, EXECUTABLE)
    subprocess.run(["strip", "-o", binary, TEST_APP], check=True)
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode="w:gz") as tar:
        tar.add(binary, arcname=f"{top}/bin/{EXECUTABLE}")
        marker = f"version {version}\n".encode()
        info = tarfile.TarInfo(f"{top}/share/velmoran-update-test/marker")
        info.size = len(marker)
        tar.addfile(info, io.BytesIO(marker))
    path = os.path.join(folder, f"{top}.tar.gz")
    with open(path, "wb") as f:
        f.write(data.getvalue())
    subprocess.run([SIGNER, "sign", SECRET_KEY, path, version], check=True, capture_output=True)
    with open(path + ".sig") as f:
        return data.getvalue(), f.read().strip()


def flip_package_signature_bit(signature):
    """The same signature text with one bit of the package signature flipped: same key id, same comment."""
    lines = base64.b64decode(signature).decode().split("\n")
    raw = bytearray(base64.b64decode(lines[1]))
    raw[20] ^= 0x01
    lines[1] = base64.b64encode(bytes(raw)).decode()
    return base64.b64encode("\n".join(lines).encode()).decode()


def wait_until(condition, timeout, message):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError(message)


def start_session(driver, launcher):
    session = Session(driver, launcher)
    session.wait_for("return document.readyState === 'complete' && !!window.__VELMORAN_IPC__")
    session.wait_for(
        INSTALL_OFFERED,
        timeout=30,
    )
    return session


@test(own_app=True)
def signed_update_installs_and_restarts(driver):
    check(os.path.exists(TEST_APP), f"the updater test app is not built: {TEST_APP}")
    work = os.path.join(WORK, "updates")
    tls = os.path.join(work, "tls")
    subprocess.run([os.path.join(ROOT, "tests", "support", "make-test-ca.sh"), tls], check=True)
    server = UpdateServer(tls)

    # A per-user install of the running version.
    root = os.path.join(work, "install")
    old_dir = os.path.join(root, "versions", APP_VERSION)
    os.makedirs(os.path.join(old_dir, "bin"))
    shutil.copy2(TEST_APP, os.path.join(old_dir, "bin", EXECUTABLE))
    os.symlink(f"versions/{APP_VERSION}", os.path.join(root, "current"))
    endpoint = server.url("/latest?platform={{target}}-{{arch}}&current_version={{current_version}}")
    launcher = os.path.join(work, "start-installed-app.sh")
    with open(launcher, "w") as f:
        f.write(
            "#!/bin/sh\n"
            f"export VELMORAN_TEST_UPDATER_ENDPOINT='{endpoint}' VELMORAN_TEST_UPDATER_CA='{tls}/ca.pem'\n"
            f"exec '{root}/current/bin/{EXECUTABLE}' \"$@\" 2>>'{ARTIFACTS}/updated-app.log'\n"
        )
    os.chmod(launcher, 0o755)

    package, signature = make_package(work, NEW_VERSION)
    new_pid = None
    session = None
    try:
        # A package whose signature does not verify: the failure is shown and nothing changes.
        server.offer(NEW_VERSION, package, flip_package_signature_bit(signature))
        session = start_session(driver, launcher)
        check(server.queries[:1] == [f"platform=linux-x86_64&current_version={APP_VERSION}"], f"queries {server.queries}")
        screenshot(session, "update-offered.png")
        statuses = session.execute_async(STATUS_WATCH, "Install failed")
        check(
            statuses[-1] == "Install failed: The update package does not match its signature",
            f"statuses after a bad signature: {statuses}",
        )
        check(statuses[0] == "Downloading signed update...", f"first status {statuses}")
        screenshot(session, "update-failed.png")
        check(os.readlink(os.path.join(root, "current")) == f"versions/{APP_VERSION}", "the link moved")
        check(sorted(os.listdir(os.path.join(root, "versions"))) == [APP_VERSION], "something was installed")
        check(session.invoke("app_health_check")["ok"], "the app stopped answering after the failure")

        # The good package: progress in words, the install, and the new version running.
        server.offer(NEW_VERSION, package, signature)
        # The old page offers its install again after a failure: the offer waited for must be the new page's.
        reload_page(session)
        session.wait_for(
            INSTALL_OFFERED,
            timeout=30,
        )
        old_pids = processes_running(os.path.join(old_dir, "bin", EXECUTABLE))
        check(len(old_pids) == 1, f"processes of the installed version: {old_pids}")
        statuses = session.execute_async(STATUS_WATCH, "Installing update")
        # Texts that follow each other quickly may share one paint (on a busy machine most do), so not
        # every percentage shows; those that do come in order.
        check(statuses[0] == "Downloading signed update..." and statuses[-1] == "Installing update and restarting...",
              f"statuses {statuses}")
        progress = [re.fullmatch(r"Downloading signed update \((\d+)%\)\.\.\.", s) for s in statuses[1:-1]]
        check(all(progress) and progress, f"progress texts {statuses}")
        percents = [int(m.group(1)) for m in progress]
        check(percents == sorted(percents) and percents[-1] <= 100, f"percentages {percents}")

        new_binary = os.path.join(root, "versions", NEW_VERSION, "bin", EXECUTABLE)
        wait_until(lambda: not os.path.exists(f"/proc/{old_pids[0]}"), 30, "the old version did not exit")
        new_pid = wait_until(lambda: processes_running(new_binary), 30, "the new version did not start")[0]
        window = app_window(new_pid)
        check(window, "the new version shows no window")
        with open(f"/proc/{new_pid}/cmdline", "rb") as f:
            arguments = f.read().split(b"\0")
        check(b"--restarted-from-fd=3" in arguments and b"--automation" in arguments, f"arguments {arguments}")
        check(os.readlink(os.path.join(root, "current")) == f"versions/{NEW_VERSION}", "the link was not switched")
        check(sorted(os.listdir(os.path.join(root, "versions"))) == [APP_VERSION, NEW_VERSION], "versions kept")
        with open(os.path.join(root, "current", "share", "velmoran-update-test", "marker")) as f:
            check(f.read() == f"version {NEW_VERSION}\n", "the new tree is not the package's")
        backups = os.path.join(os.environ["XDG_DATA_HOME"], "com.velmoran.typingtutor", "backups")
        check(os.listdir(backups), "no database backup was made before the install")
        cache = os.path.join(os.environ["XDG_CACHE_HOME"], "com.velmoran.typingtutor", "updates")
        check(os.listdir(cache) == [], f"downloads left in the cache: {os.listdir(cache)}")

        # The restarted version runs on: closing its window ends it.
        time.sleep(2)
        check(os.path.exists(f"/proc/{new_pid}"), "the new version ended by itself")
        request_close(window)
        wait_until(lambda: not os.path.exists(f"/proc/{new_pid}"), 20, "the new version did not close")
        new_pid = None
    finally:
        if session is not None:
            session.delete()
        if new_pid is not None and os.path.exists(f"/proc/{new_pid}"):
            os.kill(new_pid, 9)
        server.close()
