#!/bin/bash
# The test command's short run of the update-state document fuzz target; see bounded.sh.
exec bash "$(dirname "$0")/bounded.sh" update_state "${1:-20000}"
