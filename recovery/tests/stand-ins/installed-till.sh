#!/bin/sh
# The installed till as the recovery tool starts it again after a restore,
# in the hand-over test: records that it was started.
echo started >> "$STAND_IN_RECORD/till.starts"
