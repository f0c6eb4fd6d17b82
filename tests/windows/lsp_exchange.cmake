# A short exchange with quorvane.exe --lsp under Wine, through its standard input and output:
# initialize, one document and its diagnostics, shutdown, exit. The output must be framed
# messages byte for byte (no CR LF translation) and the exit code 0.
#   cmake -DWINE_RUN=<runner> -DPROGRAM=<quorvane.exe> -DRUN_DIR=<folder> -P lsp_exchange.cmake
function(frame body out)
    string(LENGTH "${body}" length)
    set(${out} "${${out}}Content-Length: ${length}\r\n\r\n${body}" PARENT_SCOPE)
endfunction()

set(uri "file:///C:/scripts/a.osc")
set(input "")
frame([[{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":null,"capabilities":{}}}]] input)
frame([[{"jsonrpc":"2.0","method":"initialized","params":{}}]] input)
frame("{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":{\"textDocument\":{\"uri\":\"${uri}\",\"languageId\":\"ollyscript\",\"version\":1,\"text\":\"// 脚本\\r\\nmvo eax, 1\\r\\n\"}}}" input)
frame([[{"jsonrpc":"2.0","id":2,"method":"shutdown"}]] input)
frame([[{"jsonrpc":"2.0","method":"exit"}]] input)

file(REMOVE_RECURSE "${RUN_DIR}")
file(MAKE_DIRECTORY "${RUN_DIR}")
file(WRITE "${RUN_DIR}/input" "${input}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY "${WINE_RUN}" "${PROGRAM}" --lsp
    INPUT_FILE "${RUN_DIR}/input"
    OUTPUT_FILE "${RUN_DIR}/output"
    RESULT_VARIABLE result
    TIMEOUT 240)
if(NOT result STREQUAL "0")
    message(FATAL_ERROR "quorvane.exe --lsp under Wine ended with ${result}")
endif()
file(READ "${RUN_DIR}/output" output)

# Cut the output into its messages by their lengths.
set(messages "")
set(rest "${output}")
while(NOT rest STREQUAL "")
    if(NOT rest MATCHES "^Content-Length: ([0-9]+)\r\n\r\n")
        message(FATAL_ERROR "the output is not framed messages: ${rest}")
    endif()
    set(length "${CMAKE_MATCH_1}")
    string(LENGTH "${CMAKE_MATCH_0}" header)
    string(SUBSTRING "${rest}" ${header} ${length} body)
    string(LENGTH "${body}" got)
    if(NOT got EQUAL length)
        message(FATAL_ERROR "a message is shorter than its Content-Length: ${body}")
    endif()
    string(JSON ignored ERROR_VARIABLE bad TYPE "${body}")
    if(bad)
        message(FATAL_ERROR "a message is no JSON: ${body}")
    endif()
    list(APPEND messages "${body}")
    math(EXPR next "${header} + ${length}")
    string(SUBSTRING "${rest}" ${next} -1 rest)
endwhile()

list(LENGTH messages count)
if(NOT count EQUAL 3)
    message(FATAL_ERROR "expected the initialize answer, the diagnostics and the shutdown answer: ${output}")
endif()
list(GET messages 0 initialized)
string(JSON encoding GET "${initialized}" result capabilities positionEncoding)
list(GET messages 1 published)
string(JSON method GET "${published}" method)
string(JSON publishedUri GET "${published}" params uri)
string(JSON code GET "${published}" params diagnostics 0 code)
string(JSON line GET "${published}" params diagnostics 0 range start line)
list(GET messages 2 shutdown)
string(JSON id GET "${shutdown}" id)
string(JSON answer TYPE "${shutdown}" result)
if(NOT encoding STREQUAL "utf-16" OR NOT method STREQUAL "textDocument/publishDiagnostics"
   OR NOT publishedUri STREQUAL uri OR NOT code STREQUAL "unknown-command" OR NOT line EQUAL 1
   OR NOT id EQUAL 2 OR NOT answer STREQUAL "NULL")
    message(FATAL_ERROR "the exchange differs from what is expected: ${output}")
endif()
message(STATUS "quorvane.exe --lsp answered under Wine and ended with exit code 0")
