#pragma once
// The desktop session the program runs in. The program places its windows
// against each other (the crest above the main window, the edit panel at its
// right edge), which a Wayland compositor does not let a client do; X11 and
// XWayland do.

#include <optional>
#include <string>

namespace mivola::platform {

// The session as the environment describes it; an empty variable counts as
// unset, as Qt itself treats it.
struct SessionEnv {
    std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
    std::optional<std::string> display;         // DISPLAY
    std::optional<std::string> qtPlatform;      // QT_QPA_PLATFORM
};

// The Qt platform the program asks for: "xcb" (through XWayland) in a Wayland
// session that also offers an X display, unless the user has chosen a
// platform; otherwise none, and Qt takes its own default.
std::optional<std::string> chooseQtPlatform(const SessionEnv& env);

// Reads the environment and, when chooseQtPlatform names a platform, sets
// QT_QPA_PLATFORM to it. Must run before the application object is built.
void applyQtPlatformChoice();

// Whether the running platform obeys the places the program gives its
// windows (false on native Wayland, where the compositor places them).
bool windowsCanBePlaced();

}  // namespace mivola::platform
