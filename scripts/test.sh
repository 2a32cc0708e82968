#!/usr/bin/env bash
# Runs every suite (ctest, ctest under ASan and UBSan, the threaded modules'
# tests under TSan, the style checks, the front end's Vitest, the browser
# tests, the first screen's size budget, the bounded fuzz runs) with the
# services they need, prints each one's count and time, and ends with one
# plain line "N passed, N failed" over all of them.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
logs="$(mktemp -d)"
passed=0
failed=0
status=0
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

# Each suite starts its clock, so the CI log shows where the run's time goes.
suite_started=$SECONDS
start() { suite_started=$SECONDS; }
count() {  # count <passed> <failed> <suite>
  passed=$((passed + $1)); failed=$((failed + $2))
  echo "== $3: $1 passed, $2 failed ($((SECONDS - suite_started)) s)"
}

# C++: every GoogleTest case is one ctest test; a suite that prints ctest's
# summary counts each of its cases.
ctest_tally() {  # ctest_tally <suite> <log> <exit code>
  local suite=$1 log=$2 rc=$3
  cat "$log"
  local line total bad
  line=$(grep -E "tests passed, [0-9]+ tests? failed out of" "$log" | tail -1)
  if [ -n "$line" ]; then
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    if [ "$rc" -ne 0 ] && [ "$bad" -eq 0 ]; then bad=1; fi
    count $((total - bad)) "$bad" "$suite"
  else
    count 0 1 "$suite"
  fi
  [ "$rc" -eq 0 ] || status=1
}
ctest_suite() {  # ctest_suite <suite> <timeout> <command...>
  local suite=$1 limit=$2
  shift 2
  start
  timeout "$limit" "$@" >"$logs/ctest" 2>&1
  ctest_tally "$suite" "$logs/ctest" $?
}

# The sanitizers' runs (scripts/sanitize.sh: the unit tests under
# AddressSanitizer and UBSan, the threaded modules' under ThreadSanitizer),
# each in a tree of its own holding only the test programs it runs, and the
# bounded fuzz runs, which build theirs: minutes of compiling that start
# now, while ctest's tests mostly wait on sockets, processes and timers, and
# go on beside the browser tests, which mostly wait on their pages. They run
# at the lowest priority on half the cores, so the suites in the foreground
# keep what they ask for. The sanitizers' tests themselves start once ctest
# has ended: they use the same kinds of private services (loopback ports,
# cupsd, D-Bus) as its own.
fuzzers=(tools/fuzz/run-*.sh)
[ -e "${fuzzers[0]}" ] || fuzzers=()
(
  export TIVRA_SANITIZE_BUILD_JOBS=$((($(nproc) + 1) / 2))
  beside() {  # beside <name> <timeout> <command...>: its output, exit code and seconds go to $logs
    local name=$1 limit=$2 began=$SECONDS
    shift 2
    nice -n 19 timeout "$limit" "$@" >"$logs/$name.out" 2>&1
    echo "$? $((SECONDS - began))" >"$logs/$name.rc"
  }
  sanitized() {  # sanitized <name> <kind> <timeout>: the tests of a tree built before, or why there are none
    local rc
    read -r rc _ <"$logs/$1-build.rc" || rc=1
    if [ "$rc" -eq 0 ]; then
      beside "$1" "$3" bash scripts/sanitize.sh "$2" test
    else
      cp "$logs/$1-build.out" "$logs/$1.out"
      echo "$rc 0" >"$logs/$1.rc"
    fi
  }
  beside asan-build 1500 bash scripts/sanitize.sh address build
  beside tsan-build 900 bash scripts/sanitize.sh thread build
  for i in "${!fuzzers[@]}"; do beside "fuzz-$i" 300 bash "${fuzzers[$i]}"; done
  while [ ! -e "$logs/ctest.done" ]; do sleep 1; done
  sanitized asan address 1500
  sanitized tsan thread 900
) &
beside_job=$!
pids+=("$beside_job")

ctest_suite ctest 1500 ctest --test-dir build -j"$(nproc)" --output-on-failure --timeout 300
touch "$logs/ctest.done"

# Style: both formatters' check over the tree, and eslint in each of the
# JavaScript folders.
check() {  # check <suite> <command...>
  start
  if "${@:2}" >"$logs/check" 2>&1; then count 1 0 "$1"; else cat "$logs/check"; count 0 1 "$1"; status=1; fi
}
check "format" bash scripts/format.sh --check
for dir in web tools/fake-server tests/e2e; do
  check "eslint $dir" npm --prefix "$dir" run --silent lint
done

# Each customer's sale is taken once and known to the cashier with a till
# killed at random instants while it sells online and offline, just after
# Complete Payment and through the drain to the stand-in
# (tests/e2e/reliability/till-kill.mjs; scripts/till-kill.sh runs it at full size).
check "till kill" timeout 900 node tests/e2e/reliability/till-kill.mjs --sales 20 --kill-chance 0.25 --drain-kills 2

# Node suites: Vitest in web/, node's own runner in the browser tests.
# The set-up installs every tool the suites use, so a missing one is a
# failure here rather than a quietly skipped test.
export TIVRA_REQUIRE_TEST_TOOLS=1
node_suite() {  # node_suite <folder> [limit in seconds]
  local dir="$1" limit="${2:-900}"
  [ -f "$dir/package.json" ] || return 0
  start
  (cd "$dir" && timeout "$limit" npm test --silent) >"$logs/node.raw" 2>&1
  local rc=$?
  cat "$logs/node.raw"
  sed 's/\x1b\[[0-9;]*m//g' "$logs/node.raw" >"$logs/node"
  local p f
  # Vitest: "Tests  2 failed | 40 passed (42)"; node --test: "# pass 5" (TAP)
  # or "ℹ pass 5" (spec reporter), and the same for "fail".
  if grep -qE "^\s*Tests\s+[0-9]" "$logs/node"; then
    local t; t=$(grep -E "^\s*Tests\s+[0-9]" "$logs/node" | tail -1)
    p=$(grep -oE "[0-9]+ passed" <<<"$t" | grep -oE "[0-9]+" || echo 0)
    f=$(grep -oE "[0-9]+ failed" <<<"$t" | grep -oE "[0-9]+" || echo 0)
  else
    p=$(grep -E "^(#|ℹ) pass [0-9]+" "$logs/node" | tail -1 | grep -oE "[0-9]+" || echo 0)
    f=$(grep -E "^(#|ℹ) fail [0-9]+" "$logs/node" | tail -1 | grep -oE "[0-9]+" || echo 0)
  fi
  p=${p:-0}; f=${f:-0}
  if [ $rc -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
  count "$p" "$f" "$dir"
  [ $rc -eq 0 ] || status=1
}
node_suite web
node_suite tools/fake-server

# The browser tests start a till, a stand-in and Chromium per file, two
# files at a time (each on its own ports and home): about nine minutes on an
# idle machine, and far longer on a busy one. Most of a file's time is spent
# waiting on its page and the stand-in, so two side by side take little
# longer than one.
node_suite tests/e2e 1800

# What the page loads before the till's sign-in screen, against its budget:
# a check of the build's sizes, not of any timing.
start
if timeout 300 node scripts/first-screen-size.mjs >"$logs/size" 2>&1; then count 1 0 "first-screen size"; else count 0 1 "first-screen size"; status=1; fi
tail -2 "$logs/size"

# What ran beside the other suites, each with its own time (a sanitizer's
# build and tests together). A fuzz script exits non-zero when its target
# crashed.
start
wait "$beside_job"
echo "-- the runs beside the other suites ended $((SECONDS - suite_started)) s after them"
ran_for() { read -r rc took <"$logs/$1.rc" || { rc=1; took=0; }; }
for kind in address thread; do
  name=${kind:0:1}san
  ran_for "$name-build"
  built_in=$took
  ran_for "$name"
  suite_started=$((SECONDS - built_in - took))
  ctest_tally "sanitize $kind" "$logs/$name.out" "$rc"
done
for i in "${!fuzzers[@]}"; do
  ran_for "fuzz-$i"
  suite_started=$((SECONDS - took))
  if [ "$rc" -eq 0 ]; then count 1 0 "${fuzzers[$i]}"; else count 0 1 "${fuzzers[$i]}"; status=1; fi
  tail -3 "$logs/fuzz-$i.out"
done

echo "== all checks took $SECONDS s"
echo "$passed passed, $failed failed"
exit $status
