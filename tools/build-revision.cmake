# Writes the source file of app::getBuildRevision: the first 7 hex digits of the checkout's git
# revision, or "0000000" outside a checkout (or without git). Run at every build; the file is
# rewritten only when its text changes, so an unchanged revision rebuilds nothing.
#   cmake -DSOURCE_DIR=<checkout> -DGIT=<git program> -DOUTPUT=<file> -P build-revision.cmake
set(revision "0000000")
if(GIT)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --verify HEAD
                    OUTPUT_VARIABLE head RESULT_VARIABLE result
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(TOLOWER "${head}" head)
    if(result EQUAL 0 AND head MATCHES "^[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]")
        string(SUBSTRING "${head}" 0 7 revision)
    endif()
endif()

set(text "// Written by tools/build-revision.cmake at build time.\n#include \"app/BuildRevision.h\"\n\nstd::string app::getBuildRevision()\n{\n    return \"${revision}\";\n}\n")

set(old "")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
endif()
