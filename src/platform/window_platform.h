#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// An environment variable's value; empty when it is not set.
using EnvironmentLookup = std::function<std::string(const char *name)>;

// Why Qt would find no display for the window, in the chosen language, or nullopt when it may. Qt takes
// its platform plugins from its -platform option, else from QT_QPA_PLATFORM, else from its
// default (defaultPlatform, or Wayland first in a Wayland session), and tries each in turn
// ("wayland;xcb"): xcb needs an X display (-display or DISPLAY), wayland a Wayland display
// (WAYLAND_DISPLAY); the others (offscreen, vnc, windows...) need none.
std::optional<std::string> missingDisplay(const std::vector<std::string> &qtArguments,
                                          const EnvironmentLookup &environment,
                                          std::string_view defaultPlatform);

// The message for a window that could not be opened, for the reason given.
std::string windowStartFailure(std::string_view reason);

} // namespace quorvane
