# Third-party libraries of the browser build, from the prefix tools/web_deps.sh fills (CITYRUN_WEB_PREFIX):
# SDL2 (its CMake package), Bullet, Dear ImGui with its SDL2 and OpenGL ES 3 backends, and the header-only
# nlohmann-json, glm and stb_image_write.
set(CITYRUN_WEB_PREFIX "" CACHE PATH "Prefix holding the browser build's libraries (tools/web_deps.sh)")
if(NOT CITYRUN_WEB_PREFIX OR NOT EXISTS "${CITYRUN_WEB_PREFIX}/lib/libimgui.a")
  message(FATAL_ERROR "CITYRUN_WEB_PREFIX must name the folder tools/web_deps.sh built; run tools/web.sh")
endif()
list(APPEND CMAKE_PREFIX_PATH "${CITYRUN_WEB_PREFIX}")
list(APPEND CMAKE_FIND_ROOT_PATH "${CITYRUN_WEB_PREFIX}")

# Exceptions are caught in the engine (scene files, scripts' failures), so they are on everywhere.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

add_library(cityrun_web_headers INTERFACE)
target_include_directories(cityrun_web_headers SYSTEM INTERFACE "${CITYRUN_WEB_PREFIX}/include")
add_library(nlohmann_json::nlohmann_json ALIAS cityrun_web_headers)
add_library(glm::glm ALIAS cityrun_web_headers)

set(BULLET_INCLUDE_DIRS "${CITYRUN_WEB_PREFIX}/include/bullet")
set(BULLET_LIBRARIES "${CITYRUN_WEB_PREFIX}/lib/libBulletDynamics.a" "${CITYRUN_WEB_PREFIX}/lib/libBulletCollision.a"
                     "${CITYRUN_WEB_PREFIX}/lib/libLinearMath.a")

# Ours, not the sysroot's stand-in for Emscripten's SDL2 port (which downloads its sources).
find_package(SDL2 CONFIG REQUIRED PATHS "${CITYRUN_WEB_PREFIX}/lib/cmake/SDL2" NO_DEFAULT_PATH)

add_library(cityrun_web_imgui STATIC IMPORTED)
set_target_properties(cityrun_web_imgui PROPERTIES IMPORTED_LOCATION "${CITYRUN_WEB_PREFIX}/lib/libimgui.a")
target_include_directories(cityrun_web_imgui SYSTEM INTERFACE "${CITYRUN_WEB_PREFIX}/include/imgui"
                           "${CITYRUN_WEB_PREFIX}/include/stb")
