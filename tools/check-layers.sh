#!/usr/bin/env bash
# Checks every #include line against the layer rules of docs/architecture.md and prints each
# include that crosses them as "file:line: what it includes: the rule". Exits 1 when there is
# one, 2 when the root is not a repository root. The table RULES below is the source of the
# rules; the document describes it.
#
#   bash tools/check-layers.sh [repository root]
set -u -o pipefail

# The rules: where a file lives (the longest matching path counts: a folder or a single file),
# the toolkit and system headers it may include, and the src/ folders its includes may name.
# "*" is any folder, "-" none. The practice client is written from the game's rules, never from
# the bot's code: it names no src/ folder, and its quoted includes stay inside practice/. A
# backend (platform/linux, platform/win32) is a folder of its own; "platform" is the neutral part.
RULES='
src/platform              win32,posix     platform platform/linux platform/win32
src/platform/linux/sound  qt,win32,posix  platform platform/linux platform/win32
src/script                -               script
src/client                -               client platform
src/actions               -               actions client platform
src/bot                   -               bot actions client platform
src/cavebot               -               cavebot bot actions client platform
src/features              -               features bot actions client platform
src/scripter              -               scripter script bot actions client platform
src/profiles              -               profiles cavebot features bot actions client platform
src/window                -               window profiles scripter cavebot features bot actions client platform
src/ui                    qt              ui window profiles scripter script cavebot features bot actions client platform
src/win32ui               win32           win32ui window profiles scripter script cavebot features bot actions client platform
app                       win32,posix     *
app/vandrel/main.cpp      qt,win32,posix  *
tests                     qt,win32,posix  *
bench                     qt,win32,posix  *
practice                  qt,win32,posix  -
'

# The headers of each kind, by an extended regular expression on the name in <...>.
HEADER_KINDS='
qt     Qt             ^Q
win32  Win32          ^(windows|winsock2|ws2tcpip|winhttp|wininet|commctrl|commdlg|shellapi|shlobj|shlwapi|sddl|mmsystem|tlhelp32|psapi|objbase|ole2|io|process|direct|conio)\.h$
posix  POSIX and X11  ^(X11|xcb|sys|netinet|arpa|linux)/|^(unistd|fcntl|dlfcn|poll|signal|pthread|spawn|termios|dirent|pwd|grp|syslog|sched|semaphore|netdb)\.h$
'

ROOT=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
if ! cd "$ROOT" 2>/dev/null || [[ ! -d src ]]; then
  echo "check-layers: no src/ folder in $ROOT" >&2
  exit 2
fi

declare -A MAY=() HEADERS_AT=()
ORDER=()
while read -r place headers allowed; do
  [[ -n $place ]] || continue
  ORDER+=("$place")
  MAY[$place]=$allowed
  HEADERS_AT[$place]=",$headers,"
done <<<"$RULES"
KINDS=() NAMES=() PATTERNS=() WHERE=()
while read -r kind name; do
  [[ -n $kind ]] || continue
  pattern=${name##* }
  name=${name% "$pattern"}
  read -r name <<<"$name" # trimmed
  # The places that may, for the messages; a place inside one of them goes without saying.
  where=""
  for place in "${ORDER[@]}"; do
    [[ ${HEADERS_AT[$place]} == *",$kind,"* ]] || continue
    inner=""
    for other in "${ORDER[@]}"; do
      [[ $place == "$other"/* && ${HEADERS_AT[$other]} == *",$kind,"* ]] && inner=1
    done
    [[ -z $inner ]] && where+="${where:+, }$place"
  done
  KINDS+=("$kind") NAMES+=("$name") PATTERNS+=("$pattern") WHERE+=("$where")
done <<<"$HEADER_KINDS"

status=0
fail() {
  echo "$1"
  status=1
}

# A folder under src/ that the table does not name has no rules yet, nor has code beside them.
for entry in src/*; do
  if [[ -d $entry ]]; then
    [[ -n ${MAY[$entry]+set} ]] || fail "$entry: a folder the layer rules do not know"
  elif [[ $entry =~ \.(h|hpp|cpp|cc|c)$ ]]; then
    fail "$entry: code outside the layer folders"
  fi
done

# PLACE = the entry of the table that governs a path (the longest that matches), or empty.
place_of() {
  local path=$1
  PLACE=""
  while :; do
    [[ -n ${MAY[$path]+set} ]] && {
      PLACE=$path
      return
    }
    [[ $path == */* ]] || return
    path=${path%/*}
  done
}

# FOUND = a quoted include's file: next to the including file, else below the include root of
# its place (practice/ for the practice client, src/ for the rest), with "." and ".." folded;
# empty when neither holds it.
resolve() {
  local file=$1 header=$2 root=$3 path
  FOUND=""
  if [[ -f ${file%/*}/$header ]]; then
    path=${file%/*}/$header
  elif [[ -f $root/$header ]]; then
    path=$root/$header
  else
    return
  fi
  local -a parts out=()
  local part
  IFS=/ read -r -a parts <<<"$path"
  for part in "${parts[@]}"; do
    case $part in
      "" | .) ;;
      ..) ((${#out[@]})) && unset 'out[-1]' ;;
      *) out+=("$part") ;;
    esac
  done
  local IFS=/
  FOUND="${out[*]}"
}

while IFS= read -r match; do
  file=${match%%:*}
  rest=${match#*:}
  number=${rest%%:*}
  line=${rest#*:}
  place_of "$file"
  [[ -n $PLACE ]] || continue # a file outside the checked places
  place=$PLACE
  may=${MAY[$place]}
  root=src
  [[ $may == - ]] && root=practice

  if [[ $line =~ \#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
    header=${BASH_REMATCH[1]}
    shown="\"$header\""
    resolve "$file" "$header" "$root"
    target=$FOUND
  elif [[ $line =~ \#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
    header=${BASH_REMATCH[1]}
    shown="<$header>"
    target=""
    [[ -f src/$header ]] && target=src/$header
    for i in "${!KINDS[@]}"; do
      [[ $header =~ ${PATTERNS[i]} && ${HEADERS_AT[$place]} != *",${KINDS[i]},"* ]] &&
        fail "$file:$number: includes $shown: ${NAMES[i]} headers only in ${WHERE[i]}"
    done
  else
    continue
  fi

  if [[ $may == - ]]; then
    if [[ $target == src/* ]] || [[ $shown == \"* && $target != practice/* ]]; then
      fail "$file:$number: includes $shown: practice/ includes only its own files, nothing of src/"
    fi
    continue
  fi
  [[ $target == src/* ]] || continue # a system, generated or test-support header
  [[ $may == "*" ]] && continue
  folder=${target#src/}
  backend=${folder#*/}
  folder=${folder%%/*}
  [[ $folder == platform && $backend == */* && -d src/platform/${backend%%/*} ]] &&
    folder=platform/${backend%%/*}
  if [[ " $may " != *" $folder "* ]]; then
    fail "$file:$number: includes $shown: ${place#src/} may not include $folder (only ${may// /, })"
  fi
done < <(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' \
  --include='*.c' '^[[:space:]]*#[[:space:]]*include' src app practice tests bench 2>/dev/null)

exit $status
