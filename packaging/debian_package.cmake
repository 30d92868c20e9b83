# The Debian package behind `make package`: the programs, the sz and rz links, the man pages and
# the copyright file, installed below /usr.
set(package_name vomek-vyk-paglon)
# The copyright file carries the licence of the top folder's LICENSE: its copyright line, then
# its text in the machine-readable form (each line indented, empty lines as " .").
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_copyright REGEX "^Copyright ")
string(REGEX REPLACE "^Copyright (\\(c\\) )?" "" LICENSE_COPYRIGHT "${license_copyright}")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
string(REGEX REPLACE "^MIT License\n\nCopyright [^\n]*\n\n" "" license_text "${license_text}")
string(REGEX REPLACE "\n+$" "" license_text "${license_text}")
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " LICENSE_BODY " ${license_text}")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package_name})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${package_name})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The vomek, vyk and paglon developers <maintainers@invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DOS programs as Linux commands, Zmodem transfers, German text layout")
set(CPACK_PACKAGE_DESCRIPTION "vomek runs DOS .COM and .EXE programs in an emulated 8086 PC with MS-DOS 3.30.
vyk sends and receives files with Zmodem over a serial line or a pipe.
paglon reflows and lays out German plain-text documents.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(VYK_INSTALL_SZ_RZ_LINKS)
  # lrzsz owns /usr/bin/sz and /usr/bin/rz as well.
  set(CPACK_DEBIAN_PACKAGE_CONFLICTS lrzsz)
endif()
include(CPack)

