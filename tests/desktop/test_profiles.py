"""The profiles screen in the app: profiles created, edited, switched and deleted through its form and
list with real key presses, checked against the rows and outbox rows the store writes."""

import json

from harness import (
    check,
    count_handled_keys,
    db_rows,
    focus_app_window,
    navigate,
    press,
    reload_page,
    screenshot,
    screenshots_at_sizes,
    test,
    type_text,
)


def profile_events(s, profile_id):
    return db_rows(
        s,
        "SELECT operation, payload_json, status FROM sync_queue WHERE entity_type = 'student_profile' AND entity_id = ? ORDER BY id",
        profile_id,
    )


def open_profiles(s):
    navigate(s, "Student Profile")
    s.wait_for("return document.body.innerText.includes('Stored locally in SQLite (works offline)')")


def list_title(s):
    return s.execute(
        "return [...document.querySelectorAll('main h3')].map((h) => h.textContent).find((t) => t.startsWith('Local Student Profiles'))"
    )


def row_names(s):
    return s.execute(
        """return [...document.querySelectorAll('main [data-profile-id] p[title]')].map((p) => p.textContent);"""
    )


def click_row_button(s, name, label):
    s.wait_for(
        """const row = [...document.querySelectorAll('main [data-profile-id]')]
             .find((r) => r.querySelector('p[title]')?.textContent === arguments[0]);
           const button = row && [...row.querySelectorAll('button')]
             .find((b) => (b.getAttribute('aria-label') || b.textContent.trim()) === arguments[1] && !b.disabled);
           if (!button) return false;
           button.click();
           return true;""",
        name,
        label,
    )


def focus_field(s, label):
    """Focuses the field under its caption, for real key presses; gives the field's id."""
    field_id = s.execute(
        """const label = [...document.querySelectorAll('main label')].find((l) => l.textContent === arguments[0]);
        document.getElementById(label.htmlFor).focus();
        return label.htmlFor;""",
        label,
    )
    focus_app_window()
    count_handled_keys(s)
    return field_id


def fill_field(s, label, text):
    """Types the text into the field with real key presses, in place of what it held. A busy machine can
    lose a key on the way, so the field is read back and typed once more when it differs."""
    for _ in range(2):
        field_id = focus_field(s, label)
        if s.execute("return document.getElementById(arguments[0]).value", field_id):
            press(s, "ctrl+a", "BackSpace")
        type_text(s, text)
        value = s.execute("return document.getElementById(arguments[0]).value", field_id)
        if value == text:
            return
    check(False, f"{label} holds {value!r} after typing {text!r}")


def submit_and_wait(s, condition):
    """Presses Enter in the name field and waits for the condition; a failure tells what the form held."""
    focus_field(s, "Student Name")
    press(s, "Return")
    try:
        s.wait_for(condition)
    except Exception as error:  # noqa: BLE001 - reported with the form's state
        state = s.execute(
            """return [...document.querySelectorAll('main input, main select')].map((f) => f.id + '=' + f.value)
              .concat([document.querySelector('main [role=alert]')?.textContent ?? 'no error']);"""
        )
        raise AssertionError(f"{error}; form: {state}") from None


def choose_state(s, value):
    s.execute(
        """const select = document.getElementById('profile-state');
        Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, arguments[0]);
        select.dispatchEvent(new Event('change', { bubbles: true }));""",
        value,
    )


def form_error(s):
    return s.execute("return document.querySelector('main [role=alert]')?.textContent ?? null")


@test
def profiles_created_edited_switched_and_deleted_on_screen(app):
    s = app.session
    open_profiles(s)
    before = s.invoke("list_student_profiles")["value"]
    s.wait_for(
        "return [...document.querySelectorAll('main h3')].some((h) => h.textContent === arguments[0]);",
        f"Local Student Profiles ({len(before)})",
    )

    # A name of spaces passes the field but not the store; its text shows and the form keeps its values.
    fill_field(s, "Student Name", "   ")
    submit_and_wait(s, "return !!document.querySelector('main [role=alert]')")
    check(form_error(s) == "Display name must be between 1 and 60 characters.", f"error {form_error(s)!r}")

    fill_field(s, "Student Name", "Kavya Iyer")
    fill_field(s, "Email Address", "kavya@example.com")
    fill_field(s, "Phone Number", "+91 98450-12345")
    choose_state(s, "Karnataka")
    submit_and_wait(s, "return document.querySelector('main h2')?.textContent === 'Kavya Iyer'")
    check(list_title(s) == f"Local Student Profiles ({len(before) + 1})", f"list title {list_title(s)!r}")
    check(row_names(s)[0] == "Kavya Iyer", f"rows {row_names(s)}")
    check(form_error(s) is None and s.execute("return document.getElementById('profile-name').value") == "", "form kept")
    text = s.execute("return document.querySelector('main').innerText")
    check("KAVY2345" in text and "kavya@example.com • +91 98450-12345 • Karnataka" in text, "code or contact line")
    screenshots_at_sizes(s, "profiles-created")

    created = next(p for p in s.invoke("list_student_profiles")["value"] if p["displayName"] == "Kavya Iyer")
    check(created["isActive"] and created["mobileNo"] == "+91 98450-12345" and created["state"] == "Karnataka", f"{created}")
    events = profile_events(s, created["id"])
    check([(op, status) for op, _, status in events] == [("INSERT", "PENDING")], f"outbox {events}")
    check(json.loads(events[0][1]) == created, f"payload {events[0][1]}")

    # Fields the form does not show survive an edit made on the screen.
    address = {"district": "Mysuru", "city": "Mysuru", "pinCode": "570001", "country": "India"}
    reply = s.invoke("update_student_profile", {"input": {**created, **address}})
    check(reply["ok"], f"update {reply}")
    reload_page(s)
    open_profiles(s)
    click_row_button(s, "Kavya Iyer", "Edit")
    s.wait_for("return document.body.innerText.includes('Edit Student Profile')")
    fill_field(s, "Phone Number", "080 2345 6789")
    submit_and_wait(
        s, "return document.body.innerText.includes('Add Student Profile') && document.body.innerText.includes('KAVY6789')"
    )
    edited = db_rows(
        s,
        "SELECT mobile_no, state, district, city, pin_code, country FROM student_profiles WHERE id = ?",
        created["id"],
    )
    check(edited == [("080 2345 6789", "Karnataka", "Mysuru", "Mysuru", "570001", "India")], f"row {edited}")
    events = profile_events(s, created["id"])
    check([op for op, _, _ in events] == ["INSERT", "UPDATE", "UPDATE"], f"outbox {events}")
    check(json.loads(events[-1][1])["pinCode"] == "570001", f"payload {events[-1][1]}")

    # Switching and deleting queue nothing.
    guest = next(p for p in before if p["displayName"] == "Guest Student")
    click_row_button(s, "Guest Student", "Switch")
    s.wait_for("return document.querySelector('main h2')?.textContent === 'Guest Student'")
    check(row_names(s)[0] == "Guest Student", f"rows {row_names(s)}")
    check(db_rows(s, "SELECT id FROM student_profiles WHERE is_active = 1") == [(guest["id"],)], "active row")
    click_row_button(s, "Kavya Iyer", "Delete profile")
    s.wait_for(f"return document.body.innerText.includes('Local Student Profiles ({len(before)})')")
    check("Kavya Iyer" not in row_names(s), f"rows {row_names(s)}")
    check(db_rows(s, "SELECT COUNT(*) FROM student_profiles WHERE id = ?", created["id"]) == [(0,)], "row left")
    check(len(profile_events(s, created["id"])) == 3, "outbox rows changed by switch or delete")
    screenshot(s, "profiles-after-delete.png")


@test
def devanagari_name_on_the_profiles_screen(app):
    s = app.session
    # A Hindi name taken from the built-in Hindi course, so that no Devanagari is written out here.
    title = next(l["title"] for l in s.invoke("list_lessons_with_progress", {"studentId": "x"})["value"] if l["id"] == "lesson-hi-01")
    name = " ".join(title.split(" ")[1:3])
    reply = s.invoke(
        "create_student_profile",
        {"input": {"displayName": name, "mobileNo": "98765 43210", "preferredLanguage": "hi", "targetWpm": 25, "makeActive": False}},
    )
    check(reply["ok"], f"create_student_profile {reply}")
    try:
        reload_page(s)
        open_profiles(s)
        # The list comes from the core after the screen's heading, so wait for the row itself.
        s.wait_for(
            "return [...document.querySelectorAll('main [data-profile-id] p[title]')].some((p) => p.textContent === arguments[0]);",
            name,
        )
        row = s.execute(
            """const row = [...document.querySelectorAll('main [data-profile-id]')].find((r) => r.querySelector('p[title]')?.textContent === arguments[0]);
            return row.innerText;""",
            name,
        )
        check(row.startswith(name[0]) and "XXXX3210" in row and "98765 43210" in row, f"row {row!r}")
        screenshots_at_sizes(s, "profiles-devanagari")
    finally:
        s.invoke("delete_student_profile", {"profileId": reply["value"]["id"]})
        reload_page(s)
