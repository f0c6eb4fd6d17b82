#include "language_server.h"

#include "file_uri.h"
#include "semantic_tokens.h"

#include "catalogue/catalogue_commands.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/command_details.h"
#include "language/analyzer.h"
#include "language/byte_order_mark.h"
#include "language/completion.h"
#include "language/display_text.h"
#include "language/document_outline.h"
#include "language/lexer.h"
#include "language/markdown_text.h"
#include "language/syntax_line.h"
#include "platform/file_io.h"
#include "script/script_file.h"
#include "script/script_settings.h"
#include "translation/translation.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace quorvane::lsp {

using language::ColumnUnit;
using language::markdownEscaped;
using language::markdownFenced;

namespace {

// DiagnosticSeverity: Error 1, Warning 2, Information 3.
using protocol::ErrorCode;

// Parameters of the right JSON types that still cannot be taken.
class ParamsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A request that is understood but refused, with the reason for the writer.
class RequestRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

std::filesystem::path pathOfUtf8(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace

struct IncludeText
{
    std::string uri;
    TextDocument text;
};

struct LanguageServer::Analysis
{
    language::ScriptAnalysis result;
    std::map<std::string, IncludeText, std::less<>> includes; // by the name the #inc gives
    std::set<std::string> includePaths; // comparable paths of every #inc file looked for
    // The lexer's tokens in the negotiated unit, with each line's starting state; made on
    // first need.
    std::optional<language::DocumentTokens> tokens;
    std::optional<language::WordCase> commandCase; // made on first need
};

struct LanguageServer::Document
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

struct LanguageServer::SymbolPlace
{
    Document *document;
    const language::Symbol *symbol;
    const language::Occurrence *occurrence;
};

struct LanguageServer::Catalogue
{
    bool exists = false;
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
    std::shared_ptr<const language::CommandSet> commands;
};

LanguageServer::LanguageServer(std::filesystem::path programFolder, Send send, std::ostream &log)
    : m_programFolder(std::move(programFolder))
    , m_send(std::move(send))
    , m_log(log)
{ }

LanguageServer::~LanguageServer() = default;

struct LanguageServer::SettingsFile
{
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
    ScriptSettings settings;
};

void LanguageServer::receive(std::string_view body)
{
    Json message = Json::parse(body, nullptr, false);
    if (message.is_discarded()) {
        respondError(nullptr, ErrorCode::ParseError, "the message is not JSON");
        return;
    }
    receive(message);
}

void LanguageServer::framingFault(std::string_view why)
{
    m_log << "quorvane: " << why << '\n';
    respondError(nullptr, ErrorCode::ParseError, std::string(why));
}

void LanguageServer::receive(const Json &message, bool cancelled)
{
    if (!message.is_object()) {
        respondError(nullptr, ErrorCode::InvalidRequest, "a message is a JSON object");
        return;
    }
    const auto method = message.find("method");
    const auto id = message.find("id");
    const bool hasId = id != message.end() && (id->is_number_integer() || id->is_string());
    if (method == message.end()) {
        // An answer to a request of ours: the server sends none that needs one.
        if (message.contains("result") || message.contains("error"))
            return;
        respondError(hasId ? *id : Json(), ErrorCode::InvalidRequest, "a message without a method");
        return;
    }
    if (!method->is_string() || (id != message.end() && !hasId)) {
        respondError(hasId ? *id : Json(), ErrorCode::InvalidRequest,
                     "a method is a string, an id a number or a string");
        return;
    }
    const Json params = message.value("params", Json());
    if (!hasId) {
        notification(method->get<std::string>(), params);
        return;
    }
    if (cancelled || m_cancelled.erase(id->dump()) > 0) {
        respondError(*id, ErrorCode::RequestCancelled, "cancelled");
        return;
    }
    request(method->get<std::string>(), *id, params);
}

void LanguageServer::request(const std::string &method, const Json &id, const Json &params)
{
    if (m_state == State::Starting && method != "initialize") {
        respondError(id, ErrorCode::ServerNotInitialized, "initialize first");
        return;
    }
    if (m_state != State::Starting && method == "initialize") {
        respondError(id, ErrorCode::InvalidRequest, "initialize was already sent");
        return;
    }
    if (m_shutdownAsked) {
        respondError(id, ErrorCode::InvalidRequest, "the server is shut down");
        return;
    }
    using Handler = Json (LanguageServer::*)(const Json &);
    static const std::map<std::string, Handler, std::less<>> handlers = {
        {"initialize", &LanguageServer::initialize},
        {"textDocument/hover", &LanguageServer::hover},
        {"textDocument/completion", &LanguageServer::completion},
        {"textDocument/signatureHelp", &LanguageServer::signatureHelp},
        {"textDocument/definition", &LanguageServer::definition},
        {"textDocument/references", &LanguageServer::references},
        {"textDocument/documentHighlight", &LanguageServer::documentHighlights},
        {"textDocument/prepareRename", &LanguageServer::prepareRename},
        {"textDocument/rename", &LanguageServer::rename},
        {"textDocument/codeAction", &LanguageServer::codeActions},
        {"textDocument/documentLink", &LanguageServer::documentLinks},
        {"textDocument/foldingRange", &LanguageServer::foldingRanges},
        {"textDocument/documentSymbol", &LanguageServer::documentSymbols},
    };
    try {
        if (method == "shutdown") {
            publishPending();
            m_shutdownAsked = true;
            respond(id, nullptr);
            return;
        }
        if (method == "textDocument/semanticTokens/full"
            || method == "textDocument/semanticTokens/range") {
            respond(id, semanticTokens(params, method.ends_with("range")));
            return;
        }
        const auto handler = handlers.find(method);
        if (handler == handlers.end()) {
            respondError(id, ErrorCode::MethodNotFound, "no such method: " + method);
            return;
        }
        respond(id, (this->*handler->second)(params));
    } catch (const Json::exception &error) {
        respondError(id, ErrorCode::InvalidParams,
                     std::string("wrong parameters: ") + error.what());
    } catch (const ParamsError &error) {
        respondError(id, ErrorCode::InvalidParams, error.what());
    } catch (const RequestRefused &error) {
        respondError(id, ErrorCode::RequestFailed, error.what());
    } catch (const std::exception &error) {
        respondError(id, ErrorCode::InternalError, error.what());
    }
}

void LanguageServer::notification(const std::string &method, const Json &params)
{
    if (method == "exit") {
        m_state = State::Exited;
        return;
    }
    if (m_state == State::Starting)
        return;
    try {
        if (method == "textDocument/didOpen") {
            didOpen(params);
        } else if (method == "textDocument/didChange") {
            didChange(params);
        } else if (method == "textDocument/didClose") {
            didClose(params);
        } else if (method == "textDocument/didSave") {
            didSave(params);
        } else if (method == "initialized") {
            watchSettingsFiles();
        } else if (method == "workspace/didChangeWatchedFiles") {
            // Only settings files are watched; what they say may change every document.
            for (auto &[uri, document] : m_documents)
                document->stale = true;
        } else if (method == "workspace/didChangeConfiguration") {
            const Json &settings = params.at("settings");
            if (settings.is_object() && settings.contains("quorvane")
                && settings["quorvane"].is_object() && settings["quorvane"].contains("catalogue"))
                setCatalogue(settings["quorvane"]["catalogue"]);
        } else if (method == "$/cancelRequest") {
            if (m_cancelled.size() > 256)
                m_cancelled.clear();
            m_cancelled.insert(params.at("id").dump());
        }
        // Other notifications are not for this server; it sends no trace, so $/setTrace has
        // nothing to change.
    } catch (const std::exception &error) {
        m_log << "quorvane: " << method << ": " << error.what() << '\n';
    }
}

void LanguageServer::respond(const Json &id, Json result)
{
    m_send(Json {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void LanguageServer::respondError(const Json &id, protocol::ErrorCode code, std::string message)
{
    m_send(Json {{"jsonrpc", "2.0"},
                 {"id", id},
                 {"error", {{"code", code}, {"message", std::move(message)}}}});
}

void LanguageServer::notify(std::string method, Json params)
{
    m_send(Json {{"jsonrpc", "2.0"}, {"method", std::move(method)}, {"params", std::move(params)}});
}

Json LanguageServer::initialize(const Json &params)
{
    if (!params.is_object())
        throw ParamsError("initialize takes an object");
    const Json capabilities = params.value("capabilities", Json::object());
    const Json encodings =
        capabilities.value("general", Json::object()).value("positionEncodings", Json::array());
    m_unit = ColumnUnit::Utf16;
    for (const auto &encoding : encodings) {
        if (encoding == "utf-8")
            m_unit = ColumnUnit::Utf8;
    }
    const Json formats = capabilities.value("textDocument", Json::object())
                             .value("hover", Json::object())
                             .value("contentFormat", Json::array());
    m_markdownHover =
        formats.empty() || std::find(formats.begin(), formats.end(), "markdown") != formats.end();
    const Json defaults = capabilities.value("textDocument", Json::object())
                              .value("completion", Json::object())
                              .value("completionList", Json::object())
                              .value("itemDefaults", Json::array());
    m_completionEditRange =
        std::find(defaults.begin(), defaults.end(), "editRange") != defaults.end();
    m_hierarchicalSymbols = capabilities.value("textDocument", Json::object())
                                .value("documentSymbol", Json::object())
                                .value("hierarchicalDocumentSymbolSupport", false);
    // The client's display language, before anything is said in one.
    if (params.contains("locale") && params["locale"].is_string())
        takeClientLanguage(params["locale"].get<std::string>());
    m_watchFiles = capabilities.value("workspace", Json::object())
                       .value("didChangeWatchedFiles", Json::object())
                       .value("dynamicRegistration", false);
    const Json options = params.value("initializationOptions", Json::object());
    if (options.is_object() && options.contains("catalogue"))
        setCatalogue(options["catalogue"]);
    // A client that keeps a lone CR inside its line, as the engine does, counts its lines.
    if (options.is_object() && options.contains("engineLines")
        && options["engineLines"].is_boolean())
        m_clientBreaks = options["engineLines"].get<bool>() ? language::LineBreaks::Engine
                                                            : language::LineBreaks::Editor;
    m_state = State::Running;

    return {
        {"capabilities",
         {
             {"positionEncoding", m_unit == ColumnUnit::Utf8 ? "utf-8" : "utf-16"},
             {"textDocumentSync",
              {{"openClose", true},
               {"change", protocol::TextDocumentSyncKind::Incremental},
               {"save", {{"includeText", false}}}}},
             {"hoverProvider", true},
             {"completionProvider", {{"resolveProvider", false}}},
             {"signatureHelpProvider",
              {{"triggerCharacters", {" ", ","}}, {"retriggerCharacters", {","}}}},
             {"definitionProvider", true},
             {"referencesProvider", true},
             {"documentHighlightProvider", true},
             {"renameProvider", {{"prepareProvider", true}}},
             {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
             {"documentLinkProvider", {{"resolveProvider", false}}},
             {"foldingRangeProvider", true},
             {"documentSymbolProvider", true},
             {"semanticTokensProvider",
              {{"legend", semanticTokensLegend()}, {"full", true}, {"range", true}}},
         }},
        {"serverInfo", {{"name", "quorvane"}, {"version", QUORVANE_VERSION}}},
    };
}

void LanguageServer::setCatalogue(const Json &setting)
{
    std::filesystem::path file;
    if (setting.is_string() && !setting.get<std::string>().empty())
        file = pathOfUtf8(setting.get<std::string>());
    if (file == m_cataloguePath)
        return;
    m_cataloguePath = file;
    for (auto &[uri, document] : m_documents)
        document->stale = true;
}

void LanguageServer::watchSettingsFiles()
{
    if (!m_watchFiles || !m_readSettings)
        return;
    const Json watcher = {{"globPattern", "**/" + std::string(scriptSettingsName)}};
    m_send(Json {{"jsonrpc", "2.0"},
                 {"id", "quorvane-watch-settings"},
                 {"method", "client/registerCapability"},
                 {"params",
                  {{"registrations",
                    {{{"id", "quorvane-settings"},
                      {"method", "workspace/didChangeWatchedFiles"},
                      {"registerOptions", {{"watchers", {watcher}}}}}}}}}});
}

const ScriptSettings &LanguageServer::settingsFor(const Document &document)
{
    static const ScriptSettings none;
    if (!m_readSettings || !document.path)
        return none;
    const auto file = findScriptSettings(document.folder());
    if (!file)
        return none;
    std::error_code error;
    const auto time = std::filesystem::last_write_time(*file, error);
    const auto size = std::filesystem::file_size(*file, error);
    const auto found = m_settings.find(*file);
    if (found != m_settings.end() && found->second.time == time && found->second.size == size)
        return found->second.settings;
    // Read anew: its warnings are shown once for each time it changes.
    SettingsFile &entry = m_settings[*file];
    entry.time = time;
    entry.size = size;
    entry.settings = scriptSettingsFor(document.folder());
    if (!entry.settings.warnings.empty()) {
        std::string message;
        for (const auto &warning : entry.settings.warnings)
            message.append(message.empty() ? "" : "\n")
                .append(settingsWarningText(entry.settings, warning));
        m_log << "quorvane: " << message << '\n';
        notify("window/showMessage", {{"type", 2}, {"message", message}});
    }
    return entry.settings;
}

// The client's catalogue wins over a settings file's, which wins over the program's own.
std::filesystem::path LanguageServer::catalogueFor(const Document &document)
{
    if (!m_cataloguePath.empty())
        return m_cataloguePath;
    const ScriptSettings &settings = settingsFor(document);
    return settings.catalogue ? *settings.catalogue : cataloguePath(m_programFolder);
}

std::shared_ptr<const language::CommandSet> LanguageServer::commandsFor(const Document &document)
{
    return commands(catalogueFor(document));
}

std::shared_ptr<const language::CommandSet>
LanguageServer::commands(const std::filesystem::path &file)
{
    Catalogue now;
    std::error_code error;
    now.exists = std::filesystem::is_regular_file(file, error);
    if (now.exists) {
        now.time = std::filesystem::last_write_time(file, error);
        now.size = std::filesystem::file_size(file, error);
    }
    const auto known = m_catalogues.find(file);
    if (known != m_catalogues.end() && known->second.exists == now.exists
        && known->second.time == now.time && known->second.size == now.size)
        return known->second.commands;

    auto loaded = now.exists ? loadCommandSet(file, true) : std::nullopt;
    if (!loaded) {
        const std::u8string name = file.u8string();
        const std::string shown(name.begin(), name.end());
        m_log << "quorvane: cannot read the catalogue " << shown << '\n';
        notify("window/showMessage",
               {{"type", protocol::MessageType::Warning},
                {"message", translated("无法读取命令目录 {0}：只检查引擎自带的命令", {shown})}});
    }
    now.commands = std::make_shared<const language::CommandSet>(loaded ? std::move(*loaded)
                                                                       : language::CommandSet());
    const bool first = known == m_catalogues.end();
    Catalogue &entry = m_catalogues[file];
    entry = std::move(now);
    if (!first) {
        for (auto &[uri, document] : m_documents)
            document->stale = true;
    }
    return entry.commands;
}

void LanguageServer::didOpen(const Json &params)
{
    const Json &item = params.at("textDocument");
    auto document = std::make_unique<Document>();
    document->uri = item.at("uri").get<std::string>();
    document->text = TextDocument(item.at("text").get<std::string>(), item.value("version", 0LL),
                                  m_clientBreaks);
    document->path = pathOfFileUri(document->uri);
    if (document->path)
        document->comparable = comparablePath(*document->path);
    readMarkedFirstLine(*document);
    markDependentsDirty(*document);
    m_documents[document->uri] = std::move(document);
}

void LanguageServer::readMarkedFirstLine(Document &document)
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

void LanguageServer::didSave(const Json &params)
{
    if (Document *document = documentOf(params))
        readMarkedFirstLine(*document);
}

void LanguageServer::didChange(const Json &params)
{
    const Json &item = params.at("textDocument");
    const auto found = m_documents.find(item.at("uri").get<std::string>());
    if (found == m_documents.end())
        return;
    Document &document = *found->second;
    // Every change is read before any is made, so a malformed one leaves the text as it was.
    struct Change
    {
        std::optional<Range> range;
        const std::string *text;
    };
    std::vector<Change> changes;
    for (const auto &change : params.at("contentChanges")) {
        Change taken {std::nullopt, &change.at("text").get_ref<const std::string &>()};
        if (change.contains("range"))
            taken.range = Range {positionOf(change["range"].at("start")),
                                 positionOf(change["range"].at("end"))};
        changes.push_back(taken);
    }
    for (const auto &change : changes) {
        if (change.range)
            document.text.replace(*change.range, *change.text, m_unit);
        else
            document.text.setText(*change.text);
    }
    if (item.contains("version") && item["version"].is_number_integer())
        document.text.setVersion(item["version"].get<long long>());
    document.stale = true;
    markDependentsDirty(document);
}

void LanguageServer::didClose(const Json &params)
{
    const auto found = m_documents.find(params.at("textDocument").at("uri").get<std::string>());
    if (found == m_documents.end())
        return;
    std::unique_ptr<Document> document = std::move(found->second);
    m_documents.erase(found);
    markDependentsDirty(*document);
    notify("textDocument/publishDiagnostics",
           {{"uri", document->uri}, {"diagnostics", Json::array()}});
}

void LanguageServer::markDependentsDirty(const Document &document)
{
    if (document.comparable.empty())
        return;
    for (auto &[uri, other] : m_documents) {
        if (other->analysis && other->analysis->includePaths.contains(document.comparable))
            other->stale = true;
    }
}

LanguageServer::Document *LanguageServer::documentOf(const Json &params)
{
    const auto found = m_documents.find(params.at("textDocument").at("uri").get<std::string>());
    return found == m_documents.end() ? nullptr : found->second.get();
}

LanguageServer::Analysis &LanguageServer::analysed(Document &document)
{
    const auto commandSet = commandsFor(document);
    if (document.analysis && !document.stale)
        return *document.analysis;
    Analysis analysis;
    const std::filesystem::path folder = document.folder();
    const language::IncludeResolver resolver = [&](std::string_view name) {
        language::IncludeFile file;
        const auto path = document.path ? scriptIncludePath(folder, name) : std::nullopt;
        if (!path)
            return file;
        const std::string key = comparablePath(*path);
        analysis.includePaths.insert(key);
        const auto open =
            std::find_if(m_documents.begin(), m_documents.end(),
                         [&](const auto &entry) { return entry.second->comparable == key; });
        if (open != m_documents.end()) {
            file.status = language::IncludeStatus::Read;
            file.text = open->second->text.text();
            analysis.includes.try_emplace(
                std::string(name),
                IncludeText {open->first, TextDocument(file.text, 0, m_clientBreaks)});
            return file;
        }
        file = readScriptInclude(folder, name);
        if (file.status == language::IncludeStatus::Read)
            analysis.includes.try_emplace(
                std::string(name),
                IncludeText {fileUriOf(*path), TextDocument(file.text, 0, m_clientBreaks)});
        return file;
    };
    analysis.result = language::analyseScript(*commandSet, document.text.text(), resolver);
    if (document.markedFirstLine) {
        if (auto mark = language::byteOrderMarkOnDisk(*commandSet, *document.markedFirstLine,
                                                      analysis.result))
            analysis.result.diagnostics.insert(analysis.result.diagnostics.begin(),
                                               std::move(*mark));
    }
    keepReported(analysis.result.diagnostics, settingsFor(document));
    document.analysis = std::move(analysis);
    document.stale = false;
    document.unpublished = true;
    return *document.analysis;
}

bool LanguageServer::hasPending() const
{
    return std::any_of(m_documents.begin(), m_documents.end(), [](const auto &entry) {
        return entry.second->stale || entry.second->unpublished;
    });
}

void LanguageServer::publishPending()
{
    // Reading a catalogue again may make every document stale.
    if (!m_documents.empty()) {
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
            publish(*document);
        } catch (const std::exception &error) {
            // Left pending it would be tried again at once, for ever.
            m_log << "quorvane: " << uri << ": " << error.what() << '\n';
            document->stale = false;
            document->unpublished = false;
        }
    }
}

void LanguageServer::publish(Document &document)
{
    const Analysis &analysis = analysed(document);
    Json diagnostics = Json::array();
    for (const auto &finding : analysis.result.diagnostics)
        diagnostics.push_back(diagnosticJson(document, finding));
    notify("textDocument/publishDiagnostics",
           {{"uri", document.uri},
            {"version", document.text.version()},
            {"diagnostics", std::move(diagnostics)}});
    document.unpublished = false;
}

Position LanguageServer::positionOf(const Json &position)
{
    return {position.at("line").get<std::size_t>(), position.at("character").get<std::size_t>()};
}

std::pair<int, int> LanguageServer::placeOf(const Document &document, Position position) const
{
    const language::LinePosition place = document.text.enginePositionOf(position, m_unit);
    return {place.line, place.column};
}

Json LanguageServer::rangeJson(const TextDocument &text, int line, int startColumn,
                               int endColumn) const
{
    const Position start = text.positionOf(line, startColumn, m_unit);
    const Position end = text.positionOf(line, endColumn, m_unit);
    return {{"start", {{"line", start.line}, {"character", start.character}}},
            {"end", {{"line", end.line}, {"character", end.character}}}};
}

const TextDocument *LanguageServer::textOf(const Document &document,
                                           const language::SourceRange &range) const
{
    if (range.file.empty())
        return &document.text;
    if (!document.analysis)
        return nullptr;
    const auto found = document.analysis->includes.find(range.file);
    return found == document.analysis->includes.end() ? nullptr : &found->second.text;
}

std::optional<Json> LanguageServer::locationJson(const Document &document,
                                                 const language::SourceRange &range) const
{
    std::string_view uri = document.uri;
    const TextDocument *text = &document.text;
    if (!range.file.empty()) {
        const auto found = document.analysis ? document.analysis->includes.find(range.file)
                                             : decltype(document.analysis->includes.end()) {};
        if (!document.analysis || found == document.analysis->includes.end())
            return std::nullopt;
        uri = found->second.uri;
        text = &found->second.text;
    }
    return Json {{"uri", uri},
                 {"range", rangeJson(*text, range.line, range.startColumn, range.endColumn)}};
}

Json LanguageServer::workspaceEdit(const Document &document,
                                   const std::vector<language::TextEdit> &edits) const
{
    Json changes = Json::object();
    for (const auto &edit : edits) {
        const auto location = locationJson(document, edit.range);
        if (!location)
            continue;
        changes[(*location)["uri"].get<std::string>()].push_back(
            {{"range", (*location)["range"]}, {"newText", edit.newText}});
    }
    return {{"changes", std::move(changes)}};
}

Json LanguageServer::diagnosticJson(const Document &document,
                                    const language::Diagnostic &finding) const
{
    Json diagnostic = {
        {"range",
         rangeJson(document.text, finding.range.line, finding.range.startColumn,
                   finding.range.endColumn)},
        {"severity", protocol::severityOf(finding.severity)},
        {"source", "quorvane"},
        {"message", finding.message},
    };
    if (!finding.code.empty())
        diagnostic["code"] = std::string(finding.code);
    Json related = Json::array();
    for (const auto &place : finding.related) {
        if (auto location = locationJson(document, place.range))
            related.push_back({{"location", std::move(*location)}, {"message", place.message}});
    }
    if (!related.empty())
        diagnostic["relatedInformation"] = std::move(related);
    return diagnostic;
}

const language::DocumentTokens &LanguageServer::documentTokens(Document &document)
{
    Analysis &analysis = analysed(document);
    if (!analysis.tokens)
        analysis.tokens =
            language::lexDocument(*commandsFor(document), document.text.text(), m_unit);
    return *analysis.tokens;
}

Json LanguageServer::hover(const Json &params)
{
    const Position position = positionOf(params.at("position"));
    Document *document = documentOf(params);
    if (!document)
        return nullptr;
    if (position.line >= document->text.lineCount())
        return nullptr;
    const Analysis &analysis = analysed(*document);
    // Findings and symbols stand on engine lines, the tokens on the protocol's.
    const auto engine = placeOf(*document, position);
    const int line = engine.first;
    const int column = engine.second;
    const std::string_view text = document->text.line(position.line);
    std::vector<std::string> parts;
    std::optional<Json> span;
    const auto cover = [&](int start, int end) {
        if (!span)
            span = rangeJson(document->text, line, start, end);
    };
    for (const auto &finding : analysis.result.diagnostics) {
        if (finding.range.line == line && finding.range.startColumn <= column
            && column < finding.range.endColumn) {
            parts.push_back(m_markdownHover ? markdownEscaped(finding.message) : finding.message);
            cover(finding.range.startColumn, finding.range.endColumn);
        }
    }
    if (const auto hit = analysis.result.symbols.at("", line, column)) {
        if (const language::Occurrence *definition = hit->symbol->definition()) {
            const language::SourceRange &where = definition->range;
            const std::string shown = language::escapeForDisplay(lineOf(*document, where));
            std::string part;
            if (!where.file.empty()) {
                const std::string place = where.file + ":" + std::to_string(where.line + 1);
                part = (m_markdownHover ? markdownEscaped(place) : place) + "\n";
            }
            part += m_markdownHover ? markdownFenced(shown, "ollyscript") : shown;
            parts.push_back(std::move(part));
            cover(hit->occurrence->range.startColumn, hit->occurrence->range.endColumn);
        }
    }
    const auto commandSet = commandsFor(*document);
    const std::size_t unitColumn = language::columnOfByte(
        text, language::byteOfColumn(text, position.character, m_unit), m_unit);
    const auto token =
        language::tokenAt(documentTokens(*document).lineTokens(position.line), unitColumn);
    if (token && token->kind == language::TokenKind::KnownCommand) {
        const std::size_t begin = language::byteOfColumn(text, token->start, m_unit);
        const std::size_t end = language::byteOfColumn(text, token->start + token->length, m_unit);
        const auto *command =
            commandSet->find(language::toLowerAscii(text.substr(begin, end - begin)));
        if (command && command->catalogueIndex >= 0) {
            const auto &entry =
                commandSet->catalogue()[static_cast<std::size_t>(command->catalogueIndex)];
            std::string details = composeDetails(entry.name, entry.syntax, entry.description);
            std::erase(details, '\r');
            parts.push_back(m_markdownHover ? markdownFenced(details, "text") : details);
            if (!span)
                span =
                    Json {{"start", {{"line", position.line}, {"character", token->start}}},
                          {"end",
                           {{"line", position.line}, {"character", token->start + token->length}}}};
        }
    }
    if (parts.empty())
        return nullptr;
    std::string value;
    for (const auto &part : parts)
        value.append(value.empty() ? "" : (m_markdownHover ? "\n\n---\n\n" : "\n\n")).append(part);
    return {{"contents", {{"kind", m_markdownHover ? "markdown" : "plaintext"}, {"value", value}}},
            {"range", *span}};
}

Json LanguageServer::semanticTokens(const Json &params, bool ranged)
{
    std::size_t first = 0;
    std::size_t last = static_cast<std::size_t>(-1);
    if (ranged) {
        first = positionOf(params.at("range").at("start")).line;
        last = std::min<std::size_t>(positionOf(params.at("range").at("end")).line, 1u << 30) + 1;
    }
    Document *document = documentOf(params);
    if (!document)
        return nullptr;
    last = std::min(last, document->text.lineCount());
    const language::DocumentTokens &tokens = documentTokens(*document);
    std::vector<std::uint32_t> data;
    std::uint32_t previousLine = 0;
    std::uint32_t previousStart = 0;
    for (std::size_t i = first; i < last; ++i)
        encodeSemanticTokens(static_cast<std::uint32_t>(i), tokens.lineTokens(i), previousLine,
                             previousStart, data);
    return {{"data", std::move(data)}};
}

Json LanguageServer::codeActions(const Json &params)
{
    const Position rangeStart = positionOf(params.at("range").at("start"));
    const Position rangeEnd = positionOf(params.at("range").at("end"));
    Document *document = documentOf(params);
    if (!document)
        return Json::array();
    const Json context = params.value("context", Json::object());
    if (context.contains("only")) {
        const Json &only = context["only"];
        if (std::none_of(only.begin(), only.end(),
                         [](const Json &kind) { return kind == "quickfix" || kind == ""; }))
            return Json::array();
    }
    const Analysis &analysis = analysed(*document);
    const auto from = placeOf(*document, rangeStart);
    const auto to = placeOf(*document, rangeEnd);
    Json actions = Json::array();
    for (const auto &finding : analysis.result.diagnostics) {
        const std::pair<int, int> start {finding.range.line, finding.range.startColumn};
        const std::pair<int, int> end {finding.range.line, finding.range.endColumn};
        if (end < from || to < start || finding.fixes.empty())
            continue;
        for (const auto &fix : finding.fixes) {
            actions.push_back(
                {{"title", fix.title},
                 {"kind", "quickfix"},
                 {"diagnostics", {diagnosticJson(*document, finding)}},
                 {"isPreferred", fix.applicability == language::Applicability::Certain},
                 {"edit", workspaceEdit(*document, fix.edits)}});
        }
    }
    return actions;
}

Json LanguageServer::documentLinks(const Json &params)
{
    Document *document = documentOf(params);
    if (!document || !document->path)
        return Json::array();
    const language::DocumentOutline outline = language::outlineDocument(document->text.text());
    Json links = Json::array();
    for (const auto &include : outline.includes) {
        const auto path = scriptIncludePath(document->folder(), include.name);
        if (!path)
            continue;
        const std::string key = comparablePath(*path);
        const auto open =
            std::find_if(m_documents.begin(), m_documents.end(),
                         [&](const auto &entry) { return entry.second->comparable == key; });
        links.push_back(
            {{"range",
              rangeJson(document->text, include.line, include.startColumn, include.endColumn)},
             {"target", open != m_documents.end() ? open->first : fileUriOf(*path)}});
    }
    return links;
}

Json LanguageServer::foldingRanges(const Json &params)
{
    Document *document = documentOf(params);
    if (!document)
        return Json::array();
    const language::DocumentOutline outline = language::outlineDocument(document->text.text());
    Json ranges = Json::array();
    for (const auto &fold : outline.folds) {
        Json range = {{"startLine", document->text.lineOfEngineLine(fold.startLine)},
                      {"endLine", document->text.lineOfEngineLine(fold.endLine)}};
        if (fold.kind == language::FoldKind::BlockComment)
            range["kind"] = "comment";
        else
            range["kind"] = "region";
        ranges.push_back(std::move(range));
    }
    return ranges;
}

Json LanguageServer::documentSymbols(const Json &params)
{
    Document *document = documentOf(params);
    if (!document)
        return Json::array();
    const Analysis &analysis = analysed(*document);
    struct Entry
    {
        const language::Symbol *symbol;
        const language::Occurrence *definition;
    };
    std::vector<Entry> entries;
    for (const auto &symbol : analysis.result.symbols.symbols()) {
        for (const auto &occurrence : symbol.occurrences) {
            if (occurrence.role == language::OccurrenceRole::Definition
                && occurrence.range.file.empty()) {
                entries.push_back({&symbol, &occurrence});
                break;
            }
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return std::pair(a.definition->range.line, a.definition->range.startColumn)
            < std::pair(b.definition->range.line, b.definition->range.startColumn);
    });
    Json symbols = Json::array();
    for (const auto &[symbol, definition] : entries) {
        const language::SourceRange &range = definition->range;
        const std::string_view text =
            document->text.engineLines().line(static_cast<std::size_t>(range.line));
        const auto kind = protocol::symbolKindOf(symbol->kind);
        if (m_hierarchicalSymbols) {
            symbols.push_back(
                {{"name", symbol->name},
                 {"kind", kind},
                 {"range",
                  rangeJson(document->text, range.line, 0,
                            static_cast<int>(
                                language::columnOfByte(text, text.size(), ColumnUnit::CodePoint)))},
                 {"selectionRange",
                  rangeJson(document->text, range.line, range.startColumn, range.endColumn)}});
        } else {
            symbols.push_back({{"name", symbol->name},
                               {"kind", kind},
                               {"location", *locationJson(*document, range)}});
        }
    }
    return symbols;
}

std::string_view LanguageServer::lineOf(const Document &document,
                                        const language::SourceRange &range) const
{
    const TextDocument *text = textOf(document, range);
    return text ? text->engineLines().line(static_cast<std::size_t>(range.line))
                : std::string_view();
}

std::optional<LanguageServer::SymbolPlace> LanguageServer::symbolAt(const Json &params)
{
    const Position position = positionOf(params.at("position"));
    Document *document = documentOf(params);
    if (!document || position.line >= document->text.lineCount())
        return std::nullopt;
    const Analysis &analysis = analysed(*document);
    const auto [line, column] = placeOf(*document, position);
    const auto hit = analysis.result.symbols.at("", line, column);
    if (!hit)
        return std::nullopt;
    return SymbolPlace {document, hit->symbol, hit->occurrence};
}

Json LanguageServer::definition(const Json &params)
{
    const auto place = symbolAt(params);
    if (!place)
        return nullptr;
    const language::Occurrence *definition = place->symbol->definition();
    if (!definition)
        return nullptr;
    auto location = locationJson(*place->document, definition->range);
    return location ? *location : Json();
}

Json LanguageServer::references(const Json &params)
{
    const bool withDefinitions =
        params.value("context", Json::object()).value("includeDeclaration", true);
    const auto place = symbolAt(params);
    Json locations = Json::array();
    if (!place)
        return locations;
    for (const language::Occurrence *occurrence : place->symbol->references(withDefinitions)) {
        if (auto location = locationJson(*place->document, occurrence->range))
            locations.push_back(std::move(*location));
    }
    return locations;
}

Json LanguageServer::documentHighlights(const Json &params)
{
    const auto place = symbolAt(params);
    Json highlights = Json::array();
    if (!place)
        return highlights;
    for (const language::Occurrence *occurrence : place->symbol->references(true)) {
        if (!occurrence->range.file.empty())
            continue;
        // Text, Read and Write, as the protocol numbers them.
        const int kind = occurrence->role == language::OccurrenceRole::Definition ? 3
            : occurrence->role == language::OccurrenceRole::Reference             ? 2
                                                                                  : 1;
        const language::SourceRange &range = occurrence->range;
        highlights.push_back(
            {{"range",
              rangeJson(place->document->text, range.line, range.startColumn, range.endColumn)},
             {"kind", kind}});
    }
    return highlights;
}

Json LanguageServer::prepareRename(const Json &params)
{
    const auto place = symbolAt(params);
    if (!place)
        return nullptr;
    const language::SourceRange &range = place->occurrence->range;
    const TextDocument *text = textOf(*place->document, range);
    if (!text)
        return nullptr;
    return {{"range", rangeJson(*text, range.line, range.startColumn, range.endColumn)},
            {"placeholder", place->symbol->name}};
}

Json LanguageServer::rename(const Json &params)
{
    const std::string newName = params.at("newName").get<std::string>();
    const auto place = symbolAt(params);
    if (!place)
        throw RequestRefused(translated("这里没有可以重命名的标签或变量"));
    const language::RenameCheck check =
        language::checkRename(analysed(*place->document).result.symbols, *place->symbol, newName);
    if (!check.allowed)
        throw RequestRefused(check.reason);
    if (!check.warning.empty())
        notify("window/showMessage",
               {{"type", protocol::MessageType::Warning}, {"message", check.warning}});
    return workspaceEdit(*place->document, check.edits);
}

namespace {

std::string kindName(language::CandidateKind kind)
{
    switch (kind) {
    case language::CandidateKind::Command:
        return translated("命令");
    case language::CandidateKind::Label:
        return translated("标签");
    case language::CandidateKind::Variable:
        return translated("变量");
    case language::CandidateKind::Register:
        return translated("寄存器");
    case language::CandidateKind::Flag:
        return translated("标志");
    case language::CandidateKind::Reserved:
        return translated("保留变量");
    case language::CandidateKind::Keyword:
        return translated("关键字");
    }
    return {};
}

} // namespace

Json LanguageServer::completion(const Json &params)
{
    const Position position = positionOf(params.at("position"));
    Document *document = documentOf(params);
    if (!document || position.line >= document->text.lineCount())
        return nullptr;
    Analysis &analysis = analysed(*document);
    const auto commandSet = commandsFor(*document);
    const std::string_view line = document->text.line(position.line);
    const std::size_t caret = language::byteOfColumn(line, position.character, m_unit);
    const auto context = language::completionContext(
        *commandSet, line, documentTokens(*document).lineState[position.line], caret);
    if (!analysis.commandCase)
        analysis.commandCase = language::usualCommandCase(document->text.text());
    Json list = {{"isIncomplete", true}};
    Json &items = list["items"] = Json::array();
    if (context.kind == language::CompletionKind::None)
        return list;
    const auto column = [&](std::size_t byte) {
        return language::columnOfByte(line, byte, m_unit);
    };
    Json range = Json::object();
    range["start"]["line"] = position.line;
    range["start"]["character"] = column(context.wordBegin);
    range["end"]["line"] = position.line;
    range["end"]["character"] = column(context.wordEnd);
    // A client that takes a range for all items is spared one in each.
    if (m_completionEditRange)
        list["itemDefaults"]["editRange"] = range;
    const auto candidates = language::completionCandidates(
        context, line, *commandSet, analysis.result, true, *analysis.commandCase);
    items.get_ref<Json::array_t &>().reserve(candidates.size());
    for (const auto &candidate : candidates) {
        Json &item = items.emplace_back(Json::object());
        item["label"] = candidate.name;
        item["kind"] = protocol::completionItemKindOf(candidate.kind);
        item["detail"] = candidate.detail.empty() ? kindName(candidate.kind) : candidate.detail;
        // Clients that match the label case-sensitively, or take insertText as the word to
        // match, find "msg" when "ms" is typed.
        if (candidate.filterText != candidate.name)
            item["filterText"] = candidate.filterText;
        if (candidate.text != candidate.name)
            item["insertText"] = candidate.text;
        if (!m_completionEditRange) {
            Json &edit = item["textEdit"];
            edit["range"] = range;
            edit["newText"] = candidate.text;
        } else if (candidate.text != candidate.name) {
            item["textEditText"] = candidate.text;
        }
        if (candidate.kind != language::CandidateKind::Command)
            continue;
        const auto *command = commandSet->find(language::toLowerAscii(candidate.name));
        if (!command || command->catalogueIndex < 0)
            continue;
        const auto &entry =
            commandSet->catalogue()[static_cast<std::size_t>(command->catalogueIndex)];
        if (!entry.description.empty()) {
            Json &documentation = item["documentation"];
            documentation["kind"] = "plaintext";
            documentation["value"] = entry.description;
        }
    }
    // The list is cut to the typed prefix, so a shorter prefix has to ask again.
    return list;
}

Json LanguageServer::signatureHelp(const Json &params)
{
    const Position position = positionOf(params.at("position"));
    Document *document = documentOf(params);
    if (!document || position.line >= document->text.lineCount())
        return nullptr;
    const auto commandSet = commandsFor(*document);
    const std::string_view line = document->text.line(position.line);
    const std::size_t caret = language::byteOfColumn(line, position.character, m_unit);
    const auto context = language::completionContext(
        *commandSet, line, documentTokens(*document).lineState[position.line], caret);
    if (context.command.empty() || context.operand < 0)
        return nullptr;
    const auto *command = commandSet->find(context.command);
    if (!command || command->catalogueIndex < 0)
        return nullptr;
    const auto &entry = commandSet->catalogue()[static_cast<std::size_t>(command->catalogueIndex)];
    if (entry.syntax.empty())
        return nullptr;
    Json parameters = Json::array();
    for (const language::Span span : language::syntaxOperands(entry.syntax))
        parameters.push_back({{"label",
                               {language::columnOfByte(entry.syntax, span.begin, m_unit),
                                language::columnOfByte(entry.syntax, span.end, m_unit)}}});
    Json signature = {{"label", entry.syntax}, {"parameters", parameters}};
    if (!entry.description.empty())
        signature["documentation"] = {{"kind", "plaintext"}, {"value", entry.description}};
    const auto active = parameters.empty()
        ? 0
        : std::min<std::size_t>(static_cast<std::size_t>(context.operand), parameters.size() - 1);
    signature["activeParameter"] = active;
    return {{"signatures", {std::move(signature)}},
            {"activeSignature", 0},
            {"activeParameter", active}};
}

} // namespace quorvane::lsp
