#!/usr/bin/env bash
# Builds the game and runs it from the start-up scene: in a window on a desktop; on a machine with no
# display, headless with the autopilot playing level 1 (it prints what happens in the story).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target cityrun
if [ $# -gt 0 ]; then exec ./build/default/app/cityrun "$@"; fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then exec ./build/default/app/cityrun --window; fi
echo "play: no display here; running the game headless, the autopilot playing level 1" >&2
exec ./build/default/app/cityrun --headless --autoplay 1
