# Shared build rules: one static library per source folder, one test program per test folder.

set(FULGARA_SRC_ROOT ${PROJECT_SOURCE_DIR}/src)

function(fulgara_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow=local -Wno-unused-parameter)
  if(FULGARA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Headers most sources need; compiled once per target instead of once per source.
set(FULGARA_PCH_CORE <QString> <QStringList> <QList> <QHash> <QVariant> <QDateTime> <memory> <vector>)

# fulgara_library(<name> SOURCES ... [DEPS ...])
# Every library sees the tree from src/, so includes read "prefs/Preferences.h".
function(fulgara_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${FULGARA_SRC_ROOT})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  target_precompile_headers(${name} PRIVATE ${FULGARA_PCH_CORE})
  fulgara_warnings(${name})
endfunction()

# fulgara_test(<name> SOURCES ... [DEPS ...] [GUI])
# GUI tests get a QApplication (offscreen), the others a QCoreApplication.
function(fulgara_test name)
  cmake_parse_arguments(A "GUI" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_GUI)
    set(main fulgara_test_main_gui)
  else()
    set(main fulgara_test_main_core)
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS} fulgara_test_support ${main} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_precompile_headers(${name} PRIVATE ${FULGARA_PCH_CORE} <gtest/gtest.h>)
  fulgara_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()

# fulgara_bench(<name> SOURCES ... [DEPS ...])
function(fulgara_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests)
  fulgara_warnings(${name})
endfunction()

# Adds every listed sub-folder that already has a CMakeLists.txt.
macro(fulgara_subdirs)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endmacro()
