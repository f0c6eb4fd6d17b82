# The language server's sources, relative to src/: the server library and the fuzz harnesses'
# own build both take them from here.
set(QUORVANE_LSP_SOURCES
    lsp/file_uri.cpp
    lsp/file_uri.h
    lsp/language_server.cpp
    lsp/language_server.h
    lsp/lsp_command.cpp
    lsp/lsp_command.h
    lsp/message_reader.cpp
    lsp/message_reader.h
    lsp/protocol.cpp
    lsp/protocol.h
    lsp/semantic_tokens.cpp
    lsp/semantic_tokens.h
    lsp/text_document.cpp
    lsp/text_document.h
)

