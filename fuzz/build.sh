#!/usr/bin/env bash
# Builds the fuzz targets into build-fuzz/ (or $VELMORAN_FUZZ_BUILD_DIR): the core and the targets
# only, compiled by clang with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${VELMORAN_FUZZ_BUILD_DIR:-build-fuzz}"
pick() { for c in "$@"; do command -v "$c" >/dev/null && { echo "$c"; return; }; done; echo "$1"; }
cc="${CC_FUZZ:-$(pick clang-14 clang)}"
cxx="${CXX_FUZZ:-$(pick clang++-14 clang++)}"
# The compilers count at the first configuration only, as CMake takes them from CC and CXX.
CC="$cc" CXX="$cxx" cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORAN_FUZZ=ON -DVELMORAN_BUILD_TESTS=OFF \
  -DVELMORAN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"
