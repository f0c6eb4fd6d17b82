/*
 * Foretells whether Qt could open a window by walking the list of platforms it would try, and
 * words the failure when no entry has its display. The list and the X display each come from the
 * option first and the environment next; the first usable entry ends the search with nullopt.
 */
#include "window_platform.h"

#include "translation/translation.h"

namespace quorvane {
namespace {

// The value of a Qt option that takes one, the last one given; empty when none is.
std::string optionValue(const std::vector<std::string> &qtArguments, std::string_view name)
{
    std::string value;
    // A name in last place has no value and is ignored; the inner step skips the value so that it
    // is not read as an option itself.
    for (std::size_t i = 0; i + 1 < qtArguments.size(); ++i) {
        if (qtArguments[i] == name)
            value = qtArguments[++i];
    }
    return value;
}

} // namespace

std::optional<std::string> missingDisplay(const std::vector<std::string> &qtArguments,
                                          const EnvironmentLookup &environment,
                                          std::string_view defaultPlatform)
{
    std::string platforms = optionValue(qtArguments, "-platform");
    if (platforms.empty())
        platforms = environment("QT_QPA_PLATFORM");
    if (platforms.empty()) {
        platforms = defaultPlatform;
        if (environment("XDG_SESSION_TYPE") == "wayland")
            platforms = "wayland;" + platforms;
    }
    std::string xDisplay = optionValue(qtArguments, "-display");
    if (xDisplay.empty())
        xDisplay = environment("DISPLAY");
    const bool waylandDisplay = !environment("WAYLAND_DISPLAY").empty();
    std::string_view rest = platforms;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        // "xcb:option=value" names the plugin before its options.
        std::string_view name = rest.substr(0, end);
        name = name.substr(0, name.find(':'));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // With "wayland;xcb" and only DISPLAY set, the wayland entry is passed over and xcb then
        // returns nullopt.
        if (name == "xcb") {
            if (!xDisplay.empty())
                return std::nullopt;
        } else if (name.starts_with("wayland")) {
            if (waylandDisplay)
                return std::nullopt;
        } else if (!name.empty()) {
            // Any other name counts as usable; an empty one, as between two semicolons, does not.
            return std::nullopt;
        }
    }
    return windowStartFailure(
        translated("没有可用的显示（Qt 平台“{0}”；xcb 需要 DISPLAY，wayland 需要 WAYLAND_DISPLAY）",
                   {platforms}));
}

std::string windowStartFailure(std::string_view reason)
{
    return translated("无法打开窗口：{0}", {reason});
}

} // namespace quorvane
