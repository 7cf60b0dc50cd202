# vantor_install_library(<target> DESCRIPTION <text> HEADERS <files...>
#                        [DEPENDS <libraries...>])
#
# Installs a shared library for clients: the library in the runtime package
# <target>, and for the -dev package <target>_dev its unversioned link, its
# headers, a pkg-config file and a CMake package giving <target>::<target>.
# DEPENDS names the project's own libraries that the target links publicly.
# Both descriptions locate everything relative to where they are installed,
# so an install tree can be moved as a whole.
include(CMakePackageConfigHelpers)

set(VANTOR_CMAKE_PACKAGE_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/vantor-config.cmake.in)
set(VANTOR_PKGCONFIG_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/vantor-library.pc.in)

function(vantor_install_library target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "HEADERS;DEPENDS" ${ARGN})
  get_target_property(version ${target} VERSION)
  set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${target})
  set(staging ${CMAKE_CURRENT_BINARY_DIR}/install-files)

  install(TARGETS ${target} EXPORT ${target}-targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${target} NAMELINK_COMPONENT ${target}_dev
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(FILES ${ARG_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT ${target}_dev)

  # CMake package.
  set(find_dependencies "")
  foreach(dependency ${ARG_DEPENDS})
    get_target_property(dependency_version ${dependency} SOVERSION)
    string(APPEND find_dependencies "find_dependency(${dependency} ${dependency_version})\n")
  endforeach()
  install(EXPORT ${target}-targets NAMESPACE ${target}:: DESTINATION ${package_dir}
    COMPONENT ${target}_dev)
  configure_package_config_file(${VANTOR_CMAKE_PACKAGE_TEMPLATE} ${staging}/${target}-config.cmake
    INSTALL_DESTINATION ${package_dir})
  write_basic_package_version_file(${staging}/${target}-config-version.cmake
    VERSION ${version} COMPATIBILITY SameMajorVersion)
  install(FILES ${staging}/${target}-config.cmake ${staging}/${target}-config-version.cmake
    DESTINATION ${package_dir} COMPONENT ${target}_dev)

  # pkg-config file; its prefix is found from the file's own folder.
  file(RELATIVE_PATH pkgconfig_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  string(REGEX REPLACE "/$" "" pkgconfig_to_prefix "${pkgconfig_to_prefix}")
  list(JOIN ARG_DEPENDS " " requires_private)
  configure_file(${VANTOR_PKGCONFIG_TEMPLATE} ${staging}/${target}.pc @ONLY)
  install(FILES ${staging}/${target}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT ${target}_dev)
endfunction()
