// libFuzzer target for the probe: any bytes, read from memory. Besides the
// sanitizers' findings it stops on a result that breaks what the rest of the
// program relies on (a kind and a type code that disagree, a size that is not
// the file's, a tag that is not the file's last 128 bytes).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "../tests/core/probe_fixtures.h"
#include "core/audio/Probe.h"
#include "core/disk/Records.h"

using namespace mivola::audio;
using mivola::io::MemorySource;
namespace type = mivola::disk::type;

namespace {

// Aborting makes libFuzzer record the current input as a crash, and the message on stderr names
// which of the rules below that input broke.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "probe_fuzz: %s\n", what);
        std::abort();
    }
}

// Opens the seed file in binary mode. When it cannot be opened, the seed is skipped silently, so a
// missing folder costs seeds but does not stop the fuzzer from starting.
void writeSeed(const std::string& dir, const char* name, const fixtures::Bytes& b) {
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f) return;
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// One seed for each kind the switch below checks: WAVE, plain MPEG with two different headers,
// MPEG with an ID3v1 tag, MPEG inside a RIFF WAVE, RIFF MIDI, plain MIDI and AIFF.
void writeSeeds(const std::string& dir) {
    using namespace fixtures;
    writeSeed(dir, "wave", wave(44100, 16, 2, 400));
    writeSeed(dir, "mpeg", mpeg({0xFF, 0xFB, 0x90, 0x64}, 600));
    writeSeed(dir, "mpeg2", mpeg({0xFF, 0xF3, 0x90, 0xC4}, 300));
    writeSeed(dir, "tagged", withTag(mpeg({0xFF, 0xFB, 0x90, 0x64}, 300), id3("Title", "Artist", 17)));
    writeSeed(dir, "riffmpeg",
              riff("WAVE", {chunk("fmt ", fmtBody(0x55, 2, 44100, 0)),
                            chunk("data", mpeg({0xFF, 0xFB, 0x90, 0x64}, 200))}));
    writeSeed(dir, "rmid", riff("RMID", {chunk("data", midi(1, 2, 480, track()))}));
    // A MIDI event at delta time 0: meta event FF 03 (track name), length 5, then "Piano". It
    // gives the fuzzer a track name to mutate.
    Bytes named = {0x00, 0xFF, 0x03, 0x05, 'P', 'i', 'a', 'n', 'o'};
    writeSeed(dir, "midi", midi(0, 1, 480, track(named)));
    writeSeed(dir, "aiff", aiff("AIFF", 200));
}

}  // namespace

// Seeds are written only when MIVOLA_WRITE_SEEDS names a folder. An ordinary run leaves the disk
// alone.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("MIVOLA_WRITE_SEEDS")) writeSeeds(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemorySource src(std::span(data, size));
    ProbeResult r = probe(src, "fuzz.bin");
    const auto& e = r.entry;
    // pictureIndex and syncMessage are called and their results dropped, so the sanitizers see
    // them run on whatever code and result the probe produced.
    int code = e.typeCode();
    (void)pictureIndex(code);
    (void)r.syncMessage();

    // A failed probe may still fill the entry, but it must not claim a kind. message() is called
    // only so that it runs on every kind of error.
    if (r.error) {
        (void)r.error->message();
        check(r.kind == KindNone, "a failed probe recognised its file");
        return 0;
    }
    if (r.syncNibble) {
        check(r.kind == KindNone && code == 0, "a failed sync check left a kind");
        return 0;
    }
    // From here the probe succeeded, so the entry must mirror the input. Its size is the input
    // length cast to int32, and its check byte is the first byte, or 0 when the input is empty.
    check(e.marker() == 'D', "no marker");
    check(e.size() == static_cast<std::int32_t>(size), "size is not the file's length");
    check(e.checkByte() == (size ? data[0] : 0), "check byte is not the first byte");
    check(e.seconds() >= 0, "negative play time");
    check(!r.midiName || r.kind == KindRiffMidi || r.kind == KindMidi, "a track name outside MIDI");
    // Wave, AIFF and none use the kind's own value as the type code. The other kinds must fall in
    // their range; for the MPEG kinds, 0 is accepted as well.
    switch (r.kind) {
        case KindNone:
        case KindWave:
        case KindAiff:
            check(code == r.kind, "type code differs from the kind");
            break;
        case KindRiffMidi:
            check(code >= 20 && code <= 29, "RIFF MIDI type code");
            break;
        case KindMidi:
            check(code >= 30 && code <= 39, "MIDI type code");
            break;
        case KindRiffMpeg:
            check(code == 0 || (code >= 40 && code <= 47), "MPEG in RIFF type code");
            break;
        case KindMpeg:
            check(code == 0 || type::isUntaggedMpeg(code), "MPEG type code");
            break;
        case KindTaggedMpeg:
            check(code == 0 || type::isTaggedMpeg(code), "tagged MPEG type code");
            // The size >= 128 test comes first, and && stops there, so data + size - 128 is never
            // formed for a shorter input.
            check(size >= 128 && std::equal(r.tag.raw.begin(), r.tag.raw.end(), data + size - 128),
                  "the tag is not the last 128 bytes");
            break;
        default:
            check(false, "unknown kind");
    }
    // Every kind except tagged MPEG must leave the tag exactly as cleared() makes it.
    if (r.kind != KindTaggedMpeg)
        check(r.tag == mivola::disk::Id3Tag::cleared(), "a tag outside tagged MPEG");
    return 0;
}
