#!/bin/bash
# library_graph_test.sh: the target graph of a fresh configuration of the
# project has no cycle (library_cycles.py over `cmake --graphviz`).
#
# Usage: library_graph_test.sh SOURCE_DIR [TOOLCHAIN_FILE]
# With a toolchain file, the Windows target's graph; exit 77 (skipped) when
# that toolchain's compiler is not installed.
set -u
source_dir=$1
toolchain=${2:-}
here=$(cd "$(dirname "$0")" && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Only the one graph: no file per target.
cat > "$scratch/CMakeGraphVizOptions.cmake" <<'OPTIONS'
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
OPTIONS

args=(-S "$source_dir" -B "$scratch" -DCMAKE_BUILD_TYPE=Release "--graphviz=$scratch/targets.dot")
[ -n "$toolchain" ] && args+=("-DCMAKE_TOOLCHAIN_FILE=$toolchain")
if ! cmake "${args[@]}" > "$scratch/configure.log" 2>&1; then
  # The cross compilers, or the GoogleTest sources the cross-built unit tests
  # need, are not installed: nothing to configure, nothing to check.
  if [ -n "$toolchain" ] &&
     grep -q "Could not find CMAKE_C\(XX\)\?_COMPILER\|GoogleTest sources not found" "$scratch/configure.log"; then
    echo "SKIP: $(grep -m 1 "Could not find\|not found" "$scratch/configure.log")"; exit 77
  fi
  echo "FAIL: configuring the project"; cat "$scratch/configure.log"; exit 1
fi
python3 "$here/library_cycles.py" "$scratch/targets.dot" --edges quorvellan_
