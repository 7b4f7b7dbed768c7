# brevon_widl(<idl> <outdir> <basename>): header, interface ids and type library from an IDL file.
find_program(BREVON_WIDL i686-w64-mingw32-widl REQUIRED)
# Where Wine keeps the IDL files that ours import, and the type libraries they refer to.
set(BREVON_WINE_IDL_DIR /usr/include/wine/wine/windows CACHE PATH "Wine's IDL files")
set(BREVON_WINE_TYPELIB_DIR /usr/lib/i386-linux-gnu/wine/i386-windows
    CACHE PATH "Wine's 32-bit Windows libraries (stdole2.tlb)")
set(BREVON_WIDL_FLAGS -I${BREVON_WINE_IDL_DIR} -L${BREVON_WINE_TYPELIB_DIR} --win32)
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
