#!/usr/bin/env bash
# Installs what is missing, builds Vandrel three times and runs the whole test suite of each
# under one private X server: the normal build, the 32-bit Windows build under Wine
# (tools/win32-test.sh), and a build with AddressSanitizer and UndefinedBehaviorSanitizer.
# Exits non-zero when anything failed.
#
#   bash tools/test-all.sh
#
# VANDREL_TEST_TIMEOUT sets the per-test timeout in seconds (default 300).
set -u -o pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 2
ROOT=$(pwd)
JOBS=$(nproc)
TIMEOUT=${VANDREL_TEST_TIMEOUT:-300}
LOGS="$ROOT/build/logs"

source "$ROOT/tools/install-packages.sh"

say() { printf '\n==> %s\n' "$*"; }

# ---- The shared X server ---------------------------------------------------------------------

XVFB_PID=""

start_xvfb() {
  local n
  for ((n = 90; n < 190; n++)); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$LOGS/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local tries
    for ((tries = 0; tries < 100; tries++)); do
      if ! kill -0 "$XVFB_PID" 2>/dev/null; then break; fi # taken meanwhile: try the next
      if [[ -S /tmp/.X11-unix/X$n ]]; then
        export DISPLAY=":$n"
        echo "Xvfb runs on display $DISPLAY (pid $XVFB_PID)."
        return 0
      fi
      sleep 0.1
    done
    stop_xvfb
  done
  echo "Could not start Xvfb on any display from :90 to :189; see $LOGS/xvfb.log" >&2
  return 1
}

stop_xvfb() {
  if [[ -n $XVFB_PID ]]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
  fi
}

trap stop_xvfb EXIT
trap 'exit 130' INT TERM

# ---- One build and its tests -----------------------------------------------------------------

declare -A RESULT SUMMARY
FAILED=0

# build_and_test NAME CMAKE-ARGS...
build_and_test() {
  local name=$1 dir="$ROOT/build/$1" log="$LOGS/$1-ctest.log"
  shift
  say "[$name] configure"
  if ! cmake -S "$ROOT" -B "$dir" -G Ninja "$@"; then
    RESULT[$name]="configure FAILED"
    SUMMARY[$name]=""
    FAILED=1
    return
  fi
  say "[$name] build"
  local built=1
  # Keep going past a failing target, so one broken part leaves the others' tests runnable.
  if ! cmake --build "$dir" -j "$JOBS" -- -k 0; then
    built=0
    FAILED=1
  fi
  say "[$name] test"
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$JOBS" --timeout "$TIMEOUT") \
    2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  # CTest's own summary: from the "% tests passed" line to the end.
  SUMMARY[$name]=$(sed -n '/% tests passed/,$p' "$log")
  if ((status != 0)); then FAILED=1; fi
  if ((built == 0)); then
    RESULT[$name]="build FAILED, tests exited with $status"
  elif ((status != 0)); then
    RESULT[$name]="tests FAILED (ctest exited with $status)"
  else
    RESULT[$name]="passed"
  fi
}

mkdir -p "$LOGS"
say "Packages"
if ! install_missing_packages "$ROOT/tools/packages.txt"; then
  echo "Package installation failed." >&2
  exit 1
fi
say "X server"
start_xvfb || exit 1

build_and_test normal

say "[win32] tools/win32-test.sh"
if bash "$ROOT/tools/win32-test.sh"; then
  WIN32_RESULT="passed"
else
  WIN32_RESULT="FAILED (exit $?)"
  FAILED=1
fi

# Full stacks at every allocation, so leak suppressions can match frames inside libraries
# built without frame pointers. No strict_string_checks: libxkbcommon hands strndup buffers
# without a terminator, which is valid and would be reported.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=1:check_initialization_order=1:fast_unwind_on_malloc=0:print_summary=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
if [[ -f "$ROOT/tools/lsan.supp" ]]; then
  export LSAN_OPTIONS="suppressions=$ROOT/tools/lsan.supp:print_suppressions=0"
fi
build_and_test asan -DVANDREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

say "Summary"
echo "---- win32: $WIN32_RESULT"
echo "Logs: $LOGS"
if ((FAILED)); then
  echo "RESULT: FAILED"
else
  echo "RESULT: all passed"
fi
# CTest's own summaries close the output.
for name in normal asan; do
  echo "---- $name build (build/$name): ${RESULT[$name]:-not run}"
  [[ -n ${SUMMARY[$name]:-} ]] && echo "${SUMMARY[$name]}"
done
exit "$FAILED"
