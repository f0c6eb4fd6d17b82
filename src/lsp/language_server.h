#pragma once

#include "protocol.h"
#include "text_document.h"

#include "language/columns.h"
#include "language/command_set.h"
#include "language/include_file.h"
#include "language/lexer.h"
#include "language/line_reader.h"
#include "language/script_analysis.h"
#include "script/script_settings.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::lsp {

using Json = nlohmann::json;

// The language server's answers, one message at a time: it holds the open documents, their
// analyses and the catalogue, and sends answers and notifications through the callback. It
// reads nothing but the catalogue and #inc files, and writes nothing but through send and to
// the log.
class LanguageServer
{
public:
    using Send = std::function<void(const Json &)>;

    LanguageServer(std::filesystem::path programFolder, Send send, std::ostream &log);
    ~LanguageServer();
    LanguageServer(const LanguageServer &) = delete;
    LanguageServer &operator=(const LanguageServer &) = delete;

    // A message body as it was framed: a body that is no JSON gets -32700.
    void receive(std::string_view body);
    // cancelled: the client cancelled this request before it was taken up.
    void receive(const Json &message, bool cancelled = false);
    // Bytes the framing could not read as a message.
    void framingFault(std::string_view why);

    // Analyses the documents that changed since their diagnostics were last sent (and those
    // that include them), and sends the new diagnostics.
    void publishPending();
    bool hasPending() const;

    bool exited() const { return m_state == State::Exited; }
    int exitCode() const { return m_shutdownAsked ? 0 : 1; }
    language::ColumnUnit positionUnit() const { return m_unit; }
    // Whether the .quorvane.toml beside the documents is read (it is by default).
    void setReadSettings(bool read) { m_readSettings = read; }

    struct Document;
    struct Analysis;

private:
    enum class State { Starting, Running, Exited };

    void request(const std::string &method, const Json &id, const Json &params);
    void notification(const std::string &method, const Json &params);
    void respond(const Json &id, Json result);
    void respondError(const Json &id, protocol::ErrorCode code, std::string message);
    void notify(std::string method, Json params);

    Json initialize(const Json &params);
    void setCatalogue(const Json &setting);

    void didOpen(const Json &params);
    void didChange(const Json &params);
    void didClose(const Json &params);
    void didSave(const Json &params); // the file's first bytes may have changed
    void readMarkedFirstLine(Document &document);
    void markDependentsDirty(const Document &document);

    Json hover(const Json &params);
    Json completion(const Json &params);
    Json signatureHelp(const Json &params);
    Json definition(const Json &params);
    Json references(const Json &params);
    Json documentHighlights(const Json &params);
    Json prepareRename(const Json &params);
    Json rename(const Json &params);
    Json semanticTokens(const Json &params, bool ranged);
    Json codeActions(const Json &params);
    Json documentLinks(const Json &params);
    Json foldingRanges(const Json &params);
    Json documentSymbols(const Json &params);

    Document *documentOf(const Json &params); // nullptr for a document that is not open
    struct SymbolPlace;
    // The label or variable at the request's position, in its document's fresh analysis.
    std::optional<SymbolPlace> symbolAt(const Json &params);
    // The text of the line a range stands on, in the script or the #inc file it names.
    std::string_view lineOf(const Document &document, const language::SourceRange &range) const;
    // The document's analysis for its current text, made now if it is stale.
    Analysis &analysed(Document &document);
    void publish(Document &document);
    std::shared_ptr<const language::CommandSet> commands(const std::filesystem::path &file);
    std::shared_ptr<const language::CommandSet> commandsFor(const Document &document);
    std::filesystem::path catalogueFor(const Document &document);
    // What the settings file nearest the document says, read again when it changed; nothing
    // for a document that is no file.
    const ScriptSettings &settingsFor(const Document &document);
    void watchSettingsFiles();

    // A protocol position in the document as a line and a code point column.
    // A position coming in, as the analysis counts: an engine line and a code-point column.
    std::pair<int, int> placeOf(const Document &document, Position position) const;
    static Position positionOf(const Json &position);
    // A range of the analysis (an engine line, code-point columns) as the protocol's.
    Json rangeJson(const TextDocument &text, int line, int startColumn, int endColumn) const;
    const TextDocument *textOf(const Document &document, const language::SourceRange &range) const;
    // Where a range of the script or of one of its #inc files stands; nullopt for an #inc file
    // whose text the analysis did not have.
    std::optional<Json> locationJson(const Document &document,
                                     const language::SourceRange &range) const;
    Json workspaceEdit(const Document &document,
                       const std::vector<language::TextEdit> &edits) const;
    const language::DocumentTokens &documentTokens(Document &document);
    Json diagnosticJson(const Document &document, const language::Diagnostic &finding) const;

    std::filesystem::path m_programFolder;
    Send m_send;
    std::ostream &m_log;
    State m_state = State::Starting;
    bool m_shutdownAsked = false;
    language::ColumnUnit m_unit = language::ColumnUnit::Utf16;
    bool m_markdownHover = true;
    bool m_hierarchicalSymbols = false;
    bool m_completionEditRange = false; // the client takes itemDefaults.editRange
    language::LineBreaks m_clientBreaks = language::LineBreaks::Editor;
    std::set<std::string> m_cancelled; // ids, as JSON text

    bool m_watchFiles = false; // the client watches files for the server when asked
    bool m_readSettings = true;

    std::filesystem::path m_cataloguePath; // the client's; empty when it named none
    struct Catalogue;
    std::map<std::filesystem::path, Catalogue> m_catalogues;
    struct SettingsFile;
    std::map<std::filesystem::path, SettingsFile> m_settings;

    std::map<std::string, std::unique_ptr<Document>> m_documents; // by URI
};

} // namespace quorvane::lsp
