#!/usr/bin/env bash
# The linters the project configures, on the files they cover: ESLint over the interface, clang-tidy
# (.clang-tidy) over src/ with the build's compile commands.
# Exits non-zero when a linter reports anything.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

status=0
if [ -f ui/package.json ]; then
  echo "eslint: ui/"
  (cd ui && npx eslint --max-warnings 0 .) || status=1
fi
if [ -f build/compile_commands.json ]; then
  echo "clang-tidy: src/"
  # The output is kept only when something is found: clean files still print their warning counts.
  out="$(run-clang-tidy-14 -p build -j "$(nproc 2>/dev/null || echo 2)" -quiet "$PWD/src/" 2>&1)" || {
    printf '%s\n' "$out" | grep -v -E '^[0-9]+ warnings? generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Use -system-headers'
    status=1
  }
else
  echo "clang-tidy: no build/compile_commands.json; run scripts/build.sh first" >&2
  status=1
fi
exit "$status"
