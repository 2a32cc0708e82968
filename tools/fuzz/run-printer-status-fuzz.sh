#!/bin/bash
# The test command's short run of the printer status fuzz target; see bounded.sh.
exec bash "$(dirname "$0")/bounded.sh" printer_status "${1:-50000}"
