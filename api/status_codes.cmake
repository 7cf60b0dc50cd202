cmake_policy(VERSION 3.25)
# Writes vantorlib_status.h, the status codes of vantorlib.h, from the rows of
# the libraries' status catalogues, so that a client of vantorlib needs no
# other header and no code is written down twice:
#   cmake -DSOURCE_DIR=<source folder> -DOUTPUT=<file> [-DCHECK=ON] -P status_codes.cmake
# With CHECK the file is compared instead of written.  The build's target
# vantorlib_status_header rewrites api/include's copy; the test
# api/status-header fails while that copy differs from the catalogues.

# The enumerators of one catalogue, as its own header declares them.
function(catalogue_enum def_file row_macro enum_name ok_name out)
  file(STRINGS ${def_file} rows REGEX "^${row_macro}\\(")
  set(body "")
  foreach(row ${rows})
    if(NOT row MATCHES "^${row_macro}\\(([A-Z0-9_]+), ([0-9]+),")
      message(FATAL_ERROR "${def_file}: cannot read the row ${row}")
    endif()
    string(APPEND body "  ${CMAKE_MATCH_1} = ${CMAKE_MATCH_2},\n")
  endforeach()
  string(TOUPPER ${enum_name} guard)
  set(${out} "#ifndef ${guard}_DEFINED
#define ${guard}_DEFINED
enum ${enum_name} {
${body}  ${ok_name} = 0
};
#endif\n" PARENT_SCOPE)
endfunction()

# A status that a library raises without a catalogue row is a #define of an
# unsigned literal in its header; such a code has no name in the lookups.
function(rowless_codes header prefix out)
  file(STRINGS ${header} lines REGEX "^#define ${prefix}[A-Z0-9_]+ [0-9]+u$")
  set(body "")
  foreach(line ${lines})
    string(REGEX REPLACE "^#define ([A-Z0-9_]+) .*" "\\1" name "${line}")
    string(APPEND body "#ifndef ${name}\n${line}\n#endif\n")
  endforeach()
  set(${out} "${body}" PARENT_SCOPE)
endfunction()

catalogue_enum(${SOURCE_DIR}/cmdset/include/tkcmdset_status.def TKCMDSET_STATUS
               tkcmdset_status_code TKCMDSET_OK second_generation)
rowless_codes(${SOURCE_DIR}/cmdset/include/tkcmdset.h TKCMDSET_ second_generation_rowless)
catalogue_enum(${SOURCE_DIR}/kadrelwire/include/kdx8_status.def KDX8_STATUS
               kdx8_status_code KDX8_OK first_generation)
rowless_codes(${SOURCE_DIR}/kadrelwire/include/kdx8.h KDX8_ first_generation_rowless)

set(header "/* The status codes that vantorlib returns, by name: the second generation's
 * (TKCMDSET_*, TKUSB_*, TKTCP_*, the API_* rows, ...), which it also raises
 * itself, and the first generation's (KDX8_*), both passed on unchanged.
 * Written by api/status_codes.cmake from the status catalogues; do not edit.
 * The guards let tkcmdset.h and kdx8.h, which define the same codes, come
 * before or after this header in one file. */
#ifndef VANTORLIB_STATUS_H
#define VANTORLIB_STATUS_H

${second_generation}${second_generation_rowless}
${first_generation}${first_generation_rowless}
#endif /* VANTORLIB_STATUS_H */
")

if(CHECK)
  file(READ ${OUTPUT} written)
  if(NOT written STREQUAL header)
    message(FATAL_ERROR "${OUTPUT} differs from the status catalogues: "
                        "rebuild the target vantorlib_status_header and commit the result")
  endif()
else()
  file(WRITE ${OUTPUT} "${header}")
endif()
