# Sourced by the scripts that configure a build tree (tivra.sh, sanitize.sh,
# the fuzz scripts): when ccache is installed, every tree compiles through it,
# with paths taken relative to the checkout, so a second run of the test
# command, another worktree or a fresh clone at another path recompiles only
# the files that changed. `ccache_launcher` holds the CMake options to pass;
# it is empty without ccache, and a build then runs as it always did.
ccache_launcher=()
if command -v ccache >/dev/null 2>&1 && [ "${TIVRA_CCACHE:-1}" != 0 ]; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
  export CCACHE_NOHASHDIR=1
  # The sanitizer and fuzz trees add their objects beside the ordinary one's.
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
  ccache_launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
