#!/bin/bash
# Fuzzes one target, or all of them one after another, for a long time, by
# hand. Each target keeps a working corpus in the build tree between runs
# and starts from a random seed. At the end, the inputs that reach code (new
# edges, not new hit counts) the committed corpus does not reach are copied
# to <build>/review/<target>/, replacing the last run's, and any input that
# crashed, leaked, hung or broke a check to <build>/review/<target>/findings/,
# where findings stay until removed. See README.md for what to do with them.
#
#   tools/fuzz/long-run.sh <target|all> [seconds per target]   (default 600)
#   TIVRA_FUZZ_DIR=<dir>   the build tree (default build-fuzz/)
set -euo pipefail
source "$(dirname "$0")/common.sh"

which=${1:?usage: long-run.sh <target|all> [seconds per target]}
seconds=${2:-600}
[[ $seconds =~ ^[0-9]+$ ]] && ((seconds > 0)) || { echo "fuzz: the run time must be a positive number of seconds, not '$seconds'" >&2; exit 2; }
if [[ $which == all ]]; then
  names=$(fuzz_targets | cut -d' ' -f1)
else
  fuzz_home "$which" >/dev/null
  names=$which
fi
# shellcheck disable=SC2086
fuzz_build $names || { echo "fuzz: the build failed; see $fuzz_out/build.log" >&2; exit 1; }

failed=0
for name in $names; do
  corpus=$(fuzz_home "$name")/corpus/$name
  work=$fuzz_out/work/$name
  review=$fuzz_out/review/$name
  mkdir -p "$work" "$review/findings"
  find "$review" -maxdepth 1 -type f -delete
  log=$fuzz_out/work/$name.log
  echo "$name: fuzzing for $seconds s (log: $log)"
  status=0
  (cd "$work" && "$fuzz_out/${name}_fuzz" -max_total_time="$seconds" -max_len=$fuzz_max_len -timeout=10 \
    -print_final_stats=1 $(fuzz_dict_option "$name") -artifact_prefix="$review/findings/" "$work" "$corpus") \
    >"$log" 2>&1 || status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  echo "$name: $runs runs, about $(( ${runs/\?/0} / seconds )) a second, exit $status"
  if ((status != 0)); then
    failed=1
    grep -A 12 -m 1 -E 'ERROR|fuzz check failed|runtime error' "$log" || tail -n 20 "$log"
  fi

  # Inputs worth reviewing: those a merge into a copy of the committed
  # corpus adds because they reach an edge it does not.
  merged=$(mktemp -d)
  cp -r "$corpus/." "$merged/"
  "$fuzz_out/${name}_fuzz" -merge=1 -use_counters=0 -max_len=$fuzz_max_len -timeout=10 "$merged" "$work" \
    >"$log.merge" 2>&1 || true
  added=0
  for input in "$merged"/*; do
    [[ -f $input && ! -e $corpus/$(basename "$input") ]] || continue
    cp "$input" "$review/"
    added=$((added + 1))
  done
  rm -rf "$merged"
  echo "$name: $added new inputs to review in $review, $(find "$review/findings" -type f | wc -l) findings"
done
exit "$failed"
