#!/usr/bin/env bash
# Builds everything (optimised with debug info) and runs every test through CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/setup.sh
# The browser build's packages, libraries (once per machine) and test driver, for the `web` tests.
bash tools/web_deps.sh
# npm comes with some Node.js builds and is Debian's own package beside Debian's nodejs.
command -v npm >/dev/null || bash tools/setup.sh <(printf 'npm\n')
npm ci --prefix tools/web --no-audit --no-fund --loglevel=error
jobs="$(nproc)"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
