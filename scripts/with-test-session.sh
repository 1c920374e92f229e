#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked keyring, so that the
# token store's tests talk to a real Secret Service and never to the user's own.
set -euo pipefail
if [ "${VELMORAN_IN_TEST_SESSION:-}" = 1 ]; then exec "$@"; fi
export VELMORAN_IN_TEST_SESSION=1
exec dbus-run-session -- bash -c '
  home="$(mktemp -d)"; export HOME="$home" XDG_DATA_HOME="$home/.local/share"
  echo -n "test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  "$@"; rc=$?; rm -rf "$home"; exit $rc' bash "$@"
