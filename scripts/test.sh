#!/usr/bin/env bash
# The README's test command. Sets up the machine, checks that every folder looks only down the
# layers and that no file cites an outside text by its sections, builds once with clang,
# AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer's coverage and warnings as errors, runs
# every suite there and every fuzzer of the same build for a bounded time (FUZZ_SECONDS each,
# default 20, 5 below four cores), then builds the suites of threaded code with ThreadSanitizer
# and runs them again.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/setup.sh
jobs=$(nproc)
# Two CTest slots per core: a part of the process suite takes one (it mostly waits for the
# runtime's screens), every other suite two (cmake/Hmi.cmake).
slots=$(( 2 * jobs ))

# The compiler cache lives outside the clone, so that a fresh clone in another folder (as CI makes
# one for every run) compiles only what changed. Paths below the clone are hashed relative to it
# and the build folder is not hashed at all; -ffile-prefix-map (below) keeps the clone's folder
# out of the objects and out of __FILE__, the one place it still reached the compiler's input.
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vrn-ci-ccache}
export CCACHE_BASEDIR=$here
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=include_file_mtime,include_file_ctime,time_macros
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-12G}
relocatable="-ffile-prefix-map=$here/="

python3 scripts/check-layers.py
python3 scripts/check-wording.py

# -g1 keeps the line tables the sanitizers' reports need and leaves out the rest of the debug
# information, which costs compile and link time; unity batches and precompiled headers parse
# each heavy header once per batch instead of once per file.
# lld links the sanitized binaries several times faster than the default linker; linking was a
# third of the build.
# Precompiled headers stay off here: clang writes the clone's absolute folder into each one and
# CMake names them on the command line in a form the cache cannot make relative, so with them no
# compile of a second clone hit the cache; unity batches already parse each heavy header once per
# batch.
fast=(-G Ninja -DHMI_WERROR=ON -DCMAKE_UNITY_BUILD=ON -DHMI_PCH=OFF
      -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_BUILD_TYPE=Debug)
lld=-fuse-ld=lld

# On a machine of fewer than four cores the whole run must still end in about half an hour: the
# benchmark programs (built, never run here) are left out and each fuzzer gets a quarter of the
# time.
few_cores=$(( jobs < 4 ))
benches=ON
fuzz_seconds=20
if [ "$few_cores" -eq 1 ]; then
  benches=OFF
  fuzz_seconds=5
fi

CC=clang CXX=clang++ bash scripts/build.sh build/sanitize "${fast[@]}" -DHMI_SANITIZE=ON -DHMI_FUZZ=ON \
  -DHMI_BUILD_BENCH=$benches -DCMAKE_CXX_FLAGS="$relocatable" -DCMAKE_C_FLAGS="$relocatable" \
  -DCMAKE_EXE_LINKER_FLAGS=$lld -DCMAKE_SHARED_LINKER_FLAGS=$lld -DCMAKE_MODULE_LINKER_FLAGS=$lld
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$here/tests/lsan.supp \
  ctest --test-dir build/sanitize --output-on-failure --parallel "$slots"

# A seeded stream of random touches, drags and keys drives the demo over its screens for about a
# minute (MONKEY_SEED and MONKEY_SECONDS for another stream or a longer run).
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  python3 tests/monkey/monkey.py --vrn build/sanitize/app/vrn --project build/sanitize/examples/demo/project \
  --seed "${MONKEY_SEED:-1}" --seconds "${MONKEY_SECONDS:-60}"

# The demo's busy variant (every writer at work) for a minute: its open files stay flat and the
# close request ends it cleanly, without a leak report. Resident memory is judged by the longer
# run on an optimised build (tools/crashloop/loadrun.py): the sanitizer keeps freed memory aside.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  python3 tools/crashloop/loadrun.py --build build/sanitize --minutes 1 --interval 10 --settle 0.5 \
  --rss-growth 1000000 --tail-growth 1000000 --work "${TMPDIR:-/tmp}/vrn-loadrun-test"

# Each reader of outside data meets its fuzzer (libFuzzer, ASan and UBSan) from its seeds.
FUZZ_BUILD=build/sanitize bash scripts/fuzz-all.sh "${FUZZ_SECONDS:-$fuzz_seconds}"

if [ ! -f build/threads/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build/threads "${fast[@]}" -DHMI_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread $relocatable" -DCMAKE_C_FLAGS="-fsanitize=thread $relocatable" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread $lld" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread $lld" \
    -DCMAKE_MODULE_LINKER_FLAGS=$lld
fi
cmake --build build/threads --parallel "$jobs" --target threaded_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build/threads --output-on-failure --parallel "$slots" -L threads
