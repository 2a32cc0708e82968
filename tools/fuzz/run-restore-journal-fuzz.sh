#!/bin/bash
# The test command's short run of the restore journal fuzz target; see bounded.sh.
exec bash "$(dirname "$0")/bounded.sh" restore_journal "${1:-30000}"
