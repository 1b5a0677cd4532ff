#!/usr/bin/env bash
# The C++ arena against the independent Python model of the same rules: the
# two reports must be identical byte for byte.
# Usage: trace_model_test.sh PATH-TO-TRACE BALLS STEPS EVERY
set -euo pipefail
trace=$1
shift
here=$(dirname "$0")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$trace" "$@" >"$scratch/trace"
python3 "$here/arena_model.py" "$@" >"$scratch/model"
if cmp "$scratch/trace" "$scratch/model"; then
  echo "trace and model agree on $(wc -l <"$scratch/trace") lines"
else
  diff "$scratch/trace" "$scratch/model" | head -20
  exit 1
fi
