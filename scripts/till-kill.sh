#!/usr/bin/env bash
# The kill test at full size: 1,000 offline sales rung through the till's
# page with the till killed at random instants, then drained to the stand-in
# (tests/e2e/reliability/till-kill.mjs says what it checks). Takes the
# harness's options after it: --seed S replays a run, --sales N, --kill-chance P,
# --drain-kills K, --selling-minutes M (stop selling after that long). Needs
# the build folder's tivra and tests/e2e's npm ci.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here/tests/e2e"
exec node reliability/till-kill.mjs --sales 1000 "$@"
