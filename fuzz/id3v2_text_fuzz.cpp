// libFuzzer target for the ID3v2 text reader: any bytes as the start of a
// file. Besides the sanitizers' findings it stops on a text that is not
// valid UTF-8, and on the two roads in (memory and a source) disagreeing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "core/audio/Id3v2Text.h"
#include "core/text/Cp932.h"

using namespace mivola::audio;

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "id3v2_text_fuzz: %s\n", what);
        std::abort();
    }
}

void checkText(const std::optional<std::string>& t) {
    if (!t) return;
    check(!t->empty(), "an empty text");
    check(mivola::text::isValidUtf8(*t), "a text that is not UTF-8");
    if (auto s = storableText(t)) check(mivola::text::byteLength(*s) <= 30, "a stored text over 30 bytes");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = std::span(data, size);
    const Id3v2Texts a = parseId3v2Texts(bytes);
    mivola::io::MemorySource src(bytes);
    const Id3v2Texts b = readId3v2Texts(src);
    checkText(a.title);
    checkText(a.artist);
    if (size <= 256 * 1024) check(a.title == b.title && a.artist == b.artist, "memory and source disagree");
    return 0;
}
