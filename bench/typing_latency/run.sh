#!/usr/bin/env bash
# Keystroke-to-paint latency of the typing session in the desktop app (WebKitGTK under Xvfb), on a
# ten-minute looped target: real key presses through XTEST, timed until the typing box's pixels on the
# X display change (key_to_pixels). A benchmark, not a test:
#
#   bench/typing_latency/run.sh [--layouts en_qwerty,hi_remington_gail] [--keys N] [--delay MS]
#                               [--floor-keys N] [--seconds 600] [--save PREFIX]
#                               [--query "keyboard=0&css=..."]
#
# Keys go 100 ms apart by default (a fast typist; faster than the view can take them, keys queue and
# the figures measure the queue). The whole target takes about 15 minutes per layout; --keys N stops
# earlier. The floor is the same measurement on a page that only redraws a counter: what the display,
# the toolkit and the web engine cost by themselves. The first 50 keys of each page are reported apart:
# the first frames can be seconds late under Xvfb. Beside the latency each page reports the processor
# time per key of the app's processes (from /proc), which a busy machine disturbs far less, and the end
# of the run sums up all pages against the floor.
#
# Builds the bench page (ui/typing/bench/latency/) into build/typing-latency/page, the app around it
# (build/bench/typing_latency/velmoran-typing-latency; the app itself is left as it is), and runs measure.py.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root"
page="$root/build/typing-latency/page"
(cd ui && node typing/bench/latency.mjs --out "$page")
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target velmoran-typing-latency key_to_pixels >/dev/null

work="$(mktemp -d -t velmoran-latency-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export VELMORAN_LATENCY_APP="$root/build/bench/typing_latency/velmoran-typing-latency"
export VELMORAN_KEY_TO_PIXELS="$root/build/bench/typing_latency/key_to_pixels"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export VELMORAN_DESKTOP_ARTIFACTS="$work"
export GDK_BACKEND=x11
# Software rendering: the virtual display has no GPU.
export LIBGL_ALWAYS_SOFTWARE=1
run=(xvfb-run -a -s "-screen 0 1400x1000x24" python3 "$here/measure.py" "$@")
if command -v dbus-run-session >/dev/null; then
  dbus-run-session -- "${run[@]}"
else
  "${run[@]}"
fi
