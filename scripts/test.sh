#!/usr/bin/env bash
# Sets up the machine, builds with warnings as errors and runs every suite, then runs the
# suites once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/setup.sh
export CCACHE_DIR=${CCACHE_DIR:-$here/build/.ccache}
jobs=$(nproc)

bash scripts/build.sh build/check -DHMI_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build/check --output-on-failure --parallel "$jobs"

bash scripts/build.sh build/sanitize -DHMI_WERROR=ON -DHMI_SANITIZE=ON -DHMI_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure --parallel "$jobs"
