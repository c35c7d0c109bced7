# What `cmake --install` puts under the prefix, the pkg-config and CMake
# package files, and the Debian package that `cpack -G DEB` makes.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS devpath_shared devpath_static EXPORT devpathTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/devpath/devpath.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/devpath)

foreach(tool devpath smm-sim)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  if(EXISTS ${CMAKE_SOURCE_DIR}/man/${tool}.1)
    install(FILES ${CMAKE_SOURCE_DIR}/man/${tool}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()

if(TARGET notifier_image)
  install(FILES ${NOTIFIER_IMAGE_PATH} DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
endif()
# The firmware file around the image, where the build makes one.
if(TARGET notifier_ffs)
  install(FILES ${NOTIFIER_IMAGE_DIR}/notifier.ffs DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
endif()

# CMake: find_package(devpath CONFIG) gives devpath::devpath and devpath::static.
set(devpath_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/devpath)
install(EXPORT devpathTargets NAMESPACE devpath:: DESTINATION ${devpath_cmake_dir}
        FILE devpathTargets.cmake)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/devpathConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/devpathConfig.cmake
                              INSTALL_DESTINATION ${devpath_cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/devpathConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/devpathConfig.cmake ${CMAKE_BINARY_DIR}/devpathConfigVersion.cmake
        DESTINATION ${devpath_cmake_dir})

# pkg-config: written at install time, so that its prefix is the one installed
# to (`cmake --install --prefix`, or the package's /usr), not the configured one.
install(CODE "
  set(DEVPATH_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(CMAKE_INSTALL_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  # One file per destination: two installs may run at once (cpack and a test).
  string(MD5 destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(generated \"${CMAKE_BINARY_DIR}/pkgconfig/\${destination}/devpath.pc\")
  configure_file(\"${CMAKE_SOURCE_DIR}/cmake/devpath.pc.in\" \"\${generated}\" @ONLY)
  file(INSTALL \"\${generated}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")
")

include(cmake/package.cmake)

# The installed tree and the package, checked as a user meets them. Not with
# sanitizers: a plain program cannot load an instrumented libdevpath.so.
if(NOTIFIER_BUILD_TESTS AND NOT NOTIFIER_SANITIZE AND NOT NOTIFIER_BUILD_FUZZ)
  # --version is required of each tool once its sources handle it.
  set(require_versions 1)
  foreach(tool devpath smm-sim)
    file(GLOB tool_sources ${CMAKE_SOURCE_DIR}/tools/${tool}/*.cpp)
    set(has_version 0)
    foreach(source ${tool_sources})
      file(READ ${source} text)
      string(FIND "${text}" "\"--version\"" at)
      if(NOT at EQUAL -1)
        set(has_version 1)
      endif()
    endforeach()
    if(NOT has_version)
      set(require_versions 0)
    endif()
  endforeach()
  add_test(NAME InstalledTree
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/installed_tree.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(InstalledTree PROPERTIES TIMEOUT 600
                       ENVIRONMENT REQUIRE_TOOL_VERSIONS=${require_versions})
  find_program(DPKG_DEB dpkg-deb)
  if(DPKG_DEB)
    add_test(NAME DebianPackage
             COMMAND ${CMAKE_SOURCE_DIR}/tests/install/debian_package.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(DebianPackage PROPERTIES TIMEOUT 600)
  endif()
endif()
