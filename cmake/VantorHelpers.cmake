# vantor_add_tests(<target-prefix> SOURCES <files...> LIBS <libs...>)
# One test executable per source file, each case registered with ctest, so a
# failing case names itself in the summary.
function(vantor_add_tests prefix)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  foreach(src ${ARG_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    set(target ${prefix}_${name})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
    gtest_discover_tests(${target}
      TEST_PREFIX "${prefix}/"
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${ARG_PROPERTIES})
  endforeach()
endfunction()
