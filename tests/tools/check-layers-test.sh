#!/usr/bin/env bash
# tools/check-layers.sh on small trees: one that keeps every rule passes silently, and each
# include that breaks a rule, added to it alone, fails with that rule's message.
set -u -o pipefail
CHECK="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/tools/check-layers.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0

# put FILE LINE...: writes the lines as the file's text, making its folder.
put() {
  local file=$1
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}

# A tree with a file for each kind of place, each including what its place may.
good_tree() {
  local t=$1
  put "$t/src/platform/Platform.h" '#pragma once'
  put "$t/src/platform/linux/LinuxPlatform.h" '#include "platform/Platform.h"' \
    '#include <unistd.h>' '#include <X11/Xlib.h>' '#include "Helper.h"'
  put "$t/src/platform/linux/Helper.h" '#include <sys/mman.h>'
  put "$t/src/platform/linux/sound/Sound.cpp" '#include <QSoundEffect>' \
    '#include "platform/linux/LinuxPlatform.h"'
  put "$t/src/platform/win32/Win32Platform.cpp" '#include <windows.h>' '#include <io.h>'
  put "$t/src/script/Vm.h" '#include <vector>'
  put "$t/src/client/Link.h" '#include "platform/Platform.h"'
  put "$t/src/bot/Bot.h" '#include "client/Link.h"' '#  include "../platform/Platform.h"' \
    '#include <string>'
  put "$t/src/cavebot/Walker.h" '#include "bot/Bot.h"'
  put "$t/src/window/Description.h" '#include "cavebot/Walker.h"'
  put "$t/src/ui/Window.cpp" '#include "window/Description.h"' '#include "script/Vm.h"' \
    '#include <QWidget>' '#include <Qsci/qsciscintilla.h>' '#include "moc_Window.cpp"'
  put "$t/src/win32ui/Frame.cpp" '#include <windows.h>' '#include <commctrl.h>' \
    '#include "window/Description.h"'
  put "$t/practice/world/Items.h" '#include <string>'
  put "$t/practice/world/World.cpp" '#include "Items.h"' '#include "world/Items.h"' \
    '#include <QImage>' '#include <unistd.h>' '#include <windows.h>'
  put "$t/app/vandrel/main.cpp" '#include <QApplication>' '#include <windows.h>' \
    '#include "platform/linux/LinuxPlatform.h"' '#include "ui/Window.cpp"'
  put "$t/tests/unit/BotTest.cpp" '#include "bot/Bot.h"' '#include <QTest>' \
    '#include <sys/wait.h>' '#include "platform/win32/Win32Platform.cpp"'
  put "$t/bench/Run.cpp" '#include <QElapsedTimer>' '#include "script/Vm.h"'
}

expect() { # name, expected status, expected output, tree
  local output status
  output=$(bash "$CHECK" "$4" 2>&1)
  status=$?
  if [[ $status != "$2" || $output != "$3" ]]; then
    printf 'FAIL %s: exit %s, output:\n%s\nexpected exit %s, output:\n%s\n' \
      "$1" "$status" "$output" "$2" "$3"
    failures=$((failures + 1))
  fi
}

good_tree "$WORK/good"
expect "a tree that keeps the rules" 0 "" "$WORK/good"

# file | include line | the message, after "file:2: includes <what>: "
CASES=(
  'src/bot/Up.cpp|#include "cavebot/Walker.h"|bot may not include cavebot (only bot, actions, client, platform)'
  'src/client/Back.cpp|#include "../bot/Bot.h"|client may not include bot (only client, platform)'
  'src/ui/Key.cpp|#include "platform/linux/LinuxPlatform.h"|ui may not include platform/linux (only ui, window, profiles, scripter, script, cavebot, features, bot, actions, client, platform)'
  'src/cavebot/Shared.cpp|#include <window/Description.h>|cavebot may not include window (only cavebot, bot, actions, client, platform)'
  'src/bot/Text.cpp|#include <QString>|Qt headers only in src/platform/linux/sound, src/ui, app/vandrel/main.cpp, tests, bench, practice'
  'app/vandrel-script/main.cpp|#include <QCoreApplication>|Qt headers only in src/platform/linux/sound, src/ui, app/vandrel/main.cpp, tests, bench, practice'
  'src/ui/File.cpp|#include <unistd.h>|POSIX and X11 headers only in src/platform, app, tests, bench, practice'
  'src/win32ui/Names.cpp|#include <xcb/xcb.h>|POSIX and X11 headers only in src/platform, app, tests, bench, practice'
  'src/ui/Box.cpp|#include <windows.h>|Win32 headers only in src/platform, src/win32ui, app, tests, bench, practice'
  'practice/world/Map.cpp|#include "client/Link.h"|practice/ includes only its own files, nothing of src/'
  'practice/world/Map.cpp|#include "../../src/client/Link.h"|practice/ includes only its own files, nothing of src/'
  'practice/app/View.cpp|#include <client/Link.h>|practice/ includes only its own files, nothing of src/'
)
for case in "${CASES[@]}"; do
  IFS='|' read -r file line rule <<<"$case"
  tree="$WORK/case"
  rm -rf "$tree"
  good_tree "$tree"
  put "$tree/$file" '#include <string>' "$line"
  what=${line#\#include }
  expect "$line in $file" 1 "$file:2: includes $what: $rule" "$tree"
done

rm -rf "$WORK/case"
good_tree "$WORK/case"
put "$WORK/case/src/extras/Extra.h" '#pragma once'
expect "an unknown src/ folder" 1 "src/extras: a folder the layer rules do not know" "$WORK/case"

rm -rf "$WORK/case"
good_tree "$WORK/case"
put "$WORK/case/src/Loose.cpp" '#include <string>'
put "$WORK/case/src/CMakeLists.txt" 'add_subdirectory(platform)'
expect "code directly in src/" 1 "src/Loose.cpp: code outside the layer folders" "$WORK/case"

mkdir -p "$WORK/empty"
expect "a folder without src/" 2 "check-layers: no src/ folder in $WORK/empty" "$WORK/empty"

((failures == 0)) && echo "check-layers: all $((${#CASES[@]} + 4)) trees as expected"
((failures == 0))
