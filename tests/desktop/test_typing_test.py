"""The typing test and test history screens in the app: tests typed with real key presses, stored through the
core and listed first in the history."""

import datetime
import os
import re
import time

from harness import (
    WORK,
    check,
    count_handled_keys,
    focus_app_window,
    hinted_key,
    xdotool,
    navigate,
    press,
    reload_page,
    screenshot,
    test,
)

BOX = '[aria-label="Typing practice input area"]'


def click_button(s, label, scope="main"):
    """Clicks the button in `scope` whose own text (or accessible name) is `label`."""
    s.wait_for(
        """const [scope, label] = arguments;
        const button = [...document.querySelectorAll(scope + ' button')].find(
          (b) => b.textContent.trim() === label || b.getAttribute('aria-label') === label);
        if (!button || button.disabled) return false;
        button.click();
        return true;""",
        scope,
        label,
    )


STUDENT = "Typing Test Student"


def active_student(s):
    profiles = s.invoke("list_student_profiles")["value"]
    return next((p for p in profiles if p["isActive"]), profiles[0])


def switch_to(s, profile_id):
    check(s.invoke("set_active_student_profile", {"profileId": profile_id})["ok"], "switching the profile failed")
    reload_page(s)


def use_test_student(s):
    """Makes the tests' own student active: a target of 10 WPM keeps the pass mark within reach of a busy
    machine. Gives the profile that was active before."""
    before = active_student(s)
    profiles = s.invoke("list_student_profiles")["value"]
    student = next((p for p in profiles if p["displayName"] == STUDENT), None)
    if student is None:
        reply = s.invoke("create_student_profile", {"input": {"displayName": STUDENT, "preferredLanguage": "en", "targetWpm": 10}})
        check(reply["ok"], f"create_student_profile {reply}")
        student = reply["value"]
    switch_to(s, student["id"])
    s.wait_for(
        "return [...document.querySelectorAll('select')].some((el) => el.selectedOptions[0]?.textContent === arguments[0])",
        STUDENT,
    )
    return student, before


def open_typing_test(s, layout_label):
    # Through another screen, so that the typing test opens afresh whatever was left on it.
    navigate(s, "Test History")
    navigate(s, "Typing Test")
    # The passages come from the core: the heading counts those of the chosen layout's language.
    s.wait_for("return /Story \\([1-9]\\d*\\)/.test(document.querySelector('main').textContent)")
    click_button(s, layout_label)
    s.wait_for(
        """return [...document.querySelectorAll('[aria-label="Keyboard layout"] button')]
          .some((b) => b.getAttribute('aria-pressed') === 'true' && b.textContent.trim() === arguments[0]);""",
        layout_label,
    )


def set_word_limit(s, words):
    """Ticks the word limit and types it into its field with real keys; leaving the field clamps it."""
    s.execute(
        """const box = [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === 'Apply Word Limit')
          .querySelector('input');
        if (!box.checked) box.click();"""
    )
    s.wait_for("return !!document.querySelector('[aria-label=\"Word limit\"]')")
    s.execute("const f = document.querySelector('[aria-label=\"Word limit\"]'); f.focus(); f.select();")
    count_handled_keys(s)
    focus_app_window()
    type_text(s, str(words))
    press(s, "Tab")
    value = s.execute("return document.querySelector('[aria-label=\"Word limit\"]').value")
    check(value == str(words), f"word limit field {value!r}")


def type_text(s, text, size=20):
    """Types a text with real keys in parts, each once the view has handled the part before; a busy
    machine may take its time."""
    for start in range(0, len(text), size):
        part = text[start : start + size]
        before = s.execute("return window.__handled")
        xdotool("type", "--delay", "15", "--clearmodifiers", part)
        s.wait_for(f"return window.__handled >= {before + len(part)}", timeout=60)


def start_test(s):
    click_button(s, "Start Typing Test")
    s.wait_for(f"return document.activeElement?.matches('{BOX}')")
    count_handled_keys(s)
    focus_app_window()
    return s.execute(f"return document.querySelector('{BOX}').innerText.normalize('NFC')")


def result_card(s):
    s.wait_for("return !!document.querySelector('[data-testid=\"test-result-card\"]')", timeout=10)
    return s.execute("return document.querySelector('[data-testid=\"test-result-card\"]').innerText")


def history_rows(s):
    navigate(s, "Test History")
    s.wait_for("return document.querySelectorAll('main tbody tr').length > 0")
    headings = s.execute("return [...document.querySelectorAll('main thead th')].map((th) => th.textContent)")
    check(
        headings == ["Date", "Layout", "Net WPM", "Accuracy", "Duration", "Certificate", "Result"],
        f"history columns {headings}",
    )
    return s.execute(
        "return [...document.querySelectorAll('main tbody tr')].map((tr) => [...tr.cells].map((td) => td.innerText.trim()))"
    )


def resize(s, width, height):
    return s.driver.request("POST", f"/session/{s.id}/window/rect", {"width": width, "height": height})


@test
def english_test_is_saved_with_its_certificate_and_listed_first(app):
    s = app.session
    student, before = use_test_student(s)
    try:
        english_test(s, student)
    finally:
        switch_to(s, before["id"])


def english_test(s, student):
    open_typing_test(s, "English (QWERTY)")
    click_button(s, "All")
    s.execute(
        """[...document.querySelectorAll('[data-testid="passage-cards"] button')]
          .find((b) => b.textContent.includes('The Value of Steady Practice')).click();"""
    )
    # No time limit: the run ends with the last of the 50 words, however busy the machine is.
    click_button(s, "Full Passage")
    set_word_limit(s, 50)
    click_button(s, "Deactivated")
    rect = s.driver.request("GET", f"/session/{s.id}/window/rect")
    try:
        for width, height in ((1200, 800), (960, 640)):
            resize(s, width, height)
            overflow = s.execute("const m = document.querySelector('main'); return m.scrollWidth - m.clientWidth")
            check(overflow == 0, f"sideways overflow {overflow} at {width}x{height}")
            screenshot(s, f"typing-test-config-{width}.png")
    finally:
        resize(s, rect["width"], rect["height"])

    target = start_test(s)
    keyboard_keeps_the_toolbar_in_place(s, rect)
    check(len(target.split()) == 50 and target.startswith("Consistent daily practice"), f"target {target[:60]!r}")
    check("Strict Mode (No Backspace)" in s.execute("return document.querySelector('main').innerText"), "no strict badge")
    type_text(s, target)
    card = result_card(s)
    year = datetime.datetime.now(datetime.timezone.utc).year
    m = re.search(rf"Certificate Code: (VLR-{year}-[0-9A-F]{{8}})", card)
    check(m is not None and "Passed" in card, f"result card {card!r}")
    code = m.group(1)
    screenshot(s, "typing-test-result.png")

    stored = s.invoke("list_typing_test_results", {"studentId": student["id"], "limit": 1})["value"][0]
    check(stored["certificateCode"] == code and stored["passed"], f"stored {stored}")
    check(stored["passageId"] == "passage-en-discipline" and stored["layoutId"] == "layout-en-qwerty", f"stored {stored}")
    check(stored["charsIncorrect"] == 0 and stored["backspaceCount"] == 0 and stored["accuracy"] == 100, f"stored {stored}")
    check(stored["id"].split("-")[0].upper() == code.split("-")[2], f"code {code} of id {stored['id']}")

    click_button(s, "Finish & View Summary")
    s.wait_for("return !!document.querySelector('[data-testid=\"recent-results\"]')")
    first_recent = s.execute("return document.querySelector('[data-testid=\"recent-results\"] li').innerText")
    check(code in first_recent, f"recent results begin with {first_recent!r}")

    row = history_rows(s)[0]
    check(row[1:] == [
        "English (QWERTY)",
        f"{round(stored['netWpm'] + 1e-9)} WPM",
        "100.0%",
        f"{stored['durationSec']}s",
        code,
        "Passed",
    ], f"history row {row}")
    check(row[0] and "Invalid" not in row[0], f"date cell {row[0]!r}")
    screenshot(s, "test-history.png")


def keyboard_keeps_the_toolbar_in_place(s, rect):
    """In a window where the run fits without its keyboard but not with it, showing the keyboard makes the page
    scroll; the scrollbar's room is kept all along, so the toolbar does not move sideways under the pointer."""
    places = "return [...document.querySelector('[role=\"toolbar\"]').children].map((el) => el.getBoundingClientRect().x)"
    heights = "const m = document.querySelector('main'); return [m.scrollHeight, m.clientHeight]"
    shown = "return !!document.querySelector('[aria-label=\"On-screen keyboard visualization\"]')"
    try:
        resize(s, 1400, 1000)
        s.wait_for("return window.innerHeight > 900")
        click_button(s, "Show Keyboard")
        s.wait_for(shown)
        # The window shrinks until the keyboard no longer fits; the steps are far smaller than the keyboard.
        for height in range(1000, 640, -40):
            resize(s, 1400, height)
            s.wait_for(f"return window.outerHeight === {height}")
            time.sleep(0.3)
            scroll, client = s.execute(heights)
            if scroll > client:
                break
        scroll, client = s.execute(heights)
        check(scroll > client, f"the run overflows with its keyboard: {scroll} in {client}")
        before = s.execute(places)
        click_button(s, "Hide Keyboard")
        s.wait_for(f"return !({shown[7:]})")
        time.sleep(0.5)
        scroll, client = s.execute(heights)
        check(scroll <= client, f"the run fits without its keyboard: {scroll} in {client}")
        after = s.execute(places)
        check(after == before, f"toolbar moved: {before} -> {after}")
        s.wait_for(f"return document.activeElement?.matches('{BOX}')")
    finally:
        resize(s, rect["width"], rect["height"])


@test
def kruti_dev_test_on_an_imported_custom_passage(app):
    s = app.session
    student, before = use_test_student(s)
    open_typing_test(s, "Hindi (Kruti Dev 010)")
    try:
        click_button(s, "+ Paste / Import Custom")
        # A UTF-16 file with Windows line ends, chosen through the file picker.
        path = os.path.join(WORK, "Hindi Note.txt")
        with open(path, "wb") as f:
            f.write("\ufeffक म\r\nक म\r\n".encode("utf-16-le"))
        element = s.driver.request(
            "POST", f"/session/{s.id}/element", {"using": "css selector", "value": '[data-testid="custom-file-input"]'}
        )
        element_id = next(iter(element.values()))
        s.driver.request("POST", f"/session/{s.id}/element/{element_id}/value", {"text": path})
        s.wait_for("return document.querySelector('[aria-label=\"Passage Title\"]').value === 'Hindi Note'")
        text = s.execute("return document.querySelector('[aria-label=\"Custom passage text\"]').value")
        check(text == "क म\nक म", f"imported text {text!r}")
        click_button(s, "Save to Passage Library")
        s.wait_for(
            """return [...document.querySelectorAll('[data-testid="passage-cards"] button[aria-pressed="true"]')]
              .some((b) => b.textContent.includes('Hindi Note'))"""
        )
        click_button(s, "Full Passage")
        set_word_limit(s, 50)
        s.execute(
            """const box = [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === 'Show On-Screen Keyboard')
              .querySelector('input');
            if (!box.checked) box.click();"""
        )
        target = start_test(s)
        check(target.split() == ["क", "म"] * 25, f"target {target!r}")
        screenshot(s, "typing-test-kruti-dev.png")
        for _ in range(300):
            if s.execute("return document.body.innerText.includes('Session Complete')"):
                break
            key = hinted_key(s)
            check(key is not None, "no key hinted")
            press(s, key)
        card = result_card(s)
        check("Test Result Recorded" in card, f"result card {card!r}")

        stored = s.invoke("list_typing_test_results", {"studentId": student["id"], "limit": 1})["value"][0]
        check(stored["layoutId"] == "layout-hi-remington-gail" and stored["passageId"] is None, f"stored {stored}")
        check(stored["charsIncorrect"] == 0, f"stored {stored}")
        row = history_rows(s)[0]
        check(row[1] == "Hindi (Remington Gail)" and row[4] == f"{stored['durationSec']}s", f"history row {row}")
    finally:
        # Leave the app as the other tests expect it: no custom passages, and (after the reload) English.
        s.execute("localStorage.removeItem('velmoran_custom_passages_v1')")
        switch_to(s, before["id"])
