#!/usr/bin/env bash
# Builds the fuzz preset (clang), seeds the four fuzzers from the target
# builder, its dumps and a few Shift_JIS texts,
# runs each for the given number of seconds (default 60), then replays every
# kept crash input. A new crash input lands in tests/fuzz/regressions/, to be
# committed with its fix.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
"$here/scripts/setup.sh" clang libclang-rt-dev
cd "$here"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
fuzz_dir=build-fuzz/tests/fuzz
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$corpus/image" "$corpus/script" "$corpus/list_text" "$corpus/shift_jis"
"$fuzz_dir/make-fuzz-seeds" "$corpus/image" "$corpus/script" "$corpus/list_text" "$corpus/shift_jis"
# Any sanitizer report ends the run as a finding.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=halt_on_error=1
# Runs one fuzzer; its progress goes to a log, shown in full only on a finding.
run_fuzzer() {
  local name=$1
  shift
  local log="$corpus/$name.log"
  if "$fuzz_dir/$name" -max_total_time="$seconds" -print_final_stats=1 "$@" >"$log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$log" | sed "s/^/$name: /"
  else
    cat "$log"
    echo "$name found a failing input; it is kept under tests/fuzz/regressions/" >&2
    return 1
  fi
}
run_fuzzer fuzz_image -max_len=60001 -dict=tests/fuzz/image.dict \
  -artifact_prefix=tests/fuzz/regressions/image/ "$corpus/image"
run_fuzzer fuzz_script -max_len=8192 -artifact_prefix=tests/fuzz/regressions/script/ "$corpus/script"
run_fuzzer fuzz_list_text -max_len=16384 -rss_limit_mb=1024 -artifact_prefix=tests/fuzz/regressions/list_text/ \
  "$corpus/list_text"
run_fuzzer fuzz_shift_jis -max_len=4096 -artifact_prefix=tests/fuzz/regressions/shift_jis/ "$corpus/shift_jis"
ctest --preset fuzz --no-tests=error
