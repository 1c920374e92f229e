"""Drives the keystroke-to-paint page in the desktop app with xdotool and prints the figures.

Started by run.sh (under Xvfb). Every key is a real key press from xdotool into the focused window;
the page stamps each key event (its time stamp, when the first listener saw it, when the view had
handled it and React had committed) and the end of the next frame's paint (a message posted from
that frame's requestAnimationFrame callback runs after the frame's style, layout and paint).
"""

import argparse
import json
import math
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
from webdriver import Driver, Session, WebDriverError  # noqa: E402

TITLE = "Velmoran Typing Tutor"
BOX = '[aria-label="Typing practice input area"]'
FRAME_MS = 1000 / 60
X_KEY_NAMES = {
    "Space": "space", "Minus": "minus", "Equal": "equal", "BracketLeft": "bracketleft",
    "BracketRight": "bracketright", "Backslash": "backslash", "Semicolon": "semicolon", "Quote": "apostrophe",
    "Comma": "comma", "Period": "period", "Slash": "slash", "Backquote": "grave",
}  # fmt: skip


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout.strip()


def x_key_name(code):
    if code.startswith("Key"):
        return code[3:].lower()
    if code.startswith("Digit"):
        return code[5:]
    return X_KEY_NAMES[code]


def percentile(values, p):
    ordered = sorted(values)
    if not ordered:
        return math.nan
    return ordered[max(0, min(len(ordered) - 1, math.ceil(p / 100 * len(ordered)) - 1))]


def summary(name, values):
    f = lambda v: f"{v:7.2f}"  # noqa: E731
    return (
        f"  {name:<8} p50 {f(percentile(values, 50))}  p95 {f(percentile(values, 95))}  "
        f"p99 {f(percentile(values, 99))}  max {f(max(values) if values else math.nan)}  ms"
    )


class Page:
    def __init__(self, session, query):
        self.s = session
        self.s.execute("location.href = '/?' + arguments[0]", query)
        # A script sent while the old page unloads fails; the new page answers soon after.
        for _ in range(50):
            try:
                self.s.execute("return 1")
                break
            except WebDriverError:
                time.sleep(0.2)
        self.s.wait_for(
            f"""return location.search === '?' + {query!r} && document.readyState === 'complete'
               && !!window.__timings && !!document.querySelector('{BOX}')"""
        )
        # Counts the keys the view handled (not the modifiers), for the key-by-key steps.
        self.s.execute(
            f"""window.__handled = 0;
            window.addEventListener('keydown', (e) => {{ if (!e.key.startsWith('Shift')) window.__handled += 1; }});
            document.querySelector('{BOX}').focus();"""
        )
        window = xdotool("search", "--sync", "--onlyvisible", "--name", TITLE).splitlines()[0]
        xdotool("windowfocus", "--sync", window)

    def strip(self):
        text = self.s.execute("return document.querySelector('[data-testid=\"status-strip\"]').textContent")
        chars = re.search(r"Characters: (\d+) / (\d+)", text)
        errors = re.search(r"Errors: (\d+)", text)
        return int(chars.group(1)), int(chars.group(2)), int(errors.group(1)) if errors else 0

    def hinted_key(self):
        code, shift = self.s.execute(
            """const expected = document.querySelector('[data-style="expected"]');
            return [expected ? expected.getAttribute('data-code') : null, !!document.querySelector('[data-style="shift"]')];"""
        )
        return None if code is None else ("shift+" if shift else "") + x_key_name(code)

    def press_one(self, key):
        before = self.s.execute("return window.__handled")
        xdotool("key", key)
        self.s.wait_for(f"return window.__handled > {before}", timeout=10)

    def timings(self, expected):
        """Waits for the paints of `expected` key events, then gives the page's records."""
        self.s.wait_for(f"return window.__timings.length >= {expected}", timeout=120)
        time.sleep(0.2)
        return self.s.execute("return window.__timings")


WARM_UP = 50


def report(label, timings, seconds, save=None):
    if save:
        with open(f"{save}-{label}.json", "w") as f:
            json.dump(timings, f)
    # The first keys of a page can wait seconds for its first frames (seen under Xvfb): shown apart.
    first = [t["painted"] - t["event"] for t in timings[:WARM_UP]]
    timings = timings[WARM_UP:]
    delivery = [t["received"] - t["event"] for t in timings]
    view = [t["handled"] - t["received"] for t in timings]
    handled = [t["handled"] - t["event"] for t in timings]
    work = [t["handled"] - t["event"] + (t["painted"] - t["frame"]) for t in timings]
    painted = [t["painted"] - t["event"] for t in timings]
    print(f"{label}: {len(timings)} key events after the first {len(first)} in {seconds:.0f} s", flush=True)
    print(f"  first {len(first)} key events: key to paint max {max(first, default=math.nan):.0f} ms")
    for name, values in (("delivery", delivery), ("view", view), ("handled", handled), ("work", work), ("painted", painted)):
        print(summary(name, values))
    p99 = percentile(painted, 99)
    verdict = "within" if p99 <= FRAME_MS else "over"
    print(f"  key to paint p50 {percentile(painted, 50):.1f} ms, p99 {p99:.1f} ms: {verdict} one 60 Hz frame", flush=True)


def send_chunks(page, chunks, delay, check):
    """Sends each chunk with one xdotool call; `check(i)` runs after chunk i has been handled."""
    sent = 0
    for i, (kind, keys) in enumerate(chunks):
        xdotool(kind, "--delay", str(delay), *keys)
        sent += len(keys)
        page.s.wait_for(f"return window.__handled >= {sent}", timeout=60)
        check(i)
        if (i + 1) % 20 == 0:
            print(f"  {sent} keys", flush=True)
    return sent


def run_english(session, args):
    page = Page(session, f"layout=en_qwerty&seconds={args.seconds}")
    target = session.execute(f"return document.querySelector('{BOX}').textContent")
    _, total, _ = page.strip()
    keys = target[: min(args.keys or total - 1, total - 1)]
    print(f"en_qwerty: target {total} units, {len(keys)} keys, {args.delay} ms apart", flush=True)
    # Key names rather than `xdotool type`, which does not keep to its delay: the same pace as the other runs.
    names = ["space" if ch == " " else ch for ch in keys]
    chunks = [("key", names[i : i + 100]) for i in range(0, len(names), 100)]
    started = time.monotonic()

    def check(i):
        typed, _, errors = page.strip()
        want = min(len(keys), (i + 1) * 100)
        if (typed, errors) != (want, 0):
            raise SystemExit(f"after {want} keys the strip shows {typed} typed, {errors} errors")

    sent = send_chunks(page, chunks, args.delay, check)
    report("en_qwerty", page.timings(sent), time.monotonic() - started, args.save)


def passage_period(target):
    """Length of the passage that the target repeats, joined by single spaces."""
    for length in range(1, len(target)):
        if target[length] == " " and target[length + 1 : 2 * length + 1] == target[:length]:
            return length
    return len(target)


def run_remington(session, args):
    page = Page(session, f"layout=hi_remington_gail&seconds={args.seconds}")
    target = session.execute(f"return document.querySelector('{BOX}').textContent.normalize('NFC')")
    _, total, _ = page.strip()
    cycle_units = passage_period(target) + 1
    # One passage and its space typed by the on-screen hints; the other copies take the same keys.
    cycle = []
    while page.strip()[0] < cycle_units:
        key = page.hinted_key()
        if key is None:
            raise SystemExit("no key hinted")
        cycle.append(key)
        page.press_one(key)
    typed, _, errors = page.strip()
    if (typed, errors) != (cycle_units, 0):
        raise SystemExit(f"the first passage left {typed} typed, {errors} errors")
    session.execute("window.__timings = []; window.__handled = 0")
    copies = (total + 1) // cycle_units
    limit = args.keys or (copies - 2) * len(cycle)
    chunks = []
    for _ in range(copies - 2):
        if sum(len(k) for _, k in chunks) >= limit:
            break
        chunks.append(("key", cycle))
    sent_keys = sum(len(k) for _, k in chunks)
    shifts = sum(1 for _, keys in chunks for k in keys if k.startswith("shift+"))
    print(
        f"hi_remington_gail: target {total} units, passage {cycle_units} units = {len(cycle)} keys, "
        f"{sent_keys} keys ({shifts} with Shift), {args.delay} ms apart",
        flush=True,
    )
    started = time.monotonic()

    def check(i):
        typed, _, errors = page.strip()
        want = (i + 2) * cycle_units
        if (typed, errors) != (want, 0):
            raise SystemExit(f"after {i + 2} passages the strip shows {typed} typed, {errors} errors")

    sent = send_chunks(page, chunks, args.delay, check)
    # Shift's own key events are timed too.
    report("hi_remington_gail", page.timings(sent + shifts), time.monotonic() - started, args.save)


def run_floor(session, args):
    page = Page(session, "baseline=1")
    keys = ["a"] * args.floor_keys
    print(f"floor (a box that redraws a counter): {len(keys)} keys, {args.delay} ms apart", flush=True)
    chunks = [("key", keys[i : i + 100]) for i in range(0, len(keys), 100)]
    started = time.monotonic()
    sent = send_chunks(page, chunks, args.delay, lambda i: None)
    report("floor", page.timings(sent), time.monotonic() - started, args.save)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--layouts", default="en_qwerty,hi_remington_gail")
    parser.add_argument("--keys", type=int, default=0, help="keys per layout (default: the whole target)")
    parser.add_argument("--seconds", type=int, default=600, help="length of the looped target")
    parser.add_argument("--delay", type=int, default=100, help="milliseconds between key presses (100: a fast typist)")
    parser.add_argument("--floor-keys", type=int, default=1000)
    parser.add_argument("--save", help="also write each run's records to SAVE-<run>.json")
    args = parser.parse_args()
    driver = Driver(dict(os.environ))
    session = Session(driver, os.environ["VELMORAN_LATENCY_APP"])
    try:
        session.wait_for("return document.readyState === 'complete'")
        if args.floor_keys > 0:
            run_floor(session, args)
        for layout in args.layouts.split(","):
            {"en_qwerty": run_english, "hi_remington_gail": run_remington}[layout](session, args)
    finally:
        session.close_window()
        session.delete()
        driver.close()


if __name__ == "__main__":
    main()
