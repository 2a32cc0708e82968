#!/bin/bash
# The test command's short run of one fuzz target: builds it, runs it over
# its committed corpus and then on for a fixed number of inputs from a fixed
# seed, so every run tries the same inputs whatever the machine's speed. New
# inputs go to a scratch folder in the build tree, never into the committed
# corpus. Exits non-zero when the build fails or the target crashes, leaks,
# hits undefined behaviour or breaks one of its checks.
#
#   tools/fuzz/bounded.sh <target> [runs]      (default 20000; each run-*-fuzz.sh
#                                               sets a few seconds' worth)
set -euo pipefail
source "$(dirname "$0")/common.sh"

name=${1:?usage: bounded.sh <target> [runs]}
runs=${2:-20000}
home=$(fuzz_home "$name")
[[ $runs =~ ^[0-9]+$ ]] && ((runs > 0)) || { echo "$name fuzz: the number of runs must be a positive number, not '$runs'" >&2; exit 2; }
fuzz_build "$name" || { echo "$name fuzz: FAILED to build; see $fuzz_out/build.log"; exit 1; }

# A fresh scratch corpus each run, so each starts from the committed corpus alone.
scratch=$fuzz_out/bounded/$name
rm -rf "$scratch" "$scratch"-crash-* "$scratch"-leak-* "$scratch"-timeout-* "$scratch"-oom-*
mkdir -p "$scratch"
log=$fuzz_out/bounded/$name.log
seeds=$(find "$home/corpus/$name" -type f | wc -l)
status=0
start=$SECONDS
(cd "$scratch" && timeout 240 "$fuzz_out/${name}_fuzz" -seed=1 -runs="$runs" -max_len=$fuzz_max_len -timeout=10 \
  $(fuzz_dict_option "$name") -artifact_prefix="$scratch-" "$scratch" "$home/corpus/$name") >"$log" 2>&1 || status=$?
if ((status == 0)); then
  echo "$name fuzz: $runs runs from seed 1 over the $seeds inputs of its corpus in $((SECONDS - start)) s under ASan+UBSan: clean"
else
  echo "$name fuzz: FAILED (exit $status); see $log and the input it kept, $scratch-*"
  grep -A 12 -m 1 -E 'ERROR|fuzz check failed|runtime error' "$log" >&2 || tail -n 30 "$log" >&2
fi
exit "$status"
