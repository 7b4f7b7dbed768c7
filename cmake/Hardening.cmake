# Hardening of every Win32 module, in every configuration, so that the tests run the code that
# ships: stack protection with its runtime (GCC's libssp) linked in statically like the rest of
# the runtime, mingw-w64's fortified C library calls (they need the optimiser, so not in Debug),
# address-space randomisation with the relocations kept, no-execute data, and the NO_SEH mark:
# GCC for i686 here unwinds C++ exceptions with DWARF-2 tables, and nothing in a module
# registers a structured exception handler (tests/release/hardening-test shows both).
set(hardening_compile -fstack-protector-strong $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${hardening_compile}>")
add_link_options(-fstack-protector-strong LINKER:--dynamicbase LINKER:--nxcompat LINKER:--no-seh)
