# The Windows build: the program folder with everything the program needs beside it, a zip
# of that folder, and Wine to run what the build makes.

if(NOT QUORVANE_WINDOWS_KIT)
    message(FATAL_ERROR "Configure the Windows build with the toolchain file "
                        "cmake/windows_toolchain.cmake (the windows preset does)")
endif()
set(kit "${QUORVANE_WINDOWS_KIT}")
# quorvane.exe's icon, version information and manifest.
enable_language(RC)

# GCC 12 warns of overlapping copies inside std::string concatenation at -O3 where there
# are none (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
endif()

# Debian keeps the 64-bit loader out of the PATH.
find_program(QUORVANE_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
find_program(QUORVANE_WINESERVER wineserver PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NOT QUORVANE_WINE64 OR NOT QUORVANE_WINESERVER)
    message(FATAL_ERROR "The Windows build runs its own tools under Wine: install wine64 "
                        "(scripts/bootstrap does)")
endif()

# Every Windows program of the build runs through this, in a Wine prefix of the build's own.
set(QUORVANE_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
set(dll_folders "${kit}/mingw-runtime" "${kit}/icu-mingw/bin" "${kit}/qt6-mingw/bin")
set(QUORVANE_WINE_PATH "")
foreach(folder IN LISTS dll_folders)
    string(REPLACE "/" "\\\\" folder "Z:${folder}")
    string(APPEND QUORVANE_WINE_PATH "${folder};")
endforeach()
configure_file("${CMAKE_CURRENT_LIST_DIR}/wine_run.in" "${CMAKE_BINARY_DIR}/wine-run" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run")

# What the program needs beside it on a plain Windows machine.
set(QUORVANE_WINDOWS_RUNTIME
    "${kit}/mingw-runtime/libgcc_s_seh-1.dll"
    "${kit}/mingw-runtime/libstdc++-6.dll"
    "${kit}/mingw-runtime/libwinpthread-1.dll"
    "${kit}/icu-mingw/bin/icudt72.dll"
    "${kit}/icu-mingw/bin/icuuc72.dll"
    "${kit}/qt6-mingw/bin/Qt6Core.dll"
    "${kit}/qt6-mingw/bin/Qt6Gui.dll"
    "${kit}/qt6-mingw/bin/Qt6Widgets.dll")
# What the libraries' licences ask to be shipped with them.
set(QUORVANE_WINDOWS_LICENCES
    "${PROJECT_SOURCE_DIR}/cmake/licences.txt=README.txt"
    "/usr/share/common-licenses/LGPL-3=LGPL-3.txt"
    "/usr/share/common-licenses/GPL-3=GPL-3.txt"
    "${kit}/icu-mingw/share/icu/72.1/LICENSE=ICU-LICENSE.txt"
    "/usr/share/doc/gcc-mingw-w64-base/copyright=gcc-runtime-copyright.txt"
    "/usr/share/doc/mingw-w64-x86-64-dev/copyright=mingw-w64-copyright.txt")
set(QUORVANE_WINDOWS_PLUGINS
    "platforms/qwindows.dll"
    "styles/qmodernwindowsstyle.dll"
    "imageformats/qjpeg.dll")

function(quorvane_windows_folder)
    set(bin "${QUORVANE_PROGRAM_DIR}")
    set(commands
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QUORVANE_WINDOWS_RUNTIME} "${bin}/"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${bin}/translations"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different
                "${kit}/qt6-mingw/translations/qtbase_zh_CN.qm" "${bin}/translations/"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different
                "${PROJECT_SOURCE_DIR}/cmake/qt.conf" "${bin}/")
    foreach(plugin IN LISTS QUORVANE_WINDOWS_PLUGINS)
        get_filename_component(folder "${plugin}" DIRECTORY)
        list(APPEND commands
             COMMAND ${CMAKE_COMMAND} -E make_directory "${bin}/${folder}"
             COMMAND ${CMAKE_COMMAND} -E copy_if_different "${kit}/qt6-mingw/plugins/${plugin}"
                     "${bin}/${folder}/")
    endforeach()
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory "${bin}/licences")
    foreach(licence IN LISTS QUORVANE_WINDOWS_LICENCES)
        string(REPLACE "=" ";" parts "${licence}")
        list(GET parts 0 source)
        list(GET parts 1 name)
        list(APPEND commands
             COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}" "${bin}/licences/${name}")
        install(FILES "${source}" DESTINATION "${QUORVANE_INSTALL_DIR}/licences" RENAME "${name}")
    endforeach()
    add_custom_target(quorvane_windows_runtime ALL ${commands}
                      COMMENT "Putting the Qt, ICU and MinGW runtime beside the program" VERBATIM)

    # The zip holds the folder under the name it is installed with.
    set(zip "${CMAKE_BINARY_DIR}/quorvane-${PROJECT_VERSION}-windows-x64.zip")
    set(stage "${CMAKE_BINARY_DIR}/package")
    file(MAKE_DIRECTORY "${stage}")
    # Packed anew on every build: it is quick, and nothing of the folder can be missed.
    add_custom_target(quorvane_windows_zip ALL
        COMMAND ${CMAKE_COMMAND} -E rm -rf "${stage}/${QUORVANE_INSTALL_DIR}"
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${bin}" "${stage}/${QUORVANE_INSTALL_DIR}"
        COMMAND ${CMAKE_COMMAND} -E tar cf "${zip}" --format=zip "${QUORVANE_INSTALL_DIR}"
        WORKING_DIRECTORY "${stage}"
        BYPRODUCTS "${zip}"
        COMMENT "Packing ${zip}"
        VERBATIM)
    add_dependencies(quorvane_windows_zip quorvane quorvane_data quorvane_windows_runtime)

    install(FILES ${QUORVANE_WINDOWS_RUNTIME} "${PROJECT_SOURCE_DIR}/cmake/qt.conf"
            DESTINATION "${QUORVANE_INSTALL_DIR}")
    install(FILES "${kit}/qt6-mingw/translations/qtbase_zh_CN.qm"
            DESTINATION "${QUORVANE_INSTALL_DIR}/translations")
    foreach(plugin IN LISTS QUORVANE_WINDOWS_PLUGINS)
        get_filename_component(folder "${plugin}" DIRECTORY)
        install(FILES "${kit}/qt6-mingw/plugins/${plugin}"
                DESTINATION "${QUORVANE_INSTALL_DIR}/${folder}")
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL quorvane_windows_folder)
