#!/usr/bin/env bash
# Installs what is missing, builds the player and the data builder (not the test programs and
# benchmarks: ./test.sh builds everything), writes the data folder and runs the player: headless
# by default, in a window when a display is there. Today a run shows the start-up lines, then the
# script classes and methods the engine assembly does not have yet, reported missing ("Unable to
# find type [QuarnEngine.dll]..."), and the game: the ball in its walls on the backdrop, the counter,
# the tap hint, the first-run tutorial's freeze, the bar on each press, the game-over screen and the
# restart. The options (README): --frames, --touches, --headless, and --seed, --frame-time,
# --capture to replay a round.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh build -- QuarnPlayerProgram QuarnData

if [ ! -x build/Classes/QuarnPlayer ]; then
  echo "play.sh: the player is not built yet; nothing to run." >&2
  exit 1
fi
exec build/Classes/QuarnPlayer "$@"
