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
# Cut the output into its messages by their lengths. file(READ) drops the CR of a CR LF, so
# the framing is checked on the bytes in hex and the bodies (JSON, which has no raw CR) are
# taken from the text.
file(READ "${RUN_DIR}/output" hex HEX)
file(READ "${RUN_DIR}/output" output)
string(LENGTH "${hex}" end)
set(at 0)
set(textAt 0)
set(count 0)
while(at LESS end)
    string(SUBSTRING "${hex}" ${at} -1 rest)
    # "Content-Length: " digits CR LF CR LF
    if(NOT rest MATCHES "^436f6e74656e742d4c656e6774683a20((3[0-9])+)0d0a0d0a")
        message(FATAL_ERROR "the output is not framed messages with CR LF: ${output}")
    endif()
    string(LENGTH "${CMAKE_MATCH_0}" header)
    string(REGEX REPLACE "3([0-9])" "\\1" length "${CMAKE_MATCH_1}")
    string(LENGTH "Content-Length: ${length}\n\n" textHeader)
    math(EXPR bodyAt "${textAt} + ${textHeader}")
    string(SUBSTRING "${output}" ${bodyAt} ${length} body)
    string(JSON ignored ERROR_VARIABLE bad TYPE "${body}")
    if(bad)
        message(FATAL_ERROR "a message is no JSON or shorter than its Content-Length: ${body}")
    endif()
    # In variables of their own: a list would split a body at its semicolons.
    set(message_${count} "${body}")
    math(EXPR count "${count} + 1")
    math(EXPR at "${at} + ${header} + 2 * ${length}")
    math(EXPR textAt "${bodyAt} + ${length}")
endwhile()
if(NOT at EQUAL end)
    message(FATAL_ERROR "the last message is shorter than its Content-Length: ${output}")
endif()

if(NOT count EQUAL 3)
    message(FATAL_ERROR "expected the initialize answer, the diagnostics and the shutdown answer: ${output}")
endif()
string(JSON encoding GET "${message_0}" result capabilities positionEncoding)
set(published "${message_1}")
string(JSON method GET "${published}" method)
string(JSON publishedUri GET "${published}" params uri)
string(JSON code GET "${published}" params diagnostics 0 code)
string(JSON line GET "${published}" params diagnostics 0 range start line)
set(shutdown "${message_2}")
string(JSON id GET "${shutdown}" id)
string(JSON answer TYPE "${shutdown}" result)
if(NOT encoding STREQUAL "utf-16" OR NOT method STREQUAL "textDocument/publishDiagnostics"
   OR NOT publishedUri STREQUAL uri OR NOT code STREQUAL "unknown-command" OR NOT line EQUAL 1
   OR NOT id EQUAL 2 OR NOT answer STREQUAL "NULL")
    message(FATAL_ERROR "the exchange differs from what is expected: ${output}")
endif()
message(STATUS "quorvane.exe --lsp answered under Wine and ended with exit code 0")
