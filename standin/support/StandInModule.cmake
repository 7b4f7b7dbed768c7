# brevon_standin_module(<target> <dll name> <idl> <header folder> SOURCES ...)
# A stand-in in-process server: the IDL's header, identifiers (library <target>_idl, for
# clients too) and type library, carried as resource 1 of the DLL <dll name>.dll.
set(BREVON_STANDIN_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR})

function(brevon_standin_module target dll idl folder)
  cmake_parse_arguments(M "" "" "SOURCES" ${ARGN})
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(tlb ${gen}/${folder}/${dll}.tlb)
  brevon_widl(${idl} ${gen}/${folder} ${dll})
  add_library(${target}_idl STATIC ${gen}/${folder}/${dll}_i.c)
  target_include_directories(${target}_idl PUBLIC ${gen} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target}_idl PUBLIC ole32 oleaut32 uuid)

  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${dll}.rc)
  file(CONFIGURE OUTPUT ${rc} CONTENT "// The type library, as resource 1 of the module.
LANGUAGE 0, 0
1 TYPELIB \"${tlb}\"
")
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${tlb})
  add_library(${target} SHARED ${M_SOURCES} ${BREVON_STANDIN_SUPPORT_DIR}/InprocServer.cpp
                               ${CMAKE_CURRENT_SOURCE_DIR}/${dll}.def ${rc})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${dll})
  target_link_libraries(${target} PRIVATE brevon_warnings)
  target_link_libraries(${target} PRIVATE brevon_standin_support ${target}_idl)
endfunction()
