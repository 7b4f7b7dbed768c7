# Writes a module-definition file with the functions of IMPORT_LIBRARY (their __imp_ symbols)
# and makes a delay-load import library of NAME.dll from it with dlltool.
execute_process(COMMAND ${NM} ${IMPORT_LIBRARY} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n]* I __imp__[^\n]*" imports "${symbols}")
set(names)
foreach(line IN LISTS imports)
  string(REGEX REPLACE "^.* I __imp__" "" symbol "${line}")
  list(APPEND names "${symbol}")
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(JOIN names "\n" exports)
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(WRITE ${folder}/${NAME}.def "LIBRARY ${NAME}.dll\nEXPORTS\n${exports}\n")
# -k: the functions are stdcall, exported without their @size.
# -k: the functions are stdcall, exported without their @size. Run in the output's folder with
# its bare name, which dlltool builds its own symbols' names from.
get_filename_component(file ${OUTPUT} NAME)
execute_process(COMMAND ${DLLTOOL} -m i386 -k -d ${NAME}.def -y ${file}
                        --temp-prefix ${NAME}_delayload
                WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
