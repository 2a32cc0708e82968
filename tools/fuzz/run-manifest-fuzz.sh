#!/bin/bash
# The test command's short run of the backup manifest fuzz target; see bounded.sh.
exec bash "$(dirname "$0")/bounded.sh" manifest "${1:-15000}"
