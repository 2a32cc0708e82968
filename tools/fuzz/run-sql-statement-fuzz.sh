#!/bin/bash
# The test command's short run of the sql_statement fuzz target; see bounded.sh.
exec bash "$(dirname "$0")/bounded.sh" sql_statement "${1:-3000}"
