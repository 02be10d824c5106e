# Packages of the demo alone (the install component `demo`), made by CPack:
# scripts/package.sh runs it.
#   Linux:   a .deb of /usr/bin/glowpond and its README, depending on SDL2's
#            runtime library (and the C and C++ runtimes) as dpkg-shlibdeps
#            finds them in the binary.
#   Windows: a zip of glowpond.exe, SDL2.dll, the README and SDL's licence side
#            by side, runnable with nothing else installed (GCC's runtime is
#            linked into the program).

if(WIN32)
    # Everything the user runs from one folder.
    set(GLOWPOND_DOC_DESTINATION .)
    install(FILES $<TARGET_FILE:SDL2::SDL2> DESTINATION ${GLOWPOND_DEMO_DESTINATION}
            COMPONENT demo)
    # SDL installs its licence under its prefix's share/licenses/SDL2.
    install(FILES $<TARGET_FILE_DIR:SDL2::SDL2>/../share/licenses/SDL2/LICENSE.txt
            DESTINATION . RENAME SDL2-LICENSE.txt COMPONENT demo)
else()
    set(GLOWPOND_DOC_DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/glowpond)
endif()
install(FILES README.md DESTINATION ${GLOWPOND_DOC_DESTINATION} COMPONENT demo)

set(CPACK_PACKAGE_NAME glowpond)
set(CPACK_PACKAGE_VENDOR "Glowpond")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Six metaballs drifting in a 600 x 600 window, one frame time printed per frame")
set(CPACK_COMPONENTS_ALL demo)

set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
if(WIN32)
    # The zip unpacks into a folder of its own, named after it.
    set(CPACK_PACKAGE_FILE_NAME glowpond-${PROJECT_VERSION}-windows-x86_64)
    set(CPACK_ARCHIVE_DEMO_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_DEMO_PACKAGE_NAME glowpond)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Glowpond developers")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
