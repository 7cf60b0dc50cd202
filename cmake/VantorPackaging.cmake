# Debian packages from the install rules, split as Debian splits them: one
# runtime package per shared library (named after its soname), a -dev
# package per library, the desktop program, the simulator, and the udev rule
# that both runtime libraries pull in.  Built by scripts/package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantor)
set(CPACK_PACKAGE_VENDOR Orv)
set(CPACK_PACKAGE_CONTACT "Orv Vantor software team <vantor-software@orv.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# System libraries come from dpkg-shlibdeps; the project's own libraries
# from the component dependencies below, as exact versions.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# vantor_package(<component> <package> <section> <summary> <description>
#                [DEPENDS <components...>])
# The description is the extended one: lines under 80 characters.
macro(vantor_package component package section summary description)
  cmake_parse_arguments(PKG "" "" "DEPENDS" ${ARGN})
  string(TOUPPER ${component} PKG_VAR)
  set(CPACK_DEBIAN_${PKG_VAR}_PACKAGE_NAME ${package})
  set(CPACK_DEBIAN_${PKG_VAR}_PACKAGE_SECTION ${section})
  set(CPACK_COMPONENT_${PKG_VAR}_DESCRIPTION "${summary}\n${description}")
  set(CPACK_COMPONENT_${PKG_VAR}_DEPENDS ${PKG_DEPENDS})
endmacro()

# vantor_library_packages(<target> <summary> <description> [DEPENDS <targets...>])
# The runtime package lib<target><soversion> and lib<target>-dev.
macro(vantor_library_packages target summary description)
  cmake_parse_arguments(LIB "" "" "DEPENDS" ${ARGN})
  get_target_property(LIB_SOVERSION ${target} SOVERSION)
  set(LIB_DEV_DEPENDS ${target})
  foreach(dependency ${LIB_DEPENDS})
    list(APPEND LIB_DEV_DEPENDS ${dependency}_dev)
  endforeach()
  vantor_package(${target} lib${target}${LIB_SOVERSION} libs "${summary}" "${description}"
    DEPENDS ${LIB_DEPENDS})
  # The library folder's cache is renewed by dpkg's trigger.
  string(TOUPPER ${target} LIB_VAR)
  set(CPACK_DEBIAN_${LIB_VAR}_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/library/triggers)
  vantor_package(${target}_dev lib${target}-dev libdevel "${summary} - development files"
    "${description}\nThis package holds the headers, the pkg-config file and the CMake\npackage (find_package(${target}))."
    DEPENDS ${LIB_DEV_DEPENDS})
endmacro()

vantor_library_packages(linkwerk "command set of second-generation LED strobe controllers"
  "Every command of the second-generation controllers over USB (HID) and TCP,\nwith per-port locks shared by the user's programs.")
vantor_library_packages(kadrelwire "library of first-generation LED strobe controllers"
  "The commands of the first-generation controllers over USB (HID) and TCP.")
vantor_library_packages(vantorlib "one interface for both generations of LED strobe controllers"
  "A C interface that opens a controller of either generation over USB or\nTCP, reads and programs both outputs, and finds controllers on the local\nnetworks."
  DEPENDS linkwerk kadrelwire)
# The two libraries that open USB devices bring the rule that allows it.
list(APPEND CPACK_COMPONENT_LINKWERK_DEPENDS udev)
list(APPEND CPACK_COMPONENT_KADRELWIRE_DEPENDS udev)

vantor_package(vantordesk vantordesk electronics "desktop program for LED strobe controllers"
  "Connects to a two-output LED strobe controller of either generation over\nUSB or Ethernet and sets up and programs both outputs."
  DEPENDS vantorlib linkwerk kadrelwire)
vantor_package(vantorctl vantorctl electronics "command-line client for LED strobe controllers"
  "Lists, reads, programs and tests two-output LED strobe controllers of\neither generation from scripts, with JSON output and sysexits codes."
  DEPENDS vantorlib linkwerk kadrelwire)
vantor_package(vantorsim vantorsim electronics "simulated LED strobe controller"
  "A simulated controller of either generation: a TCP server, a UDP discovery\nresponder and a simulated USB device, for trying the software without\nhardware.")
vantor_package(udev vantor-udev-rules admin "USB access to LED strobe controllers without root"
  "A udev rule that lets whoever is logged in at the machine open the\ncontrollers' USB devices.")
set(CPACK_DEBIAN_UDEV_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_UDEV_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/debian/udev/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/udev/postrm)

include(CPack)
