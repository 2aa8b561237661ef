#!/usr/bin/env bash
# Sets up the machine, builds the runtime and the demo project, and runs the runtime on the demo
# project until it is closed (its window's close button, or Ctrl+C in this terminal). Extra
# arguments go to the runtime, for example "-debug" to write VrnDebug.log.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/setup.sh
export CCACHE_DIR=${CCACHE_DIR:-$here/build/.ccache}
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DHMI_BUILD_TESTS=OFF -DHMI_BUILD_BENCH=OFF
echo "Running the demo project; close the runtime with Ctrl+C." >&2
exec build/release/app/vrn -project build/release/examples/demo/project "$@"
