# Starts a copy of the program folder in an English environment with the window probe, once
# without options and once with --lang=en: the window must read no environment, so only the
# second run may show English, and it must show the English description of MOV.
function(run_window name arguments out)
    set(folder "${RUN_DIR}/${name}")
    file(REMOVE_RECURSE "${folder}")
    file(COPY "${PROGRAM_DIR}/" DESTINATION "${folder}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 LANGUAGE=en
                "QUORVANE_PROBE_MARKS=${folder}" "${folder}/quorvane" ${arguments}
                -plugin quorvanewindowprobe
        RESULT_VARIABLE result
        TIMEOUT 120)
    if(NOT result STREQUAL "0")
        message(FATAL_ERROR "the program (${name}) ended with ${result}")
    endif()
    if(NOT EXISTS "${folder}/window-report.txt")
        message(FATAL_ERROR "the main window (${name}) was never shown")
    endif()
    file(READ "${folder}/window-report.txt" report)
    set(${out} "${report}" PARENT_SCOPE)
endfunction()

run_window(chinese "" chinese)
run_window(english "--lang=en" english)

set(expected_chinese
    "menu=文件(&F)\nmenu=其它(&O)\nmenu=事例脚本(&E)\nmenu=帮助(&H)\n"
    "action=新建文件\naction=打开文件\naction=保存文件\naction=退出\naction=总在最前(&O)\n"
    "action=添加函数(&T)\naction=关于(&A)\nframe=函数列表\nframe=相关信息\n"
    "details=函数名:MOV||语法:MOV dest, src [, maxsize]||说明:把 src 复制到 dest。")
string(JOIN "" expected_chinese ${expected_chinese})
set(expected_english
    "menu=&File\nmenu=&Other\nmenu=&Example scripts\nmenu=&Help\n"
    "action=New\naction=Open\naction=Save\naction=Exit\naction=Always on t&op\n"
    "action=&Add command\naction=&About\nframe=Commands\nframe=Description\n"
    "details=Name:MOV||Syntax:MOV dest, src [, maxsize]||Description:Copies src to dest:")
string(JOIN "" expected_english ${expected_english})
foreach(language IN ITEMS chinese english)
    string(FIND "${${language}}" "${expected_${language}}" at)
    if(NOT at EQUAL 0)
        message(FATAL_ERROR "the ${language} window shows:\n${${language}}\n"
                            "where it should begin:\n${expected_${language}}")
    endif()
endforeach()
message(STATUS "Chinese without --lang in an English environment, English with --lang=en; "
               "pictures in ${RUN_DIR}/*/window.png")
