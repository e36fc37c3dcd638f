# The socket transport's outside tests: a small server program that the Python
# client (written from platform/appleevents/ProtocolPage.md alone) and kavorctl
# talk to, and the libFuzzer harness of the message reader.
add_executable(transport_test_server ${CMAKE_CURRENT_LIST_DIR}/TransportTestServer/TransportTestServer.cpp)
target_link_libraries(transport_test_server PRIVATE kavor_platform_appleevents)

find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME platform_appleevents_python_client
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/client_test.py
      $<TARGET_FILE:transport_test_server> $<TARGET_FILE:kavorctl>)
  set_tests_properties(platform_appleevents_python_client PROPERTIES TIMEOUT 120 LABELS test_platform_appleevents)
endif()

# The fuzz harness (kavor_fuzz: the tests replay its inputs).
kavor_fuzz(fuzz_platform_appleevents ${CMAKE_CURRENT_LIST_DIR}/fuzz/MessageFuzz.cpp kavor_platform_appleevents)
