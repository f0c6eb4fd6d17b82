/*
 * Words a system error by searching a table from the top: the first matching row gives the text,
 * translated into the chosen language, and an error without a row is shown by its number.
 */
#include "system_error_text.h"

#include "translation/translation.h"

namespace quorvane {
namespace {

struct Wording
{
    std::errc condition;
    int windowsCode; // the Win32 error that stands for it in a system_category code, or 0
    std::string_view text;
};

constexpr Wording wordings[] = {
    {std::errc::no_such_file_or_directory, 2, translatable("文件不存在")},
    {std::errc::no_such_file_or_directory, 3, translatable("文件不存在")},
    {std::errc::permission_denied, 5, translatable("没有权限")},
    {std::errc::operation_not_permitted, 5, translatable("没有权限")},
    {std::errc::is_a_directory, 0, translatable("这是文件夹")},
    {std::errc::too_many_symbolic_link_levels, 1921, translatable("符号链接成环")},
    {std::errc::filename_too_long, 206, translatable("名称太长")},
    {std::errc::no_space_on_device, 112, translatable("磁盘已满")},
    {std::errc::bad_file_descriptor, 6, translatable("没有打开")},
    {std::errc::not_a_directory, 267, translatable("路径中有一段不是文件夹")},
};

} // namespace

std::string systemErrorText(std::error_code error)
{
    for (const auto &wording : wordings) {
        // The comparison goes through the error's category, so a POSIX code matches its portable
        // condition.
        if (error == wording.condition)
            return std::string(translationOf(textLanguage(), wording.text));
#ifdef _WIN32
        // Catches Win32 codes the library maps to another condition, in the system category alone.
        // Without the test for 0, an error value of 0 would match the folder row.
        if (wording.windowsCode != 0 && error.category() == std::system_category()
            && error.value() == wording.windowsCode)
            return std::string(translationOf(textLanguage(), wording.text));
#endif
    }
    return translated("系统错误 {0}", {std::to_string(error.value())});
}

} // namespace quorvane
