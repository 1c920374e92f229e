#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite. Exits non-zero when any suite fails.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

./scripts/install-deps.sh || { echo "test.sh: installing dependencies failed" >&2; exit 1; }
./scripts/build.sh || { echo "test.sh: the build failed" >&2; exit 1; }

failed=()
run_suite() {
  local name="$1"; shift
  echo
  echo "=== $name ==="
  if "$@"; then echo "=== $name: passed ==="; else echo "=== $name: FAILED ==="; failed+=("$name"); fi
}

jobs="$(nproc 2>/dev/null || echo 2)"
run_suite "core (ctest)" ./scripts/with-test-session.sh ctest --test-dir build --output-on-failure -j "$jobs"
run_suite "fuzz corpus replay (sanitizers)" fuzz/replay.sh
if [ -f ui/package.json ]; then
  run_suite "interface (vitest)" bash -c 'cd ui && npx vitest run'
  if [ -f ui/e2e/run.mjs ]; then
    run_suite "interface in Chromium (playwright)" bash -c 'cd ui && node e2e/run.mjs'
  fi
fi
run_suite "linters" ./scripts/lint.sh
if [ -x tests/desktop/run.sh ]; then
  run_suite "desktop end-to-end" tests/desktop/run.sh
fi
if [ -x tests/package/check.sh ]; then
  run_suite "packages (Debian and per-user)" tests/package/check.sh
fi

echo
if ((${#failed[@]})); then
  echo "test.sh: failed suites: ${failed[*]}"
  exit 1
fi
echo "test.sh: every suite passed"
