# The strict reading of device path texts: a host library over the module and
# the text walker.
file(GLOB STRICT_CHECK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/api/strict_*.cpp)
add_library(strict_check STATIC ${STRICT_CHECK_SOURCES})
target_include_directories(strict_check PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(strict_check PRIVATE ${WARNING_FLAGS})
target_link_libraries(strict_check PUBLIC walk module)
if(TARGET test_strict)
  target_link_libraries(test_strict PRIVATE strict_check)
endif()
# The generated nodes of the round-trip tests drive the strict tests too.
if(TARGET test_strict)
  target_sources(test_strict PRIVATE ${CMAKE_SOURCE_DIR}/tests/roundtrip/node_generators.cpp)
endif()
# Every to-text case table's texts through the strict reading: the family tests
# of tests/to_text are built in for their tables, and only the strict suite runs.
if(NOTIFIER_BUILD_TESTS)
  file(GLOB STRICT_TO_TEXT_FAMILIES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/to_text/*_test.cpp)
  list(FILTER STRICT_TO_TEXT_FAMILIES EXCLUDE REGEX "image_table_test\\.cpp$")
  add_executable(test_strict_to_text
                 ${CMAKE_SOURCE_DIR}/tests/strict/to_text_outputs/to_text_outputs_test.cpp
                 ${STRICT_TO_TEXT_FAMILIES})
  target_compile_options(test_strict_to_text PRIVATE ${WARNING_FLAGS})
  target_link_libraries(test_strict_to_text PRIVATE strict_check testsupport loader walk platform
                        module GTest::gtest GTest::gtest_main)
  add_test(NAME StrictToTextOutputs.EveryToTextCasePassesUnlessItCannotBeReadBack
           COMMAND test_strict_to_text --gtest_filter=StrictToTextOutputs.*)
endif()
