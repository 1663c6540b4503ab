#!/usr/bin/env bash
# Instructions per allocate/free pair (and per 64-block batch) of the memory manager's paths and of
# malloc/free, counted by callgrind, so that the comparison holds on a loaded machine:
#   scripts/allocator-instructions.sh <build dir>
set -euo pipefail
bench="${1:?build dir}/Benchmarks/Allocator/AllocatorBenchmarks"
count() { # pattern repetitions -> instructions of the whole run
  local out
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" "$bench" "--repeat=$1:$2" >/dev/null 2>&1
  awk '/^summary:/ { print $2 }' "$out"
  rm -f "$out"
}
per() { # pattern small large -> instructions per repetition
  local a b
  a=$(count "$1" "$2"); b=$(count "$1" "$3")
  awk -v a="$a" -v b="$b" -v n="$(($3 - $2))" 'BEGIN { printf "%.1f", (b - a) / n }'
}
declare -A cost
for p in malloc default newdelete temp; do cost[$p]=$(per "$p" 100000 200000); done
for p in malloc-batch default-batch newdelete-batch temp-batch; do cost[$p]=$(per "$p" 2000 4000); done
for p in malloc default newdelete temp malloc-batch default-batch newdelete-batch temp-batch; do
  base=malloc; [[ $p == *-batch ]] && base=malloc-batch
  printf "%-16s %9s instructions  %5sx %s\n" "$p" "${cost[$p]}" "$(awk -v a="${cost[$p]}" -v b="${cost[$base]}" 'BEGIN { printf "%.2f", a / b }')" "$base"
done
