# Packaging of the Windows program (the MinGW-w64 build, see
# cmake/mingw-w64-x86_64.cmake):
#
#   cpack -G ZIP --config build-windows/CPackConfig.cmake
#
# builds varnoske-<version>-win64.zip: one folder of that name holding
# varnoske.exe, the README, the changelog, the licence when there is one,
# and the manual page rendered as HTML (groff -man -Thtml), for Windows has no man.

find_program(VARNOSKE_GROFF groff)
set(VARNOSKE_MANUAL_HTML "${CMAKE_CURRENT_BINARY_DIR}/varnoske.html")
if(VARNOSKE_GROFF)
  add_custom_command(
    OUTPUT "${VARNOSKE_MANUAL_HTML}"
    COMMAND "${VARNOSKE_GROFF}" -man -Thtml "${PROJECT_SOURCE_DIR}/docs/varnoske.1" > "${VARNOSKE_MANUAL_HTML}"
    DEPENDS "${PROJECT_SOURCE_DIR}/docs/varnoske.1"
    COMMENT "Rendering the manual page as HTML"
    VERBATIM)
  add_custom_target(varnoske_manual_html ALL DEPENDS "${VARNOSKE_MANUAL_HTML}")
  install(FILES "${VARNOSKE_MANUAL_HTML}" DESTINATION .)
else()
  message(WARNING "groff not found (Debian package groff): the package will lack varnoske.html")
endif()

install(TARGETS varnoske RUNTIME DESTINATION .)
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/CHANGELOG.md" DESTINATION .)
foreach(licence LICENSE LICENSE.txt LICENSE.md COPYING)
  if(EXISTS "${PROJECT_SOURCE_DIR}/${licence}")
    install(FILES "${PROJECT_SOURCE_DIR}/${licence}" DESTINATION .)
  endif()
endforeach()

set(CPACK_GENERATOR "ZIP")
set(CPACK_PACKAGE_NAME "varnoske")
set(CPACK_PACKAGE_VENDOR "VARNOSKE maintainers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_FILE_NAME "varnoske-${PROJECT_VERSION}-win64")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

include(CPack)
