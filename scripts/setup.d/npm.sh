#!/usr/bin/env bash
# npm packages from the committed lockfiles: web/, the tools and the browser
# tests. Skipped where node_modules is already as the lockfile says.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
while IFS= read -r lock; do
  dir="$(dirname "$lock")"
  stamp="$dir/node_modules/.package-lock.json"
  if [ -f "$stamp" ] && [ "$stamp" -nt "$lock" ]; then continue; fi
  echo "setup: npm ci in ${dir#$here/}"
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
done < <(find "$here" -name package-lock.json -not -path "*/node_modules/*" -not -path "$here/build*/*" | sort)
