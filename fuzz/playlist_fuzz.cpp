// libFuzzer target for the playlist reader of import, and for the text
// replacement that makes any title storable: any bytes as a playlist's text.
// Besides the sanitizers' findings it stops on an entry without a path, a
// title or artist that is not UTF-8, and a replaced text that CP932 cannot
// store or that is over 30 bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text/Cp932.h"
#include "core/transfer/DiskTransfer.h"

using namespace mivola;

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "playlist_fuzz: %s\n", what);
        std::abort();
    }
}

void checkText(const std::optional<std::string>& t) {
    if (!t) return;
    check(text::isValidUtf8(*t), "a text that is not UTF-8");
    const std::string stored = transfer::replaceUnmappable(*t);
    check(text::fitsCp932(stored), "a replaced text CP932 cannot store");
    check(text::byteLength(stored) <= 30, "a replaced text over 30 bytes");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const auto& e : transfer::parsePlaylist(bytes, "/music")) {
        check(!e.path.empty(), "an entry without a path");
        check(!e.local || e.path.front() == '/', "a local entry that is not joined to the folder");
        checkText(e.title);
        checkText(e.artist);
    }
    // Any bytes as a title, too.
    const std::string stored = transfer::replaceUnmappable(std::string(bytes));
    check(text::fitsCp932(stored) && text::byteLength(stored) <= 30, "a replaced title that does not fit");
    return 0;
}
