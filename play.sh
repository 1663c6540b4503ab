#!/usr/bin/env bash
# Installs what is missing, builds the player and the data builder (not the test programs and
# benchmarks: ./test.sh builds everything), writes the data folder and runs the player with the
# options given: in a window when a display is there, else headless. What a run shows: README, "What
# a run shows"; the player's options: docs/player.md.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh build -- QuarnPlayerProgram QuarnData

if [ ! -x build/Classes/QuarnPlayer ]; then
  echo "play.sh: the player is not built yet; nothing to run." >&2
  exit 1
fi
exec build/Classes/QuarnPlayer "$@"
