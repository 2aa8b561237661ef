#!/usr/bin/env bash
# Sets up the machine, builds the runtime and the demo project, and runs the runtime on it
# with its simulated PLC. Extra arguments go to the runtime.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/setup.sh
export CCACHE_DIR=${CCACHE_DIR:-$here/build/.ccache}
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DHMI_BUILD_TESTS=OFF -DHMI_BUILD_BENCH=OFF
exec build/release/app/vrn -help "$@"
