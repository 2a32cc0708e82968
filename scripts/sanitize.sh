#!/usr/bin/env bash
# The ctest runs under the sanitizers, each in a build tree of its own:
#
#   scripts/sanitize.sh address   AddressSanitizer + UndefinedBehaviorSanitizer
#                                 over the programs' unit tests (build-asan/)
#   scripts/sanitize.sh thread    ThreadSanitizer over the threaded modules:
#                                 dispatcher, printer transports, print jobs,
#                                 status monitor, PIN store, offline database
#                                 (build-tsan/)
#
# Builds what the run needs (incrementally, so a second run is quick), runs
# those programs' tests and exits non-zero on any failure; a sanitizer's
# finding fails the test it happens in. A second word runs one step alone:
# "build" only builds, "test" only runs what was built (the test command
# builds while other suites run and tests once they are done). The window and the browser bridge
# (GTK, WebKitGTK) and the recovery tool's window (SDL2, with its D-Bus) stay
# out: their libraries are not built with the sanitizers and report what is
# theirs.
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
    programs=(tivra_core_tests tivra_platform_tests tivra_credential_store_tests tivra_registry_values_tests
              tivra_process_tests tivra_backup_tests tivra_till_kernel_tests tivra_till_app_tests tivra_pin_store_tests tivra_offline_unlock_tests
              tivra_offline_db_tests tivra_safe_update_tests tivra_printing_records_tests tivra_printing_jobs_tests
              tivra_printing_status_tests tivra_printing_errors_tests tivra_printing_escpos_tests
              tivra_printing_raster_tests tivra_printing_bitmap_tests tivra_printing_logo_tests
              tivra_printing_lock_tests tivra_printing_transport_tests tivra_recovery_tests tivra_recovery_flow_tests)
    left_out=
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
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
    left_out='|^PrintCommands\.AGroceryBasketAndABigOrderPrintWhole$|^NetworkTransport\.ConnectFailuresAndTimeLimits$'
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
  started=$SECONDS
  echo "sanitize $kind: building ${#programs[@]} test programs in $tree"
  ninja -C "$tree" -j"$jobs" "${programs[@]}" >"$tree/build.log" 2>&1 ||
    { echo "sanitize $kind: FAILED to build; see $tree/build.log"; tail -n 30 "$tree/build.log" >&2; return 1; }
  echo "sanitize $kind: built in $((SECONDS - started)) s"
}

# The tree defines every test, but only these programs are built: the rest
# stand as "<program>_NOT_BUILT", and the fuzz corpus replays as their
# programs; both are left out, with the runs of the recovery tool's window
# (and what the kind leaves out; each of these runs in the ordinary ctest).
run_tests() {
  ctest --test-dir "$tree" -E "_NOT_BUILT\$|^fuzz_corpus_|^tivra_recovery_(window|handover|program)_$left_out" \
    -j"$(nproc)" --output-on-failure --timeout 600
}

case "$step" in
  build) build ;;
  test) run_tests ;;
  all) build && run_tests ;;
esac
