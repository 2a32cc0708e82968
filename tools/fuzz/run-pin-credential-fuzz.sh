#!/bin/bash
# The test command's short run of the PIN credential file fuzz target; see bounded.sh.
exec bash "$(dirname "$0")/bounded.sh" pin_credential "${1:-15000}"
