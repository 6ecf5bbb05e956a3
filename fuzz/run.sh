#!/usr/bin/env bash
# Runs every fuzz target for FUZZ_SECONDS, each from its seed corpus in fuzz/corpus. Inputs that
# grow coverage collect in the build folder; an input that breaks a target is copied to
# fuzz/regressions/TARGET/, where the normal test suite replays it, and the run fails.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The targets make a fresh store per input; in memory its syncs cost nothing.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
failed=0
for program in "$build"/fuzz/fuzz_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name=$(basename "$program")
  target=${name#fuzz_}
  work="$build/corpus/$target"
  crashes="$build/crashes/$target"
  mkdir -p "$work" "$crashes"
  echo "== $target for ${seconds}s"
  if ! "$program" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
      -artifact_prefix="$crashes/" "$work" "fuzz/corpus/$target" >"$build/$target.log" 2>&1; then
    failed=1
    tail -n 40 "$build/$target.log"
    mkdir -p "fuzz/regressions/$target"
    for input in "$crashes"/*; do
      [ -f "$input" ] && cp "$input" "fuzz/regressions/$target/" &&
        echo "kept fuzz/regressions/$target/$(basename "$input"): commit it with the fix"
    done
  else
    grep -E '^stat::number_of_executed_units|^Done' "$build/$target.log" | tr '\n' ' '
    echo
  fi
done
exit $failed
