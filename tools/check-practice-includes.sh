#!/usr/bin/env bash
# The practice client stands apart from the bot it tests: nothing under practice/ may include a
# header from src/. Prints each offending line and exits 1 when there is one.
#
#   bash tools/check-practice-includes.sh [repository root]
set -u -o pipefail

ROOT=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$ROOT" || exit 2
ROOT=$(pwd -P)
[[ -d practice ]] || { echo "check-practice-includes: no practice/ folder in $ROOT" >&2; exit 2; }

# Every quoted include under practice/ must name a file under practice/: next to the including
# file, or from the practice/ folder itself (the only include root it has).
status=0
while IFS= read -r -d '' file; do
  folder=$(dirname "$file")
  while IFS= read -r line; do
    number=${line%%:*}
    header=$(sed -E 's/^[^"]*"([^"]+)".*/\1/' <<<"${line#*:}")
    if [[ -f $folder/$header ]]; then
      resolved=$(realpath -m "$folder/$header")
    elif [[ -f practice/$header ]]; then
      resolved=$(realpath -m "practice/$header")
    else
      resolved=""
    fi
    if [[ -z $resolved || $resolved != "$ROOT/practice/"* ]]; then
      echo "$file:$number: includes \"$header\", which is not part of the practice client"
      status=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
  # A system-style include of one of the bot's headers is just as wrong.
  while IFS= read -r line; do
    number=${line%%:*}
    header=$(sed -E 's/^[^<]*<([^>]+)>.*/\1/' <<<"${line#*:}")
    if [[ -f src/$header ]]; then
      echo "$file:$number: includes <$header>, a header of the bot (src/$header)"
      status=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' "$file" || true)
done < <(find practice -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' \) -print0)
exit $status
