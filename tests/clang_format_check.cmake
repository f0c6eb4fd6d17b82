# Checks the formatting of the sources with the clang-format major version the style is kept
# in; another major version formats some constructs differently, so with one the check is
# skipped and says why. Called by CTest:
#   cmake -DCLANG_FORMAT=<program> -DMAJOR=<expected major> -DFILES=<list> -P clang_format_check.cmake
execute_process(COMMAND "${CLANG_FORMAT}" --version OUTPUT_VARIABLE version
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE ran)
if(NOT ran EQUAL 0 OR NOT version MATCHES "clang-format version ([0-9]+)\\.")
    message(FATAL_ERROR "cannot tell the version of ${CLANG_FORMAT}: ${version}")
endif()
set(found "${CMAKE_MATCH_1}")
if(NOT found EQUAL MAJOR)
    message(STATUS "clang-format ${found} found, the style is kept with clang-format ${MAJOR}: "
                   "format check skipped (install clang-format-${MAJOR} to run it)")
    return()
endif()
message(STATUS "format check with clang-format ${found}")
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${FILES} RESULT_VARIABLE formatted)
if(NOT formatted EQUAL 0)
    message(FATAL_ERROR "files differ from the style; run clang-format -i on them")
endif()
