# The image's stack limits as a test: scripts/stack-usage walks the call graph
# of the image objects over their -fstack-usage frames and fails when the entry
# point, an SMI handler or an exported table entry exceeds its limit, or when
# the code recurses other than the format engine's one re-entry.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(NOTIFIER_BUILD_TESTS AND TARGET notifier_image AND Python3_Interpreter_FOUND)
  add_test(NAME ImageStack.WithinLimits
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/stack-usage --check
                   ${CMAKE_BINARY_DIR})
endif()

# The analysis itself against fixtures that hold each fault it must report.
if(NOTIFIER_BUILD_TESTS AND TARGET notifier_image AND Python3_Interpreter_FOUND)
  add_test(NAME ImageStack.ReportsEachFault
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/stack/reports_faults.sh ${NOTIFIER_IMAGE_CLANG}
                   ${CMAKE_BINARY_DIR}/stack_fixture)
endif()
