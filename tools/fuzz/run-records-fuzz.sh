#!/bin/bash
# The test command's short run of the print-record fuzz target; see bounded.sh.
exec bash "$(dirname "$0")/bounded.sh" records "${1:-15000}"
