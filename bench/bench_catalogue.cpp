/*
 * Builds a synthetic command catalogue as one string, in which a command's name, syntax and
 * description share a number across three sections, and can hold it on disk in a fresh temporary
 * folder that lasts as long as its object.
 */
#include "bench_catalogue.h"

#include "platform/file_io.h"

#include <cstdlib>
#include <stdexcept>

namespace quorvane::bench {

std::string generatedCatalogue(int commands)
{
    // 说明：把源操作数复制到目的操作数 — in code page 936, repeated to a realistic length.
    const std::string chinese = "\xCB\xB5\xC3\xF7\xA3\xBA\xB0\xD1\xD4\xB4\xB2\xD9\xD7\xF7\xCA\xFD"
                                "\xB8\xB4\xD6\xC6\xB5\xBD\xC4\xBF\xB5\xC4\xB2\xD9\xD7\xF7\xCA\xFD";
    std::string names, args, info;
    for (int i = 0; i < commands; ++i) {
        const std::string key = std::to_string(i);
        const std::string name = "CMD" + key;
        names += key + "=" + name + "\r\n";
        args += key + "=" + name + " dest, src [, size]\r\n";
        info += key + "=" + chinese + " $RESULT " + chinese + chinese + chinese + "\r\n";
    }
    // cmdtotal is the highest index, not the count: 100 commands give keys 0 to 99 and
    // cmdtotal=99.
    return "[total]\r\ncmdtotal=" + std::to_string(commands - 1) + "\r\n[commands]\r\n" + names
        + "[args]\r\n" + args + "[info]\r\n" + info;
}

CatalogueFolder::CatalogueFolder(int commands)
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvane-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the folder's real name is in pattern only after this
    // call.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    if (!replaceFileContent(catalogue(), generatedCatalogue(commands)))
        throw std::runtime_error("cannot write the catalogue");
}

CatalogueFolder::~CatalogueFolder()
{
    // The error code keeps a failed removal from throwing, since an exception leaving a destructor
    // ends the program.
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

} // namespace quorvane::bench
