#!/usr/bin/env bash
# The kill test at full size: 1,000 customers rung through the till's page,
# in stretches online and offline, with the till killed at random instants
# and just after Complete Payment, then drained to the stand-in with kills
# spread over the drain (tests/e2e/reliability/till-kill.mjs says what it
# checks). Takes the harness's options after it: --seed S replays a run,
# --sales N, --kill-chance P, --drain-kills K, --block B (customers of each
# stretch), --selling-minutes M (stop selling after that long). Needs the
# build folder's tivra and tests/e2e's npm ci.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here/tests/e2e"
exec node reliability/till-kill.mjs --sales 1000 "$@"
