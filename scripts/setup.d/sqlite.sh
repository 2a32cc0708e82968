#!/usr/bin/env bash
# Fetches the source of the SQLite that both programs bundle (Debian 13's
# sqlite3 source package, 3.46 with Debian's patches) into a cache outside any
# build folder. Debian 12's own SQLite is too old for the offline schema.
#
# The machine's apt sources stay untouched: a private sources file with one
# deb-src line, and private lists and cache folders, are passed to apt-get.
# Quiet and quick once the tree is there.
set -euo pipefail

cache="${TIVRA_CACHE:-/var/cache/tivra}"
dest="$cache/sqlite-src"
stamp="$dest/.fetched"
[ -f "$stamp" ] && exit 0

mirror="${TIVRA_DEBIAN_MIRROR:-}"
if [ -z "$mirror" ]; then
  # Use the mirror the machine already trusts for its own Debian packages.
  mirror="$(grep -rhoE '(https?://[^ ]+/debian)/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null \
            | grep -v security | head -n1 | tr -d ' ' || true)"
  mirror="${mirror%/}"
  [ -n "$mirror" ] || mirror="http://deb.debian.org/debian"
fi

apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
printf 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s trixie main\n' "$mirror" \
  > "$apt_dir/sources.list"
apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=/dev/null"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
)

echo "setup: fetching the SQLite source package (Debian trixie) into $dest"
apt-get "${apt_opts[@]}" -qq update
work="$(mktemp -d "$cache/sqlite-fetch.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# apt downloads as its own unprivileged user, which must be able to write here.
if id -u _apt >/dev/null 2>&1; then chown _apt "$work"; fi
(cd "$work" && apt-get "${apt_opts[@]}" -qq source sqlite3 >/dev/null)

tree="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'sqlite3-*' | head -n1)"
[ -n "$tree" ] || { echo "setup: apt-get source sqlite3 unpacked no tree" >&2; exit 1; }

# The build compiles the amalgamation; make it once here (needs tclsh) so the
# build never has to run configure.
if [ ! -f "$tree/sqlite3.c" ]; then
  (cd "$tree" && ./configure -q >/dev/null && make -s sqlite3.c >/dev/null)
fi
[ -f "$tree/sqlite3.c" ] && [ -f "$tree/sqlite3.h" ] || { echo "setup: no amalgamation in $tree" >&2; exit 1; }

rm -rf "$dest"
mkdir -p "$dest"
cp "$tree/sqlite3.c" "$tree/sqlite3.h" "$tree/sqlite3ext.h" "$dest/"
basename "$tree" > "$dest/VERSION"
touch "$stamp"
