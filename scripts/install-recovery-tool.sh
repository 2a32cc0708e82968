#!/usr/bin/env bash
# Puts the recovery tool where the till's hand-over starts it: the user's
# recovery folder, "<data folder>/recovery/tivra-recovery" (on Windows the
# installer copies tivra-recovery.exe there). The data folder is the till's:
# "com.grendlaft.tivra" in $APPDATA, else in $XDG_CONFIG_HOME (when it is an
# absolute path), else in ~/.config.
#   scripts/install-recovery-tool.sh [tivra-recovery to install]
# The default is the build folder's; after `cmake --install`, name the
# installed one.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tool="${1:-$here/build/recovery/tivra-recovery}"
[ -x "$tool" ] || { echo "install-recovery-tool: $tool is not a program" >&2; exit 1; }

base="${APPDATA:-}"
if [ -z "$base" ]; then
  case "${XDG_CONFIG_HOME:-}" in
    /*) base="$XDG_CONFIG_HOME" ;;
    *) base="${HOME:?neither APPDATA nor HOME is set}/.config" ;;
  esac
fi
folder="$base/com.grendlaft.tivra/recovery"
mkdir -p "$folder"
# Copied beside and renamed over, so a hand-over never starts half a program.
cp "$tool" "$folder/tivra-recovery.new"
chmod 0755 "$folder/tivra-recovery.new"
mv -f "$folder/tivra-recovery.new" "$folder/tivra-recovery"
echo "recovery tool: $folder/tivra-recovery"
