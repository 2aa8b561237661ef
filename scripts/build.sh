#!/usr/bin/env bash
# build.sh <build folder> [cmake options...]: configures once with Ninja, then builds.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?build folder}; shift
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$here" -B "$dir" -G Ninja "$@"
fi
cmake --build "$dir" --parallel "$(nproc)"
