#!/usr/bin/env bash
# Builds the interface (when present) and the core, the app, the tools and the tests into build/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# Build-time settings: one value for the core and the interface. Set in the environment, each goes
# to both builds. Unset, the core keeps what its cache holds (a value given to an earlier build, else
# the documented default), and the interface is given that same value.
settings=()
for name in VELMORAN_DEFAULT_API_BASE_URL VELMORAN_VERIFY_BASE_URL VELMORAN_MAKER_WEBSITE_URL \
            VELMORAN_CERTIFICATE_ISSUER_NAME VELMORAN_UPDATER_ENDPOINT VELMORAN_UPDATER_PUBKEY; do
  if [ -n "${!name+x}" ]; then
    export "${name?}"
    settings+=("-D$name=${!name}")
  elif cached="$(grep -m1 "^$name:[A-Z]*=" build/CMakeCache.txt 2>/dev/null)"; then
    export "$name=${cached#*=}"
  fi
done
if [ -f ui/package.json ]; then
  (cd ui && npm run build --silent)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" "${settings[@]}" >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
