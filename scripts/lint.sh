#!/usr/bin/env bash
# The linters the project configures, on the files they cover: ESLint over the interface.
# Exits non-zero when a linter reports anything.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

status=0
if [ -f ui/package.json ]; then
  echo "eslint: ui/"
  (cd ui && npx eslint --max-warnings 0 .) || status=1
fi
exit "$status"
