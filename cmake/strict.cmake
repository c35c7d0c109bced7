# The strict reading of device path texts: a host library over the module and
# the text walker.
add_library(strict_check STATIC ${CMAKE_SOURCE_DIR}/api/strict_check.cpp)
target_include_directories(strict_check PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(strict_check PRIVATE ${WARNING_FLAGS})
target_link_libraries(strict_check PUBLIC walk module)
if(TARGET test_strict)
  target_link_libraries(test_strict PRIVATE strict_check)
endif()
