# The Windows build inside the Linux one: the same sources cross-built with the tests, which
# then run under Wine as one test of this tree.
include(ExternalProject)
include("${CMAKE_CURRENT_LIST_DIR}/windows_kit.cmake")

if(NOT QUORVANE_WINDOWS_KIT_ARCHIVE)
    # Without the kit there is nothing to cross-build against: the check is reported as
    # skipped, not passed, and the rest of the suite runs.
    message(WARNING "No Qt/ICU kit ${quorvane_kit_name} in ../shared/toolchains/windows/ "
                    "(or QUORVANE_WINDOWS_KIT_ARCHIVE): the Windows build and its tests are "
                    "skipped.")
    if(QUORVANE_BUILD_TESTS)
        add_test(NAME windows_under_wine
                 COMMAND ${CMAKE_COMMAND} -E echo
                         "skipped: the Qt/ICU kit ${quorvane_kit_name} was not found")
        set_tests_properties(windows_under_wine PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped:")
    endif()
    return()
endif()


set(QUORVANE_WINDOWS_JOBS 8 CACHE STRING "Parallel jobs of the Windows build")
set(windows_args
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/windows_toolchain.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DQUORVANE_BUILD_TESTS=ON
    -DQUORVANE_WERROR=${QUORVANE_WERROR})
if(QUORVANE_WINDOWS_KIT_ARCHIVE)
    list(APPEND windows_args -DQUORVANE_WINDOWS_KIT_ARCHIVE=${QUORVANE_WINDOWS_KIT_ARCHIVE})
endif()

ExternalProject_Add(windows_build
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${CMAKE_BINARY_DIR}/windows"
    PREFIX "${CMAKE_BINARY_DIR}/windows-steps"
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS ${windows_args}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel ${QUORVANE_WINDOWS_JOBS}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_CONFIGURE ON
    USES_TERMINAL_BUILD ON)
# After the Linux build, so that the two do not share the processors.
foreach(target quorvane core_tests ui_tests)
    if(TARGET ${target})
        add_dependencies(windows_build ${target})
    endif()
endforeach()

if(QUORVANE_BUILD_TESTS)
    add_test(NAME windows_under_wine
             COMMAND ${CMAKE_CTEST_COMMAND} --test-dir "${CMAKE_BINARY_DIR}/windows"
                     --output-on-failure --timeout 600)
endif()
