#!/usr/bin/env bash
# The desktop end-to-end tests: the real app under Xvfb, driven by WebKitWebDriver and xdotool,
# on a fresh data folder. Prints "N passed, N failed"; exits non-zero when a test fails.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
app="${VELMORAN_APP:-$root/build/velmoran-typing-tutor}"
if [ ! -x "$app" ] || [ ! -x "$root/build/tests/desktop/velmoran-typing-tutor-fixture" ]; then
  echo "desktop tests: the app or its fixture is not built in $root/build" >&2
  echo "0 passed, 1 failed"
  exit 1
fi
for tool in xvfb-run WebKitWebDriver xdotool python3; do
  command -v "$tool" >/dev/null || { echo "desktop tests: $tool is missing" >&2; echo "0 passed, 1 failed"; exit 1; }
done

work="$(mktemp -d -t velmoran-desktop-XXXXXX)"
export VELMORAN_APP="$app"
export VELMORAN_FIXTURE_APP="${VELMORAN_FIXTURE_APP:-$root/build/tests/desktop/velmoran-typing-tutor-fixture}"
export VELMORAN_UI_DIST="${VELMORAN_UI_DIST:-$root/ui/dist}"
export VELMORAN_DESKTOP_WORK="$work"
# The version the app under test was built with: CMake's project version.
VELMORAN_APP_VERSION="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/CMakeCache.txt")"
export VELMORAN_APP_VERSION
export VELMORAN_DESKTOP_ARTIFACTS="${VELMORAN_DESKTOP_ARTIFACTS:-$work/artifacts}"
mkdir -p "$VELMORAN_DESKTOP_ARTIFACTS"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export GDK_BACKEND=x11
# Software rendering: the virtual display has no GPU.
export LIBGL_ALWAYS_SOFTWARE=1

run=(xvfb-run -a -s "-screen 0 1400x1000x24" python3 "$here/e2e.py")
if command -v dbus-run-session >/dev/null; then
  # A private session bus with an unlocked keyring (kept under XDG_DATA_HOME, in the work folder), so that
  # a cloud sign-in keeps its tokens in a real Secret Service and never in the user's own.
  exec dbus-run-session -- bash -c '
    if command -v gnome-keyring-daemon >/dev/null; then
      echo -n test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
    fi
    exec "$@"' bash "${run[@]}"
fi
exec "${run[@]}"
