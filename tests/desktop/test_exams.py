"""The exam simulator in the app: a preset's default target, and a qualified run typed with real key
presses whose result the core stores with its certificate code."""

import re
import subprocess

from harness import (
    app_window,
    check,
    count_handled_keys,
    focus_app_window,
    navigate,
    print_to_pdf,
    reload_page,
    screenshot,
    test,
    type_text,
    xdotool,
)

OPEN_LIST = "Competitive Exam Practice Simulator"


def open_preset(s, preset_id):
    """Opens the simulator's list (leaving a run or a setup first) and the preset's setup."""
    navigate(s, "Exam Practice")
    s.wait_for(
        """for (const name of ['Exit Exam', 'Back to All Exams']) {
             const button = [...document.querySelectorAll('main button')].find((b) => b.textContent.trim() === name);
             if (button) { button.click(); return false; }
           }
           const card = document.querySelector(`main [data-preset="${arguments[0]}"]`);
           if (!card) return false;
           card.click();
           return true;""",
        preset_id,
    )
    s.wait_for("return document.body.innerText.includes('1. Session Length & Exam Rules')")


def click_button(s, label):
    s.wait_for(
        """const button = [...document.querySelectorAll('main button')].find((b) => b.textContent.trim() === arguments[0]);
        if (!button || button.disabled) return false;
        button.click();
        return true;""",
        label,
    )


def strip_text(s):
    return s.wait_for("return document.querySelector('[data-testid=\"status-strip\"]')?.innerText")


def active_student(s):
    profiles = s.invoke("list_student_profiles")["value"]
    return next((p for p in profiles if p["isActive"]), profiles[0])



def window_size():
    geometry = xdotool("getwindowgeometry", "--shell", app_window())
    values = dict(line.split("=", 1) for line in geometry.splitlines())
    return int(values["WIDTH"]), int(values["HEIGHT"])


def resize_window(width, height):
    xdotool("windowsize", "--sync", app_window(), str(width), str(height))


@test
def preset_defaults_give_the_official_target(app):
    s = app.session
    open_preset(s, "ssc-cgl-en")
    screenshot(s, "exams-setup.png")
    click_button(s, "Start Exam Simulation (15 min)")
    # 37 words looped for 15 minutes, cut at the staff-selection keystroke limit of 35 × 5 × 15.
    text = strip_text(s)
    check("Characters: 0 / 2625" in text, f"strip {text!r}")
    check("BS: Full" in text, f"backspace mode in {text!r}")
    check(
        s.execute("return !!document.querySelector('[aria-label=\"Typing practice input area\"]').closest('main')"),
        "the typing box is not in the main area",
    )
    click_button(s, "Exit Exam")
    s.wait_for("return document.body.innerText.includes('1. Session Length & Exam Rules')")


@test
def qualified_run_is_stored_with_its_certificate_code(app):
    s = app.session
    # The page reads the active profile afresh, so that the run is saved under the one asked for below.
    reload_page(s)
    student = active_student(s)
    open_preset(s, "cpct-en")
    # The shortest run the rules allow: a keystroke limit of 200 characters.
    s.execute(
        """const box = [...document.querySelectorAll('main input[type="checkbox"]')]
             .find((b) => b.parentElement.textContent.trim() === 'Keystroke Limit');
           if (!box.checked) box.click();
           const field = document.querySelector('main input[aria-label="Keystroke limit value"]');
           Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '200');
           field.dispatchEvent(new Event('input', { bubbles: true }));"""
    )
    click_button(s, "Start Exam Simulation (15 min)")
    s.wait_for("return /Characters: 0 \\/ 200\\b/.test(document.querySelector('[data-testid=\"status-strip\"]')?.innerText ?? '')")
    count_handled_keys(s)
    target = s.execute(
        """const box = document.querySelector('[aria-label="Typing practice input area"]');
        box.focus();
        return box.innerText;"""
    )
    check(target.startswith("Modern office communication relies on clear letters"), f"target {target[:60]!r}")
    focus_app_window()
    try:
        type_text(s, target)
    except Exception:
        screenshot(s, "exams-typing-stalled.png")
        handled = s.execute("return window.__handled")
        raise AssertionError(f"typing stalled after {handled} keys; strip {strip_text(s)!r}") from None
    verdict = s.wait_for(
        "return document.querySelector('[data-testid=\"exam-result\"] h3')?.textContent", timeout=10
    )
    line = s.execute("return document.querySelector('[data-testid=\"exam-verdict-line\"]').innerText")
    check(verdict == "Exam Qualified!", f"verdict {verdict!r}: {line!r}")
    line = s.wait_for(
        "return document.querySelector('[data-testid=\"exam-certificate\"]')?.innerText", timeout=10
    )
    m = re.fullmatch(r"Certificate Code: (\S+)", line.strip())
    check(m is not None and m.group(1) != "VLR-EXAM-PREVIEW", f"certificate line {line!r}")
    strokes = s.execute("return document.querySelector('[data-testid=\"exam-strokes-line\"]').innerText")
    check("Gross Strokes: 200 • Net Strokes: 200 • Full Mistakes: 0" in strokes, f"strokes {strokes!r}")
    screenshot(s, "exams-result.png")

    rows = s.invoke("list_typing_test_results", {"studentId": student["id"], "limit": 1})["value"]
    check(len(rows) == 1, f"stored rows {rows}")
    row = rows[0]
    check(
        (row["passageId"], row["layoutId"], row["passed"], row["certificateCode"])
        == ("passage-en-office", "layout-en-qwerty", True, m.group(1)),
        f"stored row {row}",
    )
    check(row["charsCorrect"] == 200 and row["charsIncorrect"] == 0, f"stored figures {row}")

    # Printing keeps the student's place on the result.
    scrolled = s.execute("const m = document.querySelector('main'); m.scrollTop = m.scrollHeight; return m.scrollTop")
    # The printed scorecard's word-by-word comparison crosses a page break; every line of it is printed
    # inside its card, above the page's footer.
    pdf = print_to_pdf(
        s, "[...document.querySelectorAll('main button')].find((b) => b.textContent.includes('Print / PDF Scorecard')).click()"
    )
    try:
        s.wait_for(f"return document.querySelector('main').scrollTop === {scrolled}", timeout=5)
    except Exception:  # noqa: BLE001 - reported with the place the page went to
        now = s.execute("return document.querySelector('main').scrollTop")
        check(False, f"printing moved the result from {scrolled} to {now} px")
    lines = subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True, capture_output=True, text=True).stdout
    lines = [line.split() for line in lines.splitlines() if line.strip()]
    footer = next(i for i, words in enumerate(lines) if "©" in words)
    last_word = target.split()[-1]
    check(
        any(last_word in words for words in lines[:footer]) and "Powered" in lines[footer],
        f"the comparison's last line is not above the footer: {lines[footer - 2 :]}",
    )


@test
def setup_fits_the_smaller_windows(app):
    s = app.session
    open_preset(s, "delhi-police-hcm-hi-krutidev")
    original = window_size()
    try:
        for width, height in ((1200, 800), (960, 640)):
            resize_window(width, height)
            s.wait_for(f"return window.innerWidth <= {width}")
            overflow = s.execute("const m = document.querySelector('main'); return m.scrollWidth - m.clientWidth")
            check(overflow <= 0, f"the setup overflows sideways by {overflow} px at {width}x{height}")
            screenshot(s, f"exams-setup-hi-{width}x{height}.png")
            navigate(s, "Exam Practice")
            click_button(s, "Back to All Exams")
            s.wait_for(f"return document.body.innerText.includes('{OPEN_LIST}')")
            screenshot(s, f"exams-list-{width}x{height}.png")
            open_preset(s, "delhi-police-hcm-hi-krutidev")
    finally:
        resize_window(*original)
