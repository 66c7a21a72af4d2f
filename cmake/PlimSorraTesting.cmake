include(GoogleTest)

# One test executable per area, sharing one main that creates the QApplication.
#   plimsorra_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [WIDGETS] [GUI] [BACKEND])
# WIDGETS links the UI library; GUI (implied by WIDGETS) starts a widget application where the
# others start a core one; BACKEND links the local backend and its test fixture.
function(plimsorra_add_test)
  cmake_parse_arguments(T "WIDGETS;GUI;BACKEND" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD_BATCH_SIZE ${PLIMSORRA_UNITY_TEST_BATCH_SIZE})
  target_link_libraries(${T_NAME} PRIVATE plimsorra_test_support ${T_LIBS} GTest::gtest
                                          GTest::gmock)
  if(T_WIDGETS)
    target_link_libraries(${T_NAME} PRIVATE plimsorra_ui)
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
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()

# Adds one test executable for a folder of tests/, taking every .cpp file in it.
function(plimsorra_add_test_folder name folder)
  cmake_parse_arguments(T "WIDGETS;GUI;BACKEND" "" "LIBS" ${ARGN})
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
  plimsorra_add_test(NAME ${name} SOURCES ${sources} LIBS ${T_LIBS} ${flags})
endfunction()
