// The media controls' tests run on a session bus of their own, never on the
// desktop's: the program would otherwise show up in the user's media
// controls and meet the user's own copy. The first start re-runs the same
// command under dbus-run-session; a machine without it runs the tests as
// skips that say why.
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "../ui/WindowTestMain.h"
#include "mpris_bus.h"

namespace mivola::test {
const char* privateBusMissing = nullptr;
}

int main(int argc, char** argv) {
    constexpr const char* kInside = "MIVOLA_TEST_PRIVATE_BUS";
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--gtest_list_tests")) listing = true;
    if (!listing && std::getenv(kInside) == nullptr) {
        setenv(kInside, "1", 1);
        std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Still here: there is no dbus-run-session.
        mivola::test::privateBusMissing = "dbus-run-session cannot be started (the dbus-daemon package)";
    }
    return mivola::test::runWindowTests(argc, argv);
}
