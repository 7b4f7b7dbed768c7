# brevon_delay_import_library(<variable> <name>): a delay-load import library for the system
# library <name>.dll, with every function of mingw-w64's import library lib<name>.a; <variable>
# names the file to link instead of <name>. A program linked with it loads <name>.dll at its
# first call, after it has told the loader where system libraries come from.
function(brevon_delay_import_library variable name)
  find_library(BREVON_IMPORT_LIBRARY_${name} NAMES lib${name}.a REQUIRED)
  set(output ${CMAKE_BINARY_DIR}/delayload/lib${name}_delayload.a)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DDLLTOOL=${CMAKE_DLLTOOL}
            -DIMPORT_LIBRARY=${BREVON_IMPORT_LIBRARY_${name}} -DNAME=${name} -DOUTPUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/MakeDelayImportLibrary.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/MakeDelayImportLibrary.cmake
            ${BREVON_IMPORT_LIBRARY_${name}}
    COMMENT "Delay-load import library for ${name}.dll")
  add_custom_target(brevon_delayload_${name} DEPENDS ${output})
  set(${variable} ${output} PARENT_SCOPE)
endfunction()
