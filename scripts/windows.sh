#!/usr/bin/env bash
# The Windows build and its tests: the platform layers and what stands on
# them, cross-compiled with mingw-w64 (cmake/toolchains/x86_64-w64-mingw32.cmake)
# into build-win/ and tested by ctest under Wine.
#
#   scripts/windows.sh [build | test [ctest options]]   (both when no step is named)
#
# Each test run gets a fresh Wine prefix of its own under a temporary folder
# (made once per run, which takes a few seconds, then shared by the run's
# programs through one wineserver), Wine's debug channels off, and a time
# limit; the run's wineserver is ended afterwards on every path, so no run
# leaves one behind or sees another's registry, credentials or spooler.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
source scripts/ccache-env.sh

step=${1:-all}
[ $# -eq 0 ] || shift
case "$step" in all | build | test) ;; *) echo "usage: $0 [build | test]" >&2; exit 2 ;; esac
tree=build-win
jobs=${TIVRA_WINDOWS_BUILD_JOBS:-$(nproc)}

build() {
  cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake \
    -DTIVRA_BUILD_WEB=OFF -DTIVRA_BUILD_BENCH=OFF "${ccache_launcher[@]}" >/dev/null
  ninja -C "$tree" -j"$jobs"
}

prefix=
run_tests() {
  local status=0
  prefix="$(mktemp -d "${TMPDIR:-/tmp}/tivra-wine.XXXXXX")"
  export WINEPREFIX="$prefix/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # The prefix's own wineserver: started by the first program, ended here.
  end_wine() {
    [ -n "$prefix" ] || return 0
    WINEPREFIX="$prefix/prefix" timeout 30 wineserver -k 2>/dev/null || true
    WINEPREFIX="$prefix/prefix" timeout 30 wineserver -w 2>/dev/null || true
    rm -rf "$prefix"
  }
  trap end_wine EXIT
  timeout 120 wine wineboot --init >/dev/null 2>&1 || { echo "windows: could not make a Wine prefix" >&2; return 1; }
  ctest --test-dir "$tree" -j"$(nproc)" --output-on-failure --timeout 120 "$@" || status=$?
  return "$status"
}

case "$step" in
  build) build ;;
  test) run_tests "$@" ;;
  all) build && run_tests ;;
esac
