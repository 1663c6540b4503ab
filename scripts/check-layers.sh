#!/usr/bin/env bash
# Checks the include levels of the tree: a file may include only from its own level or below.
#   Platform/             -> nothing of the engine
#   Runtime/, External/   -> Platform/, Runtime/, External/ (module levels are enforced by the libraries' links)
#   PlatformDependent/, Classes/, Scripts/, Libraries/ -> anything but Tests/ and Tools/
#   Tools/                -> anything but Tests/
set -euo pipefail
cd "$(dirname "$0")/.."

fail=0
# Declared exceptions, "file:include": the layout places the container code under
# PlatformDependent/CommonWebPlugin, while the download cache that names entries with its SHA-1
# lives in Runtime/Misc and the download object that feeds the web stream in Runtime/Export.
ALLOWED=(
  "Runtime/Misc/CachingManager.cpp:PlatformDependent/CommonWebPlugin/Verification.h"
  "Runtime/Export/WWW.cpp:PlatformDependent/CommonWebPlugin/FileStream.h"
  "Runtime/Export/WWW.cpp:PlatformDependent/CommonWebPlugin/QuarnWebStream.h"
  # The player's frame updates the web streams, its level change hides the platform's on-screen
  # keyboard, and its OpenGL ES device stand-ins are made over the platform's rendering context.
  "Runtime/Misc/PlayerLoop.cpp:PlatformDependent/CommonWebPlugin/QuarnWebStream.h"
  "Runtime/Misc/LevelLoading.cpp:PlatformDependent/iPhonePlayer/KeyboardOnScreen.h"
  "Runtime/Misc/PlayerGfxDevice.cpp:PlatformDependent/iPhonePlayer/ContextGLES.h"
  # The system font table (the faces of the system's font files per system version) is the
  # platform's; the font manager reads it.
  "Runtime/Filters/Misc/GetFonts.h:PlatformDependent/iPhonePlayer/iPhoneFonts.h"
)

check() { # <folder> <forbidden include prefix regex> <why>
  local dir=$1 pattern=$2 why=$3
  [ -d "$dir" ] || return 0
  local hits
  hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($pattern)" "$dir" --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.inl' || true)
  local allowed
  for allowed in "${ALLOWED[@]}"; do
    hits=$(printf '%s\n' "$hits" | grep -vE "^${allowed%%:*}:[0-9]+:.*\"${allowed#*:}\"" || true)
  done
  if [ -n "$hits" ]; then
    echo "$why:"
    echo "$hits"
    fail=1
  fi
}

check Platform "Runtime/|External/|Classes/|PlatformDependent/|Scripts/|Libraries/|Tools/|Tests/" "Platform/ must not include the engine"
for d in Runtime External; do
  check $d "Classes/|PlatformDependent/|Scripts/|Libraries/|Tools/|Tests/|Benchmarks/" "$d/ must not include upper layers"
done
for d in PlatformDependent Classes Scripts Libraries; do
  check $d "Tests/|Tools/|Benchmarks/" "$d/ must not include tests or tools"
done
check Tools "Tests/|Benchmarks/" "Tools/ must not include tests"

if [ $fail -ne 0 ]; then
  exit 1
fi
echo "include levels ok"
