# What the installer packages are, beside the add-in's own identity (identity/Identity.cmake):
# who publishes them, the upgrade codes that tie every version of a package together for good,
# the package version and how each version's product code is made.

set(BREVON_PUBLISHER Brevon)

# Fixed for good: every version of a package carries its upgrade code, which is how a newer
# version finds and replaces an older one. The per-user package is a product of its own.
set(BREVON_UPGRADE_CODE_PER_MACHINE 87006E77-AC0B-46B3-9BDA-11F66DAD2B91)
set(BREVON_UPGRADE_CODE_PER_USER 00CE5075-18C1-4FB8-BDB1-44C4CE0AF789)

# The installer compares three fields, major.minor.build. The version block is written the way
# the add-in has always numbered itself, major.minor.0.revision ("1.00.0109"), so the package
# version takes the revision for its third field: 1.0.0.109 becomes 1.0.109.
if(NOT BREVON_VERSION_BUILD EQUAL 0)
  message(FATAL_ERROR "The package version takes major.minor.revision from the version block "
                      "(${BREVON_VERSION_MAJOR}.${BREVON_VERSION_MINOR}.${BREVON_VERSION_BUILD}."
                      "${BREVON_VERSION_REVISION}); its third field must stay 0.")
endif()
set(BREVON_PACKAGE_VERSION
    ${BREVON_VERSION_MAJOR}.${BREVON_VERSION_MINOR}.${BREVON_VERSION_REVISION})

# brevon_product_code(<variable> <perMachine|perUser> <version>)
# One product code per package and version, derived from the upgrade code: building the same
# version again gives the same product, and a new version a new one (a major upgrade).
function(brevon_product_code variable scope version)
  if(scope STREQUAL "perMachine")
    set(namespace ${BREVON_UPGRADE_CODE_PER_MACHINE})
  elseif(scope STREQUAL "perUser")
    set(namespace ${BREVON_UPGRADE_CODE_PER_USER})
  else()
    message(FATAL_ERROR "brevon_product_code: scope is perMachine or perUser, not ${scope}")
  endif()
  string(UUID code NAMESPACE ${namespace} NAME "${BREVON_PRODUCT_NAME} ${version}" TYPE SHA1
         UPPER)
  set(${variable} ${code} PARENT_SCOPE)
endfunction()

# A component that only takes the per-user package's folder of programs away again has no file
# to take its identity from, so it gets a fixed one of its own, made from the upgrade code.
string(UUID BREVON_USER_PROGRAMS_COMPONENT NAMESPACE ${BREVON_UPGRADE_CODE_PER_USER}
       NAME "Programs folder" TYPE SHA1 UPPER)

# The largest a shipped module may be, signed: 320 KB.
set(BREVON_SIGNED_MODULE_LIMIT 327680)

# Where scripts/release leaves what it ships, and where the release's tests look for it.
set(BREVON_RELEASE_DIR ${CMAKE_SOURCE_DIR}/build/release CACHE PATH
    "Folder of the signed release (scripts/release writes it)")
# The link maps of the modules scripts/release built, in its tree: the release's tests check the
# notices and the bill of materials against them.
set(BREVON_RELEASE_MAPS ${CMAKE_SOURCE_DIR}/build/release-tree/packaging/maps CACHE PATH
    "Folder of the link maps of the release's modules")
