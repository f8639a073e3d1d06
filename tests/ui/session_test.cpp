// Which Qt platform the program asks for in which session.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdlib>

#include "platform/Session.h"

using mivola::platform::chooseQtPlatform;
using mivola::platform::SessionEnv;

namespace {
using Var = std::optional<std::string>;
}

// Each case gives WAYLAND_DISPLAY, DISPLAY and QT_QPA_PLATFORM as unset (nullopt), empty or set,
// and the platform that should be forced; a nullopt in chosen means nothing is forced.
TEST(Session, PlatformChoiceFollowsTheSession) {
    struct Case {
        const char* what;
        Var wayland, display, platform;
        Var chosen;
    };
    // An empty value counts as unset: an empty DISPLAY or WAYLAND_DISPLAY acts like a missing one,
    // and an empty QT_QPA_PLATFORM still leads to xcb.
    const std::vector<Case> cases = {
        {"Wayland with XWayland: through XWayland", "wayland-0", ":0", std::nullopt, "xcb"},
        {"Wayland without an X display: native", "wayland-0", std::nullopt, std::nullopt, std::nullopt},
        {"Wayland, empty DISPLAY: native", "wayland-0", "", std::nullopt, std::nullopt},
        {"the user chose wayland", "wayland-0", ":0", "wayland", std::nullopt},
        {"the user chose xcb", "wayland-0", ":0", "xcb", std::nullopt},
        {"an empty choice is no choice", "wayland-0", ":0", "", "xcb"},
        {"X11 session: Qt's default", std::nullopt, ":0", std::nullopt, std::nullopt},
        {"X11, empty WAYLAND_DISPLAY", "", ":0", std::nullopt, std::nullopt},
        {"no display at all", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    // The streamed text names the failing case, since every case runs inside this one test.
    for (const Case& c : cases)
        EXPECT_EQ(chooseQtPlatform(SessionEnv{c.wayland, c.display, c.platform}), c.chosen) << c.what;
}

// The choice reaches Qt through the environment it reads when the
// application object is built.
TEST(Session, ChoiceIsWrittenToTheEnvironment) {
    // The values and whether each was set are saved so the end can restore the process environment
    // for later tests; qgetenv alone returns empty for an unset variable.
    const QByteArray saved[3] = {qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"), qgetenv("QT_QPA_PLATFORM")};
    const bool had[3] = {qEnvironmentVariableIsSet("WAYLAND_DISPLAY"), qEnvironmentVariableIsSet("DISPLAY"),
                         qEnvironmentVariableIsSet("QT_QPA_PLATFORM")};

    // This is the first case again, Wayland with an X display and no choice, so xcb must be
    // written into the environment.
    qputenv("WAYLAND_DISPLAY", "wayland-test");
    qputenv("DISPLAY", ":99");
    qunsetenv("QT_QPA_PLATFORM");
    mivola::platform::applyQtPlatformChoice();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "xcb");

    // Once the variable is set, applyQtPlatformChoice leaves it as it is.
    qputenv("QT_QPA_PLATFORM", "wayland");
    mivola::platform::applyQtPlatformChoice();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "wayland") << "the user's choice stands";

    const char* names[3] = {"WAYLAND_DISPLAY", "DISPLAY", "QT_QPA_PLATFORM"};
    for (int i = 0; i < 3; ++i) {
        // Variables that were unset before are removed again rather than set to the empty saved
        // value.
        if (had[i])
            qputenv(names[i], saved[i]);
        else
            qunsetenv(names[i]);
    }
}
