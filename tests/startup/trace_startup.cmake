# Runs the program under strace with the start-up probe, and reads the trace: nothing may
# open an image-format plugin (or its folder) before the main window has been painted and
# has settled; opening the about box, whose picture is a JPEG, does, which shows that the
# trace sees such opens.
file(REMOVE_RECURSE "${RUN_DIR}")
file(MAKE_DIRECTORY "${RUN_DIR}")
set(trace "${RUN_DIR}/openat.txt")
execute_process(
    COMMAND "${STRACE}" -f -qq -e trace=openat -o "${trace}"
            "${PROGRAM}" -plugin quorvanestartupprobe
    RESULT_VARIABLE result
    TIMEOUT 120)
if(NOT result STREQUAL "0")
    message(FATAL_ERROR "the program under strace ended with ${result}")
endif()

file(STRINGS "${trace}" lines)
set(step "start")
set(atStart "")
set(withAbout "")
foreach(line IN LISTS lines)
    if(line MATCHES "/window-painted\"")
        set(step "window")
    elseif(line MATCHES "/about-painted\"")
        set(step "about")
    elseif(line MATCHES "/imageformats")
        if(step STREQUAL "start")
            string(APPEND atStart "\n${line}")
        elseif(step STREQUAL "window")
            string(APPEND withAbout "\n${line}")
        endif()
    endif()
endforeach()
if(NOT step STREQUAL "about")
    message(FATAL_ERROR "the trace ${trace} lacks the probe's marks")
endif()
if(atStart)
    message(FATAL_ERROR "image-format plugins were opened at start-up:${atStart}")
endif()
if(NOT withAbout)
    message(FATAL_ERROR "opening the about box opened no image-format plugin: the trace "
                        "does not show what it should")
endif()
message(STATUS "no image-format plugin before the window was painted; the about box opened:"
               "${withAbout}")
