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
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock Threads::Threads)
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


# Many tests start "python3" from PATH to read what they wrote. Where that
# name is a version manager's shim, which picks the version anew at every start
# (seconds under load), the tests would spend most of their time there: they
# find the interpreter it picks first on their PATH instead, and the scripts
# CTest starts itself run on it too. Sets Python3_EXECUTABLE to that
# interpreter and KAVOR_TEST_PYTHON_PATH to the test properties that put it on
# PATH (empty without Python).
function(kavor_test_python)
  set(KAVOR_TEST_PYTHON_PATH "" PARENT_SCOPE)
  if(NOT Python3_Interpreter_FOUND)
    return()
  endif()
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
    OUTPUT_VARIABLE interpreter OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result EQUAL 0 OR NOT IS_ABSOLUTE "${interpreter}")
    return()
  endif()
  set(folder ${PROJECT_BINARY_DIR}/Testing/python)
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK ${interpreter} ${folder}/python3 SYMBOLIC)
  set(Python3_EXECUTABLE ${interpreter} PARENT_SCOPE)
  set(KAVOR_TEST_PYTHON_PATH ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${folder}" PARENT_SCOPE)
endfunction()

# kavor_test(NAME DIR LINKS...): one GoogleTest executable from the .cpp files of
# DIR. CTest runs each of its test suites as one process (cmake/KavorTestSuites.cmake
# lists them when the tests start); kavor_test_isolate() names the suites whose
# cases need a process each.
function(kavor_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN})
  kavor_test_setup(${name})
  kavor_test_main(${name})
  # Tests never touch the settings of the user who runs them.
  kavor_test_suites(${name} LABELS ${name} ENVIRONMENT "XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/Testing/config"
    ${KAVOR_TEST_PYTHON_PATH})
endfunction()

# Marks suites of test program NAME in PROPERTY; the suites come before the
# keyword WHY and the one word after it says why (so a call reads as its
# reason).
function(kavor_mark_suites name property why)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "${why}" "")
  if(NOT arg_${why} OR NOT arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${CMAKE_CURRENT_FUNCTION}: ${name} SUITE... ${why} REASON")
  endif()
  set_property(TARGET ${name} APPEND PROPERTY ${property} ${arg_UNPARSED_ARGUMENTS})
endfunction()

# kavor_test_isolate(NAME SUITE... BECAUSE REASON): the cases of these suites of
# test program NAME run each in a process of its own. REASON says what they
# leave behind in the process that the next case would trip on.
function(kavor_test_isolate name)
  kavor_mark_suites(${name} KAVOR_ISOLATED_SUITES BECAUSE ${ARGN})
endfunction()

# kavor_test_launched(NAME SUITE... BY LAUNCHER): these suites of test program
# NAME run only inside what LAUNCHER (another suite, or an end-to-end test)
# sets up for them (a private keyring session, a desktop that drives them);
# CTest does not run them on their own, where they could only skip.
function(kavor_test_launched name)
  kavor_mark_suites(${name} KAVOR_LAUNCHED_SUITES BY ${ARGN})
endfunction()

# The tests' own main() (tests/support/TestMain.cpp) in place of GoogleTest's.
function(kavor_test_main name)
  if(NOT TARGET kavor_test_main)
    add_library(kavor_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
    target_link_libraries(kavor_test_main PRIVATE GTest::gtest)
    target_compile_options(kavor_test_main PRIVATE ${KAVOR_TEST_COMPILE_OPTIONS})
  endif()
  target_link_libraries(${name} PRIVATE kavor_test_main)
endfunction()

# Registers the suites of test program NAME with CTest when CTest starts, the
# way GoogleTest's own discovery does before its tests (PRE_TEST), one test a
# suite instead of one a case. PROPERTIES... are set on every test.
# A case may take up to two minutes; a suite gets half of that per case, and
# five minutes at least: suites of slow cases (writing whole discs, a few
# seconds a case and ten times that under the sanitizers) still fit, and one
# that hangs ends in sensible time.
function(kavor_test_suites name)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites)
  set(script ${PROJECT_SOURCE_DIR}/cmake/KavorTestSuites.cmake)
  string(CONCAT content
    "set(TEST_TARGET [==[${name}]==])\n"
    "set(TEST_EXECUTABLE [==[$<TARGET_FILE:${name}>]==])\n"
    "set(CTEST_FILE [==[${base}_tests.cmake]==])\n"
    "set(ISOLATED_SUITES [==[$<TARGET_PROPERTY:${name},KAVOR_ISOLATED_SUITES>]==])\n"
    "set(LAUNCHED_SUITES [==[$<TARGET_PROPERTY:${name},KAVOR_LAUNCHED_SUITES>]==])\n"
    "set(TEST_PROPERTIES [==[${ARGN}]==])\n"
    "set(CASE_TIMEOUT 120)\n"
    "set(SUITE_TIMEOUT 300)\n"
    "if(NOT EXISTS \"\${TEST_EXECUTABLE}\")\n"
    "  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\n"
    "  return()\n"
    "endif()\n"
    "if(NOT EXISTS \"\${CTEST_FILE}\" OR\n"
    "   NOT \"\${CTEST_FILE}\" IS_NEWER_THAN \"\${TEST_EXECUTABLE}\" OR\n"
    "   NOT \"\${CTEST_FILE}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR\n"
    "   NOT \"\${CTEST_FILE}\" IS_NEWER_THAN [==[${script}]==])\n"
    "  include([==[${script}]==])\n"
    "endif()\n"
    "include(\"\${CTEST_FILE}\")\n")
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# kavor_fuzz(NAME SOURCE LINKS...): a fuzz harness (LLVMFuzzerTestOneInput in
# SOURCE) and a test that replays its inputs: the files of the corpus folder
# beside SOURCE (its sub-folder named after the harness where harnesses share
# one), to which fuzzing adds what it finds, and of found/ beside it where one
# is kept. Clang builds a libFuzzer program (configure with
# -DKAVOR_SANITIZE=address,undefined,fuzzer-no-link so the libraries are
# instrumented too); any other compiler links the harness with a main() that
# only replays, so the sanitizer builds run every harness on its inputs.
function(kavor_fuzz name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  get_filename_component(folder ${source} DIRECTORY)
  get_filename_component(harness ${source} NAME_WE)
  string(REGEX REPLACE "Fuzz$" "" harness ${harness})
  set(inputs)
  foreach(kind corpus found)
    if(IS_DIRECTORY ${folder}/${kind}/${harness})
      list(APPEND inputs ${folder}/${kind}/${harness})
    elseif(IS_DIRECTORY ${folder}/${kind})
      list(APPEND inputs ${folder}/${kind})
    endif()
  endforeach()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_test(NAME ${name} COMMAND ${name} -runs=0 ${inputs})
  else()
    if(NOT TARGET kavor_fuzz_replay)
      add_library(kavor_fuzz_replay STATIC ${PROJECT_SOURCE_DIR}/tests/support/FuzzReplay.cpp)
    endif()
    target_link_libraries(${name} PRIVATE kavor_fuzz_replay)
    add_test(NAME ${name} COMMAND ${name} ${inputs})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS "fuzz;${name}"
    ENVIRONMENT "XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/Testing/config" ${KAVOR_TEST_PYTHON_PATH})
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
