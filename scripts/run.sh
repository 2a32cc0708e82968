#!/usr/bin/env bash
# Starts the till from the build folder: the window when a display is there,
# otherwise the browser bridge, whose address it prints.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tivra="$here/build/till/tivra"

# The till talks to the demo server unless TIVRA_API_URL names another; its
# page is told the same origin that its content-security policy allows.
export TIVRA_API_URL="${TIVRA_API_URL:-http://127.0.0.1:${FAKE_SERVER_PORT:-8787}}"
echo "till: server $TIVRA_API_URL"

# The recovery tool goes where the till's hand-over looks for it, as the
# installer puts it there.
bash "$here/scripts/install-recovery-tool.sh" "$here/build/recovery/tivra-recovery"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# Stand-ins for what a shop has, when no real ones are given: each joins here
# as it exists (the demo server, the virtual printer).
# The till prints its receipts and reports on the virtual printer while it
# has no printer settings of its own; TIVRA_DEMO_PRINTER="" turns that off.
export TIVRA_DEMO_PRINTER="${TIVRA_DEMO_PRINTER-127.0.0.1:${VIRTUAL_PRINTER_PORT:-9100}}"
for helper in "$here"/scripts/run.d/*.sh; do
  [ -e "$helper" ] || continue
  bash "$helper" &
  pids+=($!)
done

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$tivra" "$@"
else
  echo "No display: starting the browser bridge. Open the address below in Chromium."
  "$tivra" --bridge --bridge-port "${TIVRA_BRIDGE_PORT:-1420}" "$@"
fi
