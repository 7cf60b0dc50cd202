cmake_policy(VERSION 3.25)
# Fails unless LIBRARY's dynamic symbols are exactly the interface's functions.
set(expected
  api_init api_connect api_connected_device api_shutdown api_get_status api_get_errors
  api_get_error_name api_get_error_text api_get_vantor_version api_get_dll_version
  api_get_dll_full_version api_get_mac api_set_mac api_get_manufacturing_mac
  api_get_channel_config api_set_channel_config api_set_channel_config_nochecks
  api_get_configuration api_set_configuration api_get_light_data api_get_light_data2
  api_get_stored_data api_set_stored_data api_get_user_data api_measure_voltage
  api_measure_drive_current api_run_diags api_trigger api_calc_led_temp api_calc_max_current
  api_calc_max_freq api_calc_max_width api_calc_supply_voltage
  api_get_vantor_addrs api_get_vantor_ipaddr api_set_vantor_ipaddr api_reset_default_tcp
  api_set_pump_hook api_usb_access_denied)

execute_process(COMMAND nm -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX REPLACE "\n$" "" symbols "${symbols}")
string(REPLACE "\n" ";" lines "${symbols}")
set(seen)
foreach(line ${lines})
  if(NOT line MATCHES "^[0-9a-f]+ ([A-Za-z]) ([^@ ]+)")
    message(FATAL_ERROR "unexpected nm line: ${line}")
  endif()
  if(NOT CMAKE_MATCH_2 IN_LIST expected)
    message(FATAL_ERROR "unexpected export ${CMAKE_MATCH_2}")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL "T")
    message(FATAL_ERROR "${CMAKE_MATCH_2} is exported as ${CMAKE_MATCH_1}, not as a function")
  endif()
  list(APPEND seen ${CMAKE_MATCH_2})
endforeach()
foreach(name ${expected})
  if(NOT name IN_LIST seen)
    message(FATAL_ERROR "${name} is not exported")
  endif()
endforeach()
