"""The processes of the app under test, read from /proc, for the benchmarks that count processor time."""

import os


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


def app_processes(driver_pid):
    """pid -> (command name, user + system ticks) of the processes started under WebKitWebDriver (the app
    and its helpers), the driver itself left out."""
    table = _process_table()
    found, stack = {}, [driver_pid]
    while stack:
        parent = stack.pop()
        for pid, (ppid, name, ticks) in table.items():
            if ppid == parent and pid not in found:
                found[pid] = (name, ticks)
                stack.append(pid)
    return found
