"""Desktop end-to-end tests: the real app under Xvfb, driven by WebKitWebDriver and xdotool.

Runs every test of the test_*.py files beside this one: first those that share one app session (in file
and definition order), then, after that window was closed as a user would, those that start the app
themselves. VELMORAN_DESKTOP_ONLY=<part of a name> runs the tests whose file or function name holds it."""

import glob
import importlib
import os
import shutil
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import HERE, TESTS, WORK, App, check  # noqa: E402
from webdriver import Driver  # noqa: E402


def load_test_files():
    for path in sorted(glob.glob(os.path.join(HERE, "test_*.py"))):
        importlib.import_module(os.path.splitext(os.path.basename(path))[0])


def main():
    load_test_files()
    only = os.environ.get("VELMORAN_DESKTOP_ONLY")
    chosen = [fn for fn in TESTS if not only or only in f"{fn.__module__}.{fn.__name__}"]
    shared_tests = [fn for fn in chosen if not fn.own_app]
    own_app_tests = [fn for fn in chosen if fn.own_app]

    driver = Driver(dict(os.environ))
    results = []

    def record(name, fn):
        try:
            fn()
            results.append(True)
            print(f"ok   {name}", flush=True)
        except Exception as error:  # noqa: BLE001 - every failure is reported, the run goes on
            results.append(False)
            print(f"FAIL {name}: {error}", flush=True)
            if not isinstance(error, AssertionError):
                traceback.print_exc()

    try:
        if shared_tests:
            shared = App(driver)
            for fn in shared_tests:
                record(f"{fn.__module__}.{fn.__name__}", lambda: fn(shared))

            def close_shared():
                code = shared.close()
                check(code == 0, f"closing the window ended the app with {code}")

            record("window_close_exits_zero", close_shared)
        for fn in own_app_tests:
            record(f"{fn.__module__}.{fn.__name__}", lambda: fn(driver))
    finally:
        driver.close()
    passed, failed = results.count(True), results.count(False)
    print(f"{passed} passed, {failed} failed")
    if failed == 0:
        shutil.rmtree(WORK, ignore_errors=True)
    else:
        print(f"artifacts kept in {WORK}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
