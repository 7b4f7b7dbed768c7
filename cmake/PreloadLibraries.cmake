# Linux libraries that a test's Wine processes preload (brevon_add_wine_test's PRELOAD), built
# for both widths of Wine's own side into <folder>/lib/<multiarch>/<name>.so, where the
# loader's $LIB finds it.
find_program(BREVON_HOST_CC NAMES gcc cc REQUIRED)

# brevon_preload_library(<target> <folder> <source> <name>)
function(brevon_preload_library target folder source name)
  set(built "")
  foreach(width 32 64)
    set(lib ${folder}/lib/$<IF:$<EQUAL:${width},32>,i386,x86_64>-linux-gnu)
    set(stamp ${folder}/lib/${name}-${width}.so)
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${lib}
      COMMAND ${BREVON_HOST_CC} -m${width} -shared -fPIC -O2 -Wall -Wextra -Werror
              -o ${lib}/${name}.so ${source} -ldl
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${source}
      COMMENT "Building ${name}.so of ${target} (${width} bits)"
      VERBATIM)
    list(APPEND built ${stamp})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${built})
endfunction()

# brevon_slow_paths(<target> <folder>)
# A file server that answers late or never (tests/wine/check/SlowPaths.c), as slow-paths.so.
function(brevon_slow_paths target folder)
  brevon_preload_library(${target} ${folder} ${PROJECT_SOURCE_DIR}/tests/wine/check/SlowPaths.c
                         slow-paths)
endfunction()
