"""The practice screen in the app: a drill run typed with real key presses, saved through the core."""

import json
import sqlite3
import time

from harness import (
    app_window,
    check,
    count_handled_keys,
    focus_app_window,
    hinted_key,
    navigate,
    press,
    reload_page,
    screenshot,
    strip_figures,
    test,
    xdotool,
)

SAVED = "Saved locally to SQLite and queued for sync."
HOME_ROW_DRILL = "ask dad a fall; a lad had a salad; all falls add a glass; a glad lass asks"


def click_button(s, name):
    """Clicks the screen's button with exactly this text."""
    s.wait_for(
        """const button = [...document.querySelectorAll('main button')].find((b) => b.textContent.trim() === arguments[0]);
        button?.click(); return !!button;""",
        name,
    )


def open_practice_run(s, layout, time_limit):
    """Opens the practice screen (from the header, which has no button for it while it is open) on the first
    drill of a layout with a time limit, on a fresh run with the typing box focused; gives the target."""
    s.wait_for(
        """if (document.querySelector('main')?.innerText.includes('Recent Practice Sessions')) return true;
        const button = [...document.querySelectorAll('header button')].find((b) => b.textContent.trim() === 'Quick Practice');
        button?.click(); return false;"""
    )
    click_button(s, "Drills")
    click_button(s, layout)
    # Another time limit first, so that the run starts afresh even on the same text.
    click_button(s, "10 min")
    click_button(s, time_limit)
    s.wait_for(
        f"""const strip = document.querySelector('[data-testid="status-strip"]');
        return document.querySelector('header').innerText.includes({json.dumps(layout)})
          && !!strip && /Characters: 0 \\//.test(strip.textContent);"""
    )
    # Keys go to the box, as after a click into it; every key press is counted once the view handled it.
    count_handled_keys(s)
    return s.execute(
        """const box = document.querySelector('[aria-label="Typing practice input area"]');
        box.focus();
        return box.innerText.normalize('NFC');"""
    )


def looped_copy(target):
    """The drill text that a looped target repeats."""
    end = target.find(" ")
    while end > 0:
        copy = target[:end]
        copies, rest = divmod(len(target) + 1, len(copy) + 1)
        if rest == 0 and " ".join([copy] * copies) == target:
            return copy
        end = target.find(" ", end + 1)
    return target


def type_first_copy_by_hints(s, target):
    """Presses the hinted keys through the first copy of a looped target and the space after it; gives the
    keys pressed and the units typed."""
    units = len(looped_copy(target)) + 1
    start = strip_figures(s)[0]["Characters"]
    keys = []
    while strip_figures(s)[0]["Characters"] < start + units:
        key = hinted_key(s)
        check(key is not None and len(keys) < 4 * units, f"no hint, or too many keys, after {' '.join(keys)}")
        keys.append(key)
        press(s, key)
    return keys, units


def end_run_by_time(s, seconds):
    """Moves the page's clock (Date.now, which the typing view times runs by) past the time limit and waits
    for the completion card, instead of waiting out the limit."""
    s.execute(
        """if (window.__clockSkew === undefined) {
          const realNow = Date.now.bind(Date);
          window.__clockSkew = 0;
          Date.now = () => realNow() + window.__clockSkew;
        }
        window.__clockSkew += arguments[0];""",
        (seconds + 1) * 1000,
    )
    s.wait_for("return document.body.innerText.includes('Session Complete')", timeout=10)


def database_rows(s, sql, *params):
    path = s.invoke("db_status")["value"]["dbPath"]
    with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
        db.row_factory = sqlite3.Row
        return [dict(row) for row in db.execute(sql, params)]



def resize_window(width, height):
    xdotool("windowsize", "--sync", app_window(), str(width), str(height))


@test
def kruti_dev_run_is_saved_with_its_sync_event(app):
    s = app.session
    # The page reads the active student afresh, as the core has it now (earlier tests switch through the core).
    reload_page(s)
    student = next(p for p in s.invoke("list_student_profiles")["value"] if p["isActive"])
    s.wait_for(
        "return [...document.querySelectorAll('header select')].some((el) => el.value === arguments[0])",
        student["id"],
    )
    navigate(s, "Practice Mode")
    before = database_rows(s, "SELECT id FROM practice_sessions WHERE student_id = ?", student["id"])
    target = open_practice_run(s, "Hindi (Kruti Dev 010)", "1 min")
    focus_app_window()
    # A half form pressed by mistake is held for the next letter; the hints drop it first (with Backspace).
    check(not target.startswith("\u0916"), f"target {target[:10]!r}")
    press(s, "bracketleft")
    check(hinted_key(s) == "BackSpace", f"hint after a stray half form: {hinted_key(s)}")
    type_first_copy_by_hints(s, target)
    end_run_by_time(s, 60)
    s.wait_for(f"return document.querySelector('main').innerText.includes({json.dumps(SAVED)})")
    screenshot(s, "practice-krutidev-saved.png")

    rows = database_rows(
        s,
        "SELECT * FROM practice_sessions WHERE student_id = ? ORDER BY started_at DESC, rowid DESC",
        student["id"],
    )
    check(len(rows) == len(before) + 1, f"{len(rows)} rows after {len(before)}")
    row = rows[0]
    check(
        (row["layout_id"], row["lesson_id"], row["duration_sec"], row["sync_status"])
        == ("layout-hi-remington-gail", None, 60, "pending"),
        f"stored row {row}",
    )
    check(row["accuracy"] == 100 and row["errors_uncorrected"] == 0, f"figures {row}")
    events = database_rows(s, "SELECT * FROM sync_queue WHERE entity_id = ?", row["id"])
    check(
        [(e["entity_type"], e["operation"], e["status"]) for e in events] == [("practice_session", "INSERT", "PENDING")],
        f"sync events {events}",
    )
    check(json.loads(events[0]["payload_json"])["layoutId"] == "layout-hi-remington-gail", f"payload {events[0]}")

    # The list shows the new row first.
    first = s.execute(
        """const list = document.querySelector('[aria-label="Recent practice sessions"]');
        return list ? list.querySelector('li').innerText : null;"""
    )
    wpm = int(row["net_wpm"] + 0.5)
    check(first is not None and f"{wpm} WPM" in first and "60s" in first and "pending" in first, f"first row {first!r}")


@test
def control_tab_leaves_the_keys_with_the_run(app):
    # The toolkit's focus moves on Control+Tab once took the keys from the view, the box still showing the
    # focus, after Control+Shift+U had been pressed once; the run then counted nothing until a click.
    s = app.session
    open_practice_run(s, "English (QWERTY)", "3 min")
    box = s.execute(
        """const r = document.querySelector('[aria-label="Typing practice input area"]').getBoundingClientRect();
        return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];"""
    )
    window = app_window()
    for chord in ("ctrl+Tab", "ctrl+shift+Tab"):
        xdotool("mousemove", "--window", window, str(box[0]), str(box[1]), "click", "1")
        time.sleep(0.3)
        before = strip_figures(s)[0]["Characters"]
        for keys in ("k", "ctrl+shift+u", "k", chord, "d", "a", "d"):
            xdotool("key", keys)
            time.sleep(0.25)
        time.sleep(1)
        typed = strip_figures(s)[0]["Characters"] - before
        check(typed == 5, f"after {chord} the run counted {typed} of 5 characters")


@test
def a_press_slid_off_a_control_leaves_the_keys_with_the_run(app):
    # A press takes the focus at once. Slid off before the release (or dragging the logo's image), the
    # control did nothing but kept the focus, and the run's next Space pressed it: the screen, and the
    # run with it, were left.
    s = app.session
    window = app_window()
    centre = "const r = (%s).getBoundingClientRect(); return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];"
    controls = {
        "a side bar entry": "[...document.querySelectorAll('aside nav button')].find((b) => b.textContent.trim() === 'Progress Tracking')",
        "the logo, its image dragged": "document.querySelector('aside button img')",
    }
    for name, control in controls.items():
        open_practice_run(s, "English (QWERTY)", "3 min")
        x, y = s.execute(centre % control)
        to_x, to_y = s.execute(centre % "document.querySelector('[data-typing-box]')")
        before = strip_figures(s)[0]["Characters"]
        xdotool("mousemove", "--window", window, str(x), str(y), "mousedown", "1")
        for step in range(1, 6):
            time.sleep(0.05)
            xdotool("mousemove", "--window", window, str(x + (to_x - x) * step // 5), str(y + (to_y - y) * step // 5))
        xdotool("mouseup", "1")
        time.sleep(0.5)
        for key in ("a", "space"):
            xdotool("key", key)
            time.sleep(0.25)
        time.sleep(0.5)
        on_practice = s.execute("return document.querySelector('main').innerText.includes('Recent Practice Sessions')")
        check(on_practice, f"{name}: the practice screen was left")
        if on_practice:
            typed = strip_figures(s)[0]["Characters"] - before
            check(typed == 2, f"{name}: the run counted {typed} of 2 characters")


@test
def the_hindi_font_list_reached_by_keys_keeps_them_until_a_font_is_chosen(app):
    # Letters and arrows change a closed list at once; handing the keys back to the run after the first one
    # typed the rest of the font's name into the run as mistakes.
    s = app.session
    open_practice_run(s, "Hindi (Inscript)", "3 min")
    focus_app_window()
    for _ in range(3):
        press(s, hinted_key(s))
    font_list = "document.querySelector('[aria-label=\"Hindi font style\"]')"
    before = strip_figures(s)[0]
    s.execute(f"{font_list}.focus()")
    cases = (
        ("letters", ("n", "o"), "noto", False),
        ("arrows", ("Up", "Up"), "mangal", False),
        ("the open list", ("space", "Down", "Return"), "nirmala", True),
    )
    for name, keys, font, back in cases:
        for key in keys:
            xdotool("key", key)
            time.sleep(0.4)
        focus = s.execute(f"return document.activeElement === {font_list} ? 'list' : document.activeElement.getAttribute('aria-label')")
        check(s.execute(f"return {font_list}.value") == font, f"{name}: the font is not {font}")
        check(focus == ("Typing practice input area" if back else "list"), f"{name}: the focus is on {focus}")
    for _ in range(3):
        press(s, hinted_key(s))
    after = strip_figures(s)[0]
    check(after["Characters"] - before["Characters"] == 3, f"the run counted {after['Characters'] - before['Characters']} of 3 characters")
    check(after["Errors"] == before["Errors"], f"the run counted {after['Errors'] - before['Errors']} mistakes")


@test
def practice_screen_fits_smaller_windows(app):
    s = app.session
    navigate(s, "Practice Mode")
    size = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", app_window()).splitlines())
    try:
        for layout in ("English (QWERTY)", "Hindi (Remington Gail)"):
            open_practice_run(s, layout, "3 min")
            # The jump from the widest size straight to the smallest stacks the title above the toolbar in
            # one step, which once left a blank row's height between the toolbar's rows.
            for width, height in ((1200, 800), (960, 640), (1400, 1000), (960, 640)):
                resize_window(width, height)
                # The window manager's answer comes before the page has its new size and layout.
                s.wait_for(f"return window.innerWidth === {width} && window.innerHeight === {height}")
                time.sleep(0.3)
                overflow = s.execute(
                    "return document.documentElement.scrollWidth - document.documentElement.clientWidth"
                )
                check(overflow == 0, f"{layout} at {width}x{height}: {overflow} px wider than the window")
                toolbar, rows = s.execute(
                    """const toolbar = document.querySelector('[role="toolbar"]');
                    const rects = [...toolbar.children].map((c) => c.getBoundingClientRect()).filter((r) => r.height);
                    const rows = Math.max(...rects.map((r) => r.bottom)) - Math.min(...rects.map((r) => r.top));
                    return [toolbar.getBoundingClientRect().height, rows];"""
                )
                check(abs(toolbar - rows) < 1, f"{layout} at {width}x{height}: toolbar {toolbar} px high, its rows {rows} px")
                name = f"practice-{'en' if layout.startswith('English') else 'hi'}-{width}.png"
                screenshot(s, name)
    finally:
        resize_window(size.get("WIDTH", "1400"), size.get("HEIGHT", "1000"))
        open_practice_run(s, "English (QWERTY)", "3 min")
