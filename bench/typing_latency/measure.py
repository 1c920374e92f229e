"""Drives the keystroke-to-paint page in the desktop app and prints the figures.

Started by run.sh (under Xvfb). The headline figure is seen from outside the app: key_to_pixels presses
each key through XTEST and polls the typing box's pixels on the X display until they change, so the span
from the press to the first changed picture holds whatever the app, its web process and the toolkit do
in between, on one clock. The same is measured on a floor page (a box that redraws a counter): what this
display, toolkit and web engine cost by themselves. The page also stamps each key on its own clock (when
its first listener saw it, when the view had handled it and React had committed, and the start and end
of the next frame's rendering) for a breakdown.
"""

import argparse
import json
import math
import os
import re
import subprocess
import sys
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "desktop"))
sys.path.insert(0, os.path.join(HERE, ".."))
from webdriver import Driver, Session, WebDriverError  # noqa: E402
from app_processes import app_processes, app_window  # noqa: E402

BOX = '[aria-label="Typing practice input area"]'
FRAME_MS = 1000 / 60
MARKER_RGB = (255, 0, 254)
# Keys whose time stamps are reported apart: the first frames of a page can be seconds late under Xvfb.
WARM_UP = 50
CHUNK = 100
TICKS = os.sysconf("SC_CLK_TCK")
# After a chunk's last changed picture, the time its key release and the frame after it may still take.
SETTLE_S = 0.15
X_KEY_NAMES = {
    "Space": "space", "Minus": "minus", "Equal": "equal", "BracketLeft": "bracketleft",
    "BracketRight": "bracketright", "Backslash": "backslash", "Semicolon": "semicolon", "Quote": "apostrophe",
    "Comma": "comma", "Period": "period", "Slash": "slash", "Backquote": "grave",
}  # fmt: skip


SUMMARY = []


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
        f"  {name:<14} p50 {f(percentile(values, 50))}  p95 {f(percentile(values, 95))}  "
        f"p99 {f(percentile(values, 99))}  max {f(max(values) if values else math.nan)}  ms"
    )


class Page:
    def __init__(self, session, tool, query, pace, driver_pid):
        self.s = session
        self.tool = tool
        self.pace = pace
        self.driver_pid = driver_pid
        # Processor ticks of the app's processes while chunks of keys were typed, and those chunks' keys.
        self.cpu_ticks = {}
        self.cpu_keys = 0
        # The app refuses to navigate its page anywhere else, so each page is the same address reloaded.
        self.s.execute("history.replaceState(null, '', '/?' + arguments[0]); location.reload()", query)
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
        window = app_window()
        xdotool("windowfocus", "--sync", window)
        self.rect = self.watched_rect()

    def watched_rect(self):
        """The typing box on the screen, inside its border and focus ring."""
        # A marker of an unused colour at the top left of the page tells where the page sits on the screen.
        self.s.execute(
            """const m = document.createElement('div'); m.id = '__marker';
            m.style.cssText = 'position:fixed;left:0;top:0;width:4px;height:4px;z-index:2147483647;background:rgb(%d,%d,%d)';
            document.body.append(m);"""
            % MARKER_RGB
        )
        deadline = time.monotonic() + 30
        while True:
            found = subprocess.run([self.tool, "locate", *map(str, MARKER_RGB)], capture_output=True, text=True)
            if found.returncode == 0:
                break
            if time.monotonic() > deadline:
                raise SystemExit("the page's marker never showed on the screen")
            time.sleep(0.25)
        self.s.execute("document.getElementById('__marker').remove()")
        x, y = map(int, found.stdout.split())
        left, top, width, height = self.s.execute(
            f"const r = document.querySelector('{BOX}').getBoundingClientRect(); return [r.left, r.top, r.width, r.height]"
        )
        inset = 4
        return [str(v) for v in (int(x + left + inset), int(y + top + inset), int(width - 2 * inset), int(height - 2 * inset))]

    def strip(self):
        text = self.s.execute("return document.querySelector('[data-testid=\"status-strip\"]').textContent")
        chars = re.search(r"Characters: (\d+) / (\d+)", text)
        errors = re.search(r"Errors: (\d+)", text)
        return int(chars.group(1)), int(chars.group(2)), int(errors.group(1)) if errors else 0

    def hinted_key(self):
        # The keyboard follows a key one frame after the text: the marks are read a few frames later.
        code, shift = self.s.execute_async(
            """const done = arguments[arguments.length - 1];
            const read = () => {
              const expected = document.querySelector('[data-style="expected"]');
              done([expected ? expected.getAttribute('data-code') : null, !!document.querySelector('[data-style="shift"]')]);
            };
            requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(read)));"""
        )
        return None if code is None else ("shift+" if shift else "") + x_key_name(code)

    def press_one(self, key):
        before = self.s.execute("return window.__handled")
        xdotool("key", key)
        self.s.wait_for(f"return window.__handled > {before}", timeout=10)

    def send(self, keys, check, chunk=CHUNK):
        """Presses `keys` in chunks, measuring each; `check(i)` runs after chunk i has been handled."""
        pixels, sent = [], 0
        for n, i in enumerate(range(0, len(keys), chunk)):
            part = keys[i : i + chunk]
            before = app_processes(self.driver_pid)
            out = subprocess.run(
                [self.tool, "type", *self.rect, str(self.pace), *part], check=True, capture_output=True, text=True
            ).stdout
            time.sleep(SETTLE_S)
            after = app_processes(self.driver_pid)
            # Processes alive at both ends; the web process lives through the whole page.
            for pid, (name, ticks) in after.items():
                if pid in before:
                    self.cpu_ticks[name] = self.cpu_ticks.get(name, 0) + ticks - before[pid][1]
            self.cpu_keys += len(part)
            pixels += [float(v) for v in out.split()]
            sent += len(part)
            self.s.wait_for(f"return window.__handled >= {sent}", timeout=60)
            check(n)
            if sent // 1000 != (sent - len(part)) // 1000:
                print(f"  {sent} keys", flush=True)
        return pixels

    def timings(self, expected):
        """Waits for the frames of `expected` key events, then gives the page's records."""
        self.s.wait_for(f"return window.__timings.length >= {expected}", timeout=120)
        time.sleep(0.2)
        return self.s.execute("return window.__timings")


def report(label, page, pixels, timings, seconds, save=None, floor=None):
    if save:
        with open(f"{save}-{label}.json", "w") as f:
            json.dump({"pixels": pixels, "timings": timings}, f)
    first = pixels[:WARM_UP]
    pixels = pixels[WARM_UP:]
    missed = sum(1 for v in pixels if v < 0)
    seen = [v for v in pixels if v >= 0]
    timings = timings[WARM_UP:]
    view = [t["handled"] - t["received"] for t in timings]
    frame = [t["painted"] - t["frame"] for t in timings]
    print(f"{label}: {len(pixels)} keys after the first {len(first)}, in {seconds:.0f} s", flush=True)
    print(f"  first {len(first)} keys: key to pixels max {max(first, default=math.nan):.0f} ms")
    print(summary("key to pixels", seen) + (f"  ({missed} keys left the box unchanged for 1 s, such as keys the composer holds)" if missed else ""))
    print(summary("view", view))
    print(summary("frame", frame))
    p50, p99 = percentile(seen, 50), percentile(seen, 99)
    per_key = {name: 1000 * ticks / TICKS / max(1, page.cpu_keys) for name, ticks in page.cpu_ticks.items()}
    cpu = sum(per_key.values())
    detail = ", ".join(f"{name} {ms:.2f}" for name, ms in sorted(per_key.items(), key=lambda item: -item[1]) if ms >= 0.01)
    print(f"  processor time  {cpu:.2f} ms per key, the app's processes together ({detail})")
    line = f"  key to pixels p50 {p50:.1f} ms, p99 {p99:.1f} ms, processor {cpu:.2f} ms per key"
    if floor:
        # Against the floor measured in this run: p50 within 8 ms, p99 within one 60 Hz frame, and at most
        # twice the floor's processor time.
        ok = p50 <= floor[0] + 8 and p99 <= floor[1] + FRAME_MS and cpu <= 2 * floor[2]
        line += (
            f"; over the floor: p50 {p50 - floor[0]:+.1f} ms, p99 {p99 - floor[1]:+.1f} ms, "
            f"processor {cpu / floor[2]:.2f}x: {'within' if ok else 'outside'} the bounds"
        )
    print(line, flush=True)
    SUMMARY.append((label, p50, p99, cpu))
    return p50, p99, cpu


def session_query(layout, args):
    extra = urllib.parse.urlencode(urllib.parse.parse_qsl(args.query), quote_via=urllib.parse.quote)
    return f"layout={layout}&seconds={args.seconds}" + (f"&{extra}" if extra else "")


def x_names(text):
    return ["space" if ch == " " else ch for ch in text]


def run_english(session, tool, args, floor):
    page = Page(session, tool, session_query("en_qwerty", args), args.delay, args.driver_pid)
    target = session.execute(f"return document.querySelector('{BOX}').textContent")
    _, total, _ = page.strip()
    keys = x_names(target[: min(args.keys or total - 1, total - 1)])
    print(f"en_qwerty: target {total} units, {len(keys)} keys, {args.delay} ms apart", flush=True)
    started = time.monotonic()

    def check(i):
        typed, _, errors = page.strip()
        want = min(len(keys), (i + 1) * CHUNK)
        if (typed, errors) != (want, 0):
            raise SystemExit(f"after {want} keys the strip shows {typed} typed, {errors} errors")

    pixels = page.send(keys, check)
    report("en_qwerty", page, pixels, page.timings(len(keys)), time.monotonic() - started, args.save, floor)


def passage_period(target):
    """Length of the passage that the target repeats, joined by single spaces."""
    for length in range(1, len(target)):
        if target[length] == " " and target[length + 1 : 2 * length + 1] == target[:length]:
            return length
    return len(target)


def run_remington(session, tool, args, floor):
    page = Page(session, tool, session_query("hi_remington_gail", args), args.delay, args.driver_pid)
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
    keys = []
    for _ in range(copies - 2):
        if args.keys and len(keys) >= args.keys:
            break
        keys += cycle
    shifts = sum(1 for k in keys if k.startswith("shift+"))
    print(
        f"hi_remington_gail: target {total} units, passage {cycle_units} units = {len(cycle)} keys, "
        f"{len(keys)} keys ({shifts} with Shift), {args.delay} ms apart",
        flush=True,
    )
    started = time.monotonic()

    def check(i):
        typed, _, errors = page.strip()
        if (typed, errors) != ((i + 2) * cycle_units, 0):
            raise SystemExit(f"after {i + 2} passages the strip shows {typed} typed, {errors} errors")

    pixels = page.send(keys, check, chunk=len(cycle))
    # Shift's own key events are stamped too.
    report("hi_remington_gail", page, pixels, page.timings(len(keys) + shifts), time.monotonic() - started, args.save, floor)


def run_floor(session, tool, args):
    page = Page(session, tool, "baseline=1", args.delay, args.driver_pid)
    keys = ["a"] * args.floor_keys
    print(f"floor (a box that redraws a counter): {len(keys)} keys, {args.delay} ms apart", flush=True)
    started = time.monotonic()
    pixels = page.send(keys, lambda i: None)
    return report("floor", page, pixels, page.timings(len(keys)), time.monotonic() - started, args.save)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--layouts", default="en_qwerty,hi_remington_gail")
    parser.add_argument("--keys", type=int, default=0, help="keys per layout (default: the whole target)")
    parser.add_argument("--seconds", type=int, default=600, help="length of the looped target")
    parser.add_argument("--delay", type=int, default=100, help="milliseconds between key presses (100: a fast typist)")
    parser.add_argument("--floor-keys", type=int, default=1000)
    parser.add_argument("--save", help="also write each run's records to SAVE-<run>.json")
    parser.add_argument(
        "--query", default="", help="for comparisons: more address parameters for the session pages (keyboard=0, sound=0, css=...)"
    )
    args = parser.parse_args()
    tool = os.environ["VELMORAN_KEY_TO_PIXELS"]
    driver = Driver(dict(os.environ))
    args.driver_pid = driver.process.pid
    session = Session(driver, os.environ["VELMORAN_LATENCY_APP"])
    try:
        session.wait_for("return document.readyState === 'complete'")
        floor = run_floor(session, tool, args) if args.floor_keys > 0 else None
        for layout in args.layouts.split(","):
            {"en_qwerty": run_english, "hi_remington_gail": run_remington}[layout](session, tool, args, floor)
        print("summary (key to pixels p50 / p99 in ms; processor ms per key):")
        for label, p50, p99, cpu in SUMMARY:
            print(f"  {label:<18} {p50:6.1f} / {p99:6.1f}   {cpu:6.2f}")
    finally:
        session.close_window()
        session.delete()
        driver.close()


if __name__ == "__main__":
    main()
