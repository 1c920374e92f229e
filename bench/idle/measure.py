"""Idle processor use of the desktop app, screen by screen.

Started by run.sh (under Xvfb). The app runs in a WebDriver session; for each screen the sidebar button
is pressed (for the two sessions, a practice drill or an exam is also started and left before its first
key), the page is left to settle, and then nothing happens for the measuring span while the processor
time of every process of the app (the UI process, its web and network processes) is read from /proc
before and after. WebKitWebDriver itself is not counted, and it sends nothing while the span
runs. The figure is the share of one core: 100 % is one core busy all the time.

After the screens, two floors are measured in the same window: the page emptied (every timer and
animation frame of the app cancelled, its elements removed), and that empty page showing one small text
that changes each second, as the header's clock does. Without compositing every change, however small,
makes the toolkit draw the whole window again, so the second floor is what this display, toolkit and
web engine cost for a clock alone; each screen is also given as its excess over it.
"""

import argparse
import base64
import json
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
sys.path.insert(0, os.path.join(HERE, ".."))
from webdriver import Driver, Session  # noqa: E402
from app_processes import app_processes, app_window  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
# The sidebar's labels, in its order.
SCREENS = [
    "Dashboard", "Typing Lessons", "Practice Mode", "Typing Test", "Exam Practice",
    "Progress Tracking", "Test History", "Reports & Certificates", "Student Profile", "Settings",
]  # fmt: skip
# Typing sessions opened and left before the first key, as a student who steps away leaves them.
PRACTICE_SESSION = "Practice session"
EXAM_SESSION = "Exam session"
# The floors, measured last: they replace the app's page.
FLOOR_EMPTY = "Floor: empty page"
FLOOR_TEXT = "Floor: a text each second"


def sample(driver_pid, seconds):
    """Processor seconds per process name over the span, for processes alive at both ends."""
    before = app_processes(driver_pid)
    start = time.monotonic()
    time.sleep(seconds)
    after = app_processes(driver_pid)
    elapsed = time.monotonic() - start
    shares = {}
    for pid, (name, ticks) in after.items():
        if pid in before:
            used = (ticks - before[pid][1]) / TICKS
            shares[name] = shares.get(name, 0.0) + used / elapsed * 100
    return shares


def open_screen(session, label):
    session.wait_for(
        """const button = [...document.querySelectorAll('nav[aria-label="Main navigation"] button')]
          .find((b) => b.textContent.trim() === arguments[0]);
        if (!button) return false;
        button.click();
        return button.getAttribute('aria-current') === 'page';""".replace("arguments[0]", json.dumps(label))
    )


def click_main_button(session, label):
    session.wait_for(
        """const button = [...document.querySelectorAll('main button')].find((b) => b.textContent.trim() === arguments[0]);
        if (!button || button.disabled) return false;
        button.click();
        return true;""".replace("arguments[0]", json.dumps(label))
    )


def open_practice_session(session):
    """The first English drill with a 3-minute limit, its typing box focused, no key typed."""
    open_screen(session, "Practice Mode")
    for label in ("Drills", "English (QWERTY)", "3 min"):
        click_main_button(session, label)
    session.wait_for(
        """const strip = document.querySelector('[data-testid="status-strip"]');
        const box = document.querySelector('[aria-label="Typing practice input area"]');
        if (!strip || !box || !/Characters: 0 \\//.test(strip.textContent)) return false;
        box.focus();
        return true;"""
    )


def open_exam_session(session):
    """The first exam preset's simulation with its defaults (the word-processor response box shown), no key typed."""
    open_screen(session, "Exam Practice")
    session.wait_for(
        """const card = document.querySelector('main [data-preset]');
        card?.click();
        return document.body.innerText.includes('1. Session Length & Exam Rules');"""
    )
    session.wait_for(
        """const button = [...document.querySelectorAll('main button')].find((b) => b.textContent.trim().startsWith('Start Exam Simulation'));
        button?.click();
        return !!document.querySelector('[data-testid="exam-response-box"]');"""
    )


SESSIONS = {PRACTICE_SESSION: open_practice_session, EXAM_SESSION: open_exam_session}


def empty_page(session):
    """Stops everything the app's page runs by itself and removes its elements."""
    session.execute(
        """const last = window.setTimeout(() => {}, 0);
        for (let id = 1; id <= last; id++) { window.clearTimeout(id); window.clearInterval(id); }
        const frame = window.requestAnimationFrame(() => {});
        for (let id = 1; id <= frame; id++) window.cancelAnimationFrame(id);
        document.getAnimations().forEach((animation) => animation.cancel());
        document.body.replaceChildren();"""
    )


def ticking_text(session):
    """On the empty page, a small text that shows the time and changes each second, like the header's clock."""
    empty_page(session)
    session.execute(
        """const format = new Intl.DateTimeFormat(undefined, { hour: '2-digit', minute: '2-digit', second: '2-digit' });
        const time = document.createElement('time');
        time.textContent = format.format(new Date());
        document.body.append(time);
        window.setInterval(() => { time.firstChild.data = format.format(new Date()); }, 1000);"""
    )


FLOORS = {FLOOR_EMPTY: empty_page, FLOOR_TEXT: ticking_text}


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout.strip()


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--seconds", type=float, default=30.0, help="measuring span per screen")
    parser.add_argument("--settle", type=float, default=5.0, help="seconds between opening a screen and measuring")
    parser.add_argument(
        "--warm-up", type=float, default=15.0, help="seconds left after start-up before the first screen"
    )
    parser.add_argument(
        "--screens",
        help=f"comma-separated sidebar labels, {PRACTICE_SESSION!r} or {EXAM_SESSION!r} (default: all of them)",
    )
    parser.add_argument("--no-floors", action="store_true", help="leave out the two floors")
    parser.add_argument("--size", default="1200x800", help="window size (inner), WxH")
    parser.add_argument("--shots", help="folder for a screenshot of each screen")
    parser.add_argument("--save", help="write the figures as JSON to this file")
    args = parser.parse_args()
    screens = args.screens.split(",") if args.screens else [*SCREENS, *SESSIONS]
    screens = [label for label in screens if label not in FLOORS]
    if not args.no_floors:
        screens += list(FLOORS)

    driver = Driver(dict(os.environ))
    session = None
    results = []
    try:
        session = Session(driver, args.app)
        session.wait_for("return document.readyState === 'complete' && !!window.__VELMORAN_IPC__")
        window = app_window()
        width, height = args.size.split("x")
        xdotool("windowsize", "--sync", window, width, height)
        # The pointer off the window: no hover state changes while measuring.
        xdotool("mousemove", "1390", "990")
        # How the host paints on this display, as the page is told.
        compositing = session.execute("return document.documentElement.dataset.compositing || 'unknown'")
        print(f"window {args.size}, compositing: {compositing}, {args.seconds:.0f} s per screen", flush=True)
        # The work that follows start-up (the first collections, the first sync pass) is not the first
        # screen's: it would raise that screen's figure alone.
        time.sleep(args.warm_up)
        print(f"load average at the start: {load_average()}", flush=True)
        print(f"{'screen':26s} {'total':>7s}   per process", flush=True)
        for label in screens:
            if label in SESSIONS:
                SESSIONS[label](session)
            elif label in FLOORS:
                FLOORS[label](session)
            else:
                open_screen(session, label)
            time.sleep(args.settle)
            shares = sample(driver.process.pid, args.seconds)
            total = sum(shares.values())
            busy = sorted((item for item in shares.items() if item[1] >= 0.05), key=lambda item: -item[1])
            detail = ", ".join(f"{name} {share:.1f}%" for name, share in busy)
            print(f"{label:26s} {total:6.1f}%   {detail}", flush=True)
            results.append({"screen": label, "total": round(total, 2), "processes": shares})
            # (A screenshot of the emptied page never comes back from the web engine.)
            if args.shots and label not in FLOORS:
                os.makedirs(args.shots, exist_ok=True)
                png = driver.request("GET", f"/session/{session.id}/screenshot")
                name = re.sub(r"[^a-z]+", "-", label.lower()).strip("-")
                with open(os.path.join(args.shots, f"idle-{name}.png"), "wb") as f:
                    f.write(base64.b64decode(png))
        load = load_average()
        print(f"load average at the end: {load}", flush=True)
        app = [r for r in results if r["screen"] not in FLOORS]
        floor = next((r["total"] for r in results if r["screen"] == FLOOR_TEXT), None)
        if app and floor is not None:
            print(f"over the floor of a text each second ({floor:.1f}%):", flush=True)
            for r in app:
                print(f"  {r['screen']:24s} {r['total'] - floor:+6.1f}", flush=True)
        if app:
            worst = max(app, key=lambda r: r["total"])
            line = f"highest: {worst['screen']} {worst['total']:.1f}% of one core"
            if floor is not None:
                line += f", {worst['total'] - floor:+.1f} over the floor of a text each second ({floor:.1f}%)"
            print(line, flush=True)
        if args.save:
            with open(args.save, "w") as f:
                figures = {"size": args.size, "compositing": compositing, "seconds": args.seconds, "load": load}
                json.dump({**figures, "screens": results}, f, indent=1)
    finally:
        if session is not None:
            session.close_window()
            session.delete()
        driver.close()


if __name__ == "__main__":
    main()
