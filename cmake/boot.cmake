# Boot entry management: the host library in boot/ (efivarfs store, variable
# names, control variables, ordered changes) and what the devpath tool and the
# tests that drive it link besides the common libraries. Included after the
# tool loop, so the devpath target exists.
find_package(nlohmann_json 3 REQUIRED)

file(GLOB BOOT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/boot/*.cpp)
add_library(boot STATIC ${BOOT_SOURCES})
target_include_directories(boot PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(boot PRIVATE ${WARNING_FLAGS})

# The tool is a client of the C library like any other program: it links
# libdevpath.so.1 (devpath_shared, cmake/library.cmake, resolved by name when
# the build is generated) and finds it installed beside it in any prefix.
if(TARGET devpath)
  target_link_libraries(devpath PRIVATE boot devpath_shared nlohmann_json::nlohmann_json)
  include(GNUInstallDirs)
  set_target_properties(devpath PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
endif()

# The test binaries are made after this file is read; link them at the end of
# the top-level directory.
function(boot_link_tests)
  foreach(target test_boot test_tools)
    if(TARGET ${target})
      target_link_libraries(${target} PRIVATE boot nlohmann_json::nlohmann_json)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL boot_link_tests)
