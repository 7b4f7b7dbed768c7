# Who the add-in is, written once: the type-library tool, the resource script, registration,
# the tests and the installer's package all take their values from here.
set(BREVON_COMPONENT_NAME DI4300BrevonAddIn)
set(BREVON_PROG_ID DI4300BrevonAddIn.cBrevon)
set(BREVON_CLASS_NAME cBrevon)
set(BREVON_CLASS_ID 2E16A2B2-6E24-4209-9461-1BA657BD7D6E)
set(BREVON_INTERFACE_NAME _cBrevon)
set(BREVON_INTERFACE_ID FFFE4DAE-5E76-4552-90EE-F25FF23223A8)
set(BREVON_LIBRARY_NAME DI4300BrevonAddIn)
set(BREVON_LIBRARY_ID 630CF569-73F3-4F32-BCD8-B24BD2A1D461)
set(BREVON_LIBRARY_MAJOR 2)
set(BREVON_LIBRARY_MINOR 0)
set(BREVON_LAUNCHER_BITMAP_ID 101)
# The version block: 1.0.0.109, shown as "1.00.0109".
set(BREVON_VERSION_MAJOR 1)
set(BREVON_VERSION_MINOR 0)
set(BREVON_VERSION_BUILD 0)
set(BREVON_VERSION_REVISION 109)
set(BREVON_VERSION_TEXT 1.00.0109)
set(BREVON_PRODUCT_NAME Brevon)
set(BREVON_FILE_DESCRIPTION "Brevon Add-In For PowerINSPECT")

# brevon_guid_numbers(<variable> <guid>): "0x2E16A2B2, 0x6E24, 0x4209, 0x94, 0x61, ..."
# the eleven numbers of a GUID as C initializers take them.
function(brevon_guid_numbers variable guid)
  string(REPLACE "-" "" digits ${guid})
  string(SUBSTRING ${digits} 0 8 data1)
  string(SUBSTRING ${digits} 8 4 data2)
  string(SUBSTRING ${digits} 12 4 data3)
  set(numbers "0x${data1}, 0x${data2}, 0x${data3}")
  foreach(offset RANGE 16 30 2)
    string(SUBSTRING ${digits} ${offset} 2 byte)
    string(APPEND numbers ", 0x${byte}")
  endforeach()
  set(${variable} ${numbers} PARENT_SCOPE)
endfunction()

brevon_guid_numbers(BREVON_CLASS_ID_NUMBERS ${BREVON_CLASS_ID})
brevon_guid_numbers(BREVON_INTERFACE_ID_NUMBERS ${BREVON_INTERFACE_ID})
brevon_guid_numbers(BREVON_LIBRARY_ID_NUMBERS ${BREVON_LIBRARY_ID})

# The same values for C++ and resource scripts: build/<tree>/generated/identity/Identity.h.
set(BREVON_IDENTITY_INCLUDE ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Identity.h.in
               ${BREVON_IDENTITY_INCLUDE}/identity/Identity.h @ONLY)
