#!/usr/bin/env bash
# Replays the committed seed corpus (fuzz/corpus/<target>/) through each fuzz target under the
# sanitizers: a quick check for ./test.sh, not a fuzzing session (that is fuzz/run.sh).
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
./fuzz/build.sh || { echo "replay: building the fuzz targets failed" >&2; exit 1; }
build="${VELMORAN_FUZZ_BUILD_DIR:-build-fuzz}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
failed=0
for corpus in fuzz/corpus/*/; do
  target="$(basename "$corpus")"
  log="$build/replay-$target.log"
  if "$build/fuzz/fuzz_$target" -runs=0 "$corpus" >"$log" 2>&1; then
    echo "replay: $target: $(find "$corpus" -type f | wc -l) inputs, nothing found"
  else
    echo "replay: $target FAILED ($log):"
    tail -n 60 "$log"
    failed=1
  fi
done
exit "$failed"
