#!/usr/bin/env bash
# Runs every benchmark of bench/ on an optimised build, pinned to two CPUs, and prints what each
# reports (its figures, goals and ratios). A benchmark whose check failed prints no figure for it
# and ends non-zero; the report ends with a list of those (name and exit code) and then exits with
# 1 itself.
# Usage: bash bench/report.sh [--no-build] [build folder] [CPUs]
# The build folder (default build/bench) is configured and built when it has no build yet, and
# brought up to date otherwise; with --no-build the benchmarks already built there are run as
# they are, nothing is configured or compiled (for a build made elsewhere, or a machine busy with
# other builds). HMI_BENCH_FRAMES=<folder> makes the drawing benchmarks write their frames there.
set -euo pipefail
build_first=1
if [ "${1:-}" = "--no-build" ]; then
  build_first=0
  shift
fi
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/bench}
cpus=${2:-0,1}
cd "$here"
if [ "$build_first" = 1 ]; then
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHMI_BUILD_TESTS=OFF -DHMI_BUILD_BENCH=ON
  fi
  cmake --build "$build" --parallel "$(nproc)"
elif ! compgen -G "$build/bench/bench_*" >/dev/null; then
  echo "no benchmarks built in $build/bench" >&2
  exit 1
fi
# The start-up bench measures windows too when an X server is there: a private Xvfb that does not
# reset whenever its last client leaves.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  Xvfb :97 -screen 0 800x480x24 -noreset >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true' EXIT
  export DISPLAY=:97
  sleep 1
fi
failed=()
for bench in "$build"/bench/bench_*; do
  [ -x "$bench" ] || continue
  name=$(basename "$bench" | sed 's/^bench_//')
  echo "=== $name"
  code=0
  taskset -c "$cpus" "$bench" 2>&1 || code=$?
  if [ "$code" -ne 0 ]; then
    echo "(ended with code $code)"
    failed+=("$name (exit code $code)")
  fi
done
echo
if [ "${#failed[@]}" -eq 0 ]; then
  echo "=== every benchmark passed its checks"
  exit 0
fi
echo "=== FAILED: ${#failed[@]} benchmark(s)"
printf '  %s\n' "${failed[@]}"
exit 1
