# Shared by fuzz.sh and fuzz-all.sh (sourced, not run): the fuzz build and one bounded run.
# The fuzzers are built with clang and libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# into build/fuzz; each keeps a growing corpus in build/fuzz/fuzz/corpus/<name>/ and reads its
# seeds from build/fuzz/fuzz/seeds/<name>/. A crashing input is written to
# build/fuzz/fuzz/artifacts/<name>/; keep it in tests/fixtures/fuzz/<name>/ with its fix.

fuzz_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# FUZZ_BUILD names another clang build with -DHMI_FUZZ=ON to take the fuzzers from (the test
# command uses its sanitized test build, so the code is compiled once for both).
fuzz_build=$(realpath -m "${FUZZ_BUILD:-$fuzz_root/build/fuzz}")
fuzz_dir=$fuzz_build/fuzz

# fuzz_build_all [targets...]: configures once, then builds the given targets (default: all
# fuzzers with their seeds).
fuzz_build_all() {
  if [ ! -f "$fuzz_build/build.ninja" ]; then
    # Optimised lightly, with line tables for the reports and with assertions on.
    CC=clang CXX=clang++ cmake -S "$fuzz_root" -B "$fuzz_build" -G Ninja -DHMI_FUZZ=ON \
      -DHMI_BUILD_TESTS=OFF -DHMI_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON \
      -DCMAKE_C_FLAGS_RELEASE="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only"
  fi
  local targets=("$@")
  [ ${#targets[@]} -gt 0 ] || targets=(fuzzers)
  cmake --build "$fuzz_build" --parallel "${FUZZ_BUILD_JOBS:-$(nproc)}" --target "${targets[@]}"
}

# fuzz_run <name> <seconds, 0 = until stopped> [libFuzzer options...]: runs one fuzzer from its
# corpus and seeds; its exit code is libFuzzer's (non-zero after a crash, leak or time-out). An
# input counts as hanging after 30 seconds of wall time, so that a busy machine raises no alarm.
fuzz_run() {
  local name=$1 seconds=$2
  shift 2
  local binary=$fuzz_dir/fuzz_$name
  [ -x "$binary" ] || { echo "no fuzzer '$name' (see $fuzz_dir/fuzzers.txt)" >&2; return 2; }
  mkdir -p "$fuzz_dir/corpus/$name" "$fuzz_dir/artifacts/$name" "$fuzz_dir/seeds/$name"
  local limit=()
  [ "$seconds" -gt 0 ] && limit=(-max_total_time="$seconds")
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$binary" "${limit[@]}" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$fuzz_dir/artifacts/$name/" "$@" \
      "$fuzz_dir/corpus/$name" "$fuzz_dir/seeds/$name"
}
