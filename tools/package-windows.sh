#!/usr/bin/env bash
# Makes vandrel-windows-i686.zip: vandrel.exe (its C and C++ runtime linked in, so it needs no
# DLL but the system's and the client's packet.dll), the default alarm sound as alert.wav, the
# empty profile slot folders 0 to 5 and a short README.txt.
#
#   bash tools/package-windows.sh [BUILD-DIR]
#
# BUILD-DIR: a 32-bit MinGW build folder (default build/win32/i686). It is configured and
# vandrel.exe built in it when needed; the zip is written there. Prints the zip's path last.
#
# Hook for the Windows practice client: a build whose bin/ holds practice-client.exe gets a
# practice/ folder in the zip with it and the scenarios of practice/scenarios; every further
# file listed in BUILD-DIR/practice-package.txt (one path a line, relative to BUILD-DIR) goes
# into practice/ too, so the practice build decides what else it needs (its packet.dll, say).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$(realpath -m "${1:-$ROOT/build/win32/i686}")
ZIP="$BUILD/vandrel-windows-i686.zip"
STAGE="$BUILD/package/vandrel-windows-i686"

if ! command -v i686-w64-mingw32-g++-posix >/dev/null || ! command -v zip >/dev/null; then
  source "$ROOT/tools/install-packages.sh"
  install_missing_packages "$ROOT/tools/packages-win32.txt" --no-install-recommends
fi
if [[ ! -f $BUILD/CMakeCache.txt ]]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DVANDREL_WITH_QT=OFF -DVANDREL_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD" --target vandrel -j "$(nproc)" >/dev/null

rm -rf "$STAGE" "$ZIP"
mkdir -p "$STAGE"
cp "$BUILD/bin/vandrel.exe" "$STAGE/"
i686-w64-mingw32-strip "$STAGE/vandrel.exe"
cp "$ROOT/src/platform/linux/sound/default-alert.wav" "$STAGE/alert.wav"
sed 's/$/\r/' "$ROOT/app/vandrel/windows-package-README.txt" >"$STAGE/README.txt"
for slot in 0 1 2 3 4 5; do mkdir "$STAGE/$slot"; done

if [[ -f $BUILD/bin/practice-client.exe ]]; then
  mkdir -p "$STAGE/practice"
  cp "$BUILD/bin/practice-client.exe" "$ROOT"/practice/scenarios/*.txt "$STAGE/practice/"
  if [[ -f $BUILD/practice-package.txt ]]; then
    while read -r file; do
      [[ -n $file ]] && cp "$BUILD/$file" "$STAGE/practice/"
    done <"$BUILD/practice-package.txt"
  fi
fi

(cd "$STAGE/.." && zip -qr "$ZIP" "$(basename "$STAGE")")
echo "$ZIP"
