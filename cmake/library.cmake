# libdevpath: the C API of include/devpath/devpath.h over the walkers and the
# module, as the shared library libdevpath.so.1 and the static libdevpath.a.
#
# Both are made from their own position-independent, hidden-visibility objects
# of the module, walk/ and api/ sources, so the `module` and `walk` libraries
# the tests use stay as they are. Targets: devpath_shared, devpath_static, and
# the aliases devpath::devpath (shared) and devpath::static.

include(GNUInstallDirs)

file(GLOB DEVPATH_WALK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/walk/*.cpp)
file(GLOB DEVPATH_API_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/api/*.cpp)

# g++ marks some inline variables STB_GNU_UNIQUE, which no tool can make
# local; plain weak symbols can be.
set(devpath_unique_flag $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)

set(devpath_object_properties
    POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

# Module and walker code keep the module's freestanding flags.
add_library(devpath_module_objects OBJECT ${MODULE_SOURCES} ${DEVPATH_WALK_SOURCES})
target_include_directories(devpath_module_objects PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(devpath_module_objects PRIVATE ${WARNING_FLAGS} ${devpath_unique_flag}
                       ${HOST_CODE_ALIGNMENT} $<$<COMPILE_LANGUAGE:CXX>:${MODULE_FLAGS}>)
set_target_properties(devpath_module_objects PROPERTIES ${devpath_object_properties})

add_library(devpath_api_objects OBJECT ${DEVPATH_API_SOURCES})
target_include_directories(devpath_api_objects PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(devpath_api_objects PRIVATE ${WARNING_FLAGS} ${devpath_unique_flag}
                       ${HOST_CODE_ALIGNMENT})
set_target_properties(devpath_api_objects PROPERTIES ${devpath_object_properties})

if(NOTIFIER_BUILD_FUZZ)
  target_compile_options(devpath_module_objects PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_options(devpath_api_objects PRIVATE -fsanitize=fuzzer-no-link)
endif()

set(devpath_objects $<TARGET_OBJECTS:devpath_module_objects> $<TARGET_OBJECTS:devpath_api_objects>)
set(devpath_public_include
    $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

add_library(devpath_shared SHARED ${devpath_objects})
target_include_directories(devpath_shared INTERFACE ${devpath_public_include})
# The C++ runtime is linked in and kept out of the dynamic symbol table; the
# version script exports devpath_* alone.
target_link_options(devpath_shared PRIVATE
  -static-libstdc++ -static-libgcc
  -Wl,--exclude-libs,ALL
  -Wl,--version-script=${CMAKE_SOURCE_DIR}/api/devpath.map)
if(NOT NOTIFIER_SANITIZE AND NOT NOTIFIER_BUILD_FUZZ)
  target_link_options(devpath_shared PRIVATE -Wl,--no-undefined)
endif()
set_target_properties(devpath_shared PROPERTIES
  OUTPUT_NAME devpath
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}
  LINK_DEPENDS ${CMAKE_SOURCE_DIR}/api/devpath.map
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
  EXPORT_NAME devpath)

# The archive holds one object: all the objects linked into one (ld -r) with
# every global symbol but devpath_* and the weak (COMDAT) ones made local, so
# that a program linking it meets none of the module's or the walkers' names
# (cmake/prelink_static.cmake).
set(devpath_prelinked ${CMAKE_CURRENT_BINARY_DIR}/devpath_static/devpath.o)
add_custom_command(
  OUTPUT ${devpath_prelinked}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/devpath_static
  COMMAND ${CMAKE_COMMAND} -DLINKER=${CMAKE_LINKER} -DNM=${CMAKE_NM} -DOBJCOPY=${CMAKE_OBJCOPY}
          -DOUTPUT=${devpath_prelinked} "-DOBJECTS=$<JOIN:${devpath_objects},|>"
          -P ${CMAKE_SOURCE_DIR}/cmake/prelink_static.cmake
  DEPENDS devpath_module_objects devpath_api_objects ${devpath_objects}
          ${CMAKE_SOURCE_DIR}/cmake/prelink_static.cmake
  COMMAND_EXPAND_LISTS
  COMMENT "Linking the objects of libdevpath.a into one"
  VERBATIM)
set_source_files_properties(${devpath_prelinked} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
add_library(devpath_static STATIC ${devpath_prelinked})
set_target_properties(devpath_static PROPERTIES LINKER_LANGUAGE CXX)
target_include_directories(devpath_static INTERFACE ${devpath_public_include})
# What the archive's C++ code needs of the runtime, for C programs too.
target_link_libraries(devpath_static INTERFACE stdc++ m)
set_target_properties(devpath_static PROPERTIES
  OUTPUT_NAME devpath
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
  EXPORT_NAME static)

add_library(devpath::devpath ALIAS devpath_shared)
add_library(devpath::static ALIAS devpath_static)

# The API tests reach the allocator hooks and the error writer, which no
# library shows: they link the objects themselves.
if(TARGET test_api)
  target_link_libraries(test_api PRIVATE devpath_module_objects devpath_api_objects)
  target_include_directories(test_api PRIVATE ${CMAKE_SOURCE_DIR}/include)
endif()
if(TARGET fuzz_devpath_from_text)
  target_link_libraries(fuzz_devpath_from_text PRIVATE devpath_static)
endif()
if(TARGET fuzz_load_option)
  target_link_libraries(fuzz_load_option PRIVATE devpath_static)
endif()
# The benchmark calls the shared library as a program would.
if(TARGET notifier_bench)
  target_link_libraries(notifier_bench PRIVATE devpath_shared)
endif()
# Instruction counts of the library against the walkers (scripts/count-api.sh).
if(NOTIFIER_BUILD_BENCH AND EXISTS /usr/include/valgrind/callgrind.h)
  add_executable(api_count ${CMAKE_SOURCE_DIR}/bench/api_count/api_count.cpp
                           ${CMAKE_SOURCE_DIR}/bench/library_pool.cpp ${CMAKE_SOURCE_DIR}/api/allocator.cpp)
  target_compile_options(api_count PRIVATE ${WARNING_FLAGS})
  target_link_libraries(api_count PRIVATE devpath_shared testsupport walk module)
  target_include_directories(api_count PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(api_count PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
