#!/usr/bin/env bash
# Installs what is missing, builds Vandrel and the practice client, then starts the practice
# client with its demo scenario and Vandrel beside it. Click "SELECT CLIENT", pick the line
# "Tibianic (practice)", and the Info page shows the character.
#
#   bash tools/run-practice.sh [practice-client options, e.g. --speed 2]
#
# Without $DISPLAY a private Xvfb is started, so both programs run on a virtual screen.
# Closing Vandrel ("X") also stops the practice client.
set -u -o pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 2
ROOT=$(pwd)
BUILD=${VANDREL_BUILD_DIR:-$ROOT/build}
BIN="$BUILD/bin"

source "$ROOT/tools/install-packages.sh"

say() { printf '==> %s\n' "$*"; }
fail() {
  printf 'run-practice: %s\n' "$*" >&2
  exit 1
}

build() {
  if [[ ! -f $BUILD/build.ninja ]]; then
    say "Configuring build/"
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$ROOT/build-configure.log" 2>&1 ||
      fail "configuring failed; see build-configure.log"
    rm -f "$ROOT/build-configure.log"
  fi
  say "Building vandrel and the practice client"
  cmake --build "$BUILD" --target vandrel practice-client packet -- -j"$(nproc)" >"$BUILD/run-practice-build.log" 2>&1 ||
    { tail -n 30 "$BUILD/run-practice-build.log" >&2; fail "the build failed; see build/run-practice-build.log"; }
}

XVFB_PID=""
PRACTICE_PID=""
VANDREL_PID=""

cleanup() {
  [[ -n $VANDREL_PID ]] && kill "$VANDREL_PID" 2>/dev/null
  [[ -n $PRACTICE_PID ]] && kill "$PRACTICE_PID" 2>/dev/null
  [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_virtual_display() {
  local n
  for ((n = 70; n < 170; n++)); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    local tries
    for ((tries = 0; tries < 50; tries++)); do
      kill -0 "$XVFB_PID" 2>/dev/null || break
      if [[ -S /tmp/.X11-unix/X$n ]]; then
        export DISPLAY=":$n"
        say "No \$DISPLAY: both programs run on the virtual display $DISPLAY"
        return 0
      fi
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
  done
  fail "no \$DISPLAY and no free display for Xvfb"
}

warn_about_memory_access() {
  local scope_file=/proc/sys/kernel/yama/ptrace_scope scope
  [[ -r $scope_file ]] || return 0
  scope=$(<"$scope_file")
  if ((scope >= 1 && EUID != 0)); then
    say "Note: kernel.yama.ptrace_scope is $scope, so Vandrel cannot read the practice client's"
    say "memory. Allow it with: sudo sysctl kernel.yama.ptrace_scope=0"
    say "or: sudo setcap cap_sys_ptrace+ep build/bin/vandrel"
  fi
}

install_missing_packages "$ROOT/tools/packages.txt" || fail "could not install the packages it needs"
build
[[ -n ${DISPLAY:-} ]] || start_virtual_display
warn_about_memory_access

say "Starting the practice client (demo scenario)"
"$BIN/practice-client" "$@" &
PRACTICE_PID=$!
sleep 1
kill -0 "$PRACTICE_PID" 2>/dev/null || fail "the practice client did not start"

say "Starting Vandrel: click SELECT CLIENT and pick \"Tibianic (practice)\""
# Profiles and the debug log are written to the working folder.
mkdir -p "$BUILD"/profiles/{0..5}
(cd "$BUILD/profiles" && exec "$BIN/vandrel") &
VANDREL_PID=$!
wait "$VANDREL_PID"
status=$?
VANDREL_PID=""
exit "$status"
