# Drivers that scripts/count-*.sh run under callgrind: each switches the
# collection on around exactly the call it measures.
add_executable(to_text_count ${CMAKE_SOURCE_DIR}/bench/counts/to_text_count.cpp
               ${CMAKE_SOURCE_DIR}/bench/library_pool.cpp ${CMAKE_SOURCE_DIR}/api/allocator.cpp)
target_compile_options(to_text_count PRIVATE ${WARNING_FLAGS})
target_link_libraries(to_text_count PRIVATE testsupport walk platform module)
set_target_properties(to_text_count PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
find_library(COUNT_EFIVAR_LIBRARY efivar)
find_path(COUNT_EFIVAR_INCLUDE efivar/efivar.h)
if(COUNT_EFIVAR_LIBRARY AND COUNT_EFIVAR_INCLUDE)
  target_link_libraries(to_text_count PRIVATE ${COUNT_EFIVAR_LIBRARY})
  target_include_directories(to_text_count PRIVATE ${COUNT_EFIVAR_INCLUDE}/efivar)
  target_compile_definitions(to_text_count PRIVATE HAVE_LIBEFIVAR=1)
endif()

# One text-to-path conversion; scripts/count-from-text.sh sets it beside
# to_text_count's conversion of the same path.
add_executable(from_text_count ${CMAKE_SOURCE_DIR}/bench/counts/from_text_count.cpp
               ${CMAKE_SOURCE_DIR}/bench/library_pool.cpp ${CMAKE_SOURCE_DIR}/api/allocator.cpp)
target_compile_options(from_text_count PRIVATE ${WARNING_FLAGS})
target_link_libraries(from_text_count PRIVATE walk platform module)
set_target_properties(from_text_count PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

add_executable(text_count ${CMAKE_SOURCE_DIR}/bench/counts/text_count.cpp)
target_compile_options(text_count PRIVATE ${WARNING_FLAGS})
target_link_libraries(text_count PRIVATE module)
set_target_properties(text_count PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
