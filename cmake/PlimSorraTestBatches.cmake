# Runs in script mode when ctest reads the test list: asks a GoogleTest executable for its cases
# and writes one ctest test for each batch of them: whole suites, in the listing's order, up to
# BATCH_COST (a costlier suite is split over batches of its own).
#
# Why batches and not a process per case: on the machines this project builds on, starting a
# process that loads Qt, and its first case (fonts, styles, the local backend's schema), costs
# more CPU than most of our cases take to run. A batch of cases in one process pays that once.
# Every case still runs and reports on its own in the batch's output, and the shared main resets
# the clock, zone and platform services before each case, as it does for a lone one.
#
# A case costs CASE_COST, the executable's typical case, unless its suite is named in
# SUITE_CASE_COSTS ("Suite=cost", for the few suites whose cases cost several times their
# executable's): on one scale for all executables, about 40 a second of one core. A batch's COST
# (the sum of its cases') lets ctest start the long batches first, so that none of them is left
# running alone at the end, and a batch's budget keeps each to a few seconds.
#
# FILTER (a --gtest_filter pattern, every case when none) keeps only the cases it matches.
#
# SUITE_FIXTURES entries "Suite=fixture" make every test holding a case of that suite require the
# ctest fixture (a step that writes the files its cases read).
#
# Cases named in SERIAL_CASES keep a test of their own, named after the case and run with nothing
# beside it: they bound real elapsed time, which a machine loaded by other tests would stretch.
# Cases named in LONG_CASES take seconds on their own: each keeps a test of its own with a cost
# above every batch's, so that ctest starts them first and the others fill the cores beside them
# (started last, one of them would run on alone at the end).

cmake_policy(VERSION 3.25)

function(plimsorra_write_test_batches)
  cmake_parse_arguments(B "" "EXECUTABLE;OUTPUT;BATCH_COST;CASE_COST;TIMEOUT;LABEL;FILTER"
                        "ENVIRONMENT;SERIAL_CASES;LONG_CASES;SUITE_FIXTURES;SUITE_CASE_COSTS"
                        ${ARGN})
  # The listing runs in the cases' environment: a sanitized executable reads its options there.
  # This script runs inside ctest, whose environment every test it starts afterwards inherits, so
  # each variable is put back as it was once the listing is done (else a phone-kind batch listed
  # first made the whole run a phone's).
  set(restored)
  foreach(variable IN LISTS B_ENVIRONMENT)
    if(variable MATCHES "^([^=]+)=(.*)$")
      set(name "${CMAKE_MATCH_1}")
      set(value "${CMAKE_MATCH_2}")
      if(NOT name IN_LIST restored)
        list(APPEND restored "${name}")
        if(DEFINED ENV{${name}})
          set(had_${name} TRUE)
          set(was_${name} "$ENV{${name}}")
        else()
          set(had_${name} FALSE)
        endif()
      endif()
      set(ENV{${name}} "${value}")
    endif()
  endforeach()
  if(NOT B_FILTER)
    set(B_FILTER "*")
  endif()
  execute_process(COMMAND "${B_EXECUTABLE}" --gtest_list_tests "--gtest_filter=${B_FILTER}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE result
                  TIMEOUT 120)
  foreach(name IN LISTS restored)
    if(had_${name})
      set(ENV{${name}} "${was_${name}}")
    else()
      unset(ENV{${name}})
    endif()
  endforeach()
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
  # Whole suites fill a batch up to its budget; a costlier suite is split over several.
  set(batch_cost 0)
  macro(plimsorra_flush_batch)
    if(batch)
      list(JOIN batch ":" filter)
      list(JOIN batch_suites ", " name)
      plimsorra_append_test("${B_LABEL}: ${name}" "${filter}" "${batch_fixtures}"
                            "COST ${batch_cost}")
    endif()
    set(batch)
    set(batch_suites)
    set(batch_fixtures)
    set(batch_cost 0)
  endmacro()
  foreach(suite IN LISTS suites)
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(suite_fixtures)
    foreach(entry IN LISTS B_SUITE_FIXTURES)
      if(entry MATCHES "^([^=]+)=(.+)$" AND CMAKE_MATCH_1 STREQUAL suite)
        list(APPEND suite_fixtures "${CMAKE_MATCH_2}")
      endif()
    endforeach()
    set(case_cost ${B_CASE_COST})
    foreach(entry IN LISTS B_SUITE_CASE_COSTS)
      if(entry MATCHES "^([^=]+)=(.+)$" AND CMAKE_MATCH_1 STREQUAL suite)
        set(case_cost ${CMAKE_MATCH_2})
      endif()
    endforeach()
    set(wanted)
    foreach(case IN LISTS cases_${key})
      if("${suite}.${case}" IN_LIST B_SERIAL_CASES)
        plimsorra_append_test("${suite}.${case}" "${suite}.${case}" "${suite_fixtures}"
                              "RUN_SERIAL TRUE")
      elseif("${suite}.${case}" IN_LIST B_LONG_CASES)
        plimsorra_append_test("${suite}.${case}" "${suite}.${case}" "${suite_fixtures}"
                              "COST 1000")
      else()
        list(APPEND wanted "${suite}.${case}")
      endif()
    endforeach()
    list(LENGTH wanted count)
    math(EXPR suite_cost "${count} * ${case_cost}")
    math(EXPR total "${suite_cost} + ${batch_cost}")
    if(total GREATER B_BATCH_COST)
      plimsorra_flush_batch()
    endif()
    set(split FALSE)
    if(suite_cost GREATER B_BATCH_COST)
      set(split TRUE)
    endif()
    set(part 0)
    foreach(case IN LISTS wanted)
      if(split)
        math(EXPR next "${batch_cost} + ${case_cost}")
        if(batch AND next GREATER B_BATCH_COST)
          plimsorra_flush_batch()
        endif()
        if(NOT batch)
          math(EXPR part "${part} + 1")
          list(APPEND batch_suites "${suite} (${part})")
        endif()
      endif()
      list(APPEND batch "${case}")
      list(APPEND batch_fixtures ${suite_fixtures})
      math(EXPR batch_cost "${batch_cost} + ${case_cost}")
    endforeach()
    if(split)
      # The suite's last part keeps a batch of its own.
      plimsorra_flush_batch()
    elseif(count GREATER 0)
      list(APPEND batch_suites "${suite}")
    endif()
  endforeach()
  plimsorra_flush_batch()
  file(WRITE "${B_OUTPUT}" "${content}")
endfunction()
