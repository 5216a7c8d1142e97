# Helpers that keep the subsystem folders' CMakeLists.txt short and alike.

# Adds every listed sub-folder that has a CMakeLists.txt, so that a subsystem can
# be added by creating its folder alone.
function(telvarin_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# telvarin_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [QT | QTGUI]
#                   [PROPERTIES prop value ...])
# One GoogleTest executable; each TEST becomes a CTest test, discovered when ctest
# runs (so that discovery sees the same display as the tests). QT marks a test
# that needs widgets: its main() creates one QApplication, on the offscreen
# platform unless QT_QPA_PLATFORM is set (tests/support/qt_test_main.cpp).
# QTGUI marks a test of logic that needs Qt but no widgets: one QGuiApplication,
# and no widget library linked (tests/support/qt_gui_test_main.cpp).
# PROPERTIES are further CTest properties of every test of the executable.
function(telvarin_add_test)
  cmake_parse_arguments(T "QT;QTGUI" "NAME" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_QTGUI)
    target_sources(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/qt_gui_test_main.cpp)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Gui Qt6::Test GTest::gtest GTest::gmock)
  elseif(T_QT)
    target_sources(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  # tests/support: what the test suites share (the Qt mains, the secret scan)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(${T_NAME} PRIVATE
    TELVARIN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    TELVARIN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_NAME}" ${T_PROPERTIES})
endfunction()

# telvarin_add_fuzzer(NAME name SOURCE file.cpp LIBS lib ...)
# The source defines LLVMFuzzerTestOneInput. With TELVARIN_FUZZ it becomes a
# libFuzzer executable; in every build it is also linked with a small driver that
# replays the saved inputs of fuzz/corpus/<name>/ as an ordinary test.
function(telvarin_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;SOURCE" "LIBS" ${ARGN})
  if(TELVARIN_FUZZ)
    add_executable(${F_NAME} ${F_SOURCE})
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  endif()
  if(TELVARIN_BUILD_TESTS)
    add_executable(${F_NAME}_replay ${F_SOURCE} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(${F_NAME}_replay PRIVATE ${F_LIBS})
    set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${F_NAME})
    add_test(NAME fuzz_replay.${F_NAME} COMMAND ${F_NAME}_replay ${corpus})
  endif()
endfunction()

# telvarin_add_bench(NAME name SOURCES a.cpp ... LIBS lib ...)
function(telvarin_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
  # bench/support: what the benchmarks share (running their anchor programs)
  target_include_directories(${B_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
endfunction()
