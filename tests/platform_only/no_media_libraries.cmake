# Fails when PROGRAM loads SDL, FFmpeg or SQLite, directly or through another library.
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${PROGRAM}" RESOLVED_DEPENDENCIES_VAR found
  UNRESOLVED_DEPENDENCIES_VAR missing
  PRE_EXCLUDE_REGEXES "^ld-linux" POST_EXCLUDE_REGEXES "^/lib(64)?/ld-linux")
set(bad "")
foreach(library IN LISTS found missing)
  get_filename_component(name "${library}" NAME)
  if(name MATCHES "^lib(SDL2|av(format|codec|util)|swscale|swresample|sqlite3)")
    list(APPEND bad "${name}")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "${PROGRAM} loads ${bad}: the engine must need none of them")
endif()
list(LENGTH found count)
message(STATUS "${PROGRAM}: ${count} libraries, none of SDL, FFmpeg or SQLite")
