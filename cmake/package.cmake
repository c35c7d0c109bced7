# `cpack -G DEB` in a build folder: one .deb of everything `cmake --install`
# puts, under /usr.
set(CPACK_PACKAGE_NAME smm-power-notifier)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "UEFI device path library and tools, SMM power-event notifier image")
set(CPACK_PACKAGE_CONTACT "smm_power_notifier maintainers <maintainers@example.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Registers libdevpath.so.1 (shlibs file, ldconfig trigger).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_GENERATOR DEB)
include(CPack)
