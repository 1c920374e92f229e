#!/usr/bin/env bash
# Idle processor use of the desktop app on every screen, under Xvfb with the processor's OpenGL (as on a
# machine without a GPU): for each screen of the sidebar, and for a practice drill and an exam opened and
# left before the first key, the share of one core that all of the app's processes (UI, web, network) use
# together while nothing happens, read from /proc over 30 seconds. Then, in the same window, two floors:
# an empty page, and an empty page whose only change is a small text each second (what the host costs for
# the header's clock alone; the screens are also given as their excess over it). The load average at the
# start and end is printed: other work on the machine raises every figure.
# A benchmark, not a test:
#
#   bench/idle/run.sh [--seconds 30] [--settle 5] [--warm-up 15] [--screens "Dashboard,Practice session"]
#                     [--no-floors] [--size 1200x800] [--shots DIR] [--save FILE.json]
#
# Measures build/velmoran-typing-tutor as it is (build it first); VELMORAN_APP names another binary.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
app="${VELMORAN_APP:-$root/build/velmoran-typing-tutor}"
[ -x "$app" ] || { echo "idle bench: $app is not built" >&2; exit 1; }

work="$(mktemp -d -t velmoran-idle-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export VELMORAN_DESKTOP_ARTIFACTS="$work"
export GDK_BACKEND=x11
# Software rendering: the virtual display has no GPU.
export LIBGL_ALWAYS_SOFTWARE=1
run=(xvfb-run -a -s "-screen 0 1400x1000x24" python3 "$here/measure.py" --app "$app" "$@")
if command -v dbus-run-session >/dev/null; then
  dbus-run-session -- "${run[@]}"
else
  "${run[@]}"
fi
