#!/bin/bash
# The test command's short run of the page_call fuzz target; see bounded.sh.
exec bash "$(dirname "$0")/bounded.sh" page_call "${1:-10000}"
