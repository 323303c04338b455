# Shared build rules: one static library per source folder, one test program per test folder.

set(FULGARA_SRC_ROOT ${PROJECT_SOURCE_DIR}/src)

# Instrumented builds. Each lives in a build folder of its own (scripts/build.sh picks it),
# so the objects of the plain build are never mixed with instrumented ones.
#   FULGARA_SANITIZE: e.g. "address;undefined". Every report ends the process with an error,
#   so a test that trips one fails instead of printing and passing.
#   FULGARA_FUZZ: clang only; instruments everything for libFuzzer and adds the fuzz programs.
set(FULGARA_SANITIZE "" CACHE STRING "Sanitizers to build with (address;undefined)")
option(FULGARA_FUZZ "Build the libFuzzer programs (clang)" OFF)

if(FULGARA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "FULGARA_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(FULGARA_SANITIZE)
  set(_fulgara_sanitize_list ${FULGARA_SANITIZE})
  # gcc's "undefined" leaves out a floating value converted to an integer it does not fit
  # (clang's takes it in): a number read from a file reaches the drawing that way.
  if("undefined" IN_LIST _fulgara_sanitize_list)
    list(APPEND _fulgara_sanitize_list float-cast-overflow)
  endif()
  list(JOIN _fulgara_sanitize_list "," _fulgara_sanitizers)
  add_compile_options(-fsanitize=${_fulgara_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_fulgara_sanitizers})
endif()
if(FULGARA_FUZZ OR FULGARA_SANITIZE)
  # Line tables are enough for readable reports (scripts/build.sh keeps ccache from hashing
  # the build folder for them, so clones still share objects).
  add_compile_options(-g1)
endif()

# A linker that is several times faster than the default one on the many test programs.
find_program(FULGARA_MOLD NAMES ld.mold mold)
if(FULGARA_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

function(fulgara_warnings target)
  # clang has no "=local" form; its nearest is the shadowing of locals by locals. The gcc
  # flags keep their order: it is part of every cached object's key.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A unity batch includes its sources like headers, and to gcc a fixture in an anonymous
    # namespace that a test's class derives from then looks like a header's fault.
    set(shadow -Wshadow=local -Wno-subobject-linkage)
  else()
    set(shadow -Wshadow-uncaptured-local)
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra ${shadow} -Wno-unused-parameter)
  if(FULGARA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Headers most sources need; compiled once per target instead of once per source.
set(FULGARA_PCH_CORE <QString> <QStringList> <QList> <QHash> <QVariant> <QDateTime> <memory> <vector>)

# With gcc every library shares one precompiled header and every test program another: a
# copy per target costs a compile and some 120 MB of disk. gcc accepts a shared header as
# long as the flags that shape it (optimisation, position-independent code) and the macros
# it was made with match; the holders define nothing beyond Qt Core's own, and the tests'
# holder is built at -O0 like them. clang refuses a header made under other
# macro definitions (each Qt module adds one), so its builds keep a header per target.
function(fulgara_precompiled_headers target kind)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    if(kind STREQUAL "test")
      target_precompile_headers(${target} PRIVATE ${FULGARA_PCH_CORE} <gtest/gtest.h>)
    else()
      target_precompile_headers(${target} PRIVATE ${FULGARA_PCH_CORE})
    endif()
    return()
  endif()
  set(holder fulgara_pch_${kind})
  if(NOT TARGET ${holder})
    add_library(${holder} STATIC ${PROJECT_SOURCE_DIR}/cmake/PrecompiledHeaderHolder.cpp)
    if(kind STREQUAL "test")
      target_link_libraries(${holder} PRIVATE Qt6::Core GTest::gtest)
      target_precompile_headers(${holder} PRIVATE ${FULGARA_PCH_CORE} <gtest/gtest.h>)
      target_compile_options(${holder} PRIVATE -O0)
    else()
      target_link_libraries(${holder} PRIVATE Qt6::Core)
      target_precompile_headers(${holder} PRIVATE ${FULGARA_PCH_CORE})
    endif()
    set_target_properties(${holder} PROPERTIES AUTOMOC OFF)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

# fulgara_library(<name> SOURCES ... [DEPS ...])
# Every library sees the tree from src/, so includes read "prefs/Preferences.h".
function(fulgara_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${FULGARA_SRC_ROOT})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  fulgara_precompiled_headers(${name} library)
  fulgara_warnings(${name})
endfunction()

# fulgara_test(<name> SOURCES ... [DEPS ...] [GUI] [SHARDS <count>])
# GUI tests get a QApplication (offscreen), the others a QCoreApplication. SHARDS registers
# the program as that many tests, each running its share of the cases (GoogleTest's
# sharding), so that ctest -j runs the shares of a long program side by side.
function(fulgara_test name)
  cmake_parse_arguments(A "GUI" "SHARDS" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_GUI)
    set(main fulgara_test_main_gui)
  else()
    set(main fulgara_test_main_core)
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS} fulgara_test_support ${main} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # The code under test is built with the libraries' own flags; the tests' own code runs
  # little and compiles about twice as fast unoptimised (the flag comes after the build
  # type's, so it wins, and the precompiled header gets it too).
  target_compile_options(${name} PRIVATE -O0)
  fulgara_precompiled_headers(${name} test)
  fulgara_warnings(${name})
  # One process per test program, not per case: starting a process (Qt, and under the
  # sanitizers their runtime too) cost more than most cases themselves, about a second each
  # in the sanitizer build. A failing case is still named in the program's output.
  if(A_SHARDS)
    math(EXPR last "${A_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}_shard${shard} COMMAND ${name})
      set_tests_properties(${name}_shard${shard} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${shard}"
        TIMEOUT 1800)
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 1800)
  endif()
endfunction()

# fulgara_bench(<name> SOURCES ... [DEPS ...] [QT_MAIN])
# QT_MAIN: the shared main() with Qt's core application, for programs without one of their own.
function(fulgara_bench name)
  cmake_parse_arguments(A "QT_MAIN" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  if(A_QT_MAIN)
    target_link_libraries(${name} PRIVATE fulgara_bench_qt_main)
  endif()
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

# Turns AUTOMOC off for every target below `dir` whose sources declare no meta-object
# (Q_OBJECT, Q_GADGET, Q_NAMESPACE): such a target would still get a moc pass and an empty
# generated source compiled on its own, a few seconds each on a cold build. Like AUTOMOC
# itself, this looks at the listed sources and the headers named as them.
function(fulgara_trim_automoc dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(type ${target} TYPE)
    if(NOT automoc OR type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(needs_moc FALSE)
    foreach(source ${sources})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
      cmake_path(REPLACE_EXTENSION path LAST_ONLY .h OUTPUT_VARIABLE header)
      foreach(file ${path} ${header})
        if(EXISTS ${file})
          file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
          if(hits)
            set(needs_moc TRUE)
            break()
          endif()
        endif()
      endforeach()
      if(needs_moc)
        break()
      endif()
    endforeach()
    if(NOT needs_moc)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    fulgara_trim_automoc(${subdir})
  endforeach()
endfunction()
