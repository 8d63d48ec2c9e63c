# The web build's libraries, compiled for wasm by scripts/build-web-deps into one prefix,
# under the names the desktop build gives its pkg-config targets, so the targets below link
# them the same way. They are linked by path: emcc reads -lSDL2 and the like as a request for
# its own ports, which it would download.

# Asked at each configure, as the prefix is named by the scripts' hash: a changed script gives a
# new prefix (and a change of them configures again).
set(SNAKE_WEB_PREFIX "" CACHE PATH "The web libraries' prefix (empty: the one scripts/build-web-deps makes)")
if(SNAKE_WEB_PREFIX)
  set(P "${SNAKE_WEB_PREFIX}")
else()
  execute_process(COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/build-web-deps"
    OUTPUT_VARIABLE web_deps_out RESULT_VARIABLE web_deps_result)
  string(STRIP "${web_deps_out}" web_deps_out)
  string(REGEX MATCH "[^\n]*$" P "${web_deps_out}")
  if(NOT web_deps_result EQUAL 0 OR NOT EXISTS "${P}/.complete")
    message(FATAL_ERROR "the web libraries could not be built (scripts/build-web-deps, above)")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/scripts/build-web-deps"
    "${CMAKE_SOURCE_DIR}/scripts/web-deps.mk" "${CMAKE_SOURCE_DIR}/scripts/sdl2-checks.cmake")
endif()
message(STATUS "The web libraries: ${P}")

function(snake_web_library target)
  add_library(${target} INTERFACE IMPORTED)
  list(TRANSFORM ARGN PREPEND "${P}/lib/")
  foreach(archive IN LISTS ARGN)
    if(NOT EXISTS "${archive}")
      message(FATAL_ERROR "${archive} is missing: run scripts/build-web-deps")
    endif()
  endforeach()
  target_link_libraries(${target} INTERFACE ${ARGN})
  target_include_directories(${target} SYSTEM INTERFACE "${P}/include" "${P}/include/SDL2")
endfunction()

snake_web_library(PkgConfig::SDL2 libSDL2_ttf.a libSDL2_image.a libSDL2_mixer.a libSDL2.a
  libfreetype.a libpng16.a libvorbisfile.a libvorbis.a libogg.a libz.a)
snake_web_library(PkgConfig::AV libavformat.a libavcodec.a libswscale.a libavutil.a)
snake_web_library(PkgConfig::SQLITE3 libsqlite3.a)

# nlohmann-json is headers only: the system's copy, alone in a folder of the build, as
# /usr/include itself holds glibc's headers that must not reach a wasm compile.
file(COPY /usr/include/nlohmann DESTINATION "${CMAKE_BINARY_DIR}/web-include")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${CMAKE_BINARY_DIR}/web-include")

# The parts of C++20 that emscripten 3.1.6's libc++ (13) lacks and the game uses; its
# coroutines are the experimental ones, which clang 14 says it will drop (clang 15 does, with
# a libc++ that has <coroutine>).
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/cmake/web/include")
add_compile_options(-Wno-deprecated-experimental-coroutine)
# The game's errors are exceptions it catches: emscripten leaves catching off unless asked.
# wasm's own exceptions (Chromium, Firefox, Safari 15.2+, node 17+): with -fexceptions every
# call that may throw goes out to JS and back through an invoke_ trampoline.
# -sUSE_SDL=0: no include path of emscripten's own (SDL 1) headers.
add_compile_options(-fwasm-exceptions -sUSE_SDL=0)
add_link_options(-fwasm-exceptions)
add_library(Threads::Threads INTERFACE IMPORTED)  # the page runs no threads

# The links of the game for the browser (snake-climb) and for node (snake-climb-node).
function(snake_web_links)
  set(common -sALLOW_MEMORY_GROWTH=1 -sUSE_SDL=0)
  # The browser page: SDL's renderer draws with GLES 2 on WebGL; the assets and the font
  # are preloaded into a .data file beside the .wasm and mounted where the game looks.
  target_link_options(snake-climb PRIVATE ${common} -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2
    -sENVIRONMENT=web -sEXIT_RUNTIME=0
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
  set_target_properties(snake-climb PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${SNAKE_WEB_OUTPUT}")
  # A changed asset makes the .data file again.
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
  set_property(TARGET snake-climb APPEND PROPERTY LINK_DEPENDS ${asset_files})
  # The page: web/page.cmake's (the page's files and the link options it needs), or a plain
  # one until that exists.
  if(EXISTS "${CMAKE_SOURCE_DIR}/web/page.cmake")
    include("${CMAKE_SOURCE_DIR}/web/page.cmake")
    snake_web_page(snake-climb)
  else()
    add_custom_command(TARGET snake-climb POST_BUILD COMMAND ${CMAKE_COMMAND} -E copy_if_different
      "${CMAKE_SOURCE_DIR}/cmake/web/index.html" "${SNAKE_WEB_OUTPUT}/index.html")
  endif()

  # Node, for comparing runs with the desktop build: one .js with the wasm inside, and the
  # machine's own files (NODERAWFS), so --prefs, --leaderboard and the assets are real paths.
  add_executable(snake-climb-node app/main.cpp)
  target_link_libraries(snake-climb-node PRIVATE game-record game platform-backend desktop-services)
  target_link_options(snake-climb-node PRIVATE ${common} -sENVIRONMENT=node -sSINGLE_FILE=1 -sNODERAWFS=1
    -sEXIT_RUNTIME=1)
  set_target_properties(snake-climb-node PROPERTIES OUTPUT_NAME snake-climb
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_SOURCE_DIR}/build/web-node")
endfunction()
