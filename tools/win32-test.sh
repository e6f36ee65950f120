#!/usr/bin/env bash
# Cross-builds Vandrel for Windows with MinGW-w64 (no Qt): vandrel.exe with its native Win32
# window, the Win32 backend's conformance tests, the unit tests, the Windows practice client's
# tests and the end-to-end tests and hunts that drive vandrel.exe from outside, and runs them
# under Wine. Makes the Windows package
# (tools/package-windows.sh) and starts vandrel.exe from the unzipped package. Installs what
# is missing first (the packages of tools/packages-win32.txt). Prints "N passed, N failed" and
# the time taken last, and exits non-zero when anything failed.
#
#   bash tools/win32-test.sh
#
# DISPLAY: the X server for Wine's windows; when empty, a private Xvfb is started.
# VANDREL_WIN32_ARCHES: the builds to make and test (default "i686", the one that can load the
#   client's 32-bit packet.dll; it needs 32-bit Wine, wine32:i386). "i686 x86_64" adds the
#   64-bit build, which has no practice client and runs the other tests once more at twice
#   the time.
# VANDREL_WIN32_TIMEOUT: time-out of one test program in seconds (default 600).
# VANDREL_UPDATE_SCREENSHOT=1: copy the screenshot the end-to-end tests take of vandrel.exe
#   (build/win32/vandrel-windows.png) to docs/vandrel-windows.png.
set -u -o pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 2
ROOT=$(pwd)
BUILD="$ROOT/build/win32"
LOGS="$BUILD/logs"
ARCHES=${VANDREL_WIN32_ARCHES:-i686}
TIMEOUT=${VANDREL_WIN32_TIMEOUT:-600}
PASSED=0
FAILED=0

mkdir -p "$LOGS"
note() { printf 'win32: %s\n' "$*"; }
fail() {
  note "$*"
  FAILED=$((FAILED + 1))
}
finish() {
  echo "$PASSED passed, $FAILED failed ($SECONDS s)"
  ((FAILED == 0)) && exit 0
  exit 1
}

# ---- Packages --------------------------------------------------------------------------------

source "$ROOT/tools/install-packages.sh"
if ! install_missing_packages "$ROOT/tools/packages-win32.txt" --no-install-recommends >"$LOGS/apt.log" 2>&1; then
  tail -n 20 "$LOGS/apt.log"
  fail "package installation failed"
  finish
fi

# ---- X server and Wine -----------------------------------------------------------------------

XVFB_PID=""
WINE_STARTED=0
cleanup() {
  if ((WINE_STARTED)); then
    timeout 30 wineserver -k >/dev/null 2>&1 # ends this prefix's Wine processes only
  fi
  if [[ -n $XVFB_PID ]]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_xvfb() {
  local n tries
  for ((n = 150; n < 250; n++)); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$LOGS/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for ((tries = 0; tries < 100; tries++)); do
      kill -0 "$XVFB_PID" 2>/dev/null || break
      if [[ -S /tmp/.X11-unix/X$n ]]; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
  done
  return 1
}

if [[ -z ${DISPLAY:-} ]] && ! start_xvfb; then
  fail "could not start Xvfb (see $LOGS/xvfb.log)"
  finish
fi

export WINEPREFIX="$BUILD/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installers on first start
export WINEARCH=win64

# A prefix made by another set of Wine packages (say, before 32-bit Wine came) cannot start
# programs: make a new one.
wine_stamp=$(dpkg-query -W -f='${Package}:${Architecture}=${Version} ' wine64 wine32:i386 2>/dev/null)
if [[ ! -f $WINEPREFIX/system.reg || $(cat "$WINEPREFIX/.vandrel-wine" 2>/dev/null) != "$wine_stamp" ]]; then
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  WINE_STARTED=1
  if ! timeout 300 wineboot -i >"$LOGS/wineboot.log" 2>&1; then
    fail "Wine could not create its prefix (see $LOGS/wineboot.log)"
    finish
  fi
  timeout 60 wineserver -w
  echo "$wine_stamp" >"$WINEPREFIX/.vandrel-wine"
fi

# ---- Builds and tests ------------------------------------------------------------------------

# run_test_program LABEL EXE: one GoogleTest program under Wine, its log and exit status kept
# for count_results. Several may run at once.
run_test_program() {
  local label=$1 exe=$2 log="$LOGS/$1-$(basename "$2" .exe).log"
  (cd "$(dirname "$exe")" && timeout "$TIMEOUT" wine "$exe" --gtest_color=no) >"$log" 2>&1
  echo $? >"$log.status"
}

# count_results LABEL EXE: adds the program's counts up and reports its failures.
count_results() {
  local label=$1 exe=$2 log="$LOGS/$1-$(basename "$2" .exe).log" status passed failed
  status=$(cat "$log.status" 2>/dev/null || echo 1)
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log" | tail -n 1)
  failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below.*/\1/p' "$log" | tail -n 1)
  PASSED=$((PASSED + ${passed:-0}))
  if [[ -n $failed ]]; then
    fail "$label $(basename "$exe"): $failed failed (see $log)"
    grep -E '^\[  FAILED  \] [A-Za-z]' "$log" | sort -u | sed 's/^/  /'
  elif ((status != 0)) || [[ -z $passed ]]; then
    fail "$label $(basename "$exe") ended with status $status before its summary (see $log)"
  fi
}

# Programs that show windows and click them share the one desktop, so they run one after
# another.
is_window_test() {
  case $(basename "$1") in
  platform_win32_unit_tests.exe | *_win32_gui_tests.exe | *_win32_e2e_tests.exe | *_win32_hunt_tests.exe)
    return 0
    ;;
  *) return 1 ;;
  esac
}

# package_check DIR: makes the Windows package from the build in DIR and unzips it, for the
# end-to-end test that starts vandrel.exe from the unzipped folder.
package_check() {
  local dir=$1 unpacked="$BUILD/package-check"
  rm -rf "$unpacked"
  mkdir -p "$unpacked"
  if ! bash "$ROOT/tools/package-windows.sh" "$dir" >"$LOGS/package.log" 2>&1 ||
    ! unzip -q "$dir/vandrel-windows-i686.zip" -d "$unpacked"; then
    tail -n 20 "$LOGS/package.log"
    fail "the Windows package could not be made (see $LOGS/package.log)"
    return
  fi
  VANDREL_PACKAGE_DIR=$(winepath -w "$unpacked/vandrel-windows-i686" 2>/dev/null)
  export VANDREL_PACKAGE_DIR
}

WINE_STARTED=1
for arch in $ARCHES; do
  toolchain="$ROOT/cmake/mingw-$arch.cmake"
  dir="$BUILD/$arch"
  if [[ ! -f $toolchain ]]; then
    fail "no toolchain for $arch"
    continue
  fi
  if ! cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DVANDREL_WITH_QT=OFF -DVANDREL_BENCH=OFF \
    >"$LOGS/$arch-configure.log" 2>&1; then
    tail -n 30 "$LOGS/$arch-configure.log"
    fail "$arch: configure failed (see $LOGS/$arch-configure.log)"
    continue
  fi
  # Keep going past a failing target so the others' tests still run; the failure counts.
  if ! cmake --build "$dir" -j "$(nproc)" -- -k 0 >"$LOGS/$arch-build.log" 2>&1; then
    grep -E 'FAILED:|error:' "$LOGS/$arch-build.log" | head -n 30
    fail "$arch: build failed (see $LOGS/$arch-build.log)"
  fi
  note "$arch: built at $SECONDS s"
  if [[ ! -x $dir/bin/platform_win32_unit_tests.exe ]]; then
    fail "$arch: the conformance tests were not built"
  fi
  if [[ $arch == i686 ]]; then
    if [[ ! -x $dir/bin/vandrel_win32_e2e_tests.exe ]]; then
      fail "i686: vandrel.exe or its end-to-end tests were not built"
    fi
    package_check "$dir"
    VANDREL_SCREENSHOT=$(winepath -w "$BUILD/vandrel-windows.png" 2>/dev/null)
    export VANDREL_SCREENSHOT
  fi
  programs=()
  for exe in "$dir"/bin/*.exe; do
    [[ -e $exe ]] || continue
    # Test programs are the ones linked with GoogleTest.
    grep -q 'gtest_filter' "$exe" 2>/dev/null && programs+=("$exe")
  done
  # The unit test programs first, all at once; then the window tests one by one, with the
  # machine to themselves, since they wait for the program under test within set times.
  runs=()
  for exe in "${programs[@]}"; do
    is_window_test "$exe" && continue
    run_test_program "$arch" "$exe" &
    runs+=($!)
  done
  ((${#runs[@]})) && wait "${runs[@]}" # not the X server, which runs in the background too
  for exe in "${programs[@]}"; do
    is_window_test "$exe" && run_test_program "$arch" "$exe"
  done
  for exe in "${programs[@]}"; do
    count_results "$arch" "$exe"
  done
  unset VANDREL_SCREENSHOT
done

if [[ -f $BUILD/vandrel-windows.png && ${VANDREL_UPDATE_SCREENSHOT:-0} == 1 ]]; then
  cp "$BUILD/vandrel-windows.png" "$ROOT/docs/vandrel-windows.png"
  note "docs/vandrel-windows.png updated"
fi

finish
