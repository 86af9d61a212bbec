# vnl_test(NAME SOURCES... LIBS ...): one GoogleTest executable registered with CTest.
# Tests that start their own servers (Xvfb, jackd) carry a label so they can be picked out.
function(vnl_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(properties TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "VNL_SOURCE_DIR=${CMAKE_SOURCE_DIR};VNL_BINARY_DIR=${CMAKE_BINARY_DIR}")
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# vnl_library(NAME [STATIC|SHARED] SOURCES... LIBS...): a library whose headers are
# included from the project root ("platform/plist/Value.h").
function(vnl_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()

# vnl_tests_from_folder(LIBS ...): every *Test.cpp / *Tests.cpp in the calling folder
# becomes its own test executable, named after the file, so one broken test file
# never stops the others from building.
function(vnl_tests_from_folder)
  cmake_parse_arguments(F "" "PREFIX" "LIBS;LABELS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*Tests.cpp)
  foreach(source IN LISTS test_sources)
    get_filename_component(stem ${source} NAME_WE)
    vnl_test(${F_PREFIX}${stem} SOURCES ${source} LIBS ${F_LIBS} LABELS ${F_LABELS})
  endforeach()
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
