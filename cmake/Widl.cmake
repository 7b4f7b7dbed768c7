# brevon_widl(<idl> <outdir> <basename>): header, interface ids and type library from an IDL file.
set(BREVON_WIDL_FLAGS -I/usr/include/wine/wine/windows -L/usr/lib/i386-linux-gnu/wine/i386-windows
    --win32)
function(brevon_widl idl outdir base)
  add_custom_command(
    OUTPUT ${outdir}/${base}.h ${outdir}/${base}_i.c ${outdir}/${base}.tlb
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND ${BREVON_WIDL} ${BREVON_WIDL_FLAGS} -h -H ${outdir}/${base}.h -u -U ${outdir}/${base}_i.c
            -t -T ${outdir}/${base}.tlb ${idl}
    DEPENDS ${idl}
    COMMENT "widl ${base}"
    VERBATIM)
endfunction()
