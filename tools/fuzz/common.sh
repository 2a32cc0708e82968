# Sourced by the fuzz scripts: where things are, the targets of
# targets.cmake, and building them as libFuzzer programs with clang (the
# project in libfuzzer/, configured once into build-fuzz/ or $TIVRA_FUZZ_DIR).
fuzz_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
fuzz_out=${TIVRA_FUZZ_DIR:-$fuzz_root/build-fuzz}
fuzz_max_len=16384
source "$fuzz_root/scripts/ccache-env.sh"

# "<name> <folder>" for every target, in the table's order.
fuzz_targets() {
  sed -n 's/^tivra_fuzz_target(\([a-z_]*\) \([^ )]*\).*/\1 \2/p' "$fuzz_root/tools/fuzz/targets.cmake"
}

# The folder whose fuzz/ holds the target's program, corpus and dictionary.
fuzz_home() {
  local home
  home=$(fuzz_targets | awk -v name="$1" '$1 == name { print $2 }')
  [[ -n $home ]] || { echo "fuzz: no target '$1' (targets: $(fuzz_targets | cut -d' ' -f1 | tr '\n' ' '))" >&2; return 2; }
  echo "$fuzz_root/$home/fuzz"
}

# libFuzzer's dictionary option for the target, when it has a dictionary.
fuzz_dict_option() {
  local dict
  dict="$(fuzz_home "$1")/$1.dict"
  [[ -f $dict ]] && echo "-dict=$dict"
  return 0
}

# fuzz_build <name>...: builds the targets' programs under $fuzz_out.
fuzz_build() {
  command -v clang++ >/dev/null || { echo "fuzz: clang++ is not installed (scripts/setup.sh installs it)" >&2; return 2; }
  mkdir -p "$fuzz_out"
  if [[ ! -f $fuzz_out/build.ninja ]] &&
     ! cmake -S "$fuzz_root/tools/fuzz/libfuzzer" -B "$fuzz_out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ "${ccache_launcher[@]}" \
       >"$fuzz_out/configure.log" 2>&1; then
    tail -n 20 "$fuzz_out/configure.log" >&2
    return 1
  fi
  if ! ninja -C "$fuzz_out" -j"${TIVRA_FUZZ_BUILD_JOBS:-3}" "${@/%/_fuzz}" >"$fuzz_out/build.log" 2>&1; then
    tail -n 30 "$fuzz_out/build.log" >&2
    return 1
  fi
}
