# brevon_slow_paths(<target> <folder>)
# A file server that answers late or never (tests/wine/check/SlowPaths.c): a Linux library that
# a test's Wine processes preload, built for both widths of Wine's own side into
# <folder>/lib/<multiarch>/slow-paths.so, where the loader's $LIB finds it. It reads
# C:\slow-paths.conf of the test's own prefix (so that cases side by side never hold up one
# another), else <folder>/slow-paths.conf, shared by every prefix that preloads it.
find_program(BREVON_HOST_CC NAMES gcc cc REQUIRED)
function(brevon_slow_paths target folder)
  set(built "")
  foreach(width 32 64)
    set(lib ${folder}/lib/$<IF:$<EQUAL:${width},32>,i386,x86_64>-linux-gnu)
    set(stamp ${folder}/lib/slow-paths-${width}.so)
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${lib}
      COMMAND ${BREVON_HOST_CC} -m${width} -shared -fPIC -O2 -Wall -Wextra -Werror
              -o ${lib}/slow-paths.so ${PROJECT_SOURCE_DIR}/tests/wine/check/SlowPaths.c -ldl
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${PROJECT_SOURCE_DIR}/tests/wine/check/SlowPaths.c
      COMMENT "Building the slow file server of ${target} (${width} bits)"
      VERBATIM)
    list(APPEND built ${stamp})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${built})
endfunction()
