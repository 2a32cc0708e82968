#!/bin/bash
# Builds the print-record fuzz target with clang's libFuzzer under
# AddressSanitizer and UBSan, straight from the sources, and runs it for a
# bounded time over the committed seed corpus. New inputs go to a scratch
# folder in the build tree, never into the committed corpus. Exits non-zero
# when the build fails or the fuzzer finds a crash, leak or undefined behaviour.
#
#   tools/fuzz/run-records-fuzz.sh [seconds]     (default 30, at most 60)
#   RECORDS_FUZZ_DIR=<dir>  where the binary and scratch corpus go
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-30}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 1 || seconds > 60)); then
  echo "records fuzz: the run time must be 1 to 60 seconds, not '$seconds'" >&2
  exit 2
fi
out=${RECORDS_FUZZ_DIR:-$root/build-records/fuzz}
records=$root/till/src/printing/records
mkdir -p "$out/objects"
command -v clang++ >/dev/null || { echo "records fuzz: clang++ is not installed (scripts/setup.sh installs it)" >&2; exit 2; }

sources=(
  "$root/core/json_read.cpp" "$root/core/json_write.cpp" "$root/core/utf8.cpp" "$root/core/time_text.cpp"
  "$root/till/src/lib/args.cpp"
  "$records"/*.cpp
  "$records/fuzz/records_fuzz.cpp"
)
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root" -I"$root/till/src" -DASIO_STANDALONE
       # clang 14 has C++20 coroutines, but Asio 1.22 looks for them only in libc++.
       -DASIO_HAS_CO_AWAIT=1)

# One object per source, rebuilt only when its source is newer; three at a time.
objects=()
pids=()
for src in "${sources[@]}"; do
  obj="$out/objects/$(echo "${src#"$root"/}" | tr / _).o"
  objects+=("$obj")
  if [[ ! -f $obj || $src -nt $obj || $0 -nt $obj ]] || [[ -n $(find "$root/core" "$root/till/src/lib" "$records" -name '*.h' -newer "$obj" -print -quit) ]]; then
    clang++ "${flags[@]}" -c "$src" -o "$obj" &
    pids+=($!)
    if ((${#pids[@]} >= 3)); then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
  fi
done
for pid in "${pids[@]}"; do wait "$pid"; done
clang++ "${flags[@]}" -o "$out/records_fuzz" "${objects[@]}" -lfmt

# A fresh scratch corpus each run, so every run starts from the seeds alone
# and takes the same bounded time to load.
scratch="$out/corpus"
rm -rf "$scratch"
mkdir -p "$scratch"
log="$out/records_fuzz.log"
seeds=$(find "$records/fuzz/corpus" -type f | wc -l)
status=0
(cd "$out" && timeout $((seconds + 60)) ./records_fuzz -max_total_time="$seconds" -max_len=16384 -timeout=10 \
  -dict="$records/fuzz/records.dict" "$scratch" "$records/fuzz/corpus") >"$log" 2>&1 || status=$?
runs=$(grep -o 'Done [0-9]* runs' "$log" | grep -o '[0-9]*' || true)
if ((status == 0)); then
  echo "records fuzz: ${seconds} s, ${runs:-?} runs over ${seeds} seeds under ASan+UBSan: clean"
else
  echo "records fuzz: FAILED (exit $status) after ${seconds} s limit; see $log and crash-* in $out"
  tail -n 30 "$log" >&2
fi
exit "$status"
