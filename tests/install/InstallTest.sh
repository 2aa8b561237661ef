#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the installed runtime, headless, on a copy
# of the installed demo project until it draws its first frame. The installed runtime must find
# its parts below the prefix, keep its device folder below $XDG_DATA_HOME and write nothing into
# the prefix (the folder above bin/ is the prefix, never a place of the runtime's files).
#   InstallTest.sh <cmake> <build folder>
set -euo pipefail

cmake=$1
build=$2
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/vrn.out "$work"/vrn.err; do
    [ -s "$f" ] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }
  done
  exit 1
}

prefix=$work/prefix/usr
"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log" >&2; fail "cmake --install failed"; }

modules=$(find "$prefix/lib" -mindepth 2 -maxdepth 2 -type d -name vrn | head -n 1)
[ -n "$modules" ] || fail "no lib/<triplet>/vrn/ below the prefix"
for file in bin/vrn share/vrn/demo; do
  [ -e "$prefix/$file" ] || fail "$file not installed"
done
for file in vrn-video.so vrn-http.so restartcoordinator; do
  [ -e "$modules/$file" ] || fail "$file not installed in $modules"
done
[ ! -e "$prefix/bin/vrn-video.so" ] || fail "a plug-in module was installed in bin/"

# Unless the build chose the static link, the image, font and crypto libraries are the system's
# shared ones, which the distribution's updates reach.
if ! grep -q '^HMI_STATIC_SYSTEM_LIBS:BOOL=ON$' "$build/CMakeCache.txt" && command -v readelf > /dev/null; then
  needed=$(readelf -d "$prefix/bin/vrn" | grep NEEDED)
  for library in libpng16.so libjpeg.so libfreetype.so libsodium.so; do
    grep -q "\[$library" <<< "$needed" || fail "bin/vrn does not load the shared $library"
  done
fi

home=$work/home
mkdir -p "$home"
mkdir -m 700 "$work/run"
cp -r "$prefix/share/vrn/demo" "$home/demo"
touch "$work/installed.stamp"
sleep 1

mkfifo "$work/frame"
exec 4<>"$work/frame"
env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/run" \
  HMI_DISPLAY=headless HMI_FIRST_FRAME_FD=3 ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} \
  "$prefix/bin/vrn" -project "$home/demo" 3>"$work/frame" >"$work/vrn.out" 2>"$work/vrn.err" &
pid=$!
byte=
read -r -t 120 -N 1 -u 4 byte || fail "the installed vrn drew no first frame within 120 s"
kill -0 "$pid" 2>/dev/null || fail "the installed vrn ended after its first frame"
kill -TERM "$pid"
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -KILL "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=

[ -d "$home/.local/share/vrn/device" ] || fail "the device folder is not \$XDG_DATA_HOME/vrn/device"
written=$(find "$work/prefix" -newer "$work/installed.stamp" -print)
[ -z "$written" ] || fail "the installed vrn wrote into its prefix: $written"
echo "installed runtime started from $prefix"
