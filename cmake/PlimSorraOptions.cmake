# AddressSanitizer and UndefinedBehaviorSanitizer (scripts/test --sanitize builds with it on). Set
# for the whole tree rather than on plimsorra_options: every object, the precompiled header and
# the shared library must be built and linked alike, or a sanitized object calls into an
# unsanitized one that does not keep ASan's shadow memory. Undefined behaviour stops the process
# at its first report, so a finding fails its test rather than scrolling past in the log.
option(PLIMSORRA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(PLIMSORRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # What the test processes run with (ctest sets it on every test). A report ends the process
  # with a failure; a stack frame read after its function returned is caught as well, which is
  # how a reference handed to a coroutine that outlives its caller shows.
  #
  # LeakSanitizer is off. At exit it reports every coroutine still suspended, with the timers
  # and connections it waits on: a case that gives up on a task that never ends, a task that
  # runs past its time limit (withTimeLimit lets it run on), a request still on its way when its
  # case ends. Nothing ever frees such a frame. Those reports name no case and bury a real leak,
  # which is looked for on one executable by hand:
  #   ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 build-sanitize/tests/<area>_tests ...
  # (the slow unwinder walks through Qt's frames to the line of ours that allocated).
  set(PLIMSORRA_SANITIZER_ENVIRONMENT
      "ASAN_OPTIONS=halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:detect_leaks=0"
      "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
  # Sanitized code runs several times slower, and more so on a loaded machine: the tests' waits
  # for the app and ctest's limits on each test allow this many times as long. They only guard
  # against a step that never ends; the cases that bound time itself skip that bound.
  set(PLIMSORRA_TEST_TIME_SCALE 5)
else()
  set(PLIMSORRA_TEST_TIME_SCALE 1)
endif()

# Compile options every target of ours links.
add_library(plimsorra_options INTERFACE)
target_compile_options(plimsorra_options INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
  $<$<BOOL:$ENV{CI}>:-Werror>)
# In a unity batch every source is an included file, so g++ takes a file's anonymous-namespace
# types for a header's and warns about each coroutine frame that holds one.
if(PLIMSORRA_UNITY_BUILD)
  target_compile_options(plimsorra_options INTERFACE -Wno-subobject-linkage)
endif()
# lld links the test executables, which take every object of the core library, several times
# faster than the default linker.
find_program(PLIMSORRA_LLD ld.lld)
if(PLIMSORRA_LLD)
  target_link_options(plimsorra_options INTERFACE -fuse-ld=lld)
endif()
target_compile_definitions(plimsorra_options INTERFACE
  QT_NO_FOREACH
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)

# Collects the sources of a folder tree; CONFIGURE_DEPENDS re-runs the glob on every build, so a
# new file is picked up without touching the CMake lists.
function(plimsorra_glob_sources out_var)
  set(files)
  foreach(dir IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
               OUTPUT_VARIABLE base)
    string(REGEX REPLACE "/$" "" base "${base}")
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${base}/*.cpp ${base}/*.h)
    list(APPEND files ${found})
  endforeach()
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# The Qt headers almost every translation unit includes; precompiling them keeps rebuilds short.
set(PLIMSORRA_PCH_CORE
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash>
  <QtCore/QDateTime> <QtCore/QTimeZone> <QtCore/QByteArray> <QtCore/QVariant>
  <QtCore/QPointer> <QtCore/QLoggingCategory> <optional> <memory> <vector> <functional>
  "${CMAKE_SOURCE_DIR}/platform/json/json.h")
