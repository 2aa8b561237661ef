#!/usr/bin/env bash
# fuzz-all.sh [seconds per fuzzer, default 20]: builds every fuzzer and runs each for the given
# time from its corpus and seeds, FUZZ_JOBS (default: the cores) at once. Fails when any fuzzer
# found a crash, a leak or a time-out; its log and input are named at the end.
set -euo pipefail
source "$(dirname "$0")/fuzz-lib.sh"
seconds=${1:-20}
jobs=${FUZZ_JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$fuzz_root/build/.ccache}
fuzz_build_all

logs=$fuzz_dir/logs
rm -rf "$logs"
mkdir -p "$logs"
mapfile -t names < <(grep -v '^$' "$fuzz_dir/fuzzers.txt")
export -f fuzz_run
export fuzz_dir logs seconds
printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c \
  'if fuzz_run {} "$seconds" > "$logs/{}.log" 2>&1; then touch "$logs/{}.passed"; fi' || true

failed=0
for name in "${names[@]}"; do
  runs=$(grep -o 'Done [0-9]* runs' "$logs/$name.log" | grep -o '[0-9]*' || echo "?")
  if [ -f "$logs/$name.passed" ]; then
    printf 'fuzz %-24s ok     %s runs in %ss\n' "$name" "$runs" "$seconds"
  else
    failed=$((failed + 1))
    printf 'fuzz %-24s FAILED (log %s)\n' "$name" "$logs/$name.log"
    grep -E 'ERROR: |SUMMARY: |Test unit written to|broken invariant' "$logs/$name.log" | head -5 | sed 's/^/    /'
  fi
done
echo "fuzzers: $(( ${#names[@]} - failed )) passed, $failed failed"
[ "$failed" -eq 0 ]
