# The page around the browser build (web/): our own page files beside the build's output,
# the data file's manifest (size and digest, which the page checks), and the link options
# the page relies on. Called for the game's target in the browser build.
function(snake_web_page target)
  target_link_options(${target} PRIVATE
    -lidbfs.js  # the kept folder in IndexedDB
    "SHELL:-s EXPORTED_FUNCTIONS=_main,_sc_web_back_key"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency"
    "SHELL:-s FORCE_FILESYSTEM=1"
    # What SDL's browser audio calls in emscripten's library without asking for it: it
    # resumes the sound at the first tap.
    "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json")
  set(page ${CMAKE_SOURCE_DIR}/web)
  # The page's files are copied at every build (a change to them links nothing); the
  # manifest follows each link, which writes the data file.
  add_custom_target(${target}-page ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page}/index.html ${page}/page.js ${page}/page.css
            $<TARGET_FILE_DIR:${target}>
    VERBATIM)
  add_dependencies(${target}-page ${target})  # into the folder the link makes
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DDATA=$<TARGET_FILE_DIR:${target}>/${target}.data -P ${page}/data-manifest.cmake
    VERBATIM)
endfunction()
