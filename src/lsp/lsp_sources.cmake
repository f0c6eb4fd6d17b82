# The language server's sources, relative to src/: the server library and the fuzz harnesses'
# own build both take them from here.
set(QUORVANE_LSP_SOURCES
    lsp/file_uri.cpp
    lsp/file_uri.h
    lsp/language_server.cpp
    lsp/language_server.h
    lsp/lsp_command.cpp
    lsp/lsp_command.h
    lsp/markdown_text.cpp
    lsp/markdown_text.h
    lsp/message_reader.cpp
    lsp/message_reader.h
    lsp/semantic_tokens.cpp
    lsp/semantic_tokens.h
    lsp/text_document.cpp
    lsp/text_document.h
)

# nlohmann-json is header-only, and both builds take Debian's header: the Windows build a copy
# of its one folder, since all of the system's include folder would hide MinGW's headers.
find_path(QUORVANE_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)
if(CMAKE_CROSSCOMPILING)
    file(COPY "${QUORVANE_JSON_INCLUDE}/nlohmann" DESTINATION "${CMAKE_BINARY_DIR}/json-include")
    set(QUORVANE_JSON_INCLUDE_DIR "${CMAKE_BINARY_DIR}/json-include")
else()
    set(QUORVANE_JSON_INCLUDE_DIR "${QUORVANE_JSON_INCLUDE}")
endif()
