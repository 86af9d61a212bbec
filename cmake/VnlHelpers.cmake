# vnl_test(NAME SOURCES... LIBS ... [SHARDS n] [TIMEOUT s] [LABELS ...]): one
# GoogleTest executable, registered with CTest as n tests (NAME.<i>of<n>, or
# NAME alone for one) that each run every n-th test case in one process.
# Starting a sanitized test program costs more than most test cases do, so
# cases share a process; the shards keep CTest's jobs busy. Run one case with
# GTEST_FILTER=Suite.Case ctest -R NAME, or by starting the program with
# --gtest_filter. Tests that start their own servers (Xvfb, jackd) carry a label.
# PROCESS_PER_CASE gives every test case a process of its own, for tests of a
# library that keeps process-wide state a case cannot reset. COST, about the
# seconds a test takes on two CPUs, marks a long one: CTest starts the tests
# of highest cost first when it runs several at once (until its own timings,
# Testing/Temporary/CTestCostData.txt, exist), so a long test started last
# does not leave the other CPUs idle while it ends.
function(vnl_test name)
  cmake_parse_arguments(T "PROCESS_PER_CASE" "TIMEOUT;SHARDS;COST" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  vnl_use_gtest_pch(${name})
  vnl_build_in_batches(${name} ${T_SOURCES})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  if(NOT T_COST)
    set(T_COST 0)
  endif()
  # An undefined-behaviour report ends the program: with its stack, the log of
  # a run that failed once is enough to find the cause.
  set(environment VNL_SOURCE_DIR=${CMAKE_SOURCE_DIR} VNL_BINARY_DIR=${CMAKE_BINARY_DIR}
      UBSAN_OPTIONS=print_stacktrace=1)
  if(T_PROCESS_PER_CASE)
    # gtest_discover_tests flattens its PROPERTIES into one list, which splits a
    # list value (two environment variables) and drops an empty one (no
    # labels). A script that CTest reads after the discovered cases sets them.
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_cases)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
    file(WRITE ${script}
      "if(DEFINED ${name}_cases)\n"
      "  set_tests_properties(\${${name}_cases} PROPERTIES TIMEOUT ${T_TIMEOUT} COST ${T_COST}\n"
      "    LABELS \"${T_LABELS}\" ENVIRONMENT \"${environment}\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
    return()
  endif()
  math(EXPR last "${T_SHARDS} - 1")
  foreach(index RANGE ${last})
    set(test ${name})
    if(T_SHARDS GREATER 1)
      math(EXPR number "${index} + 1")
      set(test ${name}.${number}of${T_SHARDS})
    endif()
    add_test(NAME ${test} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${test} PROPERTIES TIMEOUT ${T_TIMEOUT} COST ${T_COST} ENVIRONMENT
      "${environment};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}")
    if(T_LABELS)
      set_tests_properties(${test} PROPERTIES LABELS "${T_LABELS}")
    endif()
    vnl_one_compositor_at_a_time(${test} ${T_LABELS})
  endforeach()
endfunction()

# vnl_one_compositor_at_a_time(TEST LABELS...): a test labelled wayland or
# kwin starts a whole desktop compositor with its XWayland; a native window
# of one got no keys while others ran beside it, and every time alone it
# did, so CTest runs one such test at a time, beside any number of others.
function(vnl_one_compositor_at_a_time test)
  if("wayland" IN_LIST ARGN OR "kwin" IN_LIST ARGN)
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK desktop_compositor)
  endif()
endfunction()

# vnl_build_in_batches(TARGET SOURCES... [ALONE SOURCES...]): compiles a
# target's sources in batches of VNL_BATCH_SIZE, each batch one translation
# unit (a CMake unity build), so the standard, project and Qt headers they
# share are parsed and their templates instantiated once a batch instead of
# once a source: that is about half of a source's compile time, in the
# product libraries as in the tests. Most of a batch's time goes into code
# for the templates it instantiates (GoogleTest's and GoogleMock's above
# all), and the batches of one target instantiate the same ones over again:
# batches of 32 instead of 8 take the driver's tests from 126 to 38 CPU
# seconds and a whole dev build by a tenth (on two CPUs about 13 minutes to
# 12). The price is a longer recompile when one source of a large batch
# changes. Sources of one target therefore keep their file-local names
# (anonymous namespaces, static functions, file-scope `using namespace`)
# unique within the target:
# test sources put their helpers in a namespace named after the file; a
# product source whose file-local names another source of its library also
# uses is listed in ALONE and compiles on its own. A same-named constant or
# class fails the batch's compile, but a same-named function with other
# parameters would only overload silently, so a new file-local helper gets a
# name of its own. A source that includes Xlib, directly or through the X
# layers and the test headers that bring it (listed below), compiles alone
# too: Xlib's macros (None, Status, DisplayWidth) would break the sources
# after it.
set(VNL_BATCH_SIZE 32)
function(vnl_build_in_batches target)
  cmake_parse_arguments(B "" "" "ALONE" ${ARGN})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VNL_BATCH_SIZE})
  set(xlib_includes [[#include [<"](X11/|platform/x11/|tests/platform/x11/|tests/fixtures/desktop/TestWindowManager|tests/VNL_MIDI_Drivers/actions/XTestRig)]])
  foreach(source IN LISTS B_UNPARSED_ARGUMENTS)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(STRINGS ${path} xlib REGEX "${xlib_includes}")
    if(xlib)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  foreach(source IN LISTS B_ALONE)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT path IN_LIST B_UNPARSED_ARGUMENTS AND NOT source IN_LIST B_UNPARSED_ARGUMENTS)
      message(FATAL_ERROR "${target}: ${source} is listed ALONE but is not one of its sources")
    endif()
    set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# vnl_use_gtest_pch(TARGET): compiles TARGET against one shared precompiled
# GoogleTest/GoogleMock header instead of parsing both in every test source.
# The header is built once, by a small executable. GCC refuses a precompiled
# header made with other code-generation flags and parses the headers again
# (with a -Winvalid-pch warning): Qt makes the programs that link it compile
# with -fPIC, where an executable without Qt gets -fPIE. So every test program
# compiles with -fPIC, Qt or not, and so does the header.
function(vnl_use_gtest_pch target)
  if(NOT TARGET vnl_gtest_pch)
    set(source ${CMAKE_BINARY_DIR}/vnl_gtest_pch.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "int main() { return 0; }\n")
    endif()
    add_executable(vnl_gtest_pch ${source})
    target_link_libraries(vnl_gtest_pch PRIVATE GTest::gtest GTest::gmock)
    target_compile_options(vnl_gtest_pch PRIVATE -fPIC)
    target_precompile_headers(vnl_gtest_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  target_compile_options(${target} PRIVATE -fPIC)
  target_precompile_headers(${target} REUSE_FROM vnl_gtest_pch)
endfunction()

# vnl_build_as_test_code(SOURCE_DIR): compiles every target defined in SOURCE_DIR
# and its subfolders as test code. Under the sanitizers test code keeps
# AddressSanitizer but drops UndefinedBehaviorSanitizer, and debug builds give
# it line tables only (-g1, enough for sanitizer and gdb backtraces): the
# checks and full debug information stay on the product code the tests link,
# while the tests, half of all sources, compile in about a third less time.
# The fuzz preset keeps its own flags.
function(vnl_build_as_test_code dir)
  if(NOT VNL_SANITIZE OR VNL_FUZZ)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE -fno-sanitize=undefined $<$<CONFIG:Debug>:-g1>)
    endif()
  endforeach()
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    vnl_build_as_test_code(${child})
  endforeach()
endfunction()

# vnl_library(NAME SOURCES... LIBS... [PRIVATE_LIBS ...] [ALONE SOURCES...]): a
# static library whose headers are included from the project root
# ("platform/plist/Value.h"), compiled in batches (see vnl_build_in_batches;
# ALONE lists the sources that compile on their own) and, for product code,
# against a precompiled header (see vnl_use_product_pch).
function(vnl_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS;PRIVATE_LIBS;ALONE" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  vnl_build_in_batches(${name} ${L_SOURCES} ALONE ${L_ALONE})
  if(NOT CMAKE_CURRENT_SOURCE_DIR MATCHES "^${CMAKE_SOURCE_DIR}/(tests|bench)(/|$)")
    set(qt "")
    if("Qt6::Widgets" IN_LIST L_LIBS OR "Qt6::Widgets" IN_LIST L_PRIVATE_LIBS)
      set(qt QT)
    endif()
    vnl_use_product_pch(${name} ${qt})
  endif()
endfunction()

# vnl_use_product_pch(TARGET [QT]): compiles a product library against a
# precompiled header of the standard headers most sources include, and with
# QT of the Qt Widgets headers too: a batch of Qt sources spends a third of
# its compile time parsing Qt's headers. Two headers serve all libraries,
# each built once by a small library of its own, since GCC uses a
# precompiled header only with the code-generation flags it was made with:
# the product libraries share theirs (-fPIC, the sanitizers and full debug
# information under dev), the Qt libraries add Qt's. Test code has other
# flags and does without. GCC only: clang refuses, rather than ignores, a
# header whose macros differ from its user's.
function(vnl_use_product_pch target)
  cmake_parse_arguments(P "QT" "" "" ${ARGN})
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(std_headers <algorithm> <array> <chrono> <cstddef> <cstdint> <functional> <map>
      <memory> <mutex> <optional> <span> <string> <string_view> <utility> <vector>)
  set(pch vnl_product_pch)
  set(libs "")
  set(headers ${std_headers})
  if(P_QT)
    set(pch vnl_product_qt_pch)
    set(libs Qt6::Widgets)
    list(APPEND headers <QAbstractButton> <QAction> <QApplication> <QButtonGroup> <QCheckBox>
         <QColor> <QFormLayout> <QGridLayout> <QHBoxLayout> <QImage> <QLabel> <QLineEdit>
         <QMenuBar> <QObject> <QPainter> <QPainterPath> <QPixmap> <QPointer> <QPushButton>
         <QRadioButton> <QString> <QVBoxLayout> <QWidget>)
  endif()
  if(NOT TARGET ${pch})
    set(source ${CMAKE_BINARY_DIR}/${pch}.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "namespace { [[maybe_unused]] int unused; }\n")
    endif()
    add_library(${pch} STATIC ${source})
    target_link_libraries(${pch} PRIVATE ${libs})
    target_precompile_headers(${pch} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
endfunction()

# vnl_tests_from_folder([PREFIX p] LIBS ... [EXCLUDE file.cpp ...] [LABELS ...] [SHARDS n]):
# every .cpp in the calling folder (tests and their helpers alike) goes into one
# test executable, so a folder compiles its test harness and links its
# libraries once, run in shards (see vnl_test). The executable is named <PREFIX>tests, or after the folder
# without a prefix; the name is returned in VNL_FOLDER_TESTS for folders that
# add definitions or dependencies. EXCLUDE leaves out sources that build their
# own executable (a test run inside a wrapper script). SHARDS overrides the
# count for a folder of few but long cases.
function(vnl_tests_from_folder)
  cmake_parse_arguments(F "" "PREFIX;SHARDS" "LIBS;LABELS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded IN LISTS F_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(F_PREFIX)
    set(name ${F_PREFIX}tests)
  else()
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" name "${folder}_tests")
  endif()
  # About one shard for every three source files, at most eight.
  list(LENGTH sources count)
  math(EXPR shards "(${count} + 2) / 3")
  if(shards GREATER 8)
    set(shards 8)
  endif()
  if(F_SHARDS)
    set(shards ${F_SHARDS})
  endif()
  vnl_test(${name} SOURCES ${sources} LIBS ${F_LIBS} LABELS ${F_LABELS} SHARDS ${shards})
  set(VNL_FOLDER_TESTS ${name} PARENT_SCOPE)
endfunction()

# vnl_add_subfolders(): adds every immediate subfolder that has a CMakeLists.txt,
# for collection folders (benchmarks, fixtures, tools) whose members stand alone.
function(vnl_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir IN LISTS children)
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# vnl_fuzz_target(NAME SOURCE file.cpp LIBS ... [DICTIONARY file.dict]): one
# libFuzzer target over one reader of outside input, with its seeds in
# tests/fuzz/seeds/NAME/ (inputs that once found a fault are kept there too).
# Under the fuzz preset it builds fuzz_NAME for scripts/fuzz; under the dev
# preset the same source is linked to a replay driver and CTest runs it over
# every seed.
function(vnl_fuzz_target name)
  cmake_parse_arguments(Z "" "SOURCE;DICTIONARY" "LIBS" ${ARGN})
  set(seeds ${CMAKE_SOURCE_DIR}/tests/fuzz/seeds/${name})
  set(dictionary "")
  if(Z_DICTIONARY)
    set(dictionary ${CMAKE_CURRENT_SOURCE_DIR}/${Z_DICTIONARY})
  endif()
  if(VNL_FUZZ)
    add_executable(fuzz_${name} ${Z_SOURCE})
    target_link_libraries(fuzz_${name} PRIVATE ${Z_LIBS} vnl_log)
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz fuzz_${name})
    # scripts/fuzz reads the targets from this list: name, program, seeds, dictionary.
    file(APPEND ${VNL_FUZZ_TARGETS}
         "${name}\t${CMAKE_CURRENT_BINARY_DIR}/fuzz_${name}\t${seeds}\t${dictionary}\n")
  else()
    add_executable(fuzz_${name}_replay ${Z_SOURCE})
    target_link_libraries(fuzz_${name}_replay PRIVATE ${Z_LIBS} vnl_log vnl_fuzz_replay)
    target_include_directories(fuzz_${name}_replay PRIVATE ${CMAKE_SOURCE_DIR})
    add_test(NAME fuzz.${name}.seeds COMMAND fuzz_${name}_replay ${seeds})
    set_tests_properties(fuzz.${name}.seeds PROPERTIES TIMEOUT 120 LABELS fuzz)
  endif()
endfunction()
