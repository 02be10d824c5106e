# Run by cpack (CPACK_PRE_BUILD_SCRIPTS, see Packaging.cmake) once the files
# to package are staged: every file and folder gets SOURCE_DATE_EPOCH as its
# time, however long ago its source was checked out or built, so that a
# package made in any clone at any time holds the same times.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
execute_process(COMMAND touch --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH}
                        ${CPACK_TEMPORARY_INSTALL_DIRECTORY} ${staged}
                COMMAND_ERROR_IS_FATAL ANY)
