#!/bin/sh
# The recovery tool as the hand-over test puts it where the till looks for
# it: runs the built tivra-recovery (STAND_IN_RECOVERY) with the till's
# arguments and records its standard streams and exit code, which the till,
# starting it detached, never sees.
"$STAND_IN_RECOVERY" "$@" > "$STAND_IN_RECORD/recovery.out" 2> "$STAND_IN_RECORD/recovery.err"
echo $? > "$STAND_IN_RECORD/recovery.exit"
