"""The lessons screen in the app: built-in lessons typed to the end with real key presses, each run
stored as a lesson attempt (progress row, practice row, sync event) and shown on the lesson's row."""

import json
import re
import time

from harness import (
    check,
    count_handled_keys,
    db_rows,
    focus_app_window,
    hinted_key,
    navigate,
    press,
    reload_page,
    screenshot,
    screenshots_at_sizes,
    strip_figures,
    test,
    xdotool,
)

PASSED = re.compile(r"^Lesson passed and saved! Best: \d+ WPM, \d+\.\d% accuracy\.$")


def click_main_button(s, label, within=None):
    """Clicks the enabled button with this text, inside the element matching `within` when given."""
    s.wait_for(
        """const scope = arguments[1] ? document.querySelector(arguments[1]) : document.querySelector('main');
        const button = scope && [...scope.querySelectorAll('button')]
          .find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
        if (!button) return false;
        button.click();
        return true;""",
        label,
        within,
    )


def course_figures(s):
    return s.execute("return document.querySelector('[data-testid=\"course-progress\"]')?.textContent ?? null")


def row_text(s, lesson_id):
    return s.execute(f"return document.querySelector('[data-lesson-id=\"{lesson_id}\"]').innerText")


def start_run(s, lesson_id):
    """Opens the lesson from its row with a one-minute limit; gives the run's target as shown."""
    click_main_button(s, "Start Lesson", f'[data-lesson-id="{lesson_id}"]')
    click_main_button(s, "1 min")
    s.wait_for(
        """const limit = [...document.querySelectorAll('main button')].find((b) => b.textContent === '1 min');
        const strip = document.querySelector('[data-testid="status-strip"]');
        return limit?.getAttribute('aria-pressed') === 'true' && strip && /Characters: 0 \\//.test(strip.textContent);"""
    )
    return focus_box(s)


def focus_box(s):
    count_handled_keys(s)
    target = s.execute(
        """const box = document.querySelector('[aria-label="Typing practice input area"]');
        box.focus();
        return box.innerText.normalize('NFC');"""
    )
    focus_app_window()
    return target


def wait_for_result(s):
    """Waits for the end of the run and the message of its stored attempt."""
    s.wait_for(
        "return document.body.innerText.includes('Session Complete') && !!document.querySelector('[data-testid=\"lesson-result\"]')",
        timeout=90,
    )
    return s.execute("return document.querySelector('[data-testid=\"lesson-result\"]').textContent")


def type_until_complete(s, text, chunk=40):
    """Types the text with real key presses, a few keys at a time, until the run is over (by its end or
    by its time limit); no key is left queued for what comes next. Gives the number of keys typed."""
    sent = 0
    while sent < len(text):
        if s.execute("return document.body.innerText.includes('Session Complete')"):
            break
        part = text[sent : sent + chunk]
        xdotool("type", "--delay", "8", "--clearmodifiers", part)
        sent += len(part)
        s.wait_for(f"return window.__handled >= {sent}", timeout=60)
    return sent


def type_by_hints(s, count):
    """Presses the keys the on-screen keyboard hints, one after the other; gives them."""
    keys = []
    for _ in range(count):
        key = hinted_key(s)
        check(key is not None, f"no hint after {' '.join(keys)}")
        keys.append(key)
        press(s, key)
    return keys


def attempt_rows(s, student_id, lesson_id):
    progress = db_rows(
        s,
        "SELECT status, attempts_count, best_wpm, best_accuracy FROM lesson_progress WHERE student_id = ? AND lesson_id = ?",
        student_id,
        lesson_id,
    )
    sessions = db_rows(
        s,
        "SELECT layout_id, sync_status FROM practice_sessions WHERE student_id = ? AND lesson_id = ? ORDER BY rowid",
        student_id,
        lesson_id,
    )
    events = db_rows(
        s,
        "SELECT operation, status, payload_json FROM sync_queue WHERE entity_type = 'lesson_progress' AND entity_id = ? ORDER BY id",
        f"{student_id}:{lesson_id}",
    )
    return progress, sessions, events


@test
def lessons_typed_to_the_end_are_stored_as_attempts(app):
    s = app.session
    reply = s.invoke(
        "create_student_profile", {"input": {"displayName": "Lesson Tester", "preferredLanguage": "hi", "targetWpm": 30}}
    )
    check(reply["ok"], f"create_student_profile {reply}")
    student = reply["value"]["id"]
    try:
        reload_page(s)
        navigate(s, "Typing Lessons")
        s.wait_for("return document.querySelectorAll('[data-lesson-id]').length === 32")
        check(course_figures(s) == "0 / 32 (0%)", f"figures {course_figures(s)!r}")
        check("Target: 12 WPM • 88% accuracy" in row_text(s, "lesson-en-01"), row_text(s, "lesson-en-01"))
        screenshots_at_sizes(s, "lessons-list")

        # English: the whole looped text typed with real key presses.
        target = start_run(s, "lesson-en-01")
        check(target.startswith("aaaa ssss dddd ffff") and len(target.split(" ")) >= 250, f"target {target[:40]!r}")
        check(
            s.execute("return document.querySelector('[aria-label=\"Select lesson exercise\"]').selectedOptions[0].textContent")
            == "Exercise 1/32: Home Row Keys (ASDF JKL;)",
            "exercise drop-down",
        )
        type_until_complete(s, target)
        message = wait_for_result(s)
        check(PASSED.match(message), f"message {message!r}")
        screenshot(s, "lesson-en-passed.png")
        progress, sessions, events = attempt_rows(s, student, "lesson-en-01")
        check(progress and progress[0][:2] == ("completed", 1) and progress[0][3] == 100.0, f"progress {progress}")
        check(sessions == [("layout-en-qwerty", "pending")], f"practice rows {sessions}")
        check([(op, status) for op, status, _ in events] == [("UPSERT", "PENDING")], f"outbox {events}")
        listed = next(l for l in s.invoke("list_lessons_with_progress", {"studentId": student})["value"] if l["id"] == "lesson-en-01")
        check(json.loads(events[0][2]) == listed, f"payload {events[0][2]}")

        click_main_button(s, "Back to Lessons")
        s.wait_for("return document.querySelectorAll('[data-lesson-id]').length === 32")
        row = row_text(s, "lesson-en-01")
        check("Completed" in row and "Practice Again" in row, f"row {row!r}")
        best = f"Best: {round(listed['bestWpm'])} WPM (100.0%)"
        check(best in row, f"row {row!r}, wanted {best!r}")
        check(course_figures(s) == "1 / 32 (3%)", f"figures {course_figures(s)!r}")

        # Hindi: one run on each layout of the tab, each stored under its own layout id. A few words are
        # typed and the one-minute limit ends the run, short of the lesson's speed.
        click_main_button(s, "Hindi (Unicode Mangal)")
        s.wait_for("return document.body.innerText.includes('Hindi Unicode (Mangal) Foundation')")
        check(course_figures(s) == "0 / 32 (0%)", f"Hindi figures {course_figures(s)!r}")
        screenshot(s, "lessons-hindi-list.png")
        start_run(s, "lesson-hi-01")
        type_by_hints(s, 12)
        screenshots_at_sizes(s, "lesson-hi-running")
        figures, strip = strip_figures(s)
        check(figures["Errors"] == 0 and figures["Characters"] >= 12, f"strip {strip!r}")
        message = wait_for_result(s)
        check(
            re.match(r"^Recorded attempt \(\d+ WPM, 100\.0%\)\. Reach 10 WPM & 85% to complete\.$", message),
            f"message {message!r}",
        )
        screenshot(s, "lesson-hi-remington-recorded.png")

        click_main_button(s, "Inscript")
        click_main_button(s, "Practice Again")
        s.wait_for("return /Characters: 0 \\//.test(document.querySelector('[data-testid=\"status-strip\"]').textContent)")
        focus_box(s)
        type_by_hints(s, 12)
        s.wait_for("return document.body.innerText.includes('Session Complete')", timeout=90)
        deadline = time.monotonic() + 10
        while len(attempt_rows(s, student, "lesson-hi-01")[1]) < 2 and time.monotonic() < deadline:
            time.sleep(0.2)
        progress, sessions, events = attempt_rows(s, student, "lesson-hi-01")
        check(
            sessions == [("layout-hi-remington-gail", "pending"), ("layout-hi-inscript", "pending")],
            f"practice rows {sessions}",
        )
        check(progress[0][:2] == ("in_progress", 2) and len(events) == 2, f"progress {progress}, outbox {len(events)} rows")
        screenshot(s, "lesson-hi-inscript-recorded.png")
        click_main_button(s, "Back to Lessons")
        s.wait_for("return document.body.innerText.includes('Hindi Unicode (Mangal) Foundation')")
        row = row_text(s, "lesson-hi-01")
        check("In Progress" in row and "(100.0%)" in row, f"row {row!r}")
        check(course_figures(s) == "0 / 32 (0%)", f"Hindi figures {course_figures(s)!r}")
    finally:
        guest = next(p for p in s.invoke("list_student_profiles")["value"] if p["displayName"] == "Guest Student")
        s.invoke("set_active_student_profile", {"profileId": guest["id"]})
        s.invoke("delete_student_profile", {"profileId": student})
        reload_page(s)
