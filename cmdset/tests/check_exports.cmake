cmake_policy(VERSION 3.25)
# Fails unless LIBRARY defines exactly the 21 hidapi functions and tkcmdset_
# functions as its dynamic symbols.
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()

set(hidapi hid_init hid_exit hid_enumerate hid_free_enumeration hid_open hid_open_path
    hid_write hid_read_timeout hid_read hid_set_nonblocking hid_send_feature_report
    hid_get_feature_report hid_get_input_report hid_close hid_get_manufacturer_string
    hid_get_product_string hid_get_serial_number_string hid_get_indexed_string hid_error
    hid_version hid_version_str)

string(REGEX REPLACE "\n$" "" symbols "${symbols}")
string(REPLACE "\n" ";" lines "${symbols}")
set(seen_hidapi)
set(commands 0)
foreach(line ${lines})
  if(NOT line MATCHES "^[0-9a-f]+ ([A-Za-z]) ([^@ ]+)")
    message(FATAL_ERROR "unexpected nm line: ${line}")
  endif()
  set(kind ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
  if(name MATCHES "^tkcmdset_")
    math(EXPR commands "${commands} + 1")
  elseif(name IN_LIST hidapi)
    list(APPEND seen_hidapi ${name})
  else()
    message(FATAL_ERROR "unexpected export ${name}")
  endif()
  if(NOT kind STREQUAL "T")
    message(FATAL_ERROR "${name} is exported as ${kind}, not as a function")
  endif()
endforeach()

foreach(name ${hidapi})
  if(NOT name IN_LIST seen_hidapi)
    message(FATAL_ERROR "hidapi function ${name} is not exported")
  endif()
endforeach()
message(STATUS "${commands} tkcmdset_ functions and the 21 hidapi functions")
