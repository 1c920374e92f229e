"""The app under test as the benchmarks see it from outside: its processes, read from /proc, for the
benchmarks that count processor time, and its window on the X display."""

import os
import subprocess
import time

TITLE = "Velmoran Typing Tutor"


def _process_table():
    """pid -> (parent pid, command name, user + system ticks) for every process."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                raw = f.read()
        except OSError:
            continue
        name = raw[raw.index("(") + 1 : raw.rindex(")")]
        fields = raw[raw.rindex(")") + 2 :].split()
        # Fields after the name: state ppid ... utime is the 12th, stime the 13th.
        table[int(entry)] = (int(fields[1]), name, int(fields[11]) + int(fields[12]))
    return table


def descendants(pid, table=None):
    """The process and all processes started under it, the process first."""
    table = table if table is not None else _process_table()
    children = {}
    for child, (ppid, _, _) in table.items():
        children.setdefault(ppid, []).append(child)
    found, stack = [], [pid]
    while stack:
        current = stack.pop()
        found.append(current)
        stack.extend(children.get(current, []))
    return found


def app_processes(driver_pid):
    """pid -> (command name, user + system ticks) of the processes started under WebKitWebDriver (the app
    and its helpers), the driver itself left out."""
    table = _process_table()
    return {pid: table[pid][1:] for pid in descendants(driver_pid, table) if pid != driver_pid}


def app_window(timeout=30):
    """The app's visible window, searched again until found (as the desktop tests do: xdotool's own --sync
    wait can end with an error when a window it looks at goes away meanwhile)."""
    deadline = time.monotonic() + timeout
    while True:
        found = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", TITLE], capture_output=True, text=True
        ).stdout.split()
        if found:
            return found[0]
        if time.monotonic() > deadline:
            raise RuntimeError(f"no visible window {TITLE!r}")
        time.sleep(0.2)
