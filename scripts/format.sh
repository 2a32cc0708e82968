#!/usr/bin/env bash
# Lays out the whole tree the one way: clang-format (.clang-format) over the
# C and C++ sources, prettier (.prettierrc.json) over the TypeScript,
# JavaScript and CSS of web/, tools/fake-server and tests/e2e.
#
#   scripts/format.sh            rewrite every file that is not laid out so
#   scripts/format.sh --check    change nothing; list those files, exit 1
#                                when there are any (the test command's check)
#
# Only files git tracks are touched, so build trees, node_modules and the
# fuzz corpora stay as they are.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

# Each JavaScript folder pins prettier in its lockfile (for editors);
# web/'s is the one that lays out all three, so they never disagree.
prettier=web/node_modules/.bin/prettier
command -v clang-format >/dev/null || { echo "format: clang-format is not installed (scripts/setup.sh installs it)" >&2; exit 2; }
[ -x "$prettier" ] || { echo "format: $prettier is missing (scripts/setup.sh runs npm ci in web/)" >&2; exit 2; }

mapfile -t cxx < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
mapfile -t js < <(git ls-files -- 'web/*.ts' 'web/*.tsx' 'web/*.js' 'web/*.css' \
  'tools/fake-server/*.ts' 'tools/fake-server/*.js' 'tests/e2e/*.mjs' 'tests/e2e/*.js')

status=0
if ((check)); then
  mapfile -t bad < <(printf '%s\0' "${cxx[@]}" |
    xargs -0 -n 1 -P "$(nproc)" sh -c 'clang-format --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' _ | sort)
  if ((${#bad[@]})); then
    echo "clang-format: ${#bad[@]} files are not laid out as .clang-format says (scripts/format.sh rewrites them):"
    printf '  %s\n' "${bad[@]}"
    status=1
  else
    echo "clang-format: ${#cxx[@]} files laid out"
  fi
  if "$prettier" --check --log-level warn "${js[@]}"; then
    echo "prettier: ${#js[@]} files laid out"
  else
    echo "prettier: the files above are not laid out as .prettierrc.json says (scripts/format.sh rewrites them)"
    status=1
  fi
else
  printf '%s\0' "${cxx[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format -i
  "$prettier" --write --log-level warn "${js[@]}"
fi
exit "$status"
