# What a user gets of the demo (the install component `demo`), and the packages
# CPack makes of it: scripts/package.sh runs it.
#   Linux:   GLOWPOND_PACKAGE names the package that a build makes. Both hold
#            the program (stripped), its manual page glowpond(6), a desktop
#            entry and AppStream metainfo named after the application's id
#            (GLOWPOND_APP_ID), the icon in the hicolor theme and a README:
#     DEB    a .deb as Debian's policy asks: /usr/games/glowpond (its build's
#            CMAKE_INSTALL_BINDIR is games), and in /usr/share/doc/glowpond the
#            machine-readable copyright and the changelog; depending on SDL2's
#            runtime library (and the C and C++ runtimes) as dpkg-shlibdeps
#            finds them in the binary.
#     RPM    an RPM as Fedora's guidelines ask: /usr/bin/glowpond, the licence
#            in /usr/share/licenses/glowpond marked as the licence, the README
#            as documentation, the changelog in the package's header; depending
#            on the libraries that rpmbuild finds in the binary.
#            Without GLOWPOND_PACKAGE (a plain cmake --install) the files are
#            laid out as in the RPM, under the prefix.
#   Windows: a zip of glowpond.exe (with its icon and version resource),
#            SDL2.dll, a README, the licence and SDL's licence side by side,
#            runnable with nothing else installed (GCC's runtime is linked into
#            the program).
#   Web:     a zip of the page's folder, the install component `web`
#            (web/CMakeLists.txt's): static files for any host.
# Everything that shows the version takes it from project(VERSION), and every
# date from GLOWPOND_RELEASE_DATE. The packages are reproducible: the same
# commit gives the same bytes in any folder at any time (see
# CPACK_PROJECT_CONFIG_FILE and CPACK_PRE_BUILD_SCRIPTS below; the compiler's
# file prefix maps are scripts/package.sh's).

set(GLOWPOND_PACKAGE "" CACHE STRING "The Linux package that cpack makes of this build: DEB, RPM or none")
set_property(CACHE GLOWPOND_PACKAGE PROPERTY STRINGS "" DEB RPM)
if(NOT GLOWPOND_PACKAGE MATCHES "^(|DEB|RPM)$")
    message(FATAL_ERROR "GLOWPOND_PACKAGE is DEB, RPM or empty, not ${GLOWPOND_PACKAGE}")
endif()

# Who answers for the packages: the project, at its own address; the
# application's id in software centres is under the same domain.
set(GLOWPOND_MAINTAINER "Glowpond developers <developers@glowpond.org>")
set(GLOWPOND_APP_ID org.glowpond.glowpond)
# Every version's RPM is its first release.
set(GLOWPOND_RPM_RELEASE 1)
# When this version was released, as Debian's changelog writes it (in UTC): the
# changelogs, the manual page and the metainfo show it, and it is the time of
# every file in the packages.
set(GLOWPOND_RELEASE_DATE "Thu, 17 Dec 2026 12:00:00 +0000")
set(GLOWPOND_SUMMARY "six metaballs drifting in a window, with the time of each frame")
# Debian's synopsis starts in lower case; RPM's summary and AppStream's with a capital.
string(SUBSTRING "${GLOWPOND_SUMMARY}" 0 1 first)
string(SUBSTRING "${GLOWPOND_SUMMARY}" 1 -1 rest)
string(TOUPPER "${first}" first)
set(GLOWPOND_SUMMARY_CAPITALISED "${first}${rest}")
# The extended description of the packages and of the metainfo.
set(GLOWPOND_DESCRIPTION "Six metaballs drift at constant speed and bounce off the edges of a window
of 600 x 600 pixels. Every frame, Glowpond evaluates the summed
inverse-square field of the six balls at every pixel, maps the clamped value
through a fixed palette of 256 colours and shows the picture; then it prints
the time that the computation took, in milliseconds, on standard output.

The field is computed with the fastest kernel that the CPU can run
(AVX-512, AVX2, SSE2 or plain C++ on x86-64, NEON on arm64).")

# The release date in the other forms that the packages want: the manual
# page's day, the metainfo's ISO day, and the seconds since 1970 that
# SOURCE_DATE_EPOCH holds (days from the civil date, as in
# Howard Hinnant's days_from_civil).
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(weekdays Thu Fri Sat Sun Mon Tue Wed)
if(NOT GLOWPOND_RELEASE_DATE MATCHES
       "^([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) [+]0000$")
    message(FATAL_ERROR "GLOWPOND_RELEASE_DATE is not a time in UTC in the changelog's form "
                        "(\"Thu, 17 Dec 2026 12:00:00 +0000\"): ${GLOWPOND_RELEASE_DATE}")
endif()
set(weekday ${CMAKE_MATCH_1})
set(day ${CMAKE_MATCH_2})
set(month_name ${CMAKE_MATCH_3})
set(year ${CMAKE_MATCH_4})
set(hour ${CMAKE_MATCH_5})
set(minute ${CMAKE_MATCH_6})
set(second ${CMAKE_MATCH_7})
# Without leading zeros, for math() and for the forms below.
foreach(number day hour minute second)
    string(REGEX REPLACE "^0([0-9])" "\\1" ${number} "${${number}}")
endforeach()
list(FIND months ${month_name} month)
math(EXPR month "${month} + 1")
if(month EQUAL 0)
    message(FATAL_ERROR "GLOWPOND_RELEASE_DATE names no month: ${GLOWPOND_RELEASE_DATE}")
endif()
if(month LESS_EQUAL 2)
    math(EXPR y "${year} - 1")
    math(EXPR shifted_month "${month} + 9")
else()
    set(y ${year})
    math(EXPR shifted_month "${month} - 3")
endif()
math(EXPR era "${y} / 400")
math(EXPR year_of_era "${y} - ${era} * 400")
math(EXPR day_of_year "(153 * ${shifted_month} + 2) / 5 + ${day} - 1")
math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
math(EXPR GLOWPOND_RELEASE_EPOCH "${days} * 86400 + ${hour} * 3600 + ${minute} * 60 + ${second}")
# 1 January 1970 was a Thursday. lintian checks the weekday too.
math(EXPR weekday_index "${days} % 7")
list(GET weekdays ${weekday_index} computed_weekday)
if(NOT weekday STREQUAL computed_weekday)
    message(FATAL_ERROR "GLOWPOND_RELEASE_DATE: ${day} ${month_name} ${year} is a ${computed_weekday}, "
                        "not a ${weekday}")
endif()
set(GLOWPOND_RELEASE_DAY "${day} ${month_name} ${year}")
set(two_digit_month ${month})
set(two_digit_day ${day})
if(month LESS 10)
    set(two_digit_month 0${month})
endif()
if(day LESS 10)
    set(two_digit_day 0${day})
endif()
set(GLOWPOND_RELEASE_ISO_DAY "${year}-${two_digit_month}-${two_digit_day}")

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
    # Where the packages put things is under /usr; a plain install's, under
    # the prefix it is configured with.
    if(GLOWPOND_PACKAGE)
        set(root /usr)
    else()
        set(root ${CMAKE_INSTALL_PREFIX})
    endif()
    set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/glowpond)
    configure_file(${packaging}/changelog.in ${generated}/changelog @ONLY)
    if(GLOWPOND_PACKAGE STREQUAL "DEB")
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
        set(GLOWPOND_LICENCE_FILE ${root}/${doc}/copyright)
        install(FILES ${generated}/copyright ${generated}/changelog.gz DESTINATION ${doc}
                COMPONENT demo)
    else()
        # The licence where Fedora and the freedesktop world keep it (the RPM
        # marks it as the licence); the RPM's changelog is in its header.
        set(licenses ${CMAKE_INSTALL_DATAROOTDIR}/licenses/glowpond)
        set(GLOWPOND_LICENCE_FILE ${root}/${licenses}/LICENSE)
        install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${licenses} COMPONENT demo)
        # Debian's changelog entries (packaging/changelog.in) as RPM's: each
        # entry's header line "* day maintainer - version-release", then its
        # items, "- " where Debian's start with "  * ". Read as a list of
        # lines, with the characters that a CMake list gives a meaning (";",
        # "[" and "]") kept aside as characters that no text holds.
        file(READ ${generated}/changelog text)
        string(ASCII 1 semicolon)
        string(ASCII 2 open)
        string(ASCII 3 close)
        string(REPLACE ";" "${semicolon}" text "${text}")
        string(REPLACE "[" "${open}" text "${text}")
        string(REPLACE "]" "${close}" text "${text}")
        string(REPLACE "\n" ";" lines "${text}")
        set(rpm_changelog "")
        set(items "")
        foreach(line IN LISTS lines)
            if(line MATCHES "^glowpond \\(([^)]+)\\)")
                set(entry_version ${CMAKE_MATCH_1})
            elseif(line MATCHES "^  \\* (.*)$")
                string(APPEND items "- ${CMAKE_MATCH_1}\n")
            elseif(line MATCHES "^    (.*)$")
                string(APPEND items "  ${CMAKE_MATCH_1}\n")
            elseif(line MATCHES "^ -- (.*)  ([A-Z][a-z][a-z]), 0?([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
                string(APPEND rpm_changelog "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} "
                       "${CMAKE_MATCH_5} ${CMAKE_MATCH_1} - ${entry_version}-${GLOWPOND_RPM_RELEASE}\n${items}\n")
                set(items "")
            endif()
        endforeach()
        string(REPLACE "${semicolon}" ";" rpm_changelog "${rpm_changelog}")
        string(REPLACE "${open}" "[" rpm_changelog "${rpm_changelog}")
        string(REPLACE "${close}" "]" rpm_changelog "${rpm_changelog}")
        string(REGEX REPLACE "\n\n$" "\n" rpm_changelog "${rpm_changelog}")
        file(WRITE ${generated}/changelog.rpm "${rpm_changelog}")
    endif()
    # The manual page and the .deb's changelog, compressed as Debian keeps
    # them: the strongest gzip, no name or time inside.
    find_program(GLOWPOND_GZIP gzip REQUIRED)
    configure_file(${packaging}/glowpond.6.in ${generated}/glowpond.6 @ONLY)
    foreach(file changelog glowpond.6)
        execute_process(COMMAND ${GLOWPOND_GZIP} -9nc ${generated}/${file}
                        OUTPUT_FILE ${generated}/${file}.gz COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    install(FILES ${generated}/glowpond.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
            COMPONENT demo)
    # The desktop entry and the metainfo, named after the application's id as
    # AppStream asks; the metainfo's description is the packages' own, as
    # paragraphs.
    install(FILES ${packaging}/${GLOWPOND_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT demo)
    string(REPLACE "&" "&amp;" text "${GLOWPOND_DESCRIPTION}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    # Each line indented, then each blank line between paragraphs turned into
    # the end of one and the start of the next.
    string(REPLACE "\n" "\n      " text "${text}")
    string(REPLACE "\n      \n" "\n    </p>\n    <p>\n" text "${text}")
    set(GLOWPOND_DESCRIPTION_XML "    <p>\n      ${text}\n    </p>")
    configure_file(${packaging}/${GLOWPOND_APP_ID}.metainfo.xml.in
                   ${generated}/${GLOWPOND_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${generated}/${GLOWPOND_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT demo)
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
    set(GLOWPOND_README_LICENCE "see ${GLOWPOND_LICENCE_FILE}.")
    set(GLOWPOND_README_RUNNING "Start Glowpond from the application menu, or run glowpond in a terminal
(it is in ${root}/${GLOWPOND_DEMO_DESTINATION}, which a user's PATH holds); \"man glowpond\" describes it.")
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
# Folders as lintian and rpmlint expect them, whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Reproducible packages. Every time in them is SOURCE_DATE_EPOCH's: the
# release's, unless the environment that runs cpack sets one. CPack's archives
# (the .deb's and the zips' members) take it from there, and so does rpmbuild
# (below); the files staged for packaging get it as their time first, since
# rpmbuild only lowers later times to it, and a file checked out before the
# release would keep its own.
file(CONFIGURE OUTPUT ${generated}/CPackProjectConfig.cmake @ONLY CONTENT
"if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} @GLOWPOND_RELEASE_EPOCH@)
endif()
")
set(CPACK_PROJECT_CONFIG_FILE ${generated}/CPackProjectConfig.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageTimes.cmake)

set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
if(WIN32)
    # The zip unpacks into a folder of its own, named after it.
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME glowpond-${PROJECT_VERSION}-windows-x86_64)
    set(CPACK_ARCHIVE_DEMO_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
elseif(EMSCRIPTEN)
    # The page's folder, unpacked into a folder of its own too.
    set(CPACK_GENERATOR ZIP)
    set(CPACK_COMPONENTS_ALL web)
    set(CPACK_PACKAGE_FILE_NAME glowpond-${PROJECT_VERSION}-web)
    set(CPACK_ARCHIVE_WEB_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
elseif(GLOWPOND_PACKAGE)
    set(CPACK_GENERATOR ${GLOWPOND_PACKAGE})
    set(CPACK_PACKAGING_INSTALL_PREFIX ${root})
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_DEMO_PACKAGE_NAME glowpond)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GLOWPOND_MAINTAINER}")
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_DEMO_DESCRIPTION "${GLOWPOND_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_RPM_DEMO_PACKAGE_NAME glowpond)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE ${GLOWPOND_RPM_RELEASE})
set(CPACK_RPM_PACKAGE_LICENSE Zlib)
set(CPACK_RPM_PACKAGE_GROUP Amusements/Graphics)
set(CPACK_RPM_DEMO_PACKAGE_SUMMARY "${GLOWPOND_SUMMARY_CAPITALISED}")
set(CPACK_RPM_DEMO_PACKAGE_DESCRIPTION "${GLOWPOND_DESCRIPTION}")
set(CPACK_RPM_CHANGELOG_FILE ${generated}/changelog.rpm)
# The licence marked as the licence, the README as documentation.
set(CPACK_RPM_DEMO_USER_FILELIST "%license /usr/${CMAKE_INSTALL_DATAROOTDIR}/licenses/glowpond/LICENSE"
                                 "%doc /usr/${CMAKE_INSTALL_DATAROOTDIR}/doc/glowpond/README")
# The folders that other packages own (the file system's, the icon theme's).
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/applications /usr/share/icons /usr/share/icons/hicolor /usr/share/licenses
    /usr/share/man /usr/share/man/man6 /usr/share/metainfo)
foreach(size 48 64 128 256)
    list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
         /usr/share/icons/hicolor/${size}x${size} /usr/share/icons/hicolor/${size}x${size}/apps)
endforeach()
# Installed where it says, as distributions' packages are, not relocatable.
set(CPACK_PACKAGE_RELOCATABLE OFF)
# The packager is the project. rpmbuild takes the build time and the files'
# times from SOURCE_DATE_EPOCH, and names no build host, which would differ
# from machine to machine.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${GLOWPOND_MAINTAINER}
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost reproducible")

include(CPack)
