#pragma once
// Recognising an audio file by its content (probeFile) and working out from
// what it read the entry a disk's directory keeps for the track (its type
// code, play time and media bytes, with mpegBitRate for MPEG). The probe is
// a pure function of its bytes and the short display name: it shows nothing,
// and every value the program's messages need comes back in the result.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/audio/MpegHeader.h"
#include "core/disk/Records.h"
#include "core/io/ByteSource.h"

namespace mivola::audio {

// Kind codes of the probe (SingleType).
enum Kind : int {
    KindNone = 0,
    KindWave = 10,
    KindRiffMidi = 20,
    KindMidi = 30,
    KindRiffMpeg = 40,
    KindMpeg = 50,
    KindTaggedMpeg = 60,
    KindAiff = 70,
};

// What the probe finds wrong by itself. A failure of the system (opening,
// taking the length, reading) carries its errno and the system's text for it;
// a fault carries its own number, above every errno value so the two never
// meet, and its own text. Numbers and texts are kept in one table in
// Probe.cpp.
enum class ProbeFault {
    ReadBeforeStart,  // 1001: a read position before the file's start
    Overflow,         // 1002: a position or length beyond 32 bits
};

// The number a message shows for the fault.
int faultNumber(ProbeFault fault);

// A read failure: the message text is "position-0-number description", the
// position counted from 1.
struct ProbeError {
    std::int64_t position = 0;
    int number = 0;
    std::string description;
    std::string message() const;
};

struct ProbeResult {
    int kind = KindNone;                         // SingleType
    disk::TrackEntry entry;                      // TrackTable slot 0
    disk::Id3Tag tag = disk::Id3Tag::cleared();  // TagTable slot 0
    std::optional<std::string> midiName;         // SingleInfo, UTF-8; none for an empty name
    std::optional<ProbeError> error;             // the read failed
    // The MPEG sync check failed: the upper four bits of the second header
    // byte, shown as one hexadecimal digit in the message.
    std::optional<int> syncNibble;

    // Work values, for the file information window.
    std::int64_t fileLength = 0;
    std::int64_t audioLength = 0;
    std::int64_t frameOffset = 0;  // where the frame header was read (after ID3v2 tags, inside RIFF data)
    std::array<std::uint8_t, 4> frameHeader{};
    // The frame count of a Xing/Info or VBRI header in the first frame; the
    // play time then comes from it.
    std::optional<std::uint32_t> frameCount;
    std::array<std::uint8_t, 16> formatRecord{};  // body of a WAVE "fmt " chunk
    std::uint16_t midiFormat = 0, midiTracks = 0, midiDivision = 0;

    bool recognised() const { return kind != KindNone; }
    // The message text of a failed sync check ("MPEG Audio ファイルではありません！　　　C").
    std::string syncMessage() const;
};

// probeFile on a file; singleName is the short display name stored as the
// entry's source name.
ProbeResult probeFile(const std::string& path, const std::string& singleName);
ProbeResult probe(const io::ByteSource& src, const std::string& singleName);

// Index into the file-kind pictures imgP(0..8) for a type code.
int pictureIndex(int typeCode);

}  // namespace mivola::audio
