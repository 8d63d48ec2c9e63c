# Fails when PROGRAM loads SDL, FFmpeg or SQLite, directly or through another library.
# With ALLOW_SQLITE (the server, which stores in SQLite), SDL and FFmpeg only.
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${PROGRAM}" RESOLVED_DEPENDENCIES_VAR found
  UNRESOLVED_DEPENDENCIES_VAR missing
  PRE_EXCLUDE_REGEXES "^ld-linux" POST_EXCLUDE_REGEXES "^/lib(64)?/ld-linux")
set(bad "")
foreach(library IN LISTS found missing)
  get_filename_component(name "${library}" NAME)
  if(name MATCHES "^lib(SDL2|av(format|codec|util)|swscale|swresample)" OR (name MATCHES "^libsqlite3" AND NOT ALLOW_SQLITE))
    list(APPEND bad "${name}")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "${PROGRAM} loads ${bad}: it must need none of them")
endif()
list(LENGTH found count)
message(STATUS "${PROGRAM}: ${count} libraries, none of the forbidden ones")
