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
# A program still running after its time limit (seconds, generous for two loaded CPUs; the same
# HMI_BENCH_LIMIT=<seconds> for every program where that is set) is ended, killed 10 s after that
# when it goes on, and listed among the failed: a benchmark that waits for ever must not keep the
# report from its end.
set -euo pipefail
build_first=1
if [ "${1:-}" = "--no-build" ]; then
  build_first=0
  shift
fi
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/bench}
cpus=${2:-0,1}
if [ -n "${HMI_BENCH_LIMIT:-}" ] && ! [[ "$HMI_BENCH_LIMIT" =~ ^[1-9][0-9]*$ ]]; then
  echo "HMI_BENCH_LIMIT must be a whole number of seconds, not '$HMI_BENCH_LIMIT'" >&2
  exit 2
fi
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
  # Until its socket is there, for at most 10 s; the start-up bench says so if it never came.
  for _ in $(seq 100); do
    [ -S /tmp/.X11-unix/X97 ] && break
    sleep 0.1
  done
fi
# Seconds a program may run; every program's full run on two loaded CPUs stays well inside it.
limit_of() {
  if [ -n "${HMI_BENCH_LIMIT:-}" ]; then
    echo "$HMI_BENCH_LIMIT"
    return
  fi
  case "$1" in
    StartupBench | ModbusPollingBench | RecipeTransferBench | TriggerCycleBench) echo 1800 ;;
    *) echo 900 ;;
  esac
}
failed=()
for bench in "$build"/bench/bench_*; do
  [ -x "$bench" ] || continue
  name=$(basename "$bench" | sed 's/^bench_//')
  echo "=== $name"
  limit=$(limit_of "$name")
  code=0
  started=$SECONDS
  timeout --kill-after=10 "$limit" taskset -c "$cpus" "$bench" 2>&1 || code=$?
  # timeout's own codes: 124 when the program ended on its signal, 137 when it had to be killed.
  if { [ "$code" -eq 124 ] || [ "$code" -eq 137 ]; } && [ $((SECONDS - started)) -ge "$limit" ]; then
    echo "(ended: still running after its limit of $limit s)"
    failed+=("$name (ended for running past its limit of $limit s)")
  elif [ "$code" -ne 0 ]; then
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
