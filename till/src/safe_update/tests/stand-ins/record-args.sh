#!/bin/sh
# A stand-in for tivra-recovery or for an installer in tests: records how it
# was started beside itself (<program>.args: one argument a line, then the
# folder it ran in) and ends at once.
out="$0.args"
{
  for a in "$@"; do printf '%s\n' "$a"; done
  printf 'cwd=%s\n' "$(pwd)"
} > "$out.part" && mv "$out.part" "$out"
