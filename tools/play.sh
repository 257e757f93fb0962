#!/usr/bin/env bash
# Builds the game and runs it from the start-up scene.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target cityrun
exec ./build/default/app/cityrun --headless "$@"
