#!/usr/bin/env bash
# Checks that a drawing test program and the player leave the home alone. Each runs as a user's run
# does (no XDG folders, no shader cache folder named) with HOME and the account's home in empty
# folders of their own: the account's home is the one the password database gives, which the GL
# driver takes for its shader cache whatever HOME says, and the preloaded library answers it with
# the check's folder. The test program may write in neither; the player only in its data and cache
# folders under HOME.
#   scripts/check-home-left-alone.sh <password-home library> <test program> <gtest filter> <player>
set -euo pipefail
library=$1 program=$2 filter=$3 player=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
home=$scratch/home account=$scratch/account
fail=0

run() { # <command...>: in empty homes
  rm -rf "$home" "$account"
  mkdir -p "$home" "$account"
  if ! env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u MESA_SHADER_CACHE_DIR -u MESA_GLSL_CACHE_DIR \
    HOME="$home" LD_PRELOAD="$library" QUARN_TEST_PASSWORD_HOME="$account" "$@" > "$scratch/output" 2>&1; then
    cat "$scratch/output"
    echo "failed: $*"
    exit 1
  fi
}

written() { # <what> <folder> [find tests of what may be there]: names what else is there
  local what=$1 folder=$2
  shift 2
  local found
  found=$(cd "$folder" && find . -mindepth 1 "$@" | sort)
  if [ -n "$found" ]; then
    echo "$what wrote into $folder:"
    echo "$found" | head -20
    fail=1
  fi
}

run "$program" --gtest_filter="$filter"
if ! grep -q '^\[  PASSED  \] 1 test\.$' "$scratch/output"; then
  cat "$scratch/output"
  echo "$filter: not one case run"
  exit 1
fi
written "$(basename "$program")" "$home"
written "$(basename "$program")" "$account"

run "$player" --headless --frames 1
written "the player" "$home" ! -path ./.local ! -path ./.local/share ! -path ./.cache \
  ! -path ./.local/share/QuarnPlayer ! -path './.local/share/QuarnPlayer/*' ! -path ./.cache/QuarnPlayer ! -path './.cache/QuarnPlayer/*'
written "the player" "$account"

if [ $fail -ne 0 ]; then
  exit 1
fi
echo "the home left alone"
