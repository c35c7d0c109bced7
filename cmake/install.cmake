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
  configure_file(\"${CMAKE_SOURCE_DIR}/cmake/devpath.pc.in\" \"${CMAKE_BINARY_DIR}/pkgconfig/devpath.pc\" @ONLY)
  file(INSTALL \"${CMAKE_BINARY_DIR}/pkgconfig/devpath.pc\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")
")

include(cmake/package.cmake)
