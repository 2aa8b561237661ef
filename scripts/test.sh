#!/usr/bin/env bash
# Sets up the machine, builds with warnings as errors and runs every suite, then runs the
# suites once more under AddressSanitizer and UndefinedBehaviorSanitizer, and the suites of the
# code shared between the device, reporting and GUI threads under ThreadSanitizer.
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

tsan_targets=(test_platform_hwservices test_services test_utility rcsim hmi_dllfixture)
tsan_tests='^(HwApi|Guid|PersistentBlock|Touchscreen|Backlight|RemoteControl|SystemMessageList|DllCall|DeviceInfo|TouchGesture|CallbackCommand|BitmapJobs|MemoryDC|WorkerThread|EventSignal|Future)'
if [ ! -f build/threads/build.ninja ]; then
  cmake -S . -B build/threads -G Ninja -DHMI_WERROR=ON -DHMI_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_C_FLAGS=-fsanitize=thread \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
fi
cmake --build build/threads --parallel "$jobs" --target "${tsan_targets[@]}"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build/threads --output-on-failure --parallel "$jobs" -R "$tsan_tests"
