#!/usr/bin/env bash
# The demo's receipt printer: the virtual ESC/POS printer on 127.0.0.1
# (VIRTUAL_PRINTER_PORT, default 9100). Each job lands as a PNG and a JSON
# summary in build/virtual-printer-jobs. The run command names it to the till
# (TIVRA_DEMO_PRINTER), which prints there until it has printers of its own.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$here/build/virtual-printer-jobs"
mkdir -p "$out"
port="${VIRTUAL_PRINTER_PORT:-9100}"
echo "virtual printer: network printer 127.0.0.1:$port, jobs as pictures in $out"
exec "$here/build/tools/virtual-printer/tivra-virtual-printer" --port "$port" --out "$out"
