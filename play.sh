#!/usr/bin/env bash
# Installs what is missing, builds the player and the data builder (not the test programs and
# benchmarks: ./test.sh builds everything), writes the data folder and runs the player: headless
# by default, in a window when a display is there. Today a run shows the start-up lines, then the
# script classes and methods the engine assembly does not have yet, reported missing ("Unable to
# find type [QuarnEngine.dll]..."), and an empty black scene (no camera in it yet).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh build -- QuarnPlayerProgram QuarnData

if [ ! -x build/Classes/QuarnPlayer ]; then
  echo "play.sh: the player is not built yet; nothing to run." >&2
  exit 1
fi
exec build/Classes/QuarnPlayer "$@"
