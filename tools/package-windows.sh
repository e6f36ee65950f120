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
# The Windows practice client: when the build has its folder (bin/practice with
# practice-client.exe, its own packet.dll and its scenarios), the zip gets it as practice/,
# with a copy of vandrel.exe beside that packet.dll and the folder's README-practice.txt and
# practice-start.cmd from practice/win32. Every further file listed in
# BUILD-DIR/practice-package.txt (one path a line, relative to BUILD-DIR) goes there too.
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
targets=(vandrel)
if cmake --build "$BUILD" --target help | grep -q '^practice-client-win32:'; then
  targets+=(practice-client-win32 practice_packet)
fi
cmake --build "$BUILD" --target "${targets[@]}" -j "$(nproc)" >/dev/null

rm -rf "$STAGE" "$ZIP"
mkdir -p "$STAGE"
cp "$BUILD/bin/vandrel.exe" "$STAGE/"
i686-w64-mingw32-strip "$STAGE/vandrel.exe"
cp "$ROOT/src/platform/linux/sound/default-alert.wav" "$STAGE/alert.wav"
sed 's/$/\r/' "$ROOT/app/vandrel/windows-package-README.txt" >"$STAGE/README.txt"
for slot in 0 1 2 3 4 5; do mkdir "$STAGE/$slot"; done

PRACTICE="$BUILD/bin/practice"
if [[ -f $PRACTICE/practice-client.exe ]]; then
  cp -r "$PRACTICE" "$STAGE/practice"
  cp "$STAGE/vandrel.exe" "$STAGE/alert.wav" "$STAGE/practice/"
  for file in README-practice.txt practice-start.cmd; do
    if [[ -f $ROOT/practice/win32/$file ]]; then
      sed 's/\r\?$/\r/' "$ROOT/practice/win32/$file" >"$STAGE/practice/$file"
    fi
  done
  if [[ -f $BUILD/practice-package.txt ]]; then
    while read -r file; do
      [[ -n $file ]] && cp "$BUILD/$file" "$STAGE/practice/"
    done <"$BUILD/practice-package.txt"
  fi
fi

(cd "$STAGE/.." && zip -qr "$ZIP" "$(basename "$STAGE")")
echo "$ZIP"
