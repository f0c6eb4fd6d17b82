# Installs the build into a fresh prefix and checks that a desktop finds the program there
# by its desktop entry and icon.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(entry "${PREFIX}/share/applications/quorvane.desktop")
if(NOT EXISTS "${entry}")
    message(FATAL_ERROR "no desktop entry at ${entry}")
endif()
file(STRINGS "${entry}" lines ENCODING UTF-8)
list(GET lines 0 first)
if(NOT first STREQUAL "[Desktop Entry]")
    message(FATAL_ERROR "the entry does not begin with its group: ${first}")
endif()
foreach(expected "Type=Application" "Name=Quorvane" "Icon=quorvane"
                 "Exec=\"${PREFIX}/quorvane/quorvane\"")
    list(FIND lines "${expected}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "the entry lacks ${expected}")
    endif()
endforeach()
if(NOT EXISTS "${PREFIX}/quorvane/quorvane" OR NOT EXISTS "${PREFIX}/quorvane/Chinese.lst")
    message(FATAL_ERROR "Exec names no installed program")
endif()

set(icon "${PREFIX}/share/icons/hicolor/32x32/apps/quorvane.png")
if(NOT EXISTS "${icon}")
    message(FATAL_ERROR "no icon at ${icon}")
endif()
# PNG signature, then the IHDR chunk with width and height.
file(READ "${icon}" header LIMIT 24 HEX)
if(NOT header MATCHES "^89504e470d0a1a0a0000000d4948445200000020" OR NOT header MATCHES "00000020$")
    message(FATAL_ERROR "the icon is no 32 x 32 PNG: ${header}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
