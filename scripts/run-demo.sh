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
# The demo's user "operator" gets a random password at the first run; it stays in the build
# folder, readable by this user only, and is printed at every run.
secrets=build/release/demo-users
mkdir -p "$secrets"
chmod 700 "$secrets"
if [ ! -s "$secrets/password" ] || [ ! -s "$secrets/verifier-texts" ]; then
  (umask 077
   set +o pipefail # head ends the endless tr early
   LC_ALL=C tr -dc 'A-Za-z0-9' </dev/urandom | head -c 12 >"$secrets/password"
   { LC_ALL=C tr -dc 'A-Za-z0-9' </dev/urandom | head -c 16; echo
     LC_ALL=C tr -dc 'A-Za-z0-9' </dev/urandom | head -c 16; echo; } >"$secrets/verifier-texts")
  rm -f build/release/examples/demo/project/data/Demo.pwm build/release/examples/demo/project/data/Demo.pwk
fi
build/release/examples/demo/make_demo_users build/release/examples/demo/project "$secrets/password" "$secrets/verifier-texts"
echo "Demo user: operator, password: $(cat "$secrets/password")" >&2
# The "Camera" screen's test camera: coloured frames made here, served on the loopback address
# only to Basic authentication (the demo's camera is configured for it), and stopped with the
# runtime.
frames=build/release/examples/demo/camera
mkdir -p "$frames"
for colour in red green blue orange; do
  [ -f "$frames/$colour.jpg" ] || convert -size 320x240 "xc:$colour" -font DejaVu-Sans -fill white -pointsize 32 \
    -gravity center -annotate 0 "Camera $colour" "$frames/$colour.jpg"
done
/usr/bin/python3 tests/fixtures/camera/test_camera.py --port 18554 --demo-basic \
  --demo-frames "$frames/red.jpg" "$frames/green.jpg" "$frames/blue.jpg" "$frames/orange.jpg" >/dev/null &
camera=$!
trap 'kill "$camera" 2>/dev/null || true' EXIT
echo "Running the demo project; close the runtime with Ctrl+C." >&2
build/release/app/vrn -project build/release/examples/demo/project "$@"
