# from_text_count: one text-to-path and one path-to-text conversion of a
# realistic path under callgrind (scripts/count-from-text.sh). Included from the
# benchmark section of the top-level file, which defines WARNING_FLAGS.
add_executable(from_text_count ${CMAKE_SOURCE_DIR}/bench/from_text_count/from_text_count.cpp
                               ${CMAKE_SOURCE_DIR}/bench/library_pool.cpp ${CMAKE_SOURCE_DIR}/api/allocator.cpp)
target_compile_options(from_text_count PRIVATE ${WARNING_FLAGS})
target_link_libraries(from_text_count PRIVATE walk platform module)
set_target_properties(from_text_count PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
