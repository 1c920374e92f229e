"""The progress and reports screens with data from the core: a certificate with a QR code that decodes to
its verification link, printed through the host to a one-page A4 PDF, and a progress reset."""

import base64
import contextlib
import json
import os
import re
import subprocess
import tempfile
import unicodedata

from harness import ARTIFACTS, check, navigate, print_to_pdf, reload_page, screenshot, screenshots_at_sizes, test

STUDENT = "Meera Sharma"
VERIFY_BASE = "https://verify.velmoran.example"


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def active_profile(s):
    profiles = s.invoke("list_student_profiles")["value"]
    return next((p for p in profiles if p["isActive"]), profiles[0])


def show_active(s, name):
    reload_page(s)
    s.wait_for(
        "return [...document.querySelectorAll('select')].some((el) => el.selectedOptions[0]?.textContent === arguments[0])",
        name,
    )


@contextlib.contextmanager
def own_student(s, name=STUDENT, language="en"):
    """Makes a fresh profile the active one and shows it; gives its id. Afterwards the profile that was
    active before is back and the fresh one is gone with its results."""
    before = active_profile(s)["id"]
    reply = s.invoke(
        "create_student_profile", {"input": {"displayName": name, "preferredLanguage": language, "targetWpm": 35}}
    )
    check(reply["ok"], f"create_student_profile {reply}")
    try:
        show_active(s, name)
        yield reply["value"]["id"]
    finally:
        s.invoke("set_active_student_profile", {"profileId": before})
        s.invoke("delete_student_profile", {"profileId": reply["value"]["id"]})
        reload_page(s)


def hindi_name(s):
    """A Devanagari name taken from the built-in Hindi course, so that none is written out here."""
    lessons = s.invoke("list_lessons_with_progress", {"studentId": "x"})["value"]
    title = next(lesson["title"] for lesson in lessons if lesson["id"] == "lesson-hi-01")
    return " ".join(title.split(" ")[1:3])


def save_test(s, student_id, passed, net_wpm, accuracy, started_at, layout="layout-en-qwerty"):
    reply = s.invoke(
        "save_typing_test_result",
        {
            "input": {
                "studentId": student_id, "passageId": None, "layoutId": layout,
                "startedAt": started_at, "durationSec": 60, "grossWpm": net_wpm + 2, "netWpm": net_wpm,
                "cpm": net_wpm * 5, "accuracy": accuracy, "charsCorrect": 200, "charsIncorrect": 3,
                "backspaceCount": 1, "passed": passed,
            }
        },
    )  # fmt: skip
    check(reply["ok"], f"save_typing_test_result {reply}")
    return reply["value"]


def body_text(s):
    return s.execute("return document.querySelector('main').innerText")


def decode_qr(png_path):
    return run("zbarimg", "--raw", "-q", png_path).strip()


CLICK = "[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0]).click();"


def print_certificate(s):
    """Prints the page through the host, as the certificate's own button does; gives the PDF's path after
    checking that it is one A4 page."""
    pdf = print_to_pdf(s, CLICK, "Print / Save Certificate PDF")
    info = run("pdfinfo", pdf)
    check(re.search(r"^Pages:\s+1$", info, re.M), f"pages of the printout:\n{info}")
    size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", info, re.M)
    check(size and abs(float(size[1]) - 595.28) < 1 and abs(float(size[2]) - 841.89) < 1, f"not A4:\n{info}")
    return pdf


@test
def reports_certificate_qr_code_and_printed_pdf(app):
    s = app.session
    with own_student(s) as student_id:
        save_test(s, student_id, False, 20.0, 88.0, "2026-03-01T09:00:00.000Z")
        passed = save_test(s, student_id, True, 42.5, 97.25, "2026-03-02T09:00:00.000Z")
        code = passed["certificateCode"]
        check(re.fullmatch(r"VLR-\d{4}-[0-9A-F]{8}", code or ""), f"certificate code {code!r}")
        link = f"{VERIFY_BASE}/verify/?code={code}"

        navigate(s, "Reports & Certificates")
        s.wait_for("return !!document.querySelector('img[alt=\"Verify Certificate QR\"]')")
        text = body_text(s)
        for part in (
            f"Summary for {STUDENT}",
            "Certificate of Typing Proficiency",
            f"{code} (43 WPM)",
            "verified net speed of 43 WPM and 97.3% accuracy.",
            "Scan to Verify",
        ):
            check(part in text, f"the reports screen lacks {part!r}")

        # The QR image itself decodes to the exact verification link.
        src = s.execute("return document.querySelector('img[alt=\"Verify Certificate QR\"]').src")
        check(src.startswith("data:image/png;base64,"), f"QR image {src[:40]!r}")
        qr_png = os.path.join(ARTIFACTS, "certificate-qr.png")
        with open(qr_png, "wb") as f:
            f.write(base64.b64decode(src.split(",", 1)[1]))
        check(decode_qr(qr_png) == link, f"QR decodes to {decode_qr(qr_png)!r}")

        # Printing goes through the host's print operation; under automation it writes a PDF.
        pdf = print_certificate(s)
        printed = run("pdftotext", "-layout", pdf, "-")
        # NFKC undoes the font's ligatures ("ﬁ" in "Certificate").
        printed_words = " ".join(unicodedata.normalize("NFKC", printed).split())
        for part in (
            "Student Performance Report",
            "Certificate of Typing Proficiency",
            "This is to certify that",
            STUDENT,
            "verified net speed of 43 WPM and 97.3% accuracy.",
            code,
            "Scan to Verify",
        ):
            check(part in printed_words, f"the printout lacks {part!r}:\n{printed}")
        for hidden in ("Print / Save", "Typing Lessons", f"{code} (43 WPM)"):
            check(hidden not in printed_words, f"the printout shows {hidden!r}:\n{printed}")
        # The printed QR code reads back too.
        with tempfile.TemporaryDirectory() as folder:
            run("pdftoppm", "-r", "200", "-png", "-singlefile", pdf, os.path.join(folder, "page"))
            page = os.path.join(folder, "page.png")
            check(decode_qr(page) == link, "the printed QR code does not decode")
            run("cp", page, os.path.join(ARTIFACTS, "certificate-printed.png"))

        screenshots_at_sizes(s, "reports")


@test
def a_certificate_turned_onto_a_second_page_keeps_its_code_clear_of_the_footer(app):
    # Turned to landscape in the dialog, the printout moves the certificate whole to a second page; the
    # page's footer stayed where the certificate would have ended, drawn over its code and "Scan to Verify".
    s = app.session
    with own_student(s) as student_id:
        code = save_test(s, student_id, True, 42.5, 97.25, "2026-03-02T09:00:00.000Z")["certificateCode"]
        navigate(s, "Reports & Certificates")
        s.wait_for("return !!document.querySelector('img[alt=\"Verify Certificate QR\"]')")
        landscape = "window.print = () => window.webkit.messageHandlers.velmoranTestPrint.postMessage('landscape');"
        pdf = print_to_pdf(s, landscape + CLICK, "Print / Save Certificate PDF")
        run("pdftoppm", "-r", "60", "-png", pdf, os.path.join(ARTIFACTS, "certificate-landscape"))
        words = []
        for number, page in enumerate(run("pdftotext", "-bbox", pdf, "-").split("<page ")[1:]):
            for y_min, y_max, word in re.findall(r'<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>', page):
                words.append((number, float(y_min), float(y_max), word))
        code_at = [(n, bottom) for n, _, bottom, word in words if word == code]
        check(len(code_at) == 1, f"the code {code} is printed {len(code_at)} times")
        page, code_bottom = code_at[0]
        last_of_certificate = max(bottom for n, _, bottom, word in words if n == page and word in (code, "Verify"))
        footer_top = [top for n, top, _, word in words if n == page and word == "©"]
        # The certificate's lower padding and double border lie between its last words and the footer's band.
        check(
            all(top > last_of_certificate + 24 for top in footer_top),
            f"on page {page + 1} the footer's text starts at {footer_top}, the certificate's last words end at {last_of_certificate}",
        )


@test
def long_names_keep_report_and_certificate_on_one_sheet(app):
    # Names of the longest length a profile takes, wrapped onto four or five lines, pushed the page's footer
    # alone onto a second sheet: the widest letters, and words each too wide to share a line.
    s = app.session
    for name in ("W" * 60, " ".join(["\u0428" * 11] * 5)):
        with own_student(s, name) as student_id:
            save_test(s, student_id, True, 48.0, 97.0, "2026-03-05T09:00:00.000Z")
            navigate(s, "Reports & Certificates")
            s.wait_for("return !!document.querySelector('img[alt=\"Verify Certificate QR\"]')")
            pdf = print_certificate(s)
            printed = "".join(run("pdftotext", pdf, "-").split())
            check(name.replace(" ", "") in printed, f"the printout lacks the whole name {name!r}:\n{printed}")


@test
def hindi_student_certificate_prints_the_name_in_devanagari(app):
    s = app.session
    name = hindi_name(s)
    with own_student(s, name, "hi") as student_id:
        passed = save_test(s, student_id, True, 31.4, 95.5, "2026-03-04T09:00:00.000Z", "layout-hi-remington-gail")
        navigate(s, "Reports & Certificates")
        s.wait_for("return !!document.querySelector('img[alt=\"Verify Certificate QR\"]')")
        shown = s.execute(
            "return document.querySelector('[data-testid=\"certificate\"]').innerText.normalize('NFC')"
        )
        check(name in shown and passed["certificateCode"] in shown, f"certificate {shown!r}")
        screenshots_at_sizes(s, "reports-hindi")
        pdf = print_certificate(s)
        # Text extraction does not survive Devanagari shaping; the faces show the name was drawn in one
        # that has its letters, not as empty boxes.
        fonts = run("pdffonts", pdf)
        check("Devanagari" in fonts, f"no Devanagari face in the printout:\n{fonts}")
        run("pdftoppm", "-r", "80", "-png", "-singlefile", pdf, os.path.join(ARTIFACTS, "certificate-hindi-printed"))


@test
def progress_reset_clears_the_figures_and_both_stores(app):
    s = app.session
    name = hindi_name(s)
    with own_student(s, name, "hi") as student_id:
        save_test(s, student_id, True, 41.0, 96.0, "2026-03-03T09:00:00.000Z", "layout-hi-remington-gail")
        stats = {"q": {"hits": 10, "errors": 4}, "\u0915": {"hits": 8, "errors": 1}, "a": {"hits": 20, "errors": 0}}
        s.execute(
            """localStorage.setItem('velmoran_key_stats_v1', arguments[0]);
            localStorage.setItem('velmoran_streak_v1', JSON.stringify({ lastDate: new Date().toISOString().slice(0, 10), streakDays: 4 }));""",
            json.dumps(stats),
        )
        navigate(s, "Progress Tracking")
        s.wait_for("return document.querySelector('main').innerText.includes('1 of 1 tests passed')")
        text = body_text(s)
        for part in ("41 WPM", "96.0%", "4d Streak", "Q\n60%", "\u0915\n88%", "Peak: 41 WPM"):
            check(part in text, f"the progress screen lacks {part!r}:\n{text}")
        screenshots_at_sizes(s, "progress")

        # A Devanagari weak key takes the coach to a Hindi layout.
        s.execute(CLICK, "Fix Weak Keys")
        s.wait_for("return document.querySelector('main').innerText.includes('AI Weak-Key Coach (Targeted Drill)')")
        header = s.execute("return document.querySelector('header').innerText")
        check("Hindi (Remington Gail)" in header, f"the header after Fix Weak Keys: {header!r}")

        navigate(s, "Progress Tracking")
        s.wait_for("return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Reset Student Progress')")
        s.execute(CLICK, "Reset Student Progress")
        s.execute(CLICK, "Confirm Reset All Progress")
        s.wait_for("return document.querySelector('main').innerText.includes('0 of 0 tests passed')")
        s.wait_for("return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Reset Student Progress')")
        text = body_text(s)
        for part in (
            "0 WPM",
            "0.0%",
            "0 seconds logged",
            "Complete practice drills or typing tests to see your speed progression chart here.",
            "Type a few drills or tests to unlock per-key accuracy heatmap",
            "0d Streak",
        ):
            check(part in text, f"after the reset the screen lacks {part!r}:\n{text}")
        stores = s.execute(
            "return [localStorage.getItem('velmoran_key_stats_v1'), localStorage.getItem('velmoran_streak_v1')]"
        )
        check(stores == [None, None], f"local storage after the reset: {stores}")
        summary = s.invoke("get_student_progress_summary", {"studentId": student_id})["value"]
        check(summary["totalTests"] == 0 and summary["recentTrend"] == [], f"summary after the reset: {summary}")
        screenshot(s, "progress-after-reset.png")
