"""The typing session in the app, typed with real key presses."""

import time

from harness import (
    check,
    completion_figures,
    focus_app_window,
    hinted_key,
    press,
    strip_figures,
    test,
    type_text,
    wrong_segments,
)
from test_practice import HOME_ROW_DRILL, end_run_by_time, open_practice_run, type_first_copy_by_hints


@test
def english_run_typed_with_real_keys(app):
    s = app.session
    target = open_practice_run(s, "English (QWERTY)", "1 min")
    check(target == " ".join([HOME_ROW_DRILL] * 14), f"target {target[:80]!r}")
    check(hinted_key(s) == "a", f"first hint {hinted_key(s)}")
    focus_app_window()
    type_text(s, "ask daj")
    figures, text = strip_figures(s)
    check([figures["Characters"], figures["Errors"], figures["Backspaces"]] == [7, 1, 0], f"strip {text!r}")
    check("Words: 2 / 252" in text, f"words in {text!r}")
    check(wrong_segments(s) == 1, "the wrong letter is not marked")
    press(s, "BackSpace")
    # The rest of the drill's first copy and the space after it, a few words at a time so that a slow
    # window keeps up; the time limit ends the run.
    rest = HOME_ROW_DRILL[6:] + " "
    for start in range(0, len(rest), 16):
        type_text(s, rest[start : start + 16])
    typed = len(HOME_ROW_DRILL) + 1
    end_run_by_time(s, 60)
    accuracy, keystroke, corrected = completion_figures(s)
    figures, text = strip_figures(s)
    check([figures["Characters"], figures["Errors"], figures["Backspaces"]] == [typed, 0, 1], f"strip {text!r}")
    # One key more than units typed: the wrong one, taken back.
    expected = round(typed / (typed + 1) * 100, 2)
    check((accuracy, keystroke, corrected) == (100.0, expected, 1), f"figures {(accuracy, keystroke, corrected)}")
    shown = s.execute("return document.querySelector('[aria-label=\"Typing practice input area\"]').innerText")
    check(shown == target and wrong_segments(s) == 0, f"the box shows {shown[:80]!r}")
    # Keys after the end change nothing.
    type_text(s, "xyz")
    check(strip_figures(s)[0]["Characters"] == typed, "keys after the end were counted")


@test
def a_run_ended_by_its_time_keeps_the_box_where_it_stopped(app):
    # The text behind the last lines collapses as the run ends, and this web view then showed the box from
    # its top: the student lost the place where the time ran out.
    s = app.session
    target = open_practice_run(s, "English (QWERTY)", "1 min")
    focus_app_window()
    typed = target[:260]
    for start in range(0, len(typed), 20):
        type_text(s, typed[start : start + 20])
    box = "document.querySelector('[aria-label=\"Typing practice input area\"]')"
    s.wait_for(
        f"return {box}.scrollTop > 0 && "
        f"document.querySelector('[data-testid=\"status-strip\"]').innerText.includes('Characters: {len(typed)} ')"
    )
    time.sleep(0.3)
    before = s.execute(f"return {box}.scrollTop")
    end_run_by_time(s, 60)
    time.sleep(0.5)
    after = s.execute(f"return {box}.scrollTop")
    check(after == before, f"the box was at {before} while typing and at {after} after the end")


@test
def remington_run_typed_by_the_on_screen_hints(app):
    s = app.session
    target = open_practice_run(s, "Hindi (Remington Gail)", "1 min")
    units = len(target)
    check(units > 200 and f"/ {units}" in strip_figures(s)[1], f"target {target[:40]!r}, strip {strip_figures(s)[1]!r}")
    focus_app_window()
    press(s, "q")
    s.wait_for("return /Errors: 1\\b/.test(document.querySelector('[data-testid=\"status-strip\"]').innerText)")
    press(s, "BackSpace")
    try:
        keys, typed = type_first_copy_by_hints(s, target)
        end_run_by_time(s, 60)
        accuracy, keystroke, corrected = completion_figures(s)
        figures, text = strip_figures(s)
        check([figures["Characters"], figures["Errors"], figures["Backspaces"]] == [typed, 0, 1], f"strip {text!r}")
        check((accuracy, corrected) == (100.0, 1) and 90 < keystroke < 100, f"figures {(accuracy, keystroke, corrected)}")
        shown = s.execute(
            "return document.querySelector('[aria-label=\"Typing practice input area\"]').innerText.normalize('NFC')"
        )
        check(shown == target and wrong_segments(s) == 0, f"the box shows {shown[:40]!r}")
        check(typed / 2 < len(keys) < 2 * typed, f"{len(keys)} keys for {typed} units")
    finally:
        open_practice_run(s, "English (QWERTY)", "3 min")
