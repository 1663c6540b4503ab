#!/usr/bin/env bash
# Compile counts of a configured build folder, from ninja's plan (deterministic, nothing is built):
# for each test program of the target, the compiles its link closure needs and the compiles only it
# brings into the build (what cutting its closure could save), then the target's total.
#   scripts/link-closures.sh build-thread [sanitizer-tests]
set -euo pipefail
dir=$1
target=${2:-sanitizer-tests}
compiles() { ninja -C "$dir" -t commands "$@" | grep -- ' -c ' | sort -u | wc -l; }
programs=$(ninja -C "$dir" -t query "$target" | awk '/^  input:/ {f = 1; next} /^  outputs:/ {f = 0} f {print $NF}' | grep '^Tests/' || true)
total=$(compiles "$target")
printf '%6s %6s  %s\n' closure alone program
for p in $programs; do
  others=$(echo "$programs" | grep -vxF "$p" || true)
  rest=0
  if [ -n "$others" ]; then rest=$(compiles $others); fi
  printf '%6d %6d  %s\n' "$(compiles "$p")" $((total - rest)) "$p"
done | sort -n
echo "$target: $total compiles"
