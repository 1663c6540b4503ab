#!/usr/bin/env bash
# Installs what is missing, builds, writes the game's data folder and runs the game:
# headless by default, in a window when a display is there.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh build

if [ ! -x build/Classes/QuarnPlayer ]; then
  echo "play.sh: the player is not built yet; nothing to run." >&2
  exit 1
fi
exec build/Classes/QuarnPlayer "$@"
