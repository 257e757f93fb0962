# The browser build's page: cityrun.js, cityrun.wasm and cityrun.data (scenes and the typeface) beside
# index.html, in the build folder.
target_sources(cityrun_window PRIVATE ${CMAKE_SOURCE_DIR}/app/web/page.cpp ${CMAKE_SOURCE_DIR}/app/web/stb_image_write.cpp)
set_target_properties(cityrun PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page)
target_link_options(cityrun PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=FS
  -sEXIT_RUNTIME=0
  # SDL2's Web Audio output resumes its context on the player's first key or click.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/app/web/library_funcs.json"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/app/web/page_runtime.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/app/web/gl_state_cache.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/scenes@/scenes"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
set_property(TARGET cityrun APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/page_runtime.js
             ${CMAKE_SOURCE_DIR}/app/web/gl_state_cache.js)
add_custom_command(TARGET cityrun POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/app/web/index.html $<TARGET_FILE_DIR:cityrun>/index.html)
