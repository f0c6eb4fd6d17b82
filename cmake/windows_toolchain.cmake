# Cross build for Windows x86-64 with Debian's MinGW-w64 and the prebuilt Qt/ICU kit.
#
# The kit's tarball is looked for in QUORVANE_WINDOWS_KIT_ARCHIVE (cache or environment), else
# as shared/toolchains/windows/ beside the source folder or beside one of its parents. It is
# unpacked once into the build tree.

if(NOT QUORVANE_WINDOWS_KIT)
    # First pass in the real build tree (try_compile projects get the value passed down).
    include("${CMAKE_CURRENT_LIST_DIR}/windows_kit.cmake")
    if(NOT QUORVANE_WINDOWS_KIT_ARCHIVE)
        message(FATAL_ERROR
            "The Windows build needs the Qt/ICU kit ${quorvane_kit_name}: it is looked for in "
            "../shared/toolchains/windows/ beside the source folder (or one of its parents); "
            "set QUORVANE_WINDOWS_KIT_ARCHIVE to its path if it is elsewhere.")
    endif()
    set(QUORVANE_WINDOWS_KIT_ARCHIVE "${QUORVANE_WINDOWS_KIT_ARCHIVE}" CACHE FILEPATH
        "The Qt/ICU kit tarball for the Windows build")

    set(kit "${CMAKE_BINARY_DIR}/kit")
    file(SIZE "${QUORVANE_WINDOWS_KIT_ARCHIVE}" size)
    file(TIMESTAMP "${QUORVANE_WINDOWS_KIT_ARCHIVE}" stamp UTC)
    set(wanted "${QUORVANE_WINDOWS_KIT_ARCHIVE} ${size} ${stamp}")
    set(have "")
    if(EXISTS "${kit}/.unpacked")
        file(READ "${kit}/.unpacked" have)
    endif()
    if(NOT have STREQUAL wanted)
        message(STATUS "Unpacking ${QUORVANE_WINDOWS_KIT_ARCHIVE}")
        # Into a fresh folder first, so that an interrupted unpack is never taken for a kit.
        file(REMOVE_RECURSE "${kit}" "${kit}.partial")
        file(ARCHIVE_EXTRACT INPUT "${QUORVANE_WINDOWS_KIT_ARCHIVE}"
             DESTINATION "${kit}.partial")
        file(WRITE "${kit}.partial/.unpacked" "${wanted}")
        file(RENAME "${kit}.partial" "${kit}")
    endif()
    set(QUORVANE_WINDOWS_KIT "${kit}" CACHE PATH "The unpacked Qt/ICU kit" FORCE)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORVANE_WINDOWS_KIT)

include("${QUORVANE_WINDOWS_KIT}/toolchain-mingw64.cmake")
list(APPEND CMAKE_FIND_ROOT_PATH "${QUORVANE_WINDOWS_KIT}/qt6-mingw"
     "${QUORVANE_WINDOWS_KIT}/icu-mingw")
set(QT_HOST_PATH "${QUORVANE_WINDOWS_KIT}/qt6-host")
set(QT_HOST_PATH_CMAKE_DIR "${QUORVANE_WINDOWS_KIT}/qt6-host/lib/cmake")
set(ICU_ROOT "${QUORVANE_WINDOWS_KIT}/icu-mingw")
