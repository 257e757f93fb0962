#!/usr/bin/env bash
# Builds the web port's third-party libraries with Emscripten, once per machine, into a cache folder:
# SDL2, Bullet and Dear ImGui from Debian's source packages (Emscripten's own SDL2 port downloads its
# sources at build time and this machine is offline but for Debian's archive), plus the header-only
# libraries copied from Debian's -dev packages.
#
#   bash tools/web_deps.sh           build into ${CITYRUN_WEB_CACHE:-$HOME/.cache/cityrun-web}/prefix
#   bash tools/web_deps.sh --check   the same, then link tools/web_deps_check against it and run it in node
#
# The prefix is rebuilt when this script changes; otherwise a run only checks the stamp and returns.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
script="$here/$(basename "${BASH_SOURCE[0]}")"

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

# Source package versions, pinned to the ones Debian 12 builds its desktop libraries from, so the web
# build compiles against the same headers as the desktop build.
SDL2_VERSION="2.26.5+dfsg-1"
BULLET_VERSION="3.24+dfsg-2"
IMGUI_VERSION="1.86+ds-1"

CACHE="${CITYRUN_WEB_CACHE:-$HOME/.cache/cityrun-web}"
PREFIX="$CACHE/prefix"
STAMP="$PREFIX/.stamp"
JOBS="$(nproc)"
OPT="-O2"

t_all=$SECONDS
t_step=$SECONDS
step_done() { # prints how long the step took and starts the next one
  echo "web deps: $1 in $((SECONDS - t_step)) s"
  t_step=$SECONDS
}
logged() { # logged LOG COMMAND...: runs COMMAND into LOG; on failure shows the end of LOG
  local log="$1"
  shift
  if ! "$@" >"$log" 2>&1; then
    echo "web deps: failed: $* (last lines of $log follow)" >&2
    tail -n 30 "$log" >&2
    return 1
  fi
}

# --- Debian packages: install only what is missing.
before=$SECONDS
bash "$here/setup.sh" "$here/web-packages.txt"
((SECONDS - before < 2)) || step_done "packages installed"

# The machine's node may not search Debian's node module folder, where emcc's acorn lives.
node_modules="$(dirname "$(dpkg -L node-acorn | grep -m1 '/nodejs/acorn$')")"
export NODE_PATH="$node_modules${NODE_PATH:+:$NODE_PATH}"

stamp_text="$(printf 'web_deps.sh %s\nlibsdl2 %s\nbullet %s\nimgui %s\n' \
  "$(sha256sum "$script" | cut -d' ' -f1)" "$SDL2_VERSION" "$BULLET_VERSION" "$IMGUI_VERSION")"

build_all() {
  # A build that stopped half-way leaves no stamp; everything below starts from clean folders.
  rm -rf "$PREFIX" "$CACHE/build" "$CACHE/src" "$CACHE/logs"
  mkdir -p "$PREFIX/include" "$PREFIX/lib" "$CACHE/build" "$CACHE/src" "$CACHE/logs"

  # --- Sources: a private deb-src list, so the system's apt configuration and state stay untouched.
  local apt="$CACHE/apt"
  rm -rf "$apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  echo 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main' \
    >"$apt/sources.list"
  local aptopts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
  apt-get "${aptopts[@]}" -qq update
  (cd "$CACHE/src" && apt-get "${aptopts[@]}" -qq source --download-only \
    "libsdl2=$SDL2_VERSION" "bullet=$BULLET_VERSION" "imgui=$IMGUI_VERSION" >/dev/null)
  local dsc
  for dsc in "$CACHE"/src/*.dsc; do
    # Unpacks the upstream source with Debian's patches applied, checking the tarballs' checksums.
    (cd "$CACHE/src" && logged "$CACHE/logs/unpack-$(basename "$dsc" .dsc).log" dpkg-source -x "$(basename "$dsc")")
  done
  local sdl_src="$CACHE/src/libsdl2-${SDL2_VERSION%-*}"
  local bullet_src="$CACHE/src/bullet-${BULLET_VERSION%-*}"
  local imgui_src="$CACHE/src/imgui-${IMGUI_VERSION%-*}"
  step_done "sources fetched"

  # --- SDL2: static, with the Emscripten video, audio and joystick drivers (game controllers sit on
  # the joystick subsystem). The CMake config it installs gives find_package(SDL2 CONFIG).
  logged "$CACHE/logs/sdl2-configure.log" emcmake cmake -S "$sdl_src" -B "$CACHE/build/sdl2" -G Ninja -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$OPT -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_INSTALL_TESTS=OFF \
    -DSDL_VIDEO=ON -DSDL_AUDIO=ON -DSDL_JOYSTICK=ON -DSDL_HAPTIC=ON -DSDL_EVENTS=ON -DSDL_TIMERS=ON \
    -DSDL_CCACHE=OFF
  local configured=$((SECONDS - t_step))
  logged "$CACHE/logs/sdl2-build.log" cmake --build "$CACHE/build/sdl2" -j "$JOBS"
  logged "$CACHE/logs/sdl2-install.log" cmake --install "$CACHE/build/sdl2"
  step_done "SDL2 built (configured in $configured s)"

  # --- Bullet: only the three libraries the game links, in single precision like Debian's desktop
  # libbullet-dev (its pkg-config flags define no BT_USE_DOUBLE_PRECISION), whose headers the game
  # compiles against.
  logged "$CACHE/logs/bullet-configure.log" emcmake cmake -S "$bullet_src" -B "$CACHE/build/bullet" -G Ninja -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="$OPT -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="$OPT -DNDEBUG" \
    -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
    -DBUILD_BULLET3=OFF -DBUILD_PYBULLET=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=OFF -DINSTALL_CMAKE_FILES=OFF
  logged "$CACHE/logs/bullet-build.log" \
    cmake --build "$CACHE/build/bullet" -j "$JOBS" --target BulletDynamics BulletCollision LinearMath
  local lib
  for lib in BulletDynamics BulletCollision LinearMath; do
    cp "$CACHE/build/bullet/src/$lib/lib$lib.a" "$PREFIX/lib/"
  done
  # Headers in the layout of Debian's /usr/include/bullet, for these three libraries.
  mkdir -p "$PREFIX/include/bullet"
  cp "$bullet_src/src/btBulletDynamicsCommon.h" "$bullet_src/src/btBulletCollisionCommon.h" "$PREFIX/include/bullet/"
  (cd "$bullet_src/src" && find LinearMath BulletCollision BulletDynamics -name '*.h' \
    -exec cp --parents {} "$PREFIX/include/bullet/" \;)
  step_done "Bullet built"

  # --- Dear ImGui: the core, std::string helpers and the SDL2 + OpenGL ES 3 (WebGL 2) backends.
  # Unlike Debian's desktop build it uses ImGui's own copies of stb_rect_pack and stb_truetype.
  local obj="$CACHE/build/imgui" src pids=()
  mkdir -p "$obj"
  for src in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp misc/cpp/imgui_stdlib.cpp \
    backends/imgui_impl_sdl.cpp backends/imgui_impl_opengl3.cpp; do
    em++ $OPT -DNDEBUG -DIMGUI_IMPL_OPENGL_ES3 -I"$imgui_src" -I"$PREFIX/include/SDL2" \
      -c "$imgui_src/$src" -o "$obj/$(basename "${src%.cpp}").o" &
    pids+=($!)
    # Keep at most JOBS compilers running.
    if ((${#pids[@]} >= JOBS)); then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
  done
  local pid
  for pid in "${pids[@]}"; do wait "$pid"; done
  emar rcs "$PREFIX/lib/libimgui.a" "$obj"/*.o
  mkdir -p "$PREFIX/include/imgui/backends"
  cp "$imgui_src"/{imgui.h,imgui_internal.h,imconfig.h,imstb_rectpack.h,imstb_textedit.h,imstb_truetype.h} \
    "$imgui_src/misc/cpp/imgui_stdlib.h" "$PREFIX/include/imgui/"
  cp "$imgui_src/backends/imgui_impl_sdl.h" "$imgui_src/backends/imgui_impl_opengl3.h" \
    "$PREFIX/include/imgui/backends/"
  step_done "ImGui built"

  # --- Header-only libraries from Debian's -dev packages, in their /usr/include layout.
  cp -r /usr/include/nlohmann /usr/include/glm "$PREFIX/include/"
  mkdir -p "$PREFIX/include/stb"
  cp /usr/include/stb/stb_image_write.h "$PREFIX/include/stb/"
  step_done "headers copied"

  # The logs stay for a look at how the libraries were configured.
  rm -rf "$CACHE/build" "$CACHE/src" "$CACHE/apt"
  printf '%s\n' "$stamp_text" >"$STAMP"
}

# One run at a time per cache folder: a second one waits, then finds the prefix ready.
mkdir -p "$CACHE"
exec 9>"$CACHE/.lock"
flock 9

if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$stamp_text" ]; then
  echo "web deps: ready in $PREFIX ($((SECONDS - t_all)) s)"
else
  build_all
  echo "web deps: built into $PREFIX in $((SECONDS - t_all)) s in total"
fi

if ((check)); then
  t_step=$SECONDS
  bdir="$CACHE/check-build"
  rm -rf "$bdir"
  mkdir -p "$CACHE/logs"
  logged "$CACHE/logs/check-configure.log" emcmake cmake -S "$here/web_deps_check" -B "$bdir" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX"
  logged "$CACHE/logs/check-build.log" cmake --build "$bdir" -j "$JOBS" -v
  # Emscripten 3.1.6 loads the .wasm with fetch() whenever there is one, and node 18 and later have
  # one that cannot read files; without it the loader reads the file from disk.
  node --no-experimental-fetch "$bdir/web_deps_check.js"
  step_done "check linked and ran"
fi
