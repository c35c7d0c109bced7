# notifier.efi: the module sources compiled freestanding for x86-64 Windows
# (PE32+, Microsoft x64 convention) with clang and linked with lld-link.
#
# Custom commands rather than a second toolchain, because the host build may be
# g++. Inputs: MODULE_SOURCES, MODULE_IMAGE_ONLY_SOURCES (from the top-level
# file). Outputs, in ${CMAKE_BINARY_DIR}/image: notifier.efi, notifier.map (the
# linker map), stack_usage.txt (frames by size, from -fstack-usage).
# Sets NOTIFIER_IMAGE_PATH; adds the target notifier_image to ALL.

find_program(NOTIFIER_IMAGE_CLANG NAMES clang++ clang++-14 clang++-15 clang++-16 clang++-17 clang++-18)
find_program(NOTIFIER_IMAGE_LINKER NAMES lld-link lld-link-14 lld-link-15 lld-link-16 lld-link-17 lld-link-18)
find_program(NOTIFIER_IMAGE_READOBJ NAMES llvm-readobj llvm-readobj-14 llvm-readobj-15 llvm-readobj-16
             llvm-readobj-17 llvm-readobj-18)

if(NOT NOTIFIER_IMAGE_CLANG OR NOT NOTIFIER_IMAGE_LINKER)
  message(WARNING "clang++ or lld-link not found: notifier.efi is not built")
  set(NOTIFIER_IMAGE_PATH "" CACHE FILEPATH "Path of the built notifier.efi" FORCE)
  set(NOTIFIER_IMAGE_PATH "")
  return()
endif()

set(NOTIFIER_IMAGE_DIR ${CMAKE_BINARY_DIR}/image)
set(NOTIFIER_IMAGE_FILE ${NOTIFIER_IMAGE_DIR}/notifier.efi)
set(NOTIFIER_IMAGE_MAP ${NOTIFIER_IMAGE_DIR}/notifier.map)
set(NOTIFIER_IMAGE_STACK_REPORT ${NOTIFIER_IMAGE_DIR}/stack_usage.txt)
set(NOTIFIER_IMAGE_PATH ${NOTIFIER_IMAGE_FILE} CACHE FILEPATH "Path of the built notifier.efi" FORCE)
set(NOTIFIER_IMAGE_PATH ${NOTIFIER_IMAGE_FILE})

# Generators other than Ninja do not create an output's folder.
file(MAKE_DIRECTORY ${NOTIFIER_IMAGE_DIR}/obj)
set(NOTIFIER_IMAGE_WERROR "")
if(NOTIFIER_WERROR)
  set(NOTIFIER_IMAGE_WERROR -Werror)
endif()

set(NOTIFIER_IMAGE_TARGET_FLAGS --target=x86_64-unknown-windows)
# -mno-stack-arg-probe: frames above a page (the set-up's 5409-byte variable
# buffer) need no __chkstk, which a freestanding image does not have.
set(NOTIFIER_IMAGE_CXX_FLAGS
    ${NOTIFIER_IMAGE_TARGET_FLAGS} -std=c++20 -ffreestanding -fno-exceptions -fno-rtti
    -fno-threadsafe-statics -fno-stack-protector -mno-stack-arg-probe -O2
    -Wall -Wextra ${NOTIFIER_IMAGE_WERROR} -fstack-usage -I${CMAKE_SOURCE_DIR})
set(NOTIFIER_IMAGE_ASM_FLAGS ${NOTIFIER_IMAGE_TARGET_FLAGS} -I${CMAKE_SOURCE_DIR})

set(image_objects "")
set(image_stack_files "")
foreach(source ${MODULE_SOURCES} ${MODULE_IMAGE_ONLY_SOURCES})
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
  string(REPLACE "/" "_" object_name ${relative})
  set(object ${NOTIFIER_IMAGE_DIR}/obj/${object_name}.obj)
  if(source MATCHES "\\.S$")
    set(flags ${NOTIFIER_IMAGE_ASM_FLAGS})
    set(kind "ASM")
  else()
    set(flags ${NOTIFIER_IMAGE_CXX_FLAGS})
    set(kind "CXX")
    list(APPEND image_stack_files ${NOTIFIER_IMAGE_DIR}/obj/${object_name}.su)
  endif()
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${NOTIFIER_IMAGE_CLANG} ${flags} -MD -MF ${object}.d -c ${source} -o ${object}
    DEPENDS ${source}
    DEPFILE ${object}.d
    COMMENT "Building image ${kind} object ${relative}"
    VERBATIM)
  list(APPEND image_objects ${object})
endforeach()

# Base relocations stay in (/dynamicbase): the SMM core loads the image at an
# address of its choosing. The two dispatch tables are the library's exports.
add_custom_command(
  OUTPUT ${NOTIFIER_IMAGE_FILE} ${NOTIFIER_IMAGE_MAP}
  COMMAND ${NOTIFIER_IMAGE_LINKER}
          /nologo /subsystem:efi_boot_service_driver /entry:NotifierEntry /nodefaultlib
          /machine:x64 /dynamicbase /debug:none /opt:ref
          /implib:${NOTIFIER_IMAGE_DIR}/obj/notifier.lib
          /EXPORT:NodeToTextTable,DATA /EXPORT:NodeFromTextTable,DATA
          /map:${NOTIFIER_IMAGE_MAP} /out:${NOTIFIER_IMAGE_FILE} ${image_objects}
  DEPENDS ${image_objects}
  COMMENT "Linking notifier.efi"
  VERBATIM)

set(image_checks "")
add_custom_command(
  OUTPUT ${NOTIFIER_IMAGE_STACK_REPORT}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${NOTIFIER_IMAGE_STACK_REPORT}
          "-DINPUTS=${image_stack_files}"
          -P ${CMAKE_SOURCE_DIR}/cmake/image_stack_report.cmake
  DEPENDS ${image_objects} ${CMAKE_SOURCE_DIR}/cmake/image_stack_report.cmake
  COMMENT "Collecting the image's stack frames"
  VERBATIM)
list(APPEND image_checks ${NOTIFIER_IMAGE_STACK_REPORT})

# The image must import nothing and be a PE32+ x86-64 boot-service driver with
# base relocations; the check fails the build otherwise.
if(NOTIFIER_IMAGE_READOBJ)
  set(NOTIFIER_IMAGE_CHECK_STAMP ${NOTIFIER_IMAGE_DIR}/notifier.checked)
  add_custom_command(
    OUTPUT ${NOTIFIER_IMAGE_CHECK_STAMP}
    COMMAND ${CMAKE_COMMAND} -DIMAGE=${NOTIFIER_IMAGE_FILE} -DREADOBJ=${NOTIFIER_IMAGE_READOBJ}
            -DSTAMP=${NOTIFIER_IMAGE_CHECK_STAMP}
            -P ${CMAKE_SOURCE_DIR}/cmake/image_check.cmake
    DEPENDS ${NOTIFIER_IMAGE_FILE} ${CMAKE_SOURCE_DIR}/cmake/image_check.cmake
    COMMENT "Checking notifier.efi headers"
    VERBATIM)
  list(APPEND image_checks ${NOTIFIER_IMAGE_CHECK_STAMP})
endif()

add_custom_target(notifier_image ALL DEPENDS ${NOTIFIER_IMAGE_FILE} ${image_checks})
