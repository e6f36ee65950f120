# Sourced by the set-up scripts. install_missing_packages LIST [APT-OPTION...] installs, with
# apt-get, the packages named in LIST (one a line, '#' comments) that are not installed yet; it
# does nothing when all are there. Names with ":i386" enable that architecture first.
install_missing_packages() {
  local list=$1 missing=() name
  shift
  while read -r name; do
    name=${name%%#*}
    name=${name//[[:space:]]/}
    [[ -z $name ]] && continue
    if [[ $(dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null) != installed ]]; then
      missing+=("$name")
    fi
  done <"$list"
  ((${#missing[@]} == 0)) && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if ((EUID != 0)); then
    if ! command -v sudo >/dev/null; then
      echo "Missing packages and not root (and no sudo): ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386 || return 1
  fi
  "${sudo[@]}" apt-get update -qq &&
    "${sudo[@]}" apt-get install -y -qq "$@" "${missing[@]}" >/dev/null
}
