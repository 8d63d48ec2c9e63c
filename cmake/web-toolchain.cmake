# The web build's toolchain: Debian's emscripten, with the environment every emcc run of it
# needs (scripts/build-web-deps --env): a writable copy of emscripten's library cache and
# Debian's node modules for its JS optimiser. They are set here for configuring and given to
# each compile and link as a launcher, so a plain `cmake --build` or `ninja` works too.
set(EMSCRIPTEN_ROOT_PATH "/usr/share/emscripten" CACHE PATH "Debian's emscripten")
include("${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake")

get_filename_component(_snake_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
execute_process(COMMAND bash "${_snake_source_dir}/scripts/build-web-deps" --env
  OUTPUT_VARIABLE _snake_web_env OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _snake_web_env_result)
if(NOT _snake_web_env_result EQUAL 0)
  message(FATAL_ERROR "scripts/build-web-deps --env failed: is emscripten installed (scripts/install-deps)?")
endif()
string(REPLACE "\n" ";" _snake_web_env "${_snake_web_env}")
foreach(_line IN LISTS _snake_web_env)
  string(REGEX MATCH "^([A-Z_]+)=(.*)$" _ "${_line}")
  set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
endforeach()
set(_snake_launcher "${CMAKE_COMMAND}" -E env ${_snake_web_env})
foreach(_lang C CXX)
  set(CMAKE_${_lang}_COMPILER_LAUNCHER ${_snake_launcher})
  set(CMAKE_${_lang}_LINKER_LAUNCHER ${_snake_launcher})
endforeach()
