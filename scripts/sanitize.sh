#!/usr/bin/env bash
# The ctest runs under the sanitizers, each in a build tree of its own:
#
#   scripts/sanitize.sh address   AddressSanitizer + UndefinedBehaviorSanitizer
#                                 over every test program of the tree, the
#                                 window's, the browser bridge's, the
#                                 renderer's and the recovery tool's among
#                                 them, and the programs they run (build-asan/)
#   scripts/sanitize.sh thread    ThreadSanitizer over the threaded modules:
#                                 dispatcher, printer transports, print jobs,
#                                 status monitor, PIN store, offline database
#                                 (build-tsan/)
#
# Builds what the run needs (incrementally, so a second run is quick), runs
# those programs' tests and exits non-zero on any failure; a sanitizer's
# finding fails the test it happens in. A second word runs one step alone:
# "build" only builds, "test" only runs what was built (the test command
# builds while other suites run and tests once they are done).
#
# The system's libraries are not built with the sanitizers. What they keep
# until the process ends (fontconfig's configuration, JavaScriptCore's
# tables, libdbus's connection) LeakSanitizer would report as leaks:
# scripts/sanitizers/lsan.supp names those libraries, and only libraries,
# never code of ours. The recovery tool's window on an X display leaves
# what the libraries SDL loads and unloads again allocated (libdbus, the X
# libraries): once a library is unloaded its frames have no name a
# suppression could match, so those runs are checked with the leak check
# off, for every other fault.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
source scripts/ccache-env.sh

usage() { echo "usage: $0 address | thread [build | test]" >&2; exit 2; }
kind=${1:-}
step=${2:-all}
case "$step" in all | build | test) ;; *) usage ;; esac
case "$kind" in
  address)
    tree=build-asan
    sanitize=address,undefined
    # Every test program of the tree, read from it once it is configured.
    programs=()
    left_out=
    unleaked='^tivra_recovery_(window_x11|handover_window|program_selftest_x11)$'
    # The SQL bridge's write budget is ten thousand clock reads of one
    # statement, answered within the test's 10 s wait: beside the window's
    # tests a loaded machine stretches it past that wait.
    alone='^SqlBridgeTest\.EveryCallHasATimeBudgetAReadAShorterOneThanAWrite$'
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export LSAN_OPTIONS=suppressions=$here/scripts/sanitizers/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ;;
  thread)
    tree=build-tsan
    sanitize=thread
    programs=(tivra_till_kernel_tests tivra_till_app_tests tivra_printing_transport_tests tivra_printing_jobs_tests tivra_printing_status_tests
              tivra_printing_commands_tests tivra_pin_store_tests tivra_offline_db_tests)
    # The grocery basket's 59,000-row receipt is about laying out a long
    # job, not about threads, and under TSan it alone takes minutes. The
    # network transport's connect and write limits are one thread's waits
    # on a stalled peer (a 64 MB write among them), which TSan's slowdown on
    # a busy machine stretches past the test's hang bound; the limits racing
    # the runtime's threads have a test of their own, which stays in. The
    # SQL bridge's write budget is ten thousand clock reads of one thread's
    # statement, which TSan stretches past the test's wait for the answer.
    # The recovery tool's window and the runs it starts stay out, as the
    # window and the browser bridge do.
    unleaked= alone=
    left_out='|^tivra_recovery_(window|handover|program)_'
    left_out+='|^PrintCommands\.AGroceryBasketAndABigOrderPrintWhole$|^NetworkTransport\.ConnectFailuresAndTimeLimits$'
    left_out+='|^SqlBridgeTest\.EveryCallHasATimeBudgetAReadAShorterOneThanAWrite$'
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    ;;
  *) usage ;;
esac

# One build job per core, as ninja's own default; TIVRA_SANITIZE_BUILD_JOBS
# keeps a shared machine's builds to a share of it.
build() {
  local jobs=${TIVRA_SANITIZE_BUILD_JOBS:-$(nproc)} started
  # A tree made before the tests' update key was an option is made again.
  if [ ! -f "$tree/build.ninja" ] || ! grep -q '^TIVRA_TEST_UPDATE_KEY:BOOL=ON$' "$tree/CMakeCache.txt"; then
    # Warnings are errors in the ordinary build; here the sanitizers'
    # instrumentation changes what GCC's optimiser reports, so they are not.
    # -O1 with line tables is what the sanitizers' reports need, and builds
    # much faster than the ordinary tree's -O2 -g.
    mkdir -p "$tree"
    cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIVRA_SANITIZE="$sanitize" "${ccache_launcher[@]}" \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DTIVRA_WERROR=OFF -DTIVRA_BUILD_BENCH=OFF -DTIVRA_TEST_UPDATE_KEY=ON >"$tree/configure.log" 2>&1 ||
      { tail -n 20 "$tree/configure.log" >&2; return 1; }
  fi
  # The address run's programs: every test program, and the recovery tool,
  # whose own runs are tests too (the programs the tests start are built
  # with them).
  if [ "$kind" = address ]; then
    mapfile -t programs < <(ninja -C "$tree" -t targets all | sed -n 's/^\(tivra_[a-z0-9_]*_tests\): .*/\1/p' | sort -u)
    programs+=(tivra-recovery)
  fi
  started=$SECONDS
  echo "sanitize $kind: building ${#programs[@]} test programs in $tree"
  ninja -C "$tree" -j"$jobs" "${programs[@]}" >"$tree/build.log" 2>&1 ||
    { echo "sanitize $kind: FAILED to build; see $tree/build.log"; tail -n 30 "$tree/build.log" >&2; return 1; }
  echo "sanitize $kind: built in $((SECONDS - started)) s"
}

# The tree defines every test, but only these programs are built: the rest
# stand as "<program>_NOT_BUILT", and the fuzz corpus replays as their
# programs; both are left out, with what the kind leaves out (each of these
# runs in the ordinary ctest). The runs on an X display that the kind checks
# without its leak check, and the tests that wait on the clock alone, run
# after the rest.
run_tests() {
  local status=0 after=${unleaked}${alone:+${unleaked:+|}$alone}
  ctest --test-dir "$tree" -E "_NOT_BUILT\$|^fuzz_corpus_$left_out${after:+|$after}" \
    -j"$(nproc)" --output-on-failure --timeout 600 || status=$?
  if [ -n "$unleaked" ]; then
    ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 ctest --test-dir "$tree" -R "$unleaked" \
      -j"$(nproc)" --output-on-failure --timeout 600 || status=$?
  fi
  if [ -n "$alone" ]; then
    ctest --test-dir "$tree" -R "$alone" --output-on-failure --timeout 600 || status=$?
  fi
  return "$status"
}

case "$step" in
  build) build ;;
  test) run_tests ;;
  all) build && run_tests ;;
esac
