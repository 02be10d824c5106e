# What a user gets of the demo (the install component `demo`), and the packages
# CPack makes of it: scripts/package.sh runs it.
#   Linux:   a .deb as Debian's policy asks: /usr/games/glowpond (stripped), its
#            manual page glowpond(6), a desktop entry with the icon in the
#            hicolor theme, and in /usr/share/doc/glowpond a README, the
#            machine-readable copyright and the changelog; depending on SDL2's
#            runtime library (and the C and C++ runtimes) as dpkg-shlibdeps
#            finds them in the binary.
#   Windows: a zip of glowpond.exe (with its icon and version resource),
#            SDL2.dll, a README, the licence and SDL's licence side by side,
#            runnable with nothing else installed (GCC's runtime is linked into
#            the program).
# Everything that shows the version takes it from project(VERSION).
# The web page's folder, the install component `web`, is web/CMakeLists.txt's.

# Who answers for the packages: the project, at its own address.
set(GLOWPOND_MAINTAINER "Glowpond developers <developers@glowpond.org>")
# When this version was released, for the changelog and the manual page.
set(GLOWPOND_RELEASE_DATE "Thu, 17 Dec 2026 12:00:00 +0000")
set(GLOWPOND_SUMMARY "six metaballs drifting in a window, with the time of each frame")
string(REGEX REPLACE "^[A-Za-z]+, ([0-9]+ [A-Za-z]+ [0-9]+) .*$" "\\1" GLOWPOND_RELEASE_DAY
       "${GLOWPOND_RELEASE_DATE}")

# LICENSE: its first line is the copyright notice, the rest the licence's terms.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE GLOWPOND_LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "^[^\n]*" GLOWPOND_COPYRIGHT "${GLOWPOND_LICENSE}")
string(REGEX REPLACE "^[^\n]*\n\n" "" GLOWPOND_LICENSE_TERMS "${GLOWPOND_LICENSE}")
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${PROJECT_BINARY_DIR}/packaging)

if(WIN32)
    # The icon and the version resource, compiled by windres.
    enable_language(RC)
    set(GLOWPOND_ICO ${packaging}/icons/glowpond.ico)
    # The version's four numbers, those that project(VERSION) leaves out 0.
    set(version ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH}
                ${PROJECT_VERSION_TWEAK} 0 0 0)
    list(SUBLIST version 0 4 version)
    string(JOIN "," GLOWPOND_VERSION_COMMAS ${version})
    configure_file(${packaging}/glowpond.rc.in ${generated}/glowpond.rc @ONLY)
    target_sources(glowpond PRIVATE ${generated}/glowpond.rc)

    # Everything the user runs from one folder.
    install(FILES $<TARGET_FILE:SDL2::SDL2> DESTINATION ${GLOWPOND_DEMO_DESTINATION}
            COMPONENT demo)
    # SDL installs its licence under its prefix's share/licenses/SDL2.
    install(FILES $<TARGET_FILE_DIR:SDL2::SDL2>/../share/licenses/SDL2/LICENSE.txt
            DESTINATION . RENAME SDL2-LICENSE.txt COMPONENT demo)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT demo)
    set(GLOWPOND_README_LICENCE "see LICENSE.txt beside this file. SDL2.dll is SDL's, under\n\
the zlib licence too: see SDL2-LICENSE.txt.")
    set(GLOWPOND_README_RUNNING "Run glowpond.exe from this folder; it needs nothing but SDL2.dll beside
it. Started from a console (cmd or PowerShell), it prints its lines there;
started by a double click, it opens a console of its own.")
    set(readme README.txt)
elseif(NOT EMSCRIPTEN)
    set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/glowpond)
    # Debian's machine-readable copyright file: the licence's terms as its
    # paragraph, each line indented and each blank line a lone ".".
    string(REGEX REPLACE "\n$" "" terms "${GLOWPOND_LICENSE_TERMS}")
    string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
    string(REPLACE "\n" "\n " terms "${terms}")
    string(REGEX REPLACE "^Copyright \\(c\\) " "" holder "${GLOWPOND_COPYRIGHT}")
    file(CONFIGURE OUTPUT ${generated}/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Glowpond
Upstream-Contact: ${GLOWPOND_MAINTAINER}

Files: *
Copyright: ${holder}
License: Zlib
 ${terms}
")
    # The changelog and the manual page, compressed as Debian keeps them: the
    # strongest gzip, no name or time inside.
    find_program(GLOWPOND_GZIP gzip REQUIRED)
    configure_file(${packaging}/changelog.in ${generated}/changelog @ONLY)
    configure_file(${packaging}/glowpond.6.in ${generated}/glowpond.6 @ONLY)
    foreach(file changelog glowpond.6)
        execute_process(COMMAND ${GLOWPOND_GZIP} -9nc ${generated}/${file}
                        OUTPUT_FILE ${generated}/${file}.gz COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    install(FILES ${generated}/copyright ${generated}/changelog.gz DESTINATION ${doc}
            COMPONENT demo)
    install(FILES ${generated}/glowpond.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
            COMPONENT demo)
    install(FILES ${packaging}/glowpond.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications
            COMPONENT demo)
    foreach(size 48 64 128 256)
        install(FILES ${packaging}/icons/glowpond-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
                RENAME glowpond.png COMPONENT demo)
    endforeach()
    # Stripped (CPACK_STRIP_FILES) as Debian strips a program: plain strip
    # keeps the compiler's notes in .comment, which dh_strip removes too.
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${GLOWPOND_DEMO_DESTINATION}/glowpond\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT demo)
    set(GLOWPOND_README_LICENCE "see /usr/share/doc/glowpond/copyright.")
    set(GLOWPOND_README_RUNNING "Start Glowpond from the application menu, or run glowpond in a terminal
(it is in /usr/games, which a user's PATH holds); \"man glowpond\" describes it.")
    set(readme README)
endif()

if(NOT EMSCRIPTEN)
    # The README of the package, which reads on its own, without this tree.
    string(REGEX REPLACE "." "=" GLOWPOND_README_UNDERLINE "Glowpond ${PROJECT_VERSION}")
    configure_file(${packaging}/README.txt.in ${generated}/${readme} @ONLY)
    if(WIN32)
        install(FILES ${generated}/${readme} DESTINATION . COMPONENT demo)
    else()
        install(FILES ${generated}/${readme} DESTINATION ${doc} COMPONENT demo)
    endif()
endif()

set(CPACK_PACKAGE_NAME glowpond)
set(CPACK_PACKAGE_VENDOR "Glowpond developers")
set(CPACK_PACKAGE_CONTACT "${GLOWPOND_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${GLOWPOND_SUMMARY}")
set(CPACK_COMPONENTS_ALL demo)
set(CPACK_STRIP_FILES ON)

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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GLOWPOND_MAINTAINER}")
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_DEMO_DESCRIPTION "Six metaballs drift at constant speed and bounce off the edges of a window
of 600 x 600 pixels. Every frame, Glowpond evaluates the summed
inverse-square field of the six balls at every pixel, maps the clamped value
through a fixed palette of 256 colours and shows the picture; then it prints
the time that the computation took, in milliseconds, on standard output.

The field is computed with the fastest kernel that the CPU can run
(AVX-512, AVX2, SSE2 or plain C++ on x86-64, NEON on arm64).")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
