#!/bin/sh
# A stand-in for the installed till in tests, started by the recovery tool.
# STAND_IN_TILL says what it does once started:
#   comes-up      records that $STAND_IN_VERSION came up and ends the pending
#                 update, as the till does when its page has loaded
#   ends-pending  ends the pending update without coming up
#   anything else nothing (a till that never comes up)
recovery="$APPDATA/com.grendlaft.tivra/recovery"
case "$STAND_IN_TILL" in
  comes-up) came_up="{ \"version\": \"$STAND_IN_VERSION\", \"at\": \"$(date -u +%Y-%m-%dT%H:%M:%S.%NZ)\" }" ;;
  ends-pending) came_up=null ;;
  *) exit 0 ;;
esac
exec 9>"$recovery/state.lock"
flock 9
cat > "$recovery/state.json.stand-in.tmp" <<DOC
{
  "schema": 1,
  "seq": 99,
  "pending": null,
  "cameUp": $came_up,
  "lastBackup": null,
  "outcome": null,
  "revert": null,
  "lastRestored": null
}
DOC
mv "$recovery/state.json.stand-in.tmp" "$recovery/state.json"
