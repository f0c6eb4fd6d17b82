# Builds the fuzz harnesses with clang and runs each one over its kept regression inputs,
# then for a short bounded time. Called by CTest:
#   cmake -DSOURCE=<fuzz folder> -DBUILD=<build folder> -DSECONDS=<per harness> [-DSEED=<n>]
#         -P run_short.cmake
# The seed is fixed (1 unless given) and printed, so that a failing run can be replayed.
if(NOT DEFINED SEED)
    set(SEED 1)
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${BUILD}" -G Ninja
            -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
    RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "configuring the fuzz harnesses failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BUILD}" RESULT_VARIABLE built)
if(NOT built EQUAL 0)
    message(FATAL_ERROR "building the fuzz harnesses failed")
endif()

foreach(harness profile_string_fuzzer code_page_fuzzer analyzer_fuzzer lsp_fuzzer)
    set(corpus "${BUILD}/corpus/${harness}")
    file(MAKE_DIRECTORY "${corpus}")
    set(regressions "${SOURCE}/regressions/${harness}")
    if(EXISTS "${regressions}")
        file(GLOB inputs "${regressions}/*")
        if(inputs)
            execute_process(COMMAND "${BUILD}/${harness}" ${inputs} RESULT_VARIABLE replayed)
            if(NOT replayed EQUAL 0)
                message(FATAL_ERROR "${harness} fails on a kept regression input")
            endif()
        endif()
    endif()
    message(STATUS "${harness}: -seed=${SEED} -max_total_time=${SECONDS}")
    execute_process(
        COMMAND "${BUILD}/${harness}" -seed=${SEED} -max_total_time=${SECONDS} -timeout=10
                -rss_limit_mb=2048
                "-artifact_prefix=${BUILD}/" "${corpus}" "${SOURCE}/seeds/${harness}"
        RESULT_VARIABLE fuzzed)
    if(NOT fuzzed EQUAL 0)
        message(FATAL_ERROR
                "${harness} found a failing input with -seed=${SEED}; it is in ${BUILD}")
    endif()
endforeach()
