/*
 * Keeps the open documents by URI and makes their analyses when asked. Edits, and changes to #inc
 * files or catalogues, just set a stale flag; analysed() does the work later and caches the result
 * in the document. find() and publishPending() look up the commands first and make an
 * OpenDocument, whose methods come back to analysed() with them. Two flags drive publishing: stale
 * asks for a new analysis, unpublished says the current one has not been sent. Catalogues and
 * settings files are cached by path with a file stamp, compared at each lookup.
 */
#include "document_store.h"

#include "file_uri.h"

#include "catalogue/catalogue_commands.h"
#include "catalogue/catalogue_file.h"
#include "language/analyzer.h"
#include "language/byte_order_mark.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "script/script_file.h"
#include "script/script_includes.h"
#include "script/script_settings.h"
#include "translation/translation.h"

#include <algorithm>
#include <set>

namespace quorvane::lsp {

namespace {

struct IncludeText
{
    std::string uri;
    TextDocument text;
};

} // namespace

// The parts made on first need live in here so that a new analysis drops them together with the
// old result.
struct DocumentStore::Analysis
{
    language::ScriptAnalysis result;
    std::map<std::string, IncludeText, std::less<>> includes; // by the name the #inc gives
    std::set<std::string> includePaths; // comparable paths of every #inc file looked for
    // The lexer's tokens in the client's unit, with each line's starting state; made on
    // first need.
    std::optional<language::DocumentTokens> tokens;
    std::optional<language::WordCase> commandCase; // made on first need
};

struct DocumentStore::Document
{
    std::string uri;
    std::optional<std::filesystem::path> path;
    std::string comparable; // empty for a document that is no file
    TextDocument text;
    std::optional<Analysis> analysis;
    bool stale = true; // its text or an #inc file changed since the analysis
    bool unpublished = true; // the analysis's diagnostics are not sent yet
    // The file's first line as read from the disk, where it starts with a UTF-8 byte-order
    // mark: editors drop the mark or show it as other characters.
    std::optional<std::string> markedFirstLine;

    std::filesystem::path folder() const
    {
        return path ? path->parent_path() : std::filesystem::path();
    }
};

struct DocumentStore::Catalogue
{
    FileStamp stamp;
    // Shared, so an OpenDocument keeps the set it was made with even if the catalogue is read
    // again meanwhile.
    std::shared_ptr<const language::CommandSet> commands;
};

struct DocumentStore::SettingsFile
{
    FileStamp stamp;
    ScriptSettings settings;
};

DocumentStore::DocumentStore(std::filesystem::path programFolder, std::ostream &log, Warn warn)
    : m_programFolder(std::move(programFolder))
    , m_log(log)
    , m_warn(std::move(warn))
{ }

// Defined here, where Document and the other nested types are complete, as destroying the maps
// requires.
DocumentStore::~DocumentStore() = default;

// Call it before documents are opened: a text gets its line breaks when it is made, and nothing
// here hands new ones to open documents or marks them stale.
void DocumentStore::setClient(language::ColumnUnit unit, language::LineBreaks breaks)
{
    m_unit = unit;
    m_clientBreaks = breaks;
}

void DocumentStore::setCataloguePath(std::filesystem::path file)
{
    if (file == m_cataloguePath)
        return;
    m_cataloguePath = std::move(file);
    markAllStale();
}

void DocumentStore::warn(const std::string &message)
{
    m_log << "quorvane: " << message << '\n';
    m_warn(message);
}

void DocumentStore::markAllStale()
{
    for (auto &[uri, document] : m_documents)
        document->stale = true;
}

void DocumentStore::open(std::string uri, std::string text, long long version)
{
    auto document = std::make_unique<Document>();
    document->uri = std::move(uri);
    document->text = TextDocument(std::move(text), version, m_clientBreaks);
    document->path = pathOfFileUri(document->uri);
    if (document->path)
        document->comparable = comparablePath(*document->path);
    readMarkedFirstLine(*document);
    markDependentsStale(*document);
    // The key is copied first because the document, and its URI with it, is moved into the map. An
    // earlier document under the same URI is replaced and destroyed.
    std::string key = document->uri;
    m_documents[std::move(key)] = std::move(document);
}

// Looks at the disk, not at the editor's text. The line kept includes the mark and runs up to the
// first CR or LF, or to the end of a file without line breaks. The document goes stale only if
// this differs from what was known, so saving with an unchanged first line does not by itself
// cause a new analysis.
void DocumentStore::readMarkedFirstLine(Document &document)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    const auto bytes = document.path ? readFileBytes(*document.path) : std::nullopt;
    std::optional<std::string> line;
    if (bytes && bytes->starts_with(mark))
        line = decodeScript(CodePageBytes(bytes->substr(0, bytes->find_first_of("\r\n"))));
    if (line != document.markedFirstLine) {
        document.markedFirstLine = std::move(line);
        document.stale = true;
    }
}

bool DocumentStore::change(std::string_view uri, const std::vector<Change> &changes,
                           std::optional<long long> version)
{
    const auto found = m_documents.find(uri);
    if (found == m_documents.end())
        return false;
    Document &document = *found->second;
    // A range counts in the text as the changes before it left it, so the order matters.
    for (const auto &change : changes) {
        if (change.range)
            document.text.replace(*change.range, *change.text, m_unit);
        else
            document.text.setText(*change.text);
    }
    if (version)
        document.text.setVersion(*version);
    document.stale = true;
    markDependentsStale(document);
    return true;
}

bool DocumentStore::close(std::string_view uri)
{
    const auto found = m_documents.find(uri);
    if (found == m_documents.end())
        return false;
    // Taken out of the map before the others are marked: markDependentsStale walks the map and
    // would meet the emptied pointer, yet it still needs this document's path.
    const std::unique_ptr<Document> document = std::move(found->second);
    m_documents.erase(found);
    markDependentsStale(*document);
    return true;
}

void DocumentStore::saved(std::string_view uri)
{
    const auto found = m_documents.find(uri);
    if (found != m_documents.end())
        readMarkedFirstLine(*found->second);
}

void DocumentStore::markDependentsStale(const Document &document)
{
    if (document.comparable.empty())
        return;
    for (auto &[uri, other] : m_documents) {
        if (other->analysis && other->analysis->includePaths.contains(document.comparable))
            other->stale = true;
    }
}

// Compares paths, not URIs, since the client and an #inc may spell the same file differently. If
// two open documents name one file, the first in URI order is taken.
DocumentStore::Document *DocumentStore::findOpen(std::string_view comparable) const
{
    const auto open = std::find_if(m_documents.begin(), m_documents.end(), [&](const auto &entry) {
        return entry.second->comparable == comparable;
    });
    return open == m_documents.end() ? nullptr : open->second.get();
}

// The result points at the stored document, so it must not be used after close() or another open()
// of the same URI.
std::optional<OpenDocument> DocumentStore::find(std::string_view uri)
{
    const auto found = m_documents.find(uri);
    if (found == m_documents.end())
        return std::nullopt;
    // The catalogue and the settings file are looked at once a request.
    auto commands = commandsFor(*found->second);
    return OpenDocument(*this, *found->second, std::move(commands));
}

// Returns a cached entry, or an empty static one when settings are off, the document has no path
// or no file is found. Documents under the same settings file share the entry, so its warnings
// appear once between them. Reading it anew marks nothing stale; markAllStale() serves for that.
const ScriptSettings &DocumentStore::settingsFor(const Document &document)
{
    static const ScriptSettings none;
    if (!m_readSettings || !document.path)
        return none;
    const auto file = findScriptSettings(document.folder());
    if (!file)
        return none;
    const FileStamp stamp = fileStampOf(*file);
    const auto found = m_settings.find(*file);
    if (found != m_settings.end() && found->second.stamp == stamp)
        return found->second.settings;
    // Read anew: its warnings are shown once for each time it changes.
    SettingsFile &entry = m_settings[*file];
    entry.stamp = stamp;
    entry.settings = scriptSettingsFor(document.folder());
    if (!entry.settings.warnings.empty()) {
        std::string message;
        for (const auto &warning : entry.settings.warnings)
            message.append(message.empty() ? "" : "\n")
                .append(settingsWarningText(entry.settings, warning));
        warn(message);
    }
    return entry.settings;
}

// The client's catalogue wins over a settings file's, which wins over the program's own.
std::shared_ptr<const language::CommandSet> DocumentStore::commandsFor(const Document &document)
{
    if (!m_cataloguePath.empty())
        return commands(m_cataloguePath);
    const ScriptSettings &settings = settingsFor(document);
    return commands(settings.catalogue ? *settings.catalogue : cataloguePath(m_programFolder));
}

std::shared_ptr<const language::CommandSet>
DocumentStore::commands(const std::filesystem::path &file)
{
    const FileStamp stamp = fileStampOf(file);
    const auto known = m_catalogues.find(file);
    if (known != m_catalogues.end() && known->second.stamp == stamp)
        return known->second.commands;

    auto loaded = stamp.exists ? loadCommandSet(file, true) : std::nullopt;
    // A file that is missing or cannot be loaded still gets an entry, with an empty set and its
    // stamp, so the warning is not repeated until the stamp changes.
    if (!loaded) {
        const std::u8string name = file.u8string();
        const std::string shown(name.begin(), name.end());
        warn(translated("无法读取命令目录 {0}：只检查引擎自带的命令", {shown}));
    }
    const bool first = known == m_catalogues.end();
    Catalogue &entry = m_catalogues[file];
    entry.stamp = stamp;
    entry.commands = std::make_shared<const language::CommandSet>(loaded ? std::move(*loaded)
                                                                         : language::CommandSet());
    // A first read marks nothing, as no analysis has used this file's commands yet; a later one
    // replaces commands that analyses may rest on.
    if (!first)
        markAllStale();
    return entry.commands;
}

// The commands passed in are not compared with those the cached analysis used; a change of
// commands takes effect through the stale flag. What the returned reference leads to is replaced
// by the document's next analysis.
DocumentStore::Analysis &DocumentStore::analysed(Document &document,
                                                 const language::CommandSet &commands)
{
    if (document.analysis && !document.stale)
        return *document.analysis;
    // Built apart and moved in at the end, so an exception on the way leaves the document's
    // earlier analysis in place.
    Analysis analysis;
    // An open #inc file is read as the editor has it.
    ScriptIncludes includes(
        document.path ? std::optional(document.folder()) : std::nullopt,
        [this](const std::filesystem::path &path) -> std::optional<std::string> {
            const Document *open = findOpen(comparablePath(path));
            return open ? std::optional(open->text.text()) : std::nullopt;
        });
    analysis.result = language::analyseScript(commands, document.text.text(), includes.resolver());
    for (const auto &path : includes.lookedFor())
        analysis.includePaths.insert(comparablePath(path));
    for (const auto &[name, read] : includes.read()) {
        // The text kept is the one the analysis read, so its ranges still fit after the editor's
        // copy has moved on. An open file goes by the URI the client gave.
        const Document *open = findOpen(comparablePath(read.path));
        analysis.includes.try_emplace(name,
                                      IncludeText {open ? open->uri : fileUriOf(read.path),
                                                   TextDocument(read.text, 0, m_clientBreaks)});
    }
    if (document.markedFirstLine) {
        if (auto mark =
                language::byteOrderMarkOnDisk(commands, *document.markedFirstLine, analysis.result))
            analysis.result.diagnostics.insert(analysis.result.diagnostics.begin(),
                                               std::move(*mark));
    }
    // Runs after the byte-order-mark finding is added, so the settings apply to that one too.
    keepReported(analysis.result.diagnostics, settingsFor(document));
    document.analysis = std::move(analysis);
    document.stale = false;
    document.unpublished = true;
    return *document.analysis;
}

bool DocumentStore::hasPending() const
{
    return std::any_of(m_documents.begin(), m_documents.end(), [](const auto &entry) {
        return entry.second->stale || entry.second->unpublished;
    });
}

void DocumentStore::publishPending(const std::function<void(OpenDocument &)> &publish)
{
    // Reading a catalogue again may make every document stale.
    if (!m_documents.empty()) {
        // Done before the loop below: a catalogue found changed midway would mark documents
        // already passed, and they would wait for the next call. The paths are copied out so that
        // the walk is not over the map commands() writes to.
        std::vector<std::filesystem::path> files;
        for (const auto &[file, catalogue] : m_catalogues)
            files.push_back(file);
        for (const auto &file : files)
            commands(file);
    }
    for (auto &[uri, document] : m_documents) {
        if (!document->stale && !document->unpublished)
            continue;
        try {
            OpenDocument open(*this, *document, commandsFor(*document));
            open.analysis();
            publish(open);
            // Cleared after open.analysis(), which sets it when it makes a new analysis.
            document->unpublished = false;
        } catch (const std::exception &error) {
            // Left pending it would be tried again at once, for ever.
            m_log << "quorvane: " << uri << ": " << error.what() << '\n';
            // Clearing both takes the document out of hasPending() until an edit or another change
            // marks it stale again.
            document->stale = false;
            document->unpublished = false;
        }
    }
}

const std::string &OpenDocument::uri() const
{
    return m_document->uri;
}

const TextDocument &OpenDocument::text() const
{
    return m_document->text;
}

const language::ScriptAnalysis &OpenDocument::analysis()
{
    return m_store->analysed(*m_document, *m_commands).result;
}

const language::DocumentTokens &OpenDocument::tokens()
{
    // Going through analysed() first means that tokens of an earlier text are gone before the
    // check below.
    DocumentStore::Analysis &analysis = m_store->analysed(*m_document, *m_commands);
    if (!analysis.tokens)
        analysis.tokens = language::lexDocument(*m_commands, m_document->text.text(),
                                                m_store->m_unit, m_store->m_clientBreaks);
    return *analysis.tokens;
}

language::WordCase OpenDocument::commandCase()
{
    DocumentStore::Analysis &analysis = m_store->analysed(*m_document, *m_commands);
    if (!analysis.commandCase)
        analysis.commandCase = language::usualCommandCase(m_document->text.text());
    return *analysis.commandCase;
}

// Makes no analysis itself: before the first one, a range in an #inc file gives nullopt. The range
// must come from the document's current analysis, because its file name is looked up among the
// files that one read.
std::optional<OpenDocument::Source> OpenDocument::sourceOf(const language::SourceRange &range) const
{
    if (range.file.empty())
        return Source {m_document->uri, &m_document->text};
    if (!m_document->analysis)
        return std::nullopt;
    const auto found = m_document->analysis->includes.find(range.file);
    if (found == m_document->analysis->includes.end())
        return std::nullopt;
    return Source {found->second.uri, &found->second.text};
}

std::optional<std::string> OpenDocument::includeTarget(std::string_view name) const
{
    if (!m_document->path)
        return std::nullopt;
    const auto path = scriptIncludePath(m_document->folder(), name);
    if (!path)
        return std::nullopt;
    const DocumentStore::Document *open = m_store->findOpen(comparablePath(*path));
    return open ? open->uri : fileUriOf(*path);
}

} // namespace quorvane::lsp
