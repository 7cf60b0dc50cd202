# vantor_install_library(<target> DESCRIPTION <text> HEADERS <files...>
#                        [DEPENDS <libraries...>])
#
# Installs a shared library for clients: the library in the runtime package
# <target>, and for the -dev package <target>_dev its unversioned link, its
# headers, a pkg-config file and a CMake package giving <target>::<target>.
# DEPENDS names the project's own libraries that the target links publicly.
# The headers of every library share one folder of their own under the
# include folder, so that their generic names cannot clash with anybody
# else's; both descriptions put that folder on the include path, and clients
# keep writing #include <vantorlib.h>.  The CMake package locates everything
# from where it is installed; the pkg-config file names the plain paths of
# the prefix the tree is installed to, which is known only at install time
# (cmake --install --prefix).
include(CMakePackageConfigHelpers)

set(VANTOR_HEADER_FOLDER vantor)

set(VANTOR_CMAKE_PACKAGE_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/vantor-config.cmake.in)
set(VANTOR_PKGCONFIG_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/vantor-library.pc.in)

function(vantor_install_library target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "HEADERS;DEPENDS" ${ARGN})
  get_target_property(version ${target} VERSION)
  set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${target})
  set(staging ${CMAKE_CURRENT_BINARY_DIR}/install-files)

  install(TARGETS ${target} EXPORT ${target}-targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${target} NAMELINK_COMPONENT ${target}_dev
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${VANTOR_HEADER_FOLDER})
  install(FILES ${ARG_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${VANTOR_HEADER_FOLDER}
    COMPONENT ${target}_dev)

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

  # pkg-config file: everything but the prefix now, the prefix when installing.
  list(JOIN ARG_DEPENDS " " requires_private)
  set(description ${ARG_DESCRIPTION})
  set(prefix @prefix@)
  configure_file(${VANTOR_PKGCONFIG_TEMPLATE} ${staging}/${target}.pc.in @ONLY)
  install(CODE "set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${staging}/${target}.pc.in\" \"${staging}/${target}.pc\" @ONLY)"
    COMPONENT ${target}_dev)
  install(FILES ${staging}/${target}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT ${target}_dev)
endfunction()
