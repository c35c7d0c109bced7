# The firmware-file library (FFS writer and reader, dependency expressions),
# the tools that use it, notifier.ffs beside the image, and the test that the
# image and the file build to the same bytes in two folders.
#
# Included from the top-level file after the tools loop, so the tool targets
# exist. The library needs only uefi/ declarations: make-ffs links it alone,
# so notifier.ffs can be built without the host module.

file(GLOB firmware_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/firmware/*.cpp)
add_library(firmware STATIC ${firmware_sources})
target_include_directories(firmware PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(firmware PRIVATE ${WARNING_FLAGS})

if(TARGET make-ffs)
  set_property(TARGET make-ffs PROPERTY LINK_LIBRARIES firmware)
  if(COMMAND notifier_add_ffs AND TARGET notifier_image)
    notifier_add_ffs(make-ffs)
  endif()
endif()

if(TARGET smm-sim)
  find_package(nlohmann_json 3 REQUIRED)
  target_link_libraries(smm-sim PRIVATE firmware nlohmann_json::nlohmann_json)
endif()

# Every test binary may read firmware files, and finds notifier.ffs (empty
# when the image is not built) through NOTIFIER_FFS_PATH.
target_link_libraries(testsupport PUBLIC firmware)
if(TARGET nlohmann_json::nlohmann_json)
  target_link_libraries(testsupport PUBLIC nlohmann_json::nlohmann_json)
endif()
if(TARGET notifier_ffs)
  add_dependencies(testsupport notifier_ffs)
  target_compile_definitions(testsupport PUBLIC NOTIFIER_FFS_PATH="${NOTIFIER_FFS_PATH}")
else()
  target_compile_definitions(testsupport PUBLIC NOTIFIER_FFS_PATH="")
endif()

# notifier.efi and notifier.ffs come out byte-identical from two fresh build
# folders (the check configures and builds just the image and the file twice).
if(NOTIFIER_BUILD_TESTS AND TARGET notifier_ffs)
  add_test(NAME ImageAndFfsAreReproducible
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-reproducible-image)
  set_tests_properties(ImageAndFfsAreReproducible PROPERTIES TIMEOUT 300)
endif()

# The fuzz targets reach the library's code through testsupport; it needs the
# coverage instrumentation too.
if(NOTIFIER_BUILD_FUZZ)
  target_compile_options(firmware PRIVATE -fsanitize=fuzzer-no-link)
endif()
