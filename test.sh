#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the normal build (global operator new replaced) with all tests;
#   2. an ASan+UBSan build of the test programs that read outside data;
#   3. a TSan build of the test programs for threaded and lock-free code.
# QUARN_SKIP_SANITIZERS=1 runs only the first. Each step's wall time is appended to the file
# named by QUARN_STEP_TIMES, if set (scripts/ci-times.sh prints them).
set -euo pipefail
cd "$(dirname "$0")"

step() { # <name> <command...>
  local name=$1; shift
  local start=$SECONDS
  "$@"
  if [ -n "${QUARN_STEP_TIMES:-}" ]; then
    echo "$name $((SECONDS - start))" >> "$QUARN_STEP_TIMES"
  fi
}

step install-deps ./scripts/install-deps.sh

jobs=$(nproc)
export CTEST_PARALLEL_LEVEL=$jobs

step build ./scripts/build.sh build
step test ctest --test-dir build -j"$jobs" --output-on-failure --test-output-truncation middle --no-tests=error

if [ "${QUARN_SKIP_SANITIZERS:-0}" != "1" ]; then
  for san in address thread; do
    step "build-$san" ./scripts/build.sh "build-$san" -DQUARN_SANITIZE=$san -DQUARN_BUILD_BENCHMARKS=OFF -- sanitizer-tests
    step "test-$san" ctest --test-dir "build-$san" -j"$jobs" --output-on-failure --test-output-truncation middle -L "$san" --no-tests=error
  done
fi
