# Build helpers shared by every folder. Each folder names its own library and
# what it links; sources are the folder's own files, found by pattern so that a
# new class file needs no edit here.

# kavor_library(NAME DIR LINKS...): a static library from the .cpp files of DIR.
function(kavor_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# kavor_rooms(NAME ROOM...): adds the .cpp files of a subsystem's topic rooms,
# its sub-folders one level deep, to the subsystem's library NAME.
function(kavor_rooms name)
  foreach(room ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.c)
    target_sources(${name} PRIVATE ${sources})
  endforeach()
endfunction()

# Test code spends most of its compile time in the test framework's headers and
# the standard library: one precompiled header, built once, serves every test
# executable. Test code is compiled unoptimised with line tables only; the
# code under test keeps the build's own flags.
# -pthread everywhere: some test targets get it from their libraries, and a
# precompiled header serves only compiles whose predefined macros match its own.
set(KAVOR_TEST_COMPILE_OPTIONS -O0 -g1 -pthread)

function(kavor_test_setup name)
  target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock Threads::Threads)
  # The source and build folders reach the tests through one generated file
  # (tests/support/TestPaths.h): on the command line they would make every test
  # compile differ between checkouts and miss the compiler cache.
  if(NOT TARGET kavor_test_paths)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/TestPaths.cpp.in ${PROJECT_BINARY_DIR}/generated/TestPaths.cpp @ONLY)
    add_library(kavor_test_paths STATIC ${PROJECT_BINARY_DIR}/generated/TestPaths.cpp)
    target_include_directories(kavor_test_paths PUBLIC ${PROJECT_SOURCE_DIR})
  endif()
  target_link_libraries(${name} PRIVATE kavor_test_paths)
  target_compile_options(${name} PRIVATE ${KAVOR_TEST_COMPILE_OPTIONS})
endfunction()

function(kavor_test_headers name)
  if(NOT TARGET kavor_test_pch)
    add_library(kavor_test_pch OBJECT ${PROJECT_SOURCE_DIR}/tests/support/TestHeaders.cpp)
    kavor_test_setup(kavor_test_pch)
    target_precompile_headers(kavor_test_pch PRIVATE
      <gtest/gtest.h> <string> <vector> <memory> <functional> <filesystem>
      <fstream> <sstream> <algorithm> <thread> <atomic> <cstring> <cstdlib>)
  endif()
  target_precompile_headers(${name} REUSE_FROM kavor_test_pch)
endfunction()

# kavor_test(NAME DIR LINKS...): one GoogleTest executable from the .cpp files of
# DIR, registered with CTest case by case.
function(kavor_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN})
  kavor_test_setup(${name})
  kavor_test_headers(${name})
  # Tests never touch the settings of the user who runs them.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 120 LABELS ${name}
    ENVIRONMENT "XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/Testing/config")
endfunction()

# Adds every direct sub-folder of the current folder that has a CMakeLists.txt.
function(kavor_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# A target that copies the given files, as they change, into the bundle's
# resources folder (folder relative to bundle/Resources; "" for its top).
function(kavor_bundle_copy target folder)
  set(copies)
  foreach(source ${ARGN})
    get_filename_component(name ${source} NAME)
    set(copy ${PROJECT_BINARY_DIR}/bundle/Resources/${folder}${name})
    add_custom_command(
      OUTPUT ${copy}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
      DEPENDS ${source}
      VERBATIM)
    list(APPEND copies ${copy})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${copies})
endfunction()

find_package(Threads REQUIRED)
