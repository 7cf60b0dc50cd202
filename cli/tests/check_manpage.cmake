# cmake -DGROFF=... -DPAGE=... -P check_manpage.cmake: fails on any warning
# of groff's man macros about the page.
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${PAGE}
                ERROR_VARIABLE warnings RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff: ${result}\n${warnings}")
endif()
