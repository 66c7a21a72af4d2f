# Runs in script mode when ctest reads the test list: asks a GoogleTest executable for its cases
# and writes one ctest test for each batch of them: whole suites, in the listing's order, up to
# BATCH_SIZE cases (a larger suite is split over batches of its own).
#
# Why batches and not a process per case: on the machines this project builds on, starting a
# process that loads Qt costs more CPU than most of our cases take to run (the loader's
# relocations of the Qt libraries fault in pages one by one, and those faults do not scale across
# cores). A batch of cases in one process pays that once. Every case still runs and
# reports on its own in the batch's output, and the shared main resets the clock, zone and
# platform services before each case, as it does for a lone one.
#
# A batch's COST (its cases times WEIGHT, the executable's typical cost of a case) lets ctest
# start the long batches first, so that none of them is left running alone at the end.
#
# SUITE_FIXTURES entries "Suite=fixture" make every test holding a case of that suite require the
# ctest fixture (a step that writes the files its cases read).
#
# Cases named in SERIAL_CASES keep a test of their own, named after the case and run with nothing
# beside it: they bound real elapsed time, which a machine loaded by other tests would stretch.

cmake_policy(VERSION 3.25)

function(plimsorra_write_test_batches)
  cmake_parse_arguments(B "" "EXECUTABLE;OUTPUT;BATCH_SIZE;WEIGHT;TIMEOUT;ENVIRONMENT;LABEL"
                        "SERIAL_CASES;SUITE_FIXTURES" ${ARGN})
  execute_process(COMMAND "${B_EXECUTABLE}" --gtest_list_tests
                  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE result
                  TIMEOUT 120)
  if(NOT result EQUAL 0)
    # A test that always fails tells the developer, where a missing list would pass silently.
    file(WRITE "${B_OUTPUT}"
         "add_test([==[${B_LABEL}_LIST_FAILED]==] [==[${B_EXECUTABLE}]==] --gtest_list_tests)\n")
    message(WARNING "${B_EXECUTABLE} --gtest_list_tests failed (${result}): ${listing_errors}")
    return()
  endif()

  # Semicolons (in a parameter's printed value) would split the lines of the CMake list.
  string(REPLACE ";" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites)
  set(suite "")
  foreach(line IN LISTS lines)
    # The listing's comments (a parameter's value, a type) are not part of any name.
    string(REGEX REPLACE "[ ]+#.*$" "" line "${line}")
    if(line MATCHES "^[^ ]")
      string(REGEX REPLACE "\\.$" "" suite "${line}")
      string(MAKE_C_IDENTIFIER "${suite}" key)
      list(APPEND suites "${suite}")
      set(cases_${key})
    elseif(line MATCHES "^  ([^ ]+)" AND NOT suite STREQUAL "")
      list(APPEND cases_${key} "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  string(CONCAT properties "ENVIRONMENT [==[${B_ENVIRONMENT}]==] TIMEOUT ${B_TIMEOUT} "
                "LABELS [==[${B_LABEL}]==]")
  set(content "")
  set(batch)
  set(batch_suites)
  set(batch_fixtures)
  # One ctest test: its name, the cases it runs, and the properties beyond the common ones.
  macro(plimsorra_append_test name filter fixture_list extra)
    set(fixture_property "")
    if(NOT "${fixture_list}" STREQUAL "")
      set(fixture_names ${fixture_list})
      list(REMOVE_DUPLICATES fixture_names)
      list(JOIN fixture_names "\\;" fixture_names)
      set(fixture_property " FIXTURES_REQUIRED [==[${fixture_names}]==]")
    endif()
    string(APPEND content
           "add_test([==[${name}]==] [==[${B_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
           "set_tests_properties([==[${name}]==] PROPERTIES ${properties} "
           "${extra}${fixture_property})\n")
  endmacro()
  # Whole suites fill a batch up to its size; a larger suite is split over several.
  macro(plimsorra_flush_batch)
    if(batch)
      list(JOIN batch ":" filter)
      list(JOIN batch_suites ", " name)
      list(LENGTH batch filled)
      math(EXPR cost "${filled} * ${B_WEIGHT}")
      plimsorra_append_test("${B_LABEL}: ${name}" "${filter}" "${batch_fixtures}" "COST ${cost}")
    endif()
    set(batch)
    set(batch_suites)
    set(batch_fixtures)
  endmacro()
  foreach(suite IN LISTS suites)
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(suite_fixtures)
    foreach(entry IN LISTS B_SUITE_FIXTURES)
      if(entry MATCHES "^([^=]+)=(.+)$" AND CMAKE_MATCH_1 STREQUAL suite)
        list(APPEND suite_fixtures "${CMAKE_MATCH_2}")
      endif()
    endforeach()
    set(wanted)
    foreach(case IN LISTS cases_${key})
      if("${suite}.${case}" IN_LIST B_SERIAL_CASES)
        plimsorra_append_test("${suite}.${case}" "${suite}.${case}" "${suite_fixtures}"
                              "RUN_SERIAL TRUE")
      else()
        list(APPEND wanted "${suite}.${case}")
      endif()
    endforeach()
    list(LENGTH wanted count)
    list(LENGTH batch filled)
    math(EXPR total "${count} + ${filled}")
    if(total GREATER B_BATCH_SIZE)
      plimsorra_flush_batch()
    endif()
    set(part 0)
    foreach(case IN LISTS wanted)
      list(APPEND batch "${case}")
      list(APPEND batch_fixtures ${suite_fixtures})
      list(LENGTH batch filled)
      if(count GREATER B_BATCH_SIZE)
        if(filled EQUAL 1)
          math(EXPR part "${part} + 1")
          list(APPEND batch_suites "${suite} (${part})")
        endif()
        if(filled EQUAL B_BATCH_SIZE)
          plimsorra_flush_batch()
        endif()
      endif()
    endforeach()
    if(count GREATER 0 AND NOT count GREATER B_BATCH_SIZE)
      list(APPEND batch_suites "${suite}")
    endif()
  endforeach()
  plimsorra_flush_batch()
  file(WRITE "${B_OUTPUT}" "${content}")
endfunction()
