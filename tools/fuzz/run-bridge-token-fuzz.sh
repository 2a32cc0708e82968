#!/bin/bash
# The test command's short run of the bridge_token fuzz target; see bounded.sh.
exec bash "$(dirname "$0")/bounded.sh" bridge_token "${1:-50000}"
