# Box2D 2.4.1, compiled here from Debian's source package rather than linked from Debian's
# binary: the desktop game and the web build then run the very same Box2D, built the same way.
# scripts/fetch-sources puts the source in build/sources/ (it runs from `make deps`, and from
# here when a fresh clone is configured without it).
set(BOX2D_SOURCE_DIR "${CMAKE_SOURCE_DIR}/build/sources/box2d-2.4.1")
if(NOT EXISTS "${BOX2D_SOURCE_DIR}/src/dynamics/b2_world.cpp")
  execute_process(COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/fetch-sources" RESULT_VARIABLE fetched)
  if(NOT fetched EQUAL 0 OR NOT EXISTS "${BOX2D_SOURCE_DIR}/src/dynamics/b2_world.cpp")
    message(FATAL_ERROR "Box2D's source is not in ${BOX2D_SOURCE_DIR}: run scripts/fetch-sources")
  endif()
endif()

# Box2D's profiling timers read the clock several times in every step (gettimeofday, which a
# browser has in its own way). Its b2_timer.cpp is left out for ours, which reads no clock:
# the step is timed around b2World::Step by the engine instead, and only while profiling.
file(GLOB_RECURSE BOX2D_SOURCES "${BOX2D_SOURCE_DIR}/src/*.cpp")
list(REMOVE_ITEM BOX2D_SOURCES "${BOX2D_SOURCE_DIR}/src/common/b2_timer.cpp")
set(BOX2D_TIMER_SOURCE "${CMAKE_SOURCE_DIR}/src/platform/physics/clockless_b2_timer.cpp")
add_library(box2d STATIC ${BOX2D_SOURCES} ${BOX2D_TIMER_SOURCE})
add_library(box2d::box2d ALIAS box2d)
# SYSTEM: our warnings do not fire on its headers.
target_include_directories(box2d SYSTEM PUBLIC "${BOX2D_SOURCE_DIR}/include")
target_include_directories(box2d PRIVATE "${BOX2D_SOURCE_DIR}/src")
set_target_properties(box2d PROPERTIES CXX_STANDARD 11 CXX_EXTENSIONS OFF)  # as Box2D builds itself

# The same code in every preset, and these same flags in the web build: replace the project's
# options (warnings, -Werror) and override the build type's. -O2 whatever the build type;
# -ffp-contract=off keeps the float maths bit-identical; -UNDEBUG keeps Box2D's asserts, as
# Debian's own build does (a release build would drop them). The build type's -g, which
# changes no code, is left to follow the preset.
set(BOX2D_COMPILE_OPTIONS -O2 -ffp-contract=off -UNDEBUG)
# Under the asan preset Box2D is instrumented for addresses: out-of-bounds and freed memory in
# the arrays it allocates (its trees, broad-phase buffers, allocator blocks) show up with the
# game's. UBSan stays off: it would stop the test run over code that is not ours to change.
if(SNAKE_SANITIZE)
  list(APPEND BOX2D_COMPILE_OPTIONS -fsanitize=address -fno-omit-frame-pointer)
endif()
set_property(TARGET box2d PROPERTY COMPILE_OPTIONS ${BOX2D_COMPILE_OPTIONS})
# Box2D's own files compile without warnings (not our code); our timer with the project's.
set_property(SOURCE ${BOX2D_SOURCES} APPEND PROPERTY COMPILE_OPTIONS -w)
set_property(SOURCE ${BOX2D_TIMER_SOURCE} APPEND PROPERTY COMPILE_OPTIONS
  -Wall -Wextra -Wpedantic $<$<BOOL:${SNAKE_WERROR}>:-Werror>)
