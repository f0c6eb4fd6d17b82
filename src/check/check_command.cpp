/*
 * Carries out a parsed command line that needs no window: it prints help, version or a code's
 * explanation, or checks scripts and reports the findings. For a check, runCheck first settles
 * each script's rules on the calling thread, checkSource then reads, analyses and perhaps fixes
 * one script on a worker, and emit receives the outcomes in the scripts' order. Workers read the
 * rules, the script list and the options, which stay unchanged while they run; the exit status and
 * both streams are touched by the calling thread alone.
 */
#include "check_command.h"

#include "catalogue/catalogue_commands.h"
#include "catalogue/catalogue_file.h"
#include "check_report.h"
#include "language/analyzer.h"
#include "language/diagnostic_codes.h"
#include "language/display_text.h"
#include "platform/code_page.h"
#include "platform/file_io.h"
#include "platform/system_error_text.h"
#include "script/script_file.h"
#include "script/script_includes.h"
#include "script/script_settings.h"
#include "script_fixes.h"
#include "script_sources.h"
#include "translation/translation.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace quorvane {
namespace {

std::string severityTitle(language::Severity severity)
{
    switch (severity) {
    case language::Severity::Error:
        return translated("错误");
    case language::Severity::Warning:
        return translated("警告");
    case language::Severity::Info:
        break;
    }
    return translated("提示");
}

// Two passes over the same table: the first finds the widest name and title, the second pads to
// them. With a longest name of 12, one of 9 gets 12 + 2 - 9 = 5 spaces; as the widths are maxima,
// the unsigned subtraction cannot drop below 2.
std::string codeList()
{
    std::size_t width = 0;
    for (const auto &code : language::diagnosticCodes())
        width = std::max(width, code.name.size());
    // The levels' titles line up where a language's are of different lengths.
    std::size_t titleWidth = 0;
    for (const auto severity :
         {language::Severity::Error, language::Severity::Warning, language::Severity::Info})
        titleWidth = std::max(titleWidth, severityTitle(severity).size());
    std::string list = "\n" + translated("代码：") + "\n";
    for (const auto &code : language::diagnosticCodes()) {
        list += "  ";
        list += code.name;
        list.append(width + 2 - code.name.size(), ' ');
        const std::string title = severityTitle(code.severity);
        list += title;
        list.append(titleWidth + 2 - title.size(), ' ');
        if (code.levelNote.empty())
            list += code.summary;
        else
            list += translated("{0}（{1}）", {code.summary, code.levelNote});
        list += '\n';
    }
    return list;
}

std::string explanation(const language::DiagnosticCode &code)
{
    std::string text = translated("{0}（{1}）", {code.name, severityTitle(code.severity)});
    text += '\n';
    text += code.summary;
    text += "\n\n";
    text += codeExplanation(code);
    text += '\n';
    return text;
}

std::string problemLine(const SourceProblem &problem)
{
    return "quorvane: " + language::escapeForDisplay(problem.name) + ": " + problem.reason + "\n";
}

// What one script is checked with: the settings file beside it, under the command line.
struct ScriptRules
{
    // Not owned: points at the command set runCheck holds for the whole run or at one in its
    // catalogues map, and both outlive the workers.
    const language::CommandSet *commands = nullptr;
    language::Severity lowest = language::Severity::Info;
    std::vector<std::string> disabled;
};

struct Analysis
{
    std::vector<language::Diagnostic> findings;
    std::map<std::string, std::string, std::less<>> includes;
};

// The resolver gathers the #inc texts while the analyzer asks for them, so takeTexts has to come
// after analyseScript. Findings are filtered here rather than in the reports, so one that is not
// reported also brings no fix and does not affect the exit status.
Analysis analyse(const ScriptRules &rules, const ScriptSource &source, std::string_view text)
{
    Analysis analysis;
    ScriptIncludes includes(source.includeFolder);
    analysis.findings =
        language::analyseScript(*rules.commands, text, includes.resolver()).diagnostics;
    analysis.includes = includes.takeTexts();
    keepReported(analysis.findings, rules.lowest, rules.disabled);
    return analysis;
}

// One script's part of the run, worked out on any thread and written out in order.
struct ScriptOutcome
{
    std::optional<SourceProblem> problem; // it could not be read, or not fixed
    // Set alone after a normal check, and together with problem when fixes could not be saved;
    // missing when the script could not be read.
    std::optional<CheckedScript> script;
    // Its part of a text or JSON report, written out on the worker's thread too.
    std::string report;
    std::optional<std::string> fixedInput; // --fix on "-": the script as fixed
};

// --fix makes each pass's certain fixes and checks again, until none is left that can be
// made: fixes that overlap wait for the next pass, so a second run has nothing to do.
constexpr int fixPasses = 10;

// Runs on a worker, so failures go into the outcome rather than to a stream. An unreadable script
// gives just a problem; otherwise the script is checked, fixed if asked, and moved into the
// outcome with its findings.
ScriptOutcome checkSource(const ScriptRules &rules, ScriptSource source,
                          const CheckOptions &options, const InputReader &readInput)
{
    ScriptOutcome outcome;
    // Made before the file is read and released on return, so that it spans reading, fixing and
    // replacing; standard input has no file to lock.
    std::optional<FileUpdateLock> lock;
    if (options.fix && !source.standardInput)
        lock.emplace(source.path);
    std::optional<std::string> bytes;
    if (source.standardInput) {
        std::error_code error;
        bytes = readInput(error);
        if (!bytes) {
            outcome.problem = SourceProblem {
                source.name, translated("无法读取标准输入：{0}", {systemErrorText(error)})};
            return outcome;
        }
    } else {
        bytes = readFileBytes(source.path);
        if (!bytes) {
            outcome.problem = SourceProblem {
                source.name, translated("无法读取：{0}", {readFailure(source.path)})};
            return outcome;
        }
    }
    std::string text = decodeScript(CodePageBytes(*bytes));
    Analysis analysis = analyse(rules, source, text);
    if (options.fix) {
        // fixed holds the script in its own code page and text the same content decoded.
        // spliceFixes is given both and they have to match, which is why text is decoded afresh
        // after each splice; what is written back is fixed, not text.
        std::string fixed = *bytes;
        for (int pass = 0; pass < fixPasses; ++pass) {
            // Pointers into analysis.findings: they hold until analysis is assigned again at the
            // end of the pass, after spliceFixes has used them.
            std::vector<const language::Fix *> fixes;
            for (const auto &finding : analysis.findings) {
                for (const auto &fix : finding.fixes) {
                    if (isAppliedByFixing(fix))
                        fixes.push_back(&fix);
                }
            }
            SplicedFixes spliced = spliceFixes(fixed, text, fixes);
            // Ends when no fix could be made or those made left the bytes as they were; the second
            // test keeps fixes that change nothing from using up the passes.
            if (spliced.applied == 0 || spliced.bytes == fixed)
                break;
            fixed = std::move(spliced.bytes);
            text = decodeScript(CodePageBytes(fixed));
            analysis = analyse(rules, source, text);
        }
        // Standard output has to carry the whole script, so it is handed over even when nothing
        // was fixed; a file is replaced just when its bytes differ.
        if (source.standardInput) {
            outcome.fixedInput = fixed;
        } else if (fixed != *bytes && !replaceFileContent(source.path, fixed)) {
            outcome.problem = SourceProblem {
                source.name, translated("无法写入修正：{0}", {writeFailure(source.path)})};
            // The report must now describe the script without the unsaved fixes, so the bytes
            // first read are decoded and analysed again.
            text = decodeScript(CodePageBytes(*bytes));
            analysis = analyse(rules, source, text);
        }
    }
    outcome.script = CheckedScript {std::move(source), std::move(text),
                                    std::move(analysis.includes), std::move(analysis.findings)};
    if (options.format == ReportFormat::Text)
        outcome.report = textReport(*outcome.script);
    else if (options.format == ReportFormat::Json)
        outcome.report = jsonFindings(*outcome.script);
    return outcome;
}

// Works out each of count items on up to workers threads and hands them to emit in their
// order, each once it and all before it are done, so that what emit writes is the same for
// any number of workers. emit returning false ends the run.
template<typename Result, typename Compute, typename Emit>
void computeInOrder(std::size_t count, unsigned workers, const Compute &compute, const Emit &emit)
{
    std::vector<std::optional<Result>> results(count);
    std::mutex mutex;
    std::condition_variable done;
    std::atomic<std::size_t> next = 0;
    std::atomic<bool> stopped = false;
    const auto work = [&] {
        // next++ gives each index to exactly one worker and, once past count, ends their loops.
        // stopped is looked at before an index is taken, so an item already begun is still
        // finished.
        for (std::size_t i; !stopped && (i = next++) < count;) {
            Result result = compute(i);
            {
                const std::lock_guard lock(mutex);
                results[i] = std::move(result);
            }
            done.notify_all();
        }
    };
    std::vector<std::thread> threads;
    // No more threads than items: 8 workers for 3 items start 3, and a single item starts none and
    // is computed by the caller.
    for (unsigned w = 0; w < std::min<std::size_t>(workers, count) && count > 1; ++w) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error &) {
            break; // as many as the system gives; with none the caller's thread does it all
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<Result> result;
        if (threads.empty()) {
            result = compute(i);
        } else {
            // wait checks the slot before sleeping, so a result stored earlier is not missed, and
            // releases the mutex while it sleeps. The swap empties the slot, and emit runs outside
            // the lock so that workers can go on storing.
            std::unique_lock lock(mutex);
            done.wait(lock, [&] { return results[i].has_value(); });
            result.swap(results[i]);
        }
        if (!emit(*result)) {
            stopped = true;
            break;
        }
    }
    // Needed on an early stop too: a joinable std::thread ends the program when destroyed, and the
    // workers use this function's locals.
    for (auto &thread : threads)
        thread.join();
}

// Returns 2 at once when the main catalogue cannot be read, since scripts without a usable one of
// their own fall back on it. Later failures to read or fix set status to 2 and the run goes on.
int runCheck(const CommandLine &line, const std::filesystem::path &programFolder,
             const InputReader &readInput, std::ostream &out, std::ostream &err, unsigned workers)
{
    const CheckOptions &options = line.check;
    const std::filesystem::path catalogue =
        options.catalogue.value_or(cataloguePath(programFolder));
    const auto commands = loadCommandSet(catalogue);
    if (!commands) {
        const std::string name =
            options.catalogue ? options.catalogueName : utf8FromPath(catalogue);
        err << "quorvane: " << language::escapeForDisplay(name) << ": "
            << translated("无法读取命令目录：{0}", {readFailure(catalogue)}) << "\n";
        return 2;
    }

    ScriptSources sources = collectScripts(options.scripts, options.stdinName);
    int status = 0;
    for (const auto &problem : sources.problems) {
        err << problemLine(problem);
        status = 2;
    }
    // Each script's settings file and the catalogue it names, read once and in the scripts'
    // order, so that their messages come out as with one worker.
    std::map<std::filesystem::path, ScriptSettings> settingsFiles;
    std::map<std::filesystem::path, std::unique_ptr<language::CommandSet>> catalogues;
    std::vector<ScriptRules> rules(sources.scripts.size());
    for (std::size_t i = 0; i < sources.scripts.size(); ++i) {
        ScriptRules &rule = rules[i];
        rule.commands = &*commands;
        rule.lowest = options.lowestSeverity.value_or(language::Severity::Info);
        const auto &folder = sources.scripts[i].includeFolder;
        const auto file =
            line.ignoreSettingsFiles || !folder ? std::nullopt : findScriptSettings(*folder);
        if (!file)
            continue;
        auto found = settingsFiles.find(*file);
        if (found == settingsFiles.end()) {
            found = settingsFiles.emplace(*file, scriptSettingsFor(*folder)).first;
            for (const auto &warning : found->second.warnings)
                err << "quorvane: " << settingsWarningText(found->second, warning) << "\n";
        }
        const ScriptSettings &settings = found->second;
        // The command line comes before the settings file, and with neither all levels are
        // reported: --severity=error holds even where the file asks for warnings.
        rule.lowest =
            options.lowestSeverity.value_or(settings.severity.value_or(language::Severity::Info));
        rule.disabled = settings.disabled;
        if (options.catalogue || !settings.catalogue)
            continue;
        auto known = catalogues.find(*settings.catalogue);
        if (known == catalogues.end()) {
            auto loaded = loadCommandSet(*settings.catalogue);
            if (!loaded) {
                err << "quorvane: " << language::escapeForDisplay(utf8FromPath(*settings.catalogue))
                    << ": "
                    << translated("无法读取命令目录：{0}（{1} 所指）",
                                  {readFailure(*settings.catalogue),
                                   language::escapeForDisplay(utf8FromPath(*file))})
                    << "\n";
                status = 2;
            }
            // A failed load is remembered as a null entry, so its message appears once and the
            // scripts whose settings name it keep the main command set.
            known = catalogues
                        .emplace(*settings.catalogue,
                                 loaded ? std::make_unique<language::CommandSet>(std::move(*loaded))
                                        : nullptr)
                        .first;
        }
        if (known->second)
            rule.commands = known->second.get();
    }
    // With --fix on standard input the fixed script is the output, and the report goes
    // beside it.
    const bool fixingInput = options.fix
        && std::any_of(sources.scripts.begin(), sources.scripts.end(),
                       [](const ScriptSource &source) { return source.standardInput; });
    std::ostream &report = fixingInput ? err : out;
    bool written = true;
    std::vector<CheckedScript> checked;
    std::vector<std::string> jsonParts;
    // Runs on the calling thread alone, so status, checked and the streams need no lock. It
    // returns false after a failed write, which stops the remaining work.
    const auto emit = [&](ScriptOutcome &outcome) {
        if (outcome.problem) {
            err << problemLine(*outcome.problem);
            sources.problems.push_back(std::move(*outcome.problem));
            status = 2;
        }
        if (outcome.fixedInput)
            written = written && (out << *outcome.fixedInput);
        if (!outcome.script)
            return written;
        for (const auto &finding : outcome.script->diagnostics) {
            // Raises 0 to 1 but leaves a 2 from an earlier problem; a problem met later still
            // overrides the 1.
            if (status == 0
                && (finding.severity == language::Severity::Error
                    || (options.warningsAreErrors
                        && finding.severity == language::Severity::Warning)))
                status = 1;
        }
        if (options.format == ReportFormat::Text)
            written = written && (report << outcome.report);
        else if (options.format == ReportFormat::Json)
            jsonParts.push_back(std::move(outcome.report));
        else
            checked.push_back(std::move(*outcome.script));
        return written;
    };
    // hardware_concurrency may return 0 when it cannot tell, hence the lower bound of 1.
    if (workers == 0)
        workers = std::max(1u, std::thread::hardware_concurrency());
    computeInOrder<ScriptOutcome>(
        sources.scripts.size(), workers,
        [&](std::size_t i) {
            return checkSource(rules[i], sources.scripts[i], options, readInput);
        },
        emit);
    if (written && options.format == ReportFormat::Json) {
        written = static_cast<bool>(report << jsonReport(jsonParts));
    } else if (written && options.format == ReportFormat::Sarif) {
        std::error_code error;
        const std::filesystem::path working = std::filesystem::current_path(error);
        written = static_cast<bool>(report << sarifReport(checked, sources.problems, working));
    }
    // Buffered output may fail first at the flush, so success is judged after it; a failed write
    // gives 2 whatever the findings were.
    if (!written || !out.flush() || !report.flush()) {
        err << "quorvane: " << translated("无法写出结果：输出已关闭或磁盘已满") << "\n";
        return 2;
    }
    return status;
}

} // namespace

// line.problem must be set. It builds its message here, not during parsing, so the text comes out
// in the language in force now.
int refuseCommandLine(const CommandLine &line, std::ostream &err)
{
    err << "quorvane: " << language::escapeForDisplay(line.problem()) << "\n" << usageText();
    return 2;
}

int runCheckCommand(const CommandLine &line, const std::filesystem::path &programFolder,
                    const InputReader &readInput, std::ostream &out, std::ostream &err,
                    unsigned workers)
{
    // Comes before the switch because parsing may have stopped before the mode was settled.
    if (line.problem)
        return refuseCommandLine(line, err);
    switch (line.mode) {
    case ProgramMode::Help:
        out << usageText() << codeList();
        break;
    case ProgramMode::Version:
        out << "quorvane " << programVersion() << "\n";
        break;
    case ProgramMode::Explain: {
        const auto *code = language::findDiagnosticCode(line.code);
        if (!code) {
            err << "quorvane: "
                << translated("未知的代码{0}：quorvane --help 列出全部代码",
                              {"“" + language::escapeForDisplay(line.code) + "”"})
                << "\n";
            return 2;
        }
        out << explanation(*code);
        break;
    }
    case ProgramMode::Check:
        return runCheck(line, programFolder, readInput, out, err, workers);
    case ProgramMode::Window:
    case ProgramMode::Server:
        return 2;
    }
    // Shared by the modes that just print; a check has flushed and judged its own output in
    // runCheck.
    if (!out.flush()) {
        err << "quorvane: " << translated("无法写出结果：输出已关闭或磁盘已满") << "\n";
        return 2;
    }
    return 0;
}

} // namespace quorvane
