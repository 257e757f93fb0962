#!/usr/bin/env bash
# The game in a browser: installs what is missing, builds the libraries once per machine
# (tools/web_deps.sh), builds the game to WebAssembly in build/web and serves its page on 127.0.0.1.
#
#   bash tools/web.sh                 build, then serve at http://127.0.0.1:8080/ (PORT=N for another)
#   bash tools/web.sh --build-only    build only (the web tests do this)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
serve=1
case "${1:-}" in
  "") ;;
  --build-only) serve=0 ;;
  *) echo "usage: $0 [--build-only]" >&2; exit 2 ;;
esac

# Debian packages (emscripten, chromium, ...) and the libraries, into the cache folder.
bash "$root/tools/web_deps.sh"
cache="${CITYRUN_WEB_CACHE:-$HOME/.cache/cityrun-web}"

# The machine's node may not search Debian's node module folder, where emcc's acorn lives.
node_modules="$(dirname "$(dpkg -L node-acorn | grep -m1 '/nodejs/acorn$')")"
export NODE_PATH="$node_modules${NODE_PATH:+:$NODE_PATH}"

# The test driver's npm packages, as the lock file pins them.
if [ ! -f "$root/tools/web/node_modules/.package-lock.json" ] ||
   [ "$root/tools/web/package-lock.json" -nt "$root/tools/web/node_modules/.package-lock.json" ]; then
  echo "web: installing the npm packages of tools/web/package-lock.json"
  # npm comes with some Node.js builds and is Debian's own package beside Debian's nodejs.
  command -v npm >/dev/null || bash "$root/tools/setup.sh" <(printf 'npm\n')
  npm ci --prefix "$root/tools/web" --no-audit --no-fund --loglevel=error
fi

build="$root/build/web"
if [ ! -f "$build/build.ninja" ]; then
  emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCITYRUN_WEB_PREFIX="$cache/prefix" >/dev/null
fi
started=$SECONDS
cmake --build "$build"
echo "web: built $build/page in $((SECONDS - started)) s"
(cd "$build/page" && for f in index.html cityrun.js cityrun.wasm cityrun.data; do
   printf 'web:   %-13s %9d bytes, %9d compressed\n' "$f" "$(stat -c %s "$f")" "$(gzip -9c "$f" | wc -c)"
 done)

if ((serve)); then
  exec node "$root/tools/web/serve.mjs" "$build/page" --port "${PORT:-8080}"
fi
