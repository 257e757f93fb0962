#!/usr/bin/env bash
# Renders every reference-image view and writes each one that no longer matches its reference (or has
# none yet) over it in tests/reference_images/, then lists what changed and by how much. Look at every
# changed image before committing it (docs/reference_images.md).
#
#   bash tools/reference_images.sh            all views
#   bash tools/reference_images.sh 'Hero*'    only the views of the tests whose names match (a gtest filter
#                                             on ReferenceView.*: StreetByDay, HeroInEachMainPose, ...)
# JOBS sets the build's parallel jobs (default: every core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
filter="ReferenceView.${1:-*}"
cmake --preset default >/dev/null
cmake --build --preset default -j "${JOBS:-$(nproc)}" --target cityrun_reference_image_tests
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
CITYRUN_REGENERATE_REFERENCE_IMAGES=1 SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 ASAN_OPTIONS=detect_leaks=0 \
  xvfb-run -a -s "-screen 0 1280x720x24" build/default/app/cityrun_reference_image_tests \
  --gtest_filter="$filter" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$log"
  echo "reference_images.sh: a view could not be rendered (above); no summary" >&2
  exit "$status"
fi
# Each view prints its figures against the old reference, then what was done with it.
awk '
  /^reference image / {
    name = $3; sub(/:$/, "", name); line = $0; sub(/^reference image [^:]*: /, "", line)
    if (!(name in figures)) { figures[name] = line; order[++n] = name } else { verdict[name] = line }
  }
  END {
    changed = 0
    for (i = 1; i <= n; ++i) {
      v = order[i]
      if (verdict[v] ~ /^(CHANGED|new)/) { ++changed; printf "%-16s %s\n  %s\n", v, verdict[v], figures[v] }
      else printf "%-16s %s\n", v, verdict[v]
    }
    printf "\n%d of %d views changed.\n", changed, n
  }' "$log"
echo
git status --short -- 'tests/reference_images/*.png'
echo "Look at each changed image before committing it: the new one in tests/reference_images/, the old one"
echo "(NAME.old.png) and the difference (NAME.diff.png: red beyond the tolerance) in build/default/app/reference_images/."
