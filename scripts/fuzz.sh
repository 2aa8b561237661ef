#!/usr/bin/env bash
# fuzz.sh <fuzzer> [seconds] [libFuzzer options...]: builds the fuzzers and runs one of them for
# as long as asked (default: until Ctrl+C), for a long search on a developer's machine. The
# fuzzers are listed in build/fuzz/fuzz/fuzzers.txt after the first build; a crashing input
# lands in build/fuzz/fuzz/artifacts/<fuzzer>/. Example: bash scripts/fuzz.sh image_png 3600
set -euo pipefail
source "$(dirname "$0")/fuzz-lib.sh"
name=${1:?usage: fuzz.sh <fuzzer> [seconds] [libFuzzer options...]}
seconds=${2:-0}
shift $(( $# >= 2 ? 2 : 1 ))
bash "$fuzz_root/scripts/setup.sh"
export CCACHE_DIR=${CCACHE_DIR:-$fuzz_root/build/.ccache}
fuzz_build_all fuzz_seeds "fuzz_$name"
fuzz_run "$name" "$seconds" "$@"
