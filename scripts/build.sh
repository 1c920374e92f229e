#!/usr/bin/env bash
# Builds the interface (when present) and the core, the app, the tools and the tests into build/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if [ -f ui/package.json ]; then
  (cd ui && npm run build --silent)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
