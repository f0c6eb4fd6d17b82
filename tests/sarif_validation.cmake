# Validates the SARIF logs that quorvane --check writes with the published schema and the
# SARIF SDK's validator, installed from the npm registry into the build tree as the committed
# lock file pins it. Without npm the test is skipped.
#
# -DNPM= -DPROGRAM= -DPACKAGE=folder of package.json -DWORK= -DEXAMPLES=program folder
# -DSAMPLES=folder of sample scripts, or empty

if(NOT NPM)
    message("SARIF validation skipped: npm is not installed, so the validator cannot be")
    return()
endif()

set(tool "${WORK}/tool")
file(MAKE_DIRECTORY "${tool}")
file(SHA256 "${PACKAGE}/package-lock.json" wanted)
set(have "")
if(EXISTS "${tool}/.installed")
    file(READ "${tool}/.installed" have)
endif()
if(NOT have STREQUAL wanted)
    file(COPY "${PACKAGE}/package.json" "${PACKAGE}/package-lock.json" DESTINATION "${tool}")
    # The package's one install script sets the mode below; nothing else is run.
    execute_process(COMMAND "${NPM}" ci --ignore-scripts --no-audit --no-fund
                    WORKING_DIRECTORY "${tool}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "npm ci of the SARIF validator failed")
    endif()
    file(WRITE "${tool}/.installed" "${wanted}")
endif()
set(package "${tool}/node_modules/@microsoft/sarif-multitool-linux")
set(validator "${package}/Sarif.Multitool")
file(CHMOD "${validator}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Findings with related places and fixes, in files whose names need escaping in a URI.
set(fixtures "${WORK}/fixtures")
file(REMOVE_RECURSE "${fixtures}")
file(MAKE_DIRECTORY "${fixtures}/子 目录")
file(WRITE "${fixtures}/子 目录/a b#%.txt"
     "start:\r\nstart:\r\nmvo x, 1\r\nmov EAX, 0x10\r\njmp strat\r\nGMI eip, \"CODEBASE\"\r\n")
file(WRITE "${fixtures}/if.osc" "ifeq x, 1\r\nmsg \"a\"\r\nfrob\r\n#inc \"none.txt\"\r\n")
file(WRITE "${fixtures}/clean.txt" "var x\r\nmov x, 1\r\n")
# More findings than a run may hold: 10,000 each of errors, warnings and infos.
set(many "${WORK}/many")
file(REMOVE_RECURSE "${many}")
string(REPEAT "mvo x, 1\r\nendif\r\npause 1\r\n" 10000 text)
file(WRITE "${many}/many.txt" "${text}")

set(logs)
function(write_log name folder)
    set(log "${WORK}/${name}.sarif")
    execute_process(COMMAND "${PROGRAM}" --check --format=sarif ${ARGN}
                    WORKING_DIRECTORY "${folder}" OUTPUT_FILE "${log}" RESULT_VARIABLE status)
    if(NOT status MATCHES "^[01]$")
        message(FATAL_ERROR "quorvane --check --format=sarif ${ARGN} ended with ${status}")
    endif()
    set(logs ${logs} "${log}" PARENT_SCOPE)
endfunction()

write_log(fixtures "${fixtures}" .)
write_log(many "${many}" many.txt)
file(GLOB examples "${EXAMPLES}/*.lst")
list(REMOVE_ITEM examples "${EXAMPLES}/Chinese.lst")
write_log(examples "${EXAMPLES}" ${examples})
if(SAMPLES)
    write_log(samples "${SAMPLES}" .)
else()
    message("No sample scripts found beside the source folder: only the fixtures and examples")
endif()

# The number of error-level results the validator gives for a log; each result is printed
# unless QUIET follows.
function(validate log count)
    set(report "${log}.validation")
    file(REMOVE "${report}")
    execute_process(COMMAND "${validator}" validate "${log}" --output "${report}"
                            --log ForceOverwrite --max-file-size-in-kb 65536
                    OUTPUT_QUIET RESULT_VARIABLE failed)
    if(failed OR NOT EXISTS "${report}")
        message(FATAL_ERROR "the SARIF validator did not run on ${log}")
    endif()
    file(READ "${report}" text)
    string(JSON results LENGTH "${text}" runs 0 results)
    set(errors 0)
    if(results GREATER 0)
        math(EXPR last "${results} - 1")
        foreach(i RANGE ${last})
            string(JSON rule GET "${text}" runs 0 results ${i} ruleId)
            string(JSON level ERROR_VARIABLE none GET "${text}" runs 0 results ${i} level)
            if(none)
                set(level warning)
            endif()
            string(JSON where ERROR_VARIABLE none GET "${text}" runs 0 results ${i} message
                   arguments 0)
            if(NOT ARGV2 STREQUAL "QUIET")
                message("${log}: ${level} ${rule} at ${where}")
            endif()
            if(level STREQUAL "error")
                math(EXPR errors "${errors} + 1")
            endif()
        endforeach()
    endif()
    set(${count} ${errors} PARENT_SCOPE)
endfunction()

foreach(log IN LISTS logs)
    validate("${log}" errors)
    if(errors GREATER 0)
        message(FATAL_ERROR "${log}: ${errors} errors against the SARIF 2.1.0 schema and rules")
    endif()
endforeach()

# Of the 30,000 findings all errors and warnings are kept, to the last line's, and the rest
# are counted.
file(READ "${WORK}/many.sarif" text)
string(JSON results LENGTH "${text}" runs 0 results)
string(JSON level GET "${text}" runs 0 results 24999 level)
string(JSON line GET "${text}" runs 0 results 24999 locations 0 physicalLocation region startLine)
string(JSON notice GET "${text}" runs 0 invocations 0 toolExecutionNotifications 0 message text)
if(NOT results EQUAL 25000 OR NOT level STREQUAL "warning" OR NOT line EQUAL 29999
   OR NOT notice MATCHES "略去 5000 个")
    message(FATAL_ERROR "many.sarif: ${results} results, the last a ${level} on ${line}: ${notice}")
endif()

# A finding keeps its fingerprint when lines are added above it.
set(moved "${WORK}/moved")
file(REMOVE_RECURSE "${moved}")
foreach(above "" "// 说明\r\nvar n\r\n\r\n")
    file(WRITE "${moved}/s.txt" "${above}mov n, 1\r\nmvo x, 1\r\n")
    execute_process(COMMAND "${PROGRAM}" --check --format=sarif s.txt WORKING_DIRECTORY "${moved}"
                    OUTPUT_VARIABLE text)
    string(JSON line GET "${text}" runs 0 results 0 locations 0 physicalLocation region startLine)
    string(JSON print GET "${text}" runs 0 results 0 partialFingerprints primaryLocationLineHash)
    list(APPEND lines ${line})
    list(APPEND prints ${print})
endforeach()
list(GET prints 0 before)
list(GET prints 1 after)
if(NOT lines STREQUAL "2;5" OR NOT before STREQUAL after)
    message(FATAL_ERROR "fingerprints on lines ${lines}: ${prints}")
endif()

# The validator must be seen to find a fault: a region that starts on line 0.
file(READ "${WORK}/fixtures.sarif" text)
string(REPLACE "\"startLine\":" "\"startLine\":0,\"was\":" broken "${text}")
file(WRITE "${WORK}/broken.sarif" "${broken}")
validate("${WORK}/broken.sarif" errors QUIET)
if(errors EQUAL 0)
    message(FATAL_ERROR "the SARIF validator found no fault in a broken log: it does not check")
endif()
message("SARIF logs valid: ${logs}")
