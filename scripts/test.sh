#!/usr/bin/env bash
# Builds the tree and runs every suite (ctest, ctest under ASan and UBSan,
# the threaded modules' tests under TSan, the style checks, the front end's
# Vitest, the stand-in's tests, the browser tests, the kill test, the first
# screen's size budget, the bounded fuzz runs, the Windows build's tests
# under Wine) with the services they need, prints each one's output, count
# and time, and ends with one plain line "N passed, N failed" over all of
# them.
#
# The suites run side by side in lanes, each lane one after another, since
# most of them wait far more than they compute:
#   cpu      ctest, then the first screen's size
#   node     the formatters' check, eslint, Vitest, the stand-in's tests
#   browser  the browser tests, then the kill test
#   windows  the Windows build at a lower priority, then its tests under Wine
#   beneath  the sanitizers' builds and the fuzz runs at a lower priority,
#            then the sanitizers' tests once ctest is done (they use the same
#            kinds of private services: loopback ports, cupsd, D-Bus)
# The browser lane runs a little below the others and the lane beneath
# below it: the unit tests' waits are the shortest, the browser tests mostly
# wait on their pages, and the sanitizers' builds take what is left, which
# is still a fair share of the machine (at the lowest priority a busy
# machine starves them).
# Every suite writes its output to a log of its own; the logs are printed in
# one fixed order once all lanes are done, so a CI log reads the same
# whatever finished first.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
source scripts/ccache-env.sh
logs="$(mktemp -d)"

# A whole run writes several GB (four build trees, the browsers' profiles, the
# tills' homes): on a short disk the tests fail as "database or disk is full"
# far from the cause, so the run says so first and again at the end.
free_mb() { df -Pm "$here" | awk 'NR == 2 { print $4 }'; }
if [ "$(free_mb)" -lt 8000 ]; then
  echo "== warning: only $(free_mb) MB free on the disk of $here; a whole run writes about 6 GB"
fi
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$logs"; }
trap cleanup EXIT

# A display for the window tests: a private Xvfb on a free display number.
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    break
  done
fi

# ---- counting a suite's log ----------------------------------------------

# ctest prints "NN% tests passed, N tests failed out of T"; every GoogleTest
# case is one ctest test. A suite of more than one ctest run (the address
# sanitizer's) counts them all.
ctest_counts() {  # ctest_counts <log> <exit code> -> "passed failed"
  local line total=0 bad=0 runs=0
  while read -r line; do
    total=$((total + $(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")))
    bad=$((bad + $(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")))
    runs=$((runs + 1))
  done < <(grep -E "tests passed, [0-9]+ tests? failed out of" "$1")
  [ "$runs" -gt 0 ] || { echo "0 1"; return; }
  if [ "$2" -ne 0 ] && [ "$bad" -eq 0 ]; then bad=1; fi
  echo "$((total - bad)) $bad"
}

# Vitest: "Tests  2 failed | 40 passed (42)"; node --test: "# pass 5" (TAP)
# or "ℹ pass 5" (spec reporter), and the same for "fail".
node_counts() {  # node_counts <log> <exit code> -> "passed failed"
  local plain p f t
  plain=$(sed 's/\x1b\[[0-9;]*m//g' "$1")
  if grep -qE "^\s*Tests\s+[0-9]" <<<"$plain"; then
    t=$(grep -E "^\s*Tests\s+[0-9]" <<<"$plain" | tail -1)
    p=$(grep -oE "[0-9]+ passed" <<<"$t" | grep -oE "[0-9]+")
    f=$(grep -oE "[0-9]+ failed" <<<"$t" | grep -oE "[0-9]+")
  else
    p=$(grep -E "^(#|ℹ) pass [0-9]+" <<<"$plain" | tail -1 | grep -oE "[0-9]+")
    f=$(grep -E "^(#|ℹ) fail [0-9]+" <<<"$plain" | tail -1 | grep -oE "[0-9]+")
  fi
  p=${p:-0}; f=${f:-0}
  if [ "$2" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
  echo "$p $f"
}

# A check passes or fails as one; its output is shown only when it fails.
check_counts() { if [ "$2" -eq 0 ]; then echo "1 0"; else echo "0 1"; fi; }

# ---- running a suite -------------------------------------------------------

order=()  # "<id> <kind> <title>" in the order the results are printed
suite() {  # suite <id> <kind> <title>: declares a suite's place in the report
  order+=("$1 $2 $3")
}
run_nice=()  # a lower priority for a lane
run() {  # run <id> <timeout> <command...>: output, exit code and seconds to $logs
  local id=$1 limit=$2 began=$SECONDS
  shift 2
  "${run_nice[@]}" timeout "$limit" "$@" >"$logs/$id.out" 2>&1
  echo "$? $((SECONDS - began))" >"$logs/$id.rc"
}

# ---- the build -------------------------------------------------------------

# The sanitizers' and the fuzz targets' trees build from the sources alone, so
# they start now, at a lower priority on half the cores, beside the ordinary
# build and then beside the suites that mostly wait.
fuzzers=(tools/fuzz/run-*.sh)
[ -e "${fuzzers[0]}" ] || fuzzers=()
(
  export TIVRA_SANITIZE_BUILD_JOBS=$((($(nproc) + 1) / 2))
  run_nice=(nice -n 10)
  run asan-build 2400 bash scripts/sanitize.sh address build
  run tsan-build 900 bash scripts/sanitize.sh thread build
  for i in "${!fuzzers[@]}"; do run "fuzz-$i" 300 bash "${fuzzers[$i]}"; done
  while [ ! -e "$logs/ctest.rc" ]; do sleep 1; done
  for name in asan:address tsan:thread; do
    id=${name%%:*} kind=${name#*:} rc=1
    read -r rc _ <"$logs/$id-build.rc" || rc=1
    if [ "$rc" -eq 0 ]; then
      run "$id" 1500 bash scripts/sanitize.sh "$kind" test
    else
      cp "$logs/$id-build.out" "$logs/$id.out"
      echo "$rc 0" >"$logs/$id.rc"
    fi
  done
) &
beneath=$!
pids+=("$beneath")

began=$SECONDS
echo "== build"
# The tests sign their updates with a key of their own, which only a build
# for tests trusts.
if ! { cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIVRA_TEST_UPDATE_KEY=ON "${ccache_launcher[@]}" >/dev/null &&
       ninja -C build; }; then
  echo "== build FAILED ($((SECONDS - began)) s)"
  echo "0 passed, 1 failed"
  exit 1
fi
echo "== build: done ($((SECONDS - began)) s)"

# ---- the lanes -------------------------------------------------------------

# The set-up installs every tool the suites use, so a missing one is a
# failure here rather than a quietly skipped test.
export TIVRA_REQUIRE_TEST_TOOLS=1

suite ctest ctest "ctest"
suite size check "first-screen size"
(
  run ctest 1500 ctest --test-dir build -j"$(nproc)" --output-on-failure --timeout 300
  # What the page loads before the till's sign-in screen, against its
  # budget: a check of the build's sizes, not of any timing.
  run size 300 node scripts/first-screen-size.mjs
) &
cpu=$!

suite format check "format"
suite lint-web check "eslint web"
suite lint-stand-in check "eslint tools/fake-server"
suite lint-e2e check "eslint tests/e2e"
suite vitest node "web"
suite stand-in node "tools/fake-server"
(
  run format 300 bash scripts/format.sh --check
  run lint-web 600 npm --prefix web run --silent lint
  run lint-stand-in 300 npm --prefix tools/fake-server run --silent lint
  run lint-e2e 300 npm --prefix tests/e2e run --silent lint
  run vitest 900 env -C web npm test --silent
  run stand-in 900 env -C tools/fake-server npm test --silent
) &
node=$!

# The browser tests start a till, a stand-in and Chromium per file, two files
# at a time (each on its own ports and home). Then each customer's sale must
# be taken once and known to the cashier with a till killed at random
# instants while it sells online and offline, just after Complete Payment and
# through the drain to the stand-in (tests/e2e/reliability/till-kill.mjs;
# scripts/till-kill.sh runs it at full size).
suite e2e node "tests/e2e"
suite till-kill check "till kill"
(
  run_nice=(nice -n 5)
  run e2e 1800 env -C tests/e2e npm test --silent
  run till-kill 900 node tests/e2e/reliability/till-kill.mjs --sales 20 --kill-chance 0.25 --drain-kills 2
) &
browser=$!
# The Windows build (scripts/windows.sh): cross-compiled at a lower priority
# on half the cores, as the sanitizers' trees are, and its tests under Wine
# in a prefix of their own.
suite windows ctest "windows (Wine)"
(
  export TIVRA_WINDOWS_BUILD_JOBS=$((($(nproc) + 1) / 2))
  run_nice=(nice -n 10)
  run windows-build 1200 bash scripts/windows.sh build
  rc=1
  read -r rc _ <"$logs/windows-build.rc" || rc=1
  if [ "$rc" -eq 0 ]; then
    run_nice=()
    run windows 900 bash scripts/windows.sh test
  else
    cp "$logs/windows-build.out" "$logs/windows.out"
    echo "$rc 0" >"$logs/windows.rc"
  fi
) &
windows=$!
pids+=("$cpu" "$node" "$browser" "$windows")

wait "$cpu" "$node" "$browser" "$windows"
lanes_done=$SECONDS
wait "$beneath"
beneath_after=$((SECONDS - lanes_done))

suite asan ctest "sanitize address"
suite tsan ctest "sanitize thread"
for i in "${!fuzzers[@]}"; do suite "fuzz-$i" fuzz "${fuzzers[$i]}"; done

# ---- the report ------------------------------------------------------------

passed=0
failed=0
for entry in "${order[@]}"; do
  read -r id kind title <<<"$entry"
  rc=1 took=0
  read -r rc took <"$logs/$id.rc" 2>/dev/null || { rc=1; echo "(did not run)" >>"$logs/$id.out"; }
  case "$id" in asan | tsan | windows)  # a sanitizer's time (and Windows') is its build's and its tests'
    read -r _ built <"$logs/$id-build.rc" 2>/dev/null && took=$((took + built)) ;;
  esac
  case "$kind" in
    ctest) cat "$logs/$id.out"; read -r p f < <(ctest_counts "$logs/$id.out" "$rc") ;;
    node) cat "$logs/$id.out"; read -r p f < <(node_counts "$logs/$id.out" "$rc") ;;
    check) [ "$rc" -eq 0 ] || cat "$logs/$id.out"; read -r p f < <(check_counts "$logs/$id.out" "$rc")
           [ "$id" != size ] || tail -2 "$logs/$id.out" ;;
    fuzz) tail -3 "$logs/$id.out"; read -r p f < <(check_counts "$logs/$id.out" "$rc") ;;
  esac
  passed=$((passed + p)); failed=$((failed + f))
  echo "== $title: $p passed, $f failed ($took s)"
done

echo "-- the runs beneath the lanes ended $beneath_after s after them"
echo "== all checks took $SECONDS s"
if [ "$(free_mb)" -lt 500 ]; then echo "== warning: the disk ran short during the run ($(free_mb) MB free at its end)"; fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
