#!/bin/sh
# A stand-in installer of the version a backup saved, for the hand-over test.
# The recovery tool runs it with "/S"; it records its arguments and leaves
# that version recorded as installed, by putting the Uninstall key file the
# test prepared (STAND_IN_INSTALLED_KEY) in place of the live one
# (STAND_IN_UNINSTALL_KEY). With STAND_IN_CUT_POWER set it stands for a power
# cut in the middle of the install: the recovery tool that runs it ends by
# SIGKILL and nothing is installed.
echo "$*" >> "$STAND_IN_RECORD/installer.args"
if [ -n "$STAND_IN_CUT_POWER" ]; then
  kill -KILL "$PPID"
  exit 0
fi
cp "$STAND_IN_INSTALLED_KEY" "$STAND_IN_UNINSTALL_KEY.tmp" && mv "$STAND_IN_UNINSTALL_KEY.tmp" "$STAND_IN_UNINSTALL_KEY"
