# Sourced by the other scripts. Moves to the project's root and offers `need` and `build`.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Another clone of the project finds what this one has compiled.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

as_root=()
((EUID == 0)) || as_root=(sudo)

# need PACKAGE...: installs those of the Debian packages that are missing. On another system it only
# names them, and the script goes on in the hope that their counterparts are there.
need() {
  if ! command -v dpkg-query >/dev/null; then
    echo "This needs what Debian calls: $*" >&2
    return
  fi
  local package missing=()
  for package; do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "Installing ${missing[*]}" >&2
  "${as_root[@]}" apt-get update -qq >&2
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# build PRESET [TARGET...]: configures and builds into build/PRESET/.
build() {
  local preset=$1
  shift
  cmake --preset "$preset" --log-level=WARNING >/dev/null
  cmake --build "build/$preset" ${1:+--target "$@"}
}

need g++ cmake ninja-build ccache
