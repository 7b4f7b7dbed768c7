# The release configuration of the Win32 build (CMAKE_BUILD_TYPE=Release, as scripts/release
# builds it): code optimised for size with its full debug information, which the release keeps
# in a separate file; every function and datum in a section of its own, so that the linker drops
# what nothing uses. No link-time optimisation: mingw-w64's GCC 12 stops with an internal error
# on the add-in's code under it, and it saved only 12 KB.
set(CMAKE_C_FLAGS_RELEASE "-Os -g -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-Os -g -DNDEBUG")

# Source paths in the modules (where a failure was raised) and in the debug information are
# written relative to the checkout, as in the tree; the build folder, where the compiler runs,
# is the debug information's ".". (The map given last is tried first.)
set(prefix_maps -ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
add_compile_options($<$<CONFIG:Release>:-ffunction-sections> $<$<CONFIG:Release>:-fdata-sections>
                    "$<$<CONFIG:Release>:${prefix_maps}>")
add_link_options($<$<CONFIG:Release>:LINKER:--gc-sections> "$<$<CONFIG:Release>:${prefix_maps}>")


# The time in the modules' headers and export tables is the commit's (scripts/release gives
# SOURCE_DATE_EPOCH, which the linker takes), not the build's. Given on the link command line,
# so that a new time links again.
set(BREVON_SOURCE_DATE_EPOCH "" CACHE STRING "Time stamp of the release's modules (seconds)")
if(BREVON_SOURCE_DATE_EPOCH)
  set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK
               "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${BREVON_SOURCE_DATE_EPOCH}")
endif()
