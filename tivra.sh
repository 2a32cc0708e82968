#!/usr/bin/env bash
# The two commands of this repository:
#   ./tivra.sh run    set up, build and start the till (window when a display
#                     is there, otherwise the browser bridge with its address)
#   ./tivra.sh test   set up, build and run every test, ending with one line
#                     "N passed, N failed"
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"

source scripts/ccache-env.sh

# The one build tree serves both commands: only the tests' build trusts the
# update key that TIVRA_UPDATER_PUBKEY names, so each command sets it (the
# test command configures the tree itself, scripts/test.sh).
build() {
  bash scripts/setup.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${ccache_launcher[@]}" "$@" >/dev/null
  ninja -C build
}

case "${1:-}" in
  run)
    build -DTIVRA_TEST_UPDATE_KEY=OFF
    exec bash scripts/run.sh
    ;;
  test)
    # The test command builds the tree itself, beside the sanitizers' trees.
    bash scripts/setup.sh
    exec bash scripts/test.sh
    ;;
  *)
    echo "usage: $0 run | test" >&2
    exit 2
    ;;
esac
