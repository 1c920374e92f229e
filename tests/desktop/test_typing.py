"""The typing session in the app, typed with real key presses."""

import json

from harness import (
    check,
    completion_figures,
    count_handled_keys,
    focus_app_window,
    hinted_key,
    press,
    strip_figures,
    test,
    type_text,
    wrong_segments,
)


def open_quick_practice(s, layout_id):
    """Opens the practice screen from the header (which has no button for it while it is open) and starts
    a run on the given layout, which must differ from the layout of a run already on screen; gives the target."""
    s.wait_for(
        """if (document.querySelector('[aria-label="Keyboard layout"]')) return true;
        const button = [...document.querySelectorAll('header button')].find((b) => b.textContent.trim() === 'Quick Practice');
        button?.click(); return !!button;"""
    )
    s.wait_for("return !!document.querySelector('[aria-label=\"Keyboard layout\"]')")
    s.execute(
        """const select = document.querySelector('[aria-label="Keyboard layout"]');
        if (select.value !== arguments[0]) {
          Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, arguments[0]);
          select.dispatchEvent(new Event('change', { bubbles: true }));
        }""",
        layout_id,
    )
    s.wait_for(
        f"""const select = document.querySelector('[aria-label="Keyboard layout"]');
        const strip = document.querySelector('[data-testid="status-strip"]');
        return select.value === {json.dumps(layout_id)} && strip && /Characters: 0 \\//.test(strip.textContent);"""
    )
    # Keys go to the box, as after a click into it; every key press is counted once the view handled it.
    count_handled_keys(s)
    return s.execute(
        """const box = document.querySelector('[aria-label="Typing practice input area"]');
        box.focus();
        return box.innerText.normalize('NFC');"""
    )


@test
def english_run_typed_with_real_keys(app):
    s = app.session
    target = open_quick_practice(s, "en_qwerty")
    check(target == "the quick brown fox jumps over the lazy dog", f"target {target!r}")
    check(hinted_key(s) == "t", f"first hint {hinted_key(s)}")
    focus_app_window()
    type_text(s, "the quicj")
    figures, text = strip_figures(s)
    check([figures["Characters"], figures["Errors"], figures["Backspaces"]] == [9, 1, 0], f"strip {text!r}")
    check("Words: 2 / 9" in text, f"words in {text!r}")
    check(wrong_segments(s) == 1, "the wrong letter is not marked")
    press(s, "BackSpace")
    type_text(s, "k brown fox jumps over the lazy dog")
    accuracy, keystroke, corrected = completion_figures(s)
    figures, text = strip_figures(s)
    check([figures["Characters"], figures["Errors"], figures["Backspaces"]] == [43, 0, 1], f"strip {text!r}")
    # 44 keys of which one was wrong and taken back.
    check((accuracy, keystroke, corrected) == (100.0, 97.73, 1), f"figures {(accuracy, keystroke, corrected)}")
    shown = s.execute("return document.querySelector('[aria-label=\"Typing practice input area\"]').innerText")
    check(shown == target and wrong_segments(s) == 0, f"the box shows {shown!r}")
    # Keys after the end change nothing.
    type_text(s, "xyz")
    check(strip_figures(s)[0]["Characters"] == 43, "keys after the end were counted")


@test
def remington_run_typed_by_the_on_screen_hints(app):
    s = app.session
    target = open_quick_practice(s, "hi_remington_gail")
    units = len(target)
    check(units > 20 and f"/ {units}" in strip_figures(s)[1], f"target {target!r}, strip {strip_figures(s)[1]!r}")
    focus_app_window()
    press(s, "q")
    check(strip_figures(s)[0]["Errors"] == 1, "the wrong key did not count")
    press(s, "BackSpace")
    pressed = []
    try:
        for _ in range(200):
            if s.execute("return document.body.innerText.includes('Session Complete')"):
                break
            key = hinted_key(s)
            check(key is not None, f"no hint after {' '.join(pressed)}")
            pressed.append(key)
            press(s, key)
        accuracy, keystroke, corrected = completion_figures(s)
        figures, text = strip_figures(s)
        check([figures["Characters"], figures["Errors"], figures["Backspaces"]] == [units, 0, 1], f"strip {text!r}")
        check((accuracy, corrected) == (100.0, 1) and 90 < keystroke < 100, f"figures {(accuracy, keystroke, corrected)}")
        shown = s.execute(
            "return document.querySelector('[aria-label=\"Typing practice input area\"]').innerText.normalize('NFC')"
        )
        check(shown == target and wrong_segments(s) == 0, f"the box shows {shown!r}")
        check(units / 2 < len(pressed) < 2 * units, f"{len(pressed)} keys for {units} units")
    finally:
        open_quick_practice(s, "en_qwerty")
