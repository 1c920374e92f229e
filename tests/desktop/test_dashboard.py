"""The dashboard with data from the core."""

from harness import check, reload_page, screenshot, test


@test
def dashboard_shows_the_active_profile_from_the_core(app):
    s = app.session
    reply = s.invoke(
        "create_student_profile",
        {"input": {"displayName": "Asha Verma", "preferredLanguage": "hi", "targetWpm": 30}},
    )
    check(reply["ok"] and reply["value"]["isActive"], f"create_student_profile {reply}")
    reload_page(s)
    # The switcher's chosen profile and the summary's lesson total (64 built-in lessons) both come from the core.
    s.wait_for(
        """return [...document.querySelectorAll('select')].some((el) => el.selectedOptions[0]?.textContent === 'Asha Verma')
           && document.body.innerText.includes('Good ') && document.body.innerText.includes('/ 64')""",
        timeout=20,
    )
    screenshot(s, "dashboard.png")
    # Switching back through the core shows the guest again after a reload.
    profiles = s.invoke("list_student_profiles")["value"]
    guest = next(p for p in profiles if p["displayName"] == "Guest Student")
    check(s.invoke("set_active_student_profile", {"profileId": guest["id"]})["ok"], "switch back failed")
