/*
 * Picks the Qt platform from the environment before the application starts, and later tells from
 * the platform name Qt reports whether windows can be placed.
 */
#include "platform/Session.h"

#include <QGuiApplication>
#include <cstdlib>

namespace mivola::platform {

namespace {
std::optional<std::string> variable(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return std::nullopt;
    return std::string(v);
}
}  // namespace

std::optional<std::string> chooseQtPlatform(const SessionEnv& env) {
    auto given = [](const std::optional<std::string>& v) { return v.has_value() && !v->empty(); };
    if (given(env.qtPlatform)) return std::nullopt;
    // Both WAYLAND_DISPLAY and DISPLAY set, say wayland-0 and :0, gives "xcb"; either one alone
    // gives none.
    if (given(env.waylandDisplay) && given(env.display)) return std::string("xcb");
    return std::nullopt;
}

void applyQtPlatformChoice() {
    const SessionEnv env{variable("WAYLAND_DISPLAY"), variable("DISPLAY"), variable("QT_QPA_PLATFORM")};
    if (const auto platform = chooseQtPlatform(env)) setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
}

bool windowsCanBePlaced() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace mivola::platform
