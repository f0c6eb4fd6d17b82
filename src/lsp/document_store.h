#pragma once

#include "text_document.h"

#include "language/columns.h"
#include "language/command_set.h"
#include "language/completion.h"
#include "language/lexer.h"
#include "language/line_index.h"
#include "language/script_analysis.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {
struct ScriptSettings;
}

namespace quorvane::lsp {

class OpenDocument;

// The open documents, the #inc files their analyses read (an open one's text from the editor,
// any other from the disk) with who includes whom, the settings files beside them and the
// catalogues they name, each read again when its file changed. A document's analysis is made
// when it is asked for and its text, an #inc file, a settings file or its catalogue changed
// since.
class DocumentStore
{
public:
    // Says something to the writer; it is in the log already.
    using Warn = std::function<void(const std::string &message)>;

    DocumentStore(std::filesystem::path programFolder, std::ostream &log, Warn warn);
    ~DocumentStore();
    DocumentStore(const DocumentStore &) = delete;
    DocumentStore &operator=(const DocumentStore &) = delete;

    // How the client counts columns and lines, as it said when it started.
    void setClient(language::ColumnUnit unit, language::LineBreaks breaks);
    language::ColumnUnit unit() const { return m_unit; }
    // The client's catalogue, which wins over a settings file's; empty for none.
    void setCataloguePath(std::filesystem::path file);
    // Whether the .quorvane.toml beside the documents is read (it is by default).
    void setReadSettings(bool read) { m_readSettings = read; }
    bool readsSettings() const { return m_readSettings; }
    // Something every analysis may depend on changed (a watched settings file).
    void markAllStale();

    void open(std::string uri, std::string text, long long version);
    struct Change
    {
        std::optional<Range> range; // none: the whole text
        const std::string *text;
    };
    // Applies the changes in order; false for a document that is not open.
    bool change(std::string_view uri, const std::vector<Change> &changes,
                std::optional<long long> version);
    bool close(std::string_view uri); // false for a document that is not open
    void saved(std::string_view uri); // the file's first bytes may have changed

    // nullopt for a document that is not open.
    std::optional<OpenDocument> find(std::string_view uri);

    // Whether a document's diagnostics are to be sent again.
    bool hasPending() const;
    // Hands over each such document, analysed; a catalogue changed on the disk makes them all
    // pending first.
    void publishPending(const std::function<void(OpenDocument &)> &publish);

private:
    friend class OpenDocument;
    struct Document;
    struct Analysis;
    struct Catalogue;
    struct SettingsFile;

    void warn(const std::string &message);
    void readMarkedFirstLine(Document &document);
    void markDependentsStale(const Document &document);
    Document *findOpen(std::string_view comparable) const;
    // The analysis for the document's current text, made now if it is stale.
    Analysis &analysed(Document &document, const language::CommandSet &commands);
    std::shared_ptr<const language::CommandSet> commandsFor(const Document &document);
    // The commands of a catalogue file, read again when it changed.
    std::shared_ptr<const language::CommandSet> commands(const std::filesystem::path &file);
    // What the settings file nearest the document says, read again when it changed; nothing
    // for a document that is no file.
    const ScriptSettings &settingsFor(const Document &document);

    std::filesystem::path m_programFolder;
    std::ostream &m_log;
    Warn m_warn;
    language::ColumnUnit m_unit = language::ColumnUnit::Utf16;
    language::LineBreaks m_clientBreaks = language::LineBreaks::Editor;
    bool m_readSettings = true;
    std::filesystem::path m_cataloguePath;
    std::map<std::filesystem::path, Catalogue> m_catalogues;
    std::map<std::filesystem::path, SettingsFile> m_settings;
    std::map<std::string, std::unique_ptr<Document>, std::less<>> m_documents; // by URI
};

// An open document as the features see it, for one request: its text, the commands it is
// checked with as they were when it was found, its analysis and tokens, made when first asked
// for, and the texts of the #inc files that analysis read. Valid while the document is open.
class OpenDocument
{
public:
    const std::string &uri() const;
    const TextDocument &text() const;
    language::ColumnUnit unit() const { return m_store->unit(); }

    const language::ScriptAnalysis &analysis();
    // The lexer's tokens on the client's lines, in its unit, with each line's starting state.
    const language::DocumentTokens &tokens();
    // The case the script's command words are mostly written in.
    language::WordCase commandCase();
    // The commands the document is checked with.
    const std::shared_ptr<const language::CommandSet> &commands() const { return m_commands; }

    // The document or #inc file a range of the analysis stands in, with its URI; nullopt for
    // an #inc file whose text the analysis did not have.
    struct Source
    {
        std::string_view uri;
        const TextDocument *text;
    };
    std::optional<Source> sourceOf(const language::SourceRange &range) const;
    // Where an #inc of that name leads: the open document's URI for the file, else the
    // file's own; nullopt for a document that is no file or a name that leads nowhere.
    std::optional<std::string> includeTarget(std::string_view name) const;

private:
    friend class DocumentStore;
    OpenDocument(DocumentStore &store, DocumentStore::Document &document,
                 std::shared_ptr<const language::CommandSet> commands)
        : m_store(&store)
        , m_document(&document)
        , m_commands(std::move(commands))
    { }

    DocumentStore *m_store;
    DocumentStore::Document *m_document;
    std::shared_ptr<const language::CommandSet> m_commands;
};

} // namespace quorvane::lsp
