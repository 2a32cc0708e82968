#!/usr/bin/env bash
# The Windows build and its tests: the platform layers and what stands on
# them, cross-compiled with mingw-w64 (cmake/toolchains/x86_64-w64-mingw32.cmake)
# into build-win/ and tested by ctest under Wine.
#
#   scripts/windows.sh [build | test [ctest options]]   (both when no step is named)
#
# Each test run gets a fresh Wine prefix of its own under a temporary folder
# (made once per run, which takes a few seconds, then shared by the run's
# programs through one wineserver), Wine's debug channels off, and a time
# limit; the run's wineserver is ended afterwards on every path, so no run
# leaves one behind or sees another's registry, credentials or spooler.
# Before the prefix is made, a CUPS scheduler of the run's own (its own
# folders, a Unix socket of its own, one raw queue) is started and named in
# CUPS_SERVER: Wine's spooler lists its queues when the prefix is made and
# hands RAW jobs to it, so the spooler test sees what reached the queue.
# Once the prefix is made, two pseudo-terminals joined by socat are named to
# it as COM5 and COM6, the two ends of a serial line for the COM port tests.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
source scripts/ccache-env.sh

step=${1:-all}
[ $# -eq 0 ] || shift
case "$step" in all | build | test) ;; *) echo "usage: $0 [build | test [ctest options]]" >&2; exit 2 ;; esac
tree=build-win
jobs=${TIVRA_WINDOWS_BUILD_JOBS:-$(nproc)}
queue=tivra_wine_raw

build() {
  cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake \
    -DTIVRA_BUILD_WEB=OFF -DTIVRA_BUILD_BENCH=OFF "${ccache_launcher[@]}" >/dev/null
  ninja -C "$tree" -j"$jobs"
}

# The scheduler of the run, as tests/support/private_cupsd.cpp makes one for
# the Linux tests; it keeps every job's document in its spool folder.
start_cupsd() {
  local cups=$1
  mkdir -p "$cups"/{spool,cache,state,log,tmp,serverbin}
  # The scheduler runs its backends as user lp: they must reach the folders.
  chmod 755 "$(dirname "$cups")" "$cups"
  for entry in /usr/lib/cups/*; do ln -s "$entry" "$cups/serverbin/"; done
  cat >"$cups/cupsd.conf" <<CONF
Listen $cups/cups.sock
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
LogLevel warn
PreserveJobFiles Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$cups/cups-files.conf" <<CONF
ServerRoot $cups
RequestRoot $cups/spool
TempDir $cups/tmp
CacheDir $cups/cache
StateDir $cups/state
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
DataDir /usr/share/cups
ServerBin $cups/serverbin
User lp
Group lp
SystemGroup root
FileDevice Yes
CONF
  cupsd -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" &
  cupsd_pid=$!
  for _ in $(seq 100); do [ -S "$cups/cups.sock" ] && break; sleep 0.05; done
  [ -S "$cups/cups.sock" ] || { echo "windows: cupsd did not open its socket" >&2; return 1; }
  lpadmin -h "$cups/cups.sock" -p "$queue" -E -v file:/dev/null -m raw 2>/dev/null
  export CUPS_SERVER="$cups/cups.sock"
  # Wine sees the host's folders under Z:.
  export TIVRA_WINE_SPOOLER_QUEUE="$queue" TIVRA_WINE_SPOOLER_SPOOL="Z:${cups//\//\\}\\spool"
}

# COM5 and COM6 of the prefix, joined: what one end writes the other reads.
join_com_ports() {
  socat "pty,raw,echo=0,link=$prefix/com5" "pty,raw,echo=0,link=$prefix/com6" &
  socat_pid=$!
  for _ in $(seq 100); do [ -e "$prefix/com5" ] && [ -e "$prefix/com6" ] && break; sleep 0.05; done
  [ -e "$prefix/com5" ] && [ -e "$prefix/com6" ] || { echo "windows: socat made no pair of terminals" >&2; return 1; }
  ln -sf "$prefix/com5" "$WINEPREFIX/dosdevices/com5"
  ln -sf "$prefix/com6" "$WINEPREFIX/dosdevices/com6"
  export TIVRA_WINE_COM_PAIR="COM5 COM6"
}

prefix=
cupsd_pid=
socat_pid=
end_run() {
  [ -n "$prefix" ] || return 0
  WINEPREFIX="$prefix/prefix" timeout 30 wineserver -k 2>/dev/null || true
  WINEPREFIX="$prefix/prefix" timeout 30 wineserver -w 2>/dev/null || true
  for pid in $cupsd_pid $socat_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$prefix"
  prefix=
}

run_tests() {
  local status=0
  prefix="$(mktemp -d "${TMPDIR:-/tmp}/tivra-wine.XXXXXX")"
  trap end_run EXIT
  trap 'end_run; exit 143' TERM INT
  start_cupsd "$prefix/cups"
  # No Mono or Gecko: nothing here needs .NET or Wine's HTML engine, and
  # their installers would ask on the screen.
  export WINEPREFIX="$prefix/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  timeout 120 wine wineboot --init >/dev/null 2>&1 || { echo "windows: could not make a Wine prefix" >&2; return 1; }
  join_com_ports
  ctest --test-dir "$tree" -j"$(nproc)" --output-on-failure --timeout 120 "$@" || status=$?
  return "$status"
}

case "$step" in
  build) build ;;
  test) run_tests "$@" ;;
  all) build && run_tests ;;
esac
