
# One test executable per area, sharing one main that creates the QApplication.
#   plimsorra_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [WIDGETS] [GUI] [BACKEND]
#                      [CASE_COST <n>])
# WIDGETS links the app's shared library, which holds the screens; GUI (implied by WIDGETS)
# starts a widget application where the others start a core one; BACKEND links the local backend and its test fixture. CASE_COST is the
# typical cost of one of its cases on the scale of the batches' COST (a widget case is 8, about
# a fifth of a second), for executables whose cases cost more than their kind's.
function(plimsorra_add_test)
  cmake_parse_arguments(T "WIDGETS;GUI;BACKEND" "NAME;CASE_COST" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD_BATCH_SIZE ${PLIMSORRA_UNITY_TEST_BATCH_SIZE})
  target_link_libraries(${T_NAME} PRIVATE plimsorra_test_support ${T_LIBS} GTest::gtest
                                          GTest::gmock)
  if(T_WIDGETS)
    target_link_libraries(${T_NAME} PRIVATE plimsorra_app)
  endif()
  if(T_WIDGETS OR T_GUI)
    target_link_libraries(${T_NAME} PRIVATE plimsorra_test_main_widgets)
  else()
    target_link_libraries(${T_NAME} PRIVATE plimsorra_test_main_core)
  endif()
  if(T_BACKEND AND TARGET plimsorra_backend_fixture)
    target_link_libraries(${T_NAME} PRIVATE plimsorra_backend_fixture)
  endif()
  target_precompile_headers(${T_NAME} REUSE_FROM plimsorra_test_support)
  # A case's typical cost by kind, about 40 a second of one core: widget cases drive screens
  # against a local backend; the others mostly run logic in a process without a GUI.
  if(T_WIDGETS)
    set(case_cost 8)
  elseif(T_GUI)
    set(case_cost 4)
  else()
    set(case_cost 3)
  endif()
  if(T_CASE_COST)
    set(case_cost ${T_CASE_COST})
  endif()
  plimsorra_add_test_batches(${T_NAME} ${case_cost})
endfunction()

# Registers the executable's cases with ctest in batches of whole suites (see
# PlimSorraTestBatches.cmake for why), listed when ctest runs, after the executable was built.
# PLIMSORRA_SERIAL_TEST_CASES names the cases that keep a test of their own, run alone;
# PLIMSORRA_LONG_TEST_CASES the cases of seconds that keep a test of their own, started first;
# PLIMSORRA_TEST_SUITE_FIXTURES ("Suite=fixture") the suites whose cases need a ctest fixture;
# PLIMSORRA_TEST_SUITE_CASE_COSTS ("Suite=cost") the suites whose cases cost well above their kind's.
# The environment of every test process: widgets offscreen and, in a sanitized build, the
# sanitizers' options (PLIMSORRA_SANITIZER_ENVIRONMENT, which the benchmarks take as well).
set(PLIMSORRA_TEST_ENVIRONMENT QT_QPA_PLATFORM=offscreen ${PLIMSORRA_SANITIZER_ENVIRONMENT})
set(PLIMSORRA_TEST_BATCHES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/PlimSorraTestBatches.cmake)
# Each batch holds up to PLIMSORRA_TEST_BATCH_COST of cases, a few seconds of one core.
set(PLIMSORRA_TEST_BATCH_COST 160)
# LABEL (the executable's name unless given) names the batches and their label, FILTER (a
# --gtest_filter pattern) keeps only the cases it matches, EXTRA_ENVIRONMENT adds to every batch's
# environment: so one executable's cases may be registered once more, run another way.
function(plimsorra_add_test_batches target case_cost)
  cmake_parse_arguments(A "" "LABEL;FILTER" "EXTRA_ENVIRONMENT" ${ARGN})
  set(label ${target})
  if(A_LABEL)
    set(label ${A_LABEL})
  endif()
  set(filter "*")
  if(A_FILTER)
    set(filter "${A_FILTER}")
  endif()
  set(environment_list ${PLIMSORRA_TEST_ENVIRONMENT} ${A_EXTRA_ENVIRONMENT})
  list(JOIN environment_list "]==] [==[" environment)
  math(EXPR timeout "300 * ${PLIMSORRA_TEST_TIME_SCALE}")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${label}_batches.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${label}_batches_include.cmake")
  string(CONCAT content
    "if(EXISTS [==[$<TARGET_FILE:${target}>]==])\n"
    "  if(NOT EXISTS [==[${list_file}]==] OR\n"
    "     NOT [==[${list_file}]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR\n"
    "     NOT [==[${list_file}]==] IS_NEWER_THAN [==[${PLIMSORRA_TEST_BATCHES_SCRIPT}]==] OR\n"
    "     NOT [==[${list_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include([==[${PLIMSORRA_TEST_BATCHES_SCRIPT}]==])\n"
    "    plimsorra_write_test_batches(\n"
    "      EXECUTABLE [==[$<TARGET_FILE:${target}>]==]\n"
    "      OUTPUT [==[${list_file}]==]\n"
    "      LABEL [==[${label}]==]\n"
    "      FILTER [==[${filter}]==]\n"
    "      BATCH_COST ${PLIMSORRA_TEST_BATCH_COST}\n"
    "      CASE_COST ${case_cost}\n"
    "      TIMEOUT ${timeout}\n"
    "      ENVIRONMENT [==[${environment}]==]\n"
    "      SERIAL_CASES [==[${PLIMSORRA_SERIAL_TEST_CASES}]==]\n"
    "      LONG_CASES [==[${PLIMSORRA_LONG_TEST_CASES}]==]\n"
    "      SUITE_FIXTURES [==[${PLIMSORRA_TEST_SUITE_FIXTURES}]==]\n"
    "      SUITE_CASE_COSTS [==[${PLIMSORRA_TEST_SUITE_CASE_COSTS}]==])\n"
    "  endif()\n"
    "  include([==[${list_file}]==])\n"
    "else()\n"
    "  add_test([==[${label}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  file(GENERATE OUTPUT "${include_file}" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# Adds one test executable for a folder of tests/, taking every .cpp file in it.
function(plimsorra_add_test_folder name folder)
  cmake_parse_arguments(T "WIDGETS;GUI;BACKEND" "CASE_COST" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
                                              ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  if(NOT sources)
    return()
  endif()
  set(flags)
  if(T_WIDGETS)
    list(APPEND flags WIDGETS)
  endif()
  if(T_GUI)
    list(APPEND flags GUI)
  endif()
  if(T_BACKEND)
    list(APPEND flags BACKEND)
  endif()
  if(T_CASE_COST)
    list(APPEND flags CASE_COST ${T_CASE_COST})
  endif()
  plimsorra_add_test(NAME ${name} SOURCES ${sources} LIBS ${T_LIBS} ${flags})
endfunction()
