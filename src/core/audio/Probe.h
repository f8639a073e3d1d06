#pragma once
// Recognising an audio file by its content and working out what a disk's
// directory keeps for a track (probeFile, SET_INFO, mpegBitRate). The probe is
// a pure function of its bytes and the short display name: it shows nothing,
// and every value the program's messages need comes back in the result.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/disk/Records.h"

namespace mivola::audio {

// Where the probe reads from: a file on disk or a buffer in memory, so tests
// and the fuzzer run without files.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::int64_t size() const = 0;
    // Reads exactly out.size() bytes at offset; returns the number read, which
    // is smaller at the end of the data. A negative result is an I/O error
    // (errno-like code negated).
    virtual std::int64_t read(std::int64_t offset, std::span<std::uint8_t> out) = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> data) : data_(data) {}
    std::int64_t size() const override { return static_cast<std::int64_t>(data_.size()); }
    std::int64_t read(std::int64_t offset, std::span<std::uint8_t> out) override;

private:
    std::span<const std::uint8_t> data_;
};

// Opens path read-only; nullptr with errnoOut set when it cannot be opened.
std::unique_ptr<ByteSource> openFileSource(const std::string& path, int* errnoOut = nullptr);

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

// The probe's error numbers. A failure of the system (opening, taking the
// length, reading) carries its errno and the system's text for it; what the
// probe finds wrong by itself carries one of these, above every errno value so
// the two never meet. The texts live beside the probe, in Probe.cpp.
inline constexpr int kErrorBeforeStart = 1001;  // a read position before the file's start
inline constexpr int kErrorOverflow = 1002;     // a position or length beyond 32 bits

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
    disk::TrackEntry entry;                        // TrackTable slot 0
    disk::Id3Tag tag = disk::Id3Tag::cleared();  // TagTable slot 0
    std::optional<std::string> midiName;         // SingleInfo, UTF-8; none for an empty name
    std::optional<ProbeError> error;             // the read failed
    // The MPEG sync check failed: the upper four bits of the second header
    // byte, shown as one hexadecimal digit in the message.
    std::optional<int> syncNibble;

    // Work values, for the file information window.
    std::int64_t fileLength = 0;
    std::int64_t audioLength = 0;
    std::array<std::uint8_t, 4> frameHeader{};
    std::array<std::uint8_t, 16> formatRecord{};  // body of a WAVE "fmt " chunk
    std::uint16_t midiFormat = 0, midiTracks = 0, midiDivision = 0;

    bool recognised() const { return kind != KindNone; }
    // The message text of a failed sync check ("MPEG Audio ファイルではありません！　　　C").
    std::string syncMessage() const;
};

// probeFile on a file; singleName is the short display name stored as the
// entry's source name.
ProbeResult probeFile(const std::string& path, const std::string& singleName);
ProbeResult probe(ByteSource& src, const std::string& singleName);

// Bit rate in kbit/s for version 1 or 2, layer 1..3 and the header's index;
// 0 for free format, index 15 and layer 4.
std::int32_t mpegBitRate(int version, int layer, int index);

// Index into the file-kind pictures imgP(0..8) for a type code.
int pictureIndex(int typeCode);

}  // namespace mivola::audio
