# Installation and packaging rules.
#
#   cmake --install build --prefix P   puts P/bin/varnoske, P/share/man/man1/varnoske.1
#                                       and P/share/doc/varnoske/copyright
#   cpack --config build/CPackConfig.cmake   builds varnoske_<version>_<arch>.deb
#
# Only the program, its manual page and its licence are installed; the
# library, the tests, the fuzz targets and the benchmarks stay in the build
# folder. The .deb also carries CHANGELOG.md in Debian's form, as
# usr/share/doc/varnoske/changelog.gz. Configure the build that is packaged
# with -DCMAKE_BUILD_TYPE=Release -DVARNOSKE_HARDEN=ON.

# The Windows program has a package of its own, a ZIP.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/packaging_windows.cmake)
  return()
endif()

include(GNUInstallDirs)

# Debian's hardening for the packaged program: fortified C library calls and
# a strong stack protector where the code is compiled, a relocation table
# made read-only and bound at start-up, and position-independent code. Only
# the program and its library; glibc's fortification wants an optimised build.
option(VARNOSKE_HARDEN "Build the program with Debian's hardening flags (for packaging)" OFF)
if(VARNOSKE_HARDEN)
  include(CheckPIESupported)
  check_pie_supported()
  foreach(target IN ITEMS varnoske_core varnoske)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_options(${target} PRIVATE -fstack-protector-strong
      $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
  endforeach()
  target_link_options(varnoske PRIVATE LINKER:-z,relro LINKER:-z,now)
endif()

install(TARGETS varnoske
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/varnoske.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence (MIT, which Debian calls Expat) as a Debian copyright file,
# written from LICENSE so the text has one home: the licence text indented
# by one blank, an empty line written as a point.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE VARNOSKE_LICENSE_LINES)
list(FILTER VARNOSKE_LICENSE_LINES EXCLUDE REGEX "^(MIT License|Copyright .*)$")
set(VARNOSKE_COPYRIGHT
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: varnoske\n"
  "\n"
  "Files: *\n"
  "Copyright: 2026 The VARNOSKE authors\n"
  "License: Expat\n")
set(VARNOSKE_LICENSE_STARTED OFF)
foreach(line IN LISTS VARNOSKE_LICENSE_LINES)
  if(line STREQUAL "")
    if(VARNOSKE_LICENSE_STARTED)
      list(APPEND VARNOSKE_COPYRIGHT " .\n")
    endif()
  else()
    set(VARNOSKE_LICENSE_STARTED ON)
    list(APPEND VARNOSKE_COPYRIGHT " ${line}\n")
  endif()
endforeach()
string(JOIN "" VARNOSKE_COPYRIGHT ${VARNOSKE_COPYRIGHT})
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/copyright "${VARNOSKE_COPYRIGHT}")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/varnoske)

set(VARNOSKE_MAINTAINER "VARNOSKE maintainers <maintainers@users.noreply.c-seed-b28f7bbc.example>"
    CACHE STRING "Maintainer written into the Debian package")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "varnoske")
set(CPACK_PACKAGE_VENDOR "VARNOSKE maintainers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${VARNOSKE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
# The long description, one line each (Debian wants lines under 80 columns).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "varnoske rewrites an assembler source for the Toshiba TLCS-42 four-bit"
  "microcontrollers, written in the manufacturer's notation, into the same"
  "program in CALM notation, line by line: mnemonics and directives, operand"
  "order, register and memory operand names, numbers, character literals,"
  "word operators and the location counter. Labels, comments and spacing"
  "pass through. It is a source translator, not an assembler.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")

set(CPACK_DEBIAN_PACKAGE_NAME "varnoske")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VARNOSKE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "devel")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The dependencies (libc, libstdc++, libgcc) are computed by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Debian wants manual pages compressed and a changelog beside the copyright
# file: after CPack's staging install, and for the .deb only, the page is
# gzipped (cmake --install leaves it as it is) and CHANGELOG.md is written
# in Debian's form (packaging/debian-changelog.sh) into changelog.gz. gzip -n
# keeps no name or time, so the same sources give the same package.
set(CPACK_VARNOSKE_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_VARNOSKE_MAINTAINER "${VARNOSKE_MAINTAINER}")
set(VARNOSKE_DEB_DOCUMENTS "${CMAKE_CURRENT_BINARY_DIR}/varnoske_deb_documents.cmake")
file(WRITE "${VARNOSKE_DEB_DOCUMENTS}" [=[
if(CPACK_GENERATOR STREQUAL "DEB")
  file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/varnoske.1")
  if(NOT pages)
    message(FATAL_ERROR "varnoske.1 not found in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  endif()
  foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip ${page} failed")
    endif()
  endforeach()

  file(GLOB_RECURSE copyright "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/copyright")
  list(FILTER copyright INCLUDE REGEX "/doc/varnoske/copyright$")
  if(NOT copyright)
    message(FATAL_ERROR "doc/varnoske/copyright not found in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  endif()
  foreach(file IN LISTS copyright)
    get_filename_component(documents "${file}" DIRECTORY)
    execute_process(
      COMMAND bash "${CPACK_VARNOSKE_SOURCE_DIR}/packaging/debian-changelog.sh"
              "${CPACK_VARNOSKE_SOURCE_DIR}/CHANGELOG.md" "${CPACK_VARNOSKE_MAINTAINER}"
      COMMAND gzip -9n
      OUTPUT_FILE "${documents}/changelog.gz"
      RESULTS_VARIABLE results)
    if(NOT results STREQUAL "0;0")
      message(FATAL_ERROR "writing ${documents}/changelog.gz from CHANGELOG.md failed (${results})")
    endif()
    file(CHMOD "${documents}/changelog.gz" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endforeach()
endif()
]=])
set(CPACK_PRE_BUILD_SCRIPTS "${VARNOSKE_DEB_DOCUMENTS}")

# No source package: the repository is the source.
set(CPACK_SOURCE_GENERATOR "")

include(CPack)
