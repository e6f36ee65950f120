#!/usr/bin/env bash
# The practice folder of the Windows package: the practice client, its packet.dll, its
# scenarios, a start file, and a copy of vandrel.exe beside that packet.dll, so a user can try
# the bot safely without moving any DLL by hand.
#
#   source tools/practice-folder.sh && stage_practice_folder BIN DEST [VANDREL_EXE]
#   bash tools/practice-folder.sh BIN DEST [VANDREL_EXE]
#
# BIN: the bin folder of the 32-bit cross build (it holds practice/ from practice/win32);
# DEST: the folder to fill, made when missing; VANDREL_EXE: the bot (default BIN/vandrel.exe).

PRACTICE_FOLDER_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

stage_practice_folder() {
  local bin=$1 dest=$2 vandrel=${3:-$1/vandrel.exe} file
  local files=("$bin/practice/practice-client.exe" "$bin/practice/packet.dll"
    "$PRACTICE_FOLDER_ROOT/practice/win32/practice-start.cmd"
    "$PRACTICE_FOLDER_ROOT/practice/win32/README-practice.txt")
  for file in "$vandrel" "${files[@]}"; do
    if [[ ! -f $file ]]; then
      echo "practice folder: $file is missing" >&2
      return 1
    fi
  done
  mkdir -p "$dest/practice-scenarios" &&
    cp "${files[@]}" "$dest/" &&
    cp "$vandrel" "$dest/vandrel.exe" &&
    cp "$bin/practice/practice-scenarios/"*.txt "$dest/practice-scenarios/"
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  if (($# < 2 || $# > 3)); then
    echo "usage: bash tools/practice-folder.sh BIN DEST [VANDREL_EXE]" >&2
    exit 2
  fi
  stage_practice_folder "$@"
fi
