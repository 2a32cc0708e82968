#!/bin/bash
# The test command's short run of the PIN verifier record fuzz target; see bounded.sh.
exec bash "$(dirname "$0")/bounded.sh" pin_record "${1:-50000}"
