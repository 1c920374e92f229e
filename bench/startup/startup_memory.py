#!/usr/bin/env python3
"""Start-up time and memory of the desktop app against a bare WebKitGTK window, under Xvfb.

Both load the same page (the interface build plus a probe script that makes one IPC call as soon as
it runs) over a custom scheme, and both announce their first IPC reply on standard error. Measured:
the time from process start to that reply, and the PSS (from /proc/PID/smaps_rollup) summed over
the process and its descendants (the web and network processes) a few seconds after the reply.

Usage: bench/startup/startup_memory.py [--runs N]   (builds what it needs into build-bench/)
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from app_processes import descendants  # noqa: E402

MARKER = "velmoran: first IPC reply"
PROBE = 'window.__VELMORAN_IPC__.invoke("app_health_check").catch(() => {});\n'


def make_probe_dist(work):
    dist = os.path.join(work, "probe-dist")
    shutil.copytree(os.path.join(ROOT, "ui", "dist"), dist)
    with open(os.path.join(dist, "assets", "probe.js"), "w") as f:
        f.write(PROBE)
    index = os.path.join(dist, "index.html")
    with open(index) as f:
        page = f.read()
    with open(index, "w") as f:
        f.write(page.replace("</head>", '  <script type="module" src="/assets/probe.js"></script>\n  </head>', 1))
    return dist


def build(dist):
    out = os.path.join(ROOT, "build-bench")
    subprocess.run(
        ["cmake", "-S", ROOT, "-B", out, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
         f"-DVELMORAN_UI_DIST={dist}", "-DVELMORAN_BUILD_TESTS=OFF", "-DVELMORAN_BUILD_BENCHMARKS=OFF"],
        check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", out, "--target", "velmoran-typing-tutor"], check=True,
                   stdout=subprocess.DEVNULL)
    bare = os.path.join(out, "bare_webview")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "webkitgtk-6.0", "gtk4"], check=True,
                           capture_output=True, text=True).stdout.split()
    subprocess.run(["gcc", "-O2", os.path.join(HERE, "bare_webview.c"), *flags, "-o", bare], check=True)
    return os.path.join(out, "velmoran-typing-tutor"), bare


def pss_kib(pids):
    total = 0
    names = []
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
            with open(f"/proc/{pid}/comm") as f:
                names.append(f.read().strip())
        except OSError:
            pass
    return total, names


def measure(argv, env, settle):
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        elapsed = None
        for line in proc.stderr:
            if MARKER in line:
                elapsed = time.monotonic() - start
                break
        if elapsed is None:
            raise RuntimeError(f"{argv[0]} ended without an IPC reply")
        time.sleep(settle)
        memory, names = pss_kib(descendants(proc.pid))
        return elapsed, memory, names
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--settle", type=float, default=3.0, help="seconds between the reply and the PSS reading")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1400x1000x24", sys.executable, *sys.argv])

    work = tempfile.mkdtemp(prefix="velmoran-bench-")
    try:
        app, bare = build(make_probe_dist(work))
        dist = os.path.join(work, "probe-dist")
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "data"), XDG_CACHE_HOME=os.path.join(work, "cache"),
                   GDK_BACKEND="x11", VELMORAN_STARTUP_TRACE="1")
        subjects = {"app": [app], "bare WebKitGTK window": [bare, dist]}
        results = {name: [] for name in subjects}
        for argv in subjects.values():
            measure(argv, env, 0.5)  # warm-up: first-run folders, database, caches
        for _ in range(args.runs):
            for name, argv in subjects.items():
                results[name].append(measure(argv, env, args.settle))
        summary = {}
        for name, runs in results.items():
            times = [r[0] * 1000 for r in runs]
            memory = [r[1] / 1024 for r in runs]
            summary[name] = (statistics.median(times), statistics.median(memory))
            print(f"{name:24s} first IPC reply {summary[name][0]:7.1f} ms (median of {len(runs)}; "
                  f"min {min(times):.1f}, max {max(times):.1f})   PSS {summary[name][1]:7.1f} MiB "
                  f"over {', '.join(runs[-1][2])}")
        app_s, bare_s = summary["app"], summary["bare WebKitGTK window"]
        print(f"ratio app / bare: start-up {app_s[0] / bare_s[0]:.2f}x, memory {app_s[1] / bare_s[1]:.2f}x")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
