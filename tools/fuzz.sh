#!/usr/bin/env bash
# Runs one fuzz target for SECONDS: tools/fuzz.sh TARGET SECONDS [libFuzzer flags...]
# Builds the `fuzz` preset first when anything changed. Starts from the seeds in fuzz/corpus/TARGET and
# the cases in fuzz/regressions/TARGET; inputs it finds interesting go to build/fuzz/corpus/TARGET, and a
# crashing, leaking or hanging input to build/fuzz/findings/TARGET/. Exits non-zero on any finding.
# CITYRUN_FUZZ_BUILT=1 skips the set-up and the build (the caller built the preset: .ci/run runs several
# targets at once, and two builds of one folder at once would fight over it).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
targets="scene_load scene_run playtest prefs_read"
if (($# < 2)) || [[ ! " $targets " == *" $1 "* ]] || [[ ! "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: tools/fuzz.sh TARGET SECONDS [libFuzzer flags...]   (TARGET: ${targets// /, })" >&2
  exit 2
fi
target="$1" seconds="$2"
shift 2

if [ "${CITYRUN_FUZZ_BUILT:-}" != 1 ]; then
  bash tools/setup.sh
  [ -f build/fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$(nproc)" >/dev/null
fi

work="build/fuzz/corpus/$target" findings="build/fuzz/findings/$target"
mkdir -p "$work" "$findings"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
echo "fuzz: $target for ${seconds} s"
# -timeout: one input running 30 s counts as a hang; -rss_limit_mb: one using 2 GB as a memory blow-up.
status=0
"build/fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$findings/" "$@" \
  "$work" "fuzz/corpus/$target" "fuzz/regressions/$target" || status=$?
if ((status == 72)); then
  echo "fuzz: $target interrupted" >&2  # libFuzzer's exit code for a signal such as ^C
elif ((status != 0)); then
  echo "fuzz: $target found a fault (exit $status); the input is in $findings/" >&2
fi
exit "$status"
