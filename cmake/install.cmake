# What `cmake --install` gives: the library, its headers, the template of a post office, and the
# files by which CMake and pkg-config find them. The installed tree can be moved.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Ko)
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(template_dir ${CMAKE_INSTALL_DATADIR}/ko/template)

set_target_properties(KOW802 PROPERTIES EXPORT_NAME Ko)
install(TARGETS KOW802 EXPORT KoTargets INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ko TYPE INCLUDE)
install(DIRECTORY ${KO_TEMPLATE_DIR}/ DESTINATION ${template_dir})

install(EXPORT KoTargets NAMESPACE Ko:: DESTINATION ${package_dir})
configure_package_config_file(cmake/KoConfig.cmake.in KoConfig.cmake
  INSTALL_DESTINATION ${package_dir} PATH_VARS template_dir)
write_basic_package_version_file(KoConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KoConfig.cmake ${PROJECT_BINARY_DIR}/KoConfigVersion.cmake
  DESTINATION ${package_dir})

file(RELATIVE_PATH prefix_from_pkgconfig /prefix/${pkgconfig_dir} /prefix)
configure_file(cmake/ko.pc.in ko.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ko.pc DESTINATION ${pkgconfig_dir})
