#!/usr/bin/env bash
# A fuzzing session on demand (not run by ./test.sh): fuzz/run.sh [SECONDS] [TARGET...]
# Runs each target (default: all) for SECONDS (default 900), at most $VELMORAN_FUZZ_JOBS (default 3)
# at once, each from a working copy of its committed seeds in build-fuzz/session/<target>/corpus.
# Findings are written to build-fuzz/session/<target>/; new inputs worth keeping can be minimised
# with libFuzzer's -merge=1 into fuzz/corpus/<target>/ by hand. Prints executions and coverage.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds="${1:-900}"
shift $(($# > 0 ? 1 : 0))
targets=("$@")
if ((${#targets[@]} == 0)); then
  for corpus in fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi
jobs="${VELMORAN_FUZZ_JOBS:-3}"
./fuzz/build.sh || exit 1
build="${VELMORAN_FUZZ_BUILD_DIR:-build-fuzz}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

run_one() {
  local target="$1" dir="$build/session/$1"
  mkdir -p "$dir/corpus"
  cp -n fuzz/corpus/"$target"/* "$dir/corpus/" 2>/dev/null
  local dict=fuzz/json.dict
  [ -f "fuzz/$target.dict" ] && dict="fuzz/$target.dict"
  "$build/fuzz/fuzz_$target" "$dir/corpus" -dict="$dict" -max_total_time="$seconds" -timeout=25 \
    -print_final_stats=1 -artifact_prefix="$dir/" >"$dir/log" 2>&1
  echo $? >"$dir/exit"
}

for target in "${targets[@]}"; do
  [ -x "$build/fuzz/fuzz_$target" ] || { echo "run: no target $target" >&2; exit 1; }
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n; done
  echo "run: fuzzing $target for ${seconds}s"
  run_one "$target" &
done
wait

status=0
for target in "${targets[@]}"; do
  dir="$build/session/$target"
  last="$(grep -E '^#[0-9]+' "$dir/log" | tail -n 1)"
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log")"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log")"
  echo "$target: exit $(cat "$dir/exit"), ${execs:-?} executions (${rate:-?}/s); last status: $last"
  if [ "$(cat "$dir/exit")" != 0 ]; then
    status=1
    grep -E 'ERROR|property failed|runtime error|Test unit written' "$dir/log" | head -n 5
  fi
done
exit "$status"
