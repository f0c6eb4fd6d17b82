# Starts a copy of the program folder under Wine in Xvfb with the probe plugin beside it: the
# main window must be shown with its caption and the catalogue's names, and the program must
# end by itself, with exit code 0, once the probe closes the window.
set(folder "${RUN_DIR}/quorvane")
file(REMOVE_RECURSE "${RUN_DIR}")
file(COPY "${PROGRAM_DIR}/" DESTINATION "${folder}")
file(COPY "${PROBE}" DESTINATION "${folder}/generic")
file(READ "${folder}/Chinese.lst" catalogueBefore HEX)

# Qt's own -plugin option loads the probe (Wine passes no QT_ variables to the program).
execute_process(
    COMMAND "${XVFB_RUN}" -a -s "-screen 0 1280x1024x24" "${WINE_RUN}" "${folder}/quorvane.exe"
            -plugin quorvaneprobe
    RESULT_VARIABLE result
    TIMEOUT 240)
if(NOT result STREQUAL "0")
    message(FATAL_ERROR "quorvane.exe under Wine ended with ${result}")
endif()
if(NOT EXISTS "${folder}/probe-report.txt")
    message(FATAL_ERROR "the main window was never shown")
endif()
file(READ "${folder}/probe-report.txt" report)

# What the window must list: the names of the catalogue source, in its order.
file(READ "${CATALOGUE_SOURCE}" names)
string(REPLACE "\r" "" names "\n${names}\n")
string(REGEX REPLACE "\n# [^\n]*" "" names "${names}")
foreach(pass 1 2)
    string(REGEX REPLACE "\n#\n" "\n" names "${names}")
endforeach()
string(REGEX REPLACE "\n([^\t\n]+)\t[^\n]*" "\nname=\\1" names "${names}")
string(REGEX REPLACE "\n\n+" "\n" names "${names}")
string(REGEX REPLACE "^\n" "" names "${names}")
set(expected "caption=QuorvaneV1.0 By Halvestre\n${names}")
if(NOT report STREQUAL expected)
    file(WRITE "${RUN_DIR}/expected-report.txt" "${expected}")
    message(FATAL_ERROR "the main window differs from what is expected: compare "
                        "${folder}/probe-report.txt with ${RUN_DIR}/expected-report.txt")
endif()

file(READ "${folder}/Chinese.lst" catalogueAfter HEX)
if(NOT catalogueAfter STREQUAL catalogueBefore)
    message(FATAL_ERROR "the close sequence changed the catalogue's bytes")
endif()
string(REGEX MATCHALL "\nname=" listed "\n${report}")
list(LENGTH listed count)
message(STATUS "quorvane.exe showed its main window with ${count} commands and ended cleanly")
