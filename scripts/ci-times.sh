#!/usr/bin/env bash
# Runs .ci/run once and prints the wall time of each of its steps and the total, with the
# cache statistics of the run: scripts/ci-times.sh [checkout]  (default: this one).
# For the project's 2-core figures: taskset -c 0,1 scripts/ci-times.sh <fresh clone>, with an
# empty CCACHE_DIR for the cold figure.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
times=$(mktemp)
trap 'rm -f "$times"' EXIT

fmt() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

stats() { # direct hits, preprocessed hits, misses
  ccache --print-stats 2>/dev/null | awk -F'\t' '
    $1=="direct_cache_hit"{d=$2} $1=="preprocessed_cache_hit"{p=$2} $1=="cache_miss"{m=$2}
    END{print d+0, p+0, m+0}'
}
command -v ccache >/dev/null || stats() { echo 0 0 0; }

read -r d0 p0 m0 < <(stats)
start=$SECONDS
status=0
QUARN_STEP_TIMES=$times "$root/.ci/run" || status=$?
total=$((SECONDS - start))

echo
echo "== .ci/run in $root on $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
while read -r name secs; do
  printf '%-16s %8s\n' "$name" "$(fmt "$secs")"
done < "$times"
printf '%-16s %8s\n' total "$(fmt "$total")"
# CPU time of the run (user and system, all processes), a figure a loaded machine inflates less.
times > "$times.cpu" # the builtin itself: in a subshell it would not see the run
echo "cpu of the run (user, system): $(tail -1 "$times.cpu")"
rm -f "$times.cpu"
read -r d1 p1 m1 < <(stats)
echo "ccache: $((d1 - d0)) direct hits, $((p1 - p0)) preprocessed hits, $((m1 - m0)) misses"
echo "lines of C++: $(cd "$root" && git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.inl' | xargs -0 cat | wc -l)"
exit $status
