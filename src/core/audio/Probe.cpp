#include "core/audio/Probe.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "core/audio/MpegLayout.h"
#include "core/text/Cp932.h"

namespace mivola::audio {

namespace {

constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

// The probe's own faults: the number and the text its messages show.
struct FaultRow {
    ProbeFault fault;
    int number;
    const char* text;
};
constexpr FaultRow kFaults[] = {
    {ProbeFault::ReadBeforeStart, 1001, "Read position before the start of the file"},
    {ProbeFault::Overflow, 1002, "Arithmetic overflow"},
};

// The text of a reported number: a fault's own, else the system's for the errno.
std::string errorText(int number) {
    for (const FaultRow& row : kFaults) {
        if (row.number == number) return row.text;
    }
    return std::strerror(number);
}

// Thrown inside the probe at the first failed read; offset counts from 0 and
// number is an errno value or a fault's number.
struct ReadFailure {
    std::int64_t offset;
    int number;
    ReadFailure(std::int64_t at, int err) : offset(at), number(err) {}
    ReadFailure(std::int64_t at, ProbeFault fault) : offset(at), number(faultNumber(fault)) {}
};

// Reads through a small window so that the walks, which read a few bytes at a
// time (and the track-name scan one byte at a time), cost one system call per
// window rather than per field.
class Reader {
public:
    explicit Reader(const io::ByteSource& src, std::int64_t length) : src_(src), end_(length) {}

    // Bytes past the end read as zero, as a read past the end of a file opened
    // for raw bytes leaves its buffer: the walks rely on that to stop quietly.
    // A read before the start and a failing source are errors.
    void read(std::int64_t offset, std::span<std::uint8_t> out) {
        if (offset < 0) throw ReadFailure(offset, ProbeFault::ReadBeforeStart);
        std::size_t done = 0;
        while (done < out.size()) {
            std::int64_t at = offset + static_cast<std::int64_t>(done);
            if (at >= end_) break;
            if (at < winStart_ || at >= winStart_ + winLen_) fill(at);
            if (at >= winStart_ + winLen_) break;  // the source ended early
            std::size_t from = static_cast<std::size_t>(at - winStart_);
            std::size_t n = std::min(out.size() - done, static_cast<std::size_t>(winLen_) - from);
            std::memcpy(out.data() + done, window_.data() + from, n);
            done += n;
        }
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), 0);
    }

    std::uint8_t byte(std::int64_t offset) {
        std::uint8_t b = 0;
        read(offset, std::span(&b, 1));
        return b;
    }

private:
    void fill(std::int64_t at) {
        std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(window_.size()), end_ - at);
        std::int64_t got = src_.readAt(at, std::span(window_.data(), static_cast<std::size_t>(want)));
        if (got < 0) throw ReadFailure(at, static_cast<int>(-got));
        winStart_ = at;
        winLen_ = got;
        // A file that shrank since its length was taken ends here.
        if (got < want) end_ = at + got;
    }

    const io::ByteSource& src_;
    std::int64_t end_;
    std::array<std::uint8_t, 4096> window_{};
    std::int64_t winStart_ = 0;
    std::int64_t winLen_ = 0;
};

bool idIs(const std::uint8_t* p, const char (&id)[5]) { return std::memcmp(p, id, 4) == 0; }

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// Positions are 32-bit in the records and in the walks: a step past that is an
// overflow, reported like any other failure of the walk.
std::int64_t advance(std::int64_t pos, std::int64_t step) {
    std::int64_t next = pos + step;
    if (next > kMax32) throw ReadFailure(pos, ProbeFault::Overflow);
    return next;
}

std::uint8_t clampByte(std::int64_t v) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}

// Seconds as the directory keeps them: a signed 16-bit field, 0 whenever the
// value cannot be told or does not fit.
std::int16_t secondsOf(std::int64_t seconds) {
    if (seconds < 0 || seconds > std::numeric_limits<std::int16_t>::max()) return 0;
    return static_cast<std::int16_t>(seconds);
}

class Prober {
public:
    Prober(const io::ByteSource& src, const std::string& singleName, ProbeResult& r)
        : src_(src), in_(src, r.fileLength), name_(singleName), r_(r), len_(r.fileLength) {}

    void walk() {
        if (len_ > kMax32) throw ReadFailure(0, ProbeFault::Overflow);
        first_ = in_.byte(0);
        switch (first_) {
            case 'R':
                riffWalk();
                break;
            case 0xFF:
                mpegFile();
                break;
            case 'M':
                r_.kind = KindMidi;
                midiWalk(0);
                break;
            case 'F':
                aiffFile();
                break;
            case 'I':
                id3v2File();
                break;
            default:
                break;
        }
    }

    // Fills slot 0 from the work values once the file has been read.
    void finish() {
        switch (r_.kind) {
            case KindWave:
                waveInfo();
                break;
            case KindRiffMpeg:
            case KindMpeg:
            case KindTaggedMpeg:
                mpegInfo();
                break;
            case KindRiffMidi:
            case KindMidi:
                midiInfo();
                break;
            default:
                fillEntry(r_.kind);
                break;
        }
    }

private:
    void riffWalk() {
        std::int64_t pos = 0;
        while (pos < len_ - 1) {
            std::array<std::uint8_t, 8> head;
            in_.read(pos, head);
            std::int32_t size = static_cast<std::int32_t>(disk::le::read32(&head[4]));
            if (idIs(head.data(), "RIFF")) {
                std::array<std::uint8_t, 4> form;
                in_.read(pos + 8, form);
                if (idIs(form.data(), "WAVE")) r_.kind = KindWave;
                if (idIs(form.data(), "RMID")) r_.kind = KindRiffMidi;
                // Into the container: its chunks follow the form type.
                pos = advance(pos, 12);
                continue;
            }
            if (idIs(head.data(), "fmt ")) {
                if (r_.kind == KindWave) in_.read(pos + 8, r_.formatRecord);
            } else if (idIs(head.data(), "data")) {
                r_.audioLength = size;
                std::uint8_t b = in_.byte(pos + 8);
                if (b == 0xFF) {
                    r_.kind = KindRiffMpeg;
                    readFirstFrame(pos + 8);
                    return;
                }
                if (b == 'M') {
                    r_.kind = KindRiffMidi;
                    midiWalk(pos + 8);
                    return;
                }
            }
            if (size < 0) return;
            // No pad byte after an odd size: the next chunk is looked for
            // right after this one's data.
            pos = advance(pos, std::int64_t{size} + 8);
        }
    }

    // MPEG audio from its first frame header at `at`: 0, or the end of the
    // ID3v2 tags before it.
    void mpegFile(std::int64_t at = 0) {
        r_.kind = KindMpeg;
        readFirstFrame(at);
        // Shorter than a tag: the read lands before the start and fails.
        std::int64_t tagAt = len_ - static_cast<std::int64_t>(disk::kTagSize);
        std::array<std::uint8_t, 4> four;
        in_.read(tagAt, four);
        // "TAG" anywhere in the four bytes counts, so a file with one stray
        // byte before its tag is still taken as tagged.
        if (std::search(four.begin(), four.end(), kTagMark.begin(), kTagMark.end()) != four.end()) {
            r_.kind = KindTaggedMpeg;
            in_.read(tagAt, r_.tag.raw);
        }
    }

    // The frame header, and the frame count an encoder may have written
    // into the first frame.
    void readFirstFrame(std::int64_t at) {
        r_.frameOffset = at;
        std::array<std::uint8_t, kMpegCountBytes> first;
        in_.read(at, first);
        std::copy_n(first.begin(), r_.frameHeader.size(), r_.frameHeader.begin());
        r_.frameCount = mpegFrameCount(first);
    }

    // Most MP3 files begin with an ID3v2 tag: the audio is probed from the
    // first frame after the tag(s). Only a well-formed tag followed at once
    // by a real frame header counts; anything else that begins with "I"
    // stays unrecognised, without a message, as before. The check byte is
    // still the file's first byte, since a disk keeps the whole file.
    // The tag editor and the player find the audio through the same walk.
    void id3v2File() {
        const std::int64_t at = skipId3v2Tags(src_);
        if (at > kMax32) throw ReadFailure(0, ProbeFault::Overflow);
        if (at == 0 || at >= len_) return;
        std::array<std::uint8_t, 4> frame;
        in_.read(at, frame);
        if (!parseMpegFrameHeader(frame)) return;
        mpegFile(at);
    }

    void aiffFile() {
        std::array<std::uint8_t, 12> head;
        in_.read(0, head);
        if (idIs(head.data(), "FORM") && idIs(head.data() + 8, "AIFF")) r_.kind = KindAiff;
    }

    // Only the first track is searched for a name, and the scan does not parse
    // events: the first 0xFF 0x03 in its data counts.
    void midiWalk(std::int64_t pos) {
        do {
            std::array<std::uint8_t, 8> head;
            in_.read(pos, head);
            if (idIs(head.data(), "MThd")) {
                // Only the last byte of the length is looked at.
                if (head[7] != 6) {
                    badHeader_ = true;
                    return;
                }
                std::array<std::uint8_t, 6> body;
                in_.read(pos + 8, body);
                r_.midiFormat = be16(&body[0]);
                r_.midiTracks = be16(&body[2]);
                r_.midiDivision = be16(&body[4]);
                pos = advance(pos, 14);
            } else if (idIs(head.data(), "MTrk")) {
                scanTrackName(pos + 8);
                return;
            } else {
                pos = advance(pos, 8);
            }
        } while (pos < len_ - 1);
    }

    void scanTrackName(std::int64_t p) {
        while (p < len_) {
            if (in_.byte(p) != 0xFF) {
                ++p;
                continue;
            }
            if (p + 1 >= len_) return;
            std::uint8_t meta = in_.byte(p + 1);
            if (meta == 0x2F) return;  // end of track: no name
            if (meta != 0x03) {
                p += 2;
                continue;
            }
            // The length is one byte here, not a variable-length number.
            std::size_t want = in_.byte(p + 2);
            std::int64_t start = p + 3;
            std::size_t have = static_cast<std::size_t>(std::clamp<std::int64_t>(len_ - start, 0, 255));
            std::vector<std::uint8_t> name(std::min(want, have));
            in_.read(start, name);
            if (!name.empty()) r_.midiName = text::decode(name);
            return;
        }
    }

    void fillEntry(int typeCode) {
        disk::TrackEntry& e = r_.entry;
        e.setMarker('D');
        e.setCheckByte(first_);
        e.setTypeCode(static_cast<std::uint8_t>(typeCode));
        e.setOrderNumber(0);
        e.setSize(static_cast<std::int32_t>(len_));
        e.setPosition(0);
        e.setSourceName(name_);
    }

    void waveInfo() {
        const std::uint8_t* f = r_.formatRecord.data();
        std::uint16_t channels = disk::le::read16(f + 2);
        std::uint32_t samplesPerSecond = disk::le::read32(f + 4);
        std::uint32_t bytesPerSecond = disk::le::read32(f + 8);
        std::uint16_t bits = disk::le::read16(f + 14);
        fillEntry(KindWave);
        // Rates above 255 kHz, 512 bits and 255 channels do not fit a media
        // byte: they stop at 255 rather than wrap to a smaller, wrong value.
        r_.entry.setMedia(0, clampByte(samplesPerSecond / 1000));
        r_.entry.setMedia(1, clampByte(bits / 2));
        r_.entry.setMedia(2, clampByte(channels));
        // A negative data size (a stream that never filled it in) gives no time.
        if (bytesPerSecond != 0 && r_.audioLength >= 0) {
            r_.entry.setSeconds(secondsOf(r_.audioLength / std::int64_t{bytesPerSecond}));
        }
    }

    void mpegInfo() {
        const auto& h = r_.frameHeader;
        int sync = h[1] >> 4;
        if (sync != 0xE && sync != 0xF) {
            r_.syncNibble = sync;
            r_.kind = KindNone;
            r_.entry.setTypeCode(0);
            return;
        }
        // MPEG-2.5 has the version bit clear too and is read as MPEG-2.
        int version = (h[1] & 0x08) ? 1 : 2;
        int layer = 4 - ((h[1] >> 1) & 3);
        int typeCode = 0;  // the reserved layer; the kind stays, so the file still plays
        if (layer != 4) typeCode = version == 1 ? r_.kind + layer - 1 : r_.kind + layer + 4;
        std::int32_t rate = mpegBitRate(version, layer, h[2] >> 4);

        // The audio lies between the ID3v2 tags (if any) and the ID3v1 tag.
        if (r_.kind == KindTaggedMpeg) {
            r_.audioLength = len_ - r_.frameOffset - static_cast<std::int64_t>(disk::kTagSize);
        } else if (r_.kind == KindMpeg) {
            r_.audioLength = len_ - r_.frameOffset;
        }

        fillEntry(typeCode);
        // An encoder's frame count gives the true time; the first frame's bit
        // rate is only right for CBR files (a VBR file starts with a low
        // rate and would show far too long, or its Info frame too short).
        const auto parsed = parseMpegFrameHeader(h);
        if (r_.frameCount && parsed && parsed->sampleRate > 0) {
            const std::int64_t samples = std::int64_t{*r_.frameCount} * mpegSamplesPerFrame(*parsed);
            r_.entry.setSeconds(secondsOf(samples / parsed->sampleRate));
        } else {
            // The product is a 32-bit number: past 256 MB of audio the time
            // is not told. A negative data size (RIFF) gives no time either.
            std::int64_t bits = r_.audioLength * 8;
            if (rate != 0 && r_.audioLength >= 0 && bits <= kMax32) {
                r_.entry.setSeconds(secondsOf(bits / (std::int64_t{rate} * 1000)));
            }
        }
        // Whole kilohertz, rounded down (22 for 22.05 kHz); 0 for the
        // reserved frequency.
        r_.entry.setMedia(0, static_cast<std::uint8_t>(mpegSampleRate(version, (h[2] >> 2) & 3) / 1000));
        r_.entry.setMedia(1, static_cast<std::uint8_t>(rate / 2));
        r_.entry.setMedia(2, static_cast<std::uint8_t>(h[3] >> 6));
        if (r_.kind == KindTaggedMpeg) {
            std::copy_n(r_.tag.raw.begin() + 3, 30, r_.entry.titleField().begin());
            std::copy_n(r_.tag.raw.begin() + 33, 30, r_.entry.artistField().begin());
        }
    }

    void midiInfo() {
        // A format number above 9 would carry the type code out of the MIDI
        // range (30 + 30 = 60 reads as a tagged MP3, whose tag a disk would
        // then look for): such a file is taken like one with a bad header.
        int format = badHeader_ ? 9 : (r_.midiFormat & 0xFF);
        if (format > 9) format = 9;
        fillEntry(r_.kind + format);
        r_.entry.setMedia(0, (r_.midiTracks >> 8) != 0 ? 255 : static_cast<std::uint8_t>(r_.midiTracks));
        r_.entry.setMedia(1, static_cast<std::uint8_t>(r_.midiDivision >> 8));
        r_.entry.setMedia(2, static_cast<std::uint8_t>(r_.midiDivision & 0xFF));
    }

    static constexpr std::array<std::uint8_t, 3> kTagMark = {'T', 'A', 'G'};

    const io::ByteSource& src_;
    Reader in_;
    const std::string& name_;
    ProbeResult& r_;
    const std::int64_t len_;
    std::uint8_t first_ = 0;
    bool badHeader_ = false;
};

}  // namespace

int faultNumber(ProbeFault fault) {
    for (const FaultRow& row : kFaults) {
        if (row.fault == fault) return row.number;
    }
    return 0;
}

std::string ProbeError::message() const {
    return std::to_string(position) + "-0-" + std::to_string(number) + " " + description;
}

std::string ProbeResult::syncMessage() const {
    if (!syncNibble) return {};
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("MPEG Audio ファイルではありません！　　　") + kHex[*syncNibble & 0xF];
}

ProbeResult probe(const io::ByteSource& src, const std::string& singleName) {
    ProbeResult r;
    r.fileLength = src.size();
    Prober p(src, singleName, r);
    try {
        p.walk();
    } catch (const ReadFailure& f) {
        r.kind = KindNone;
        r.error = ProbeError{f.offset + 1, f.number, errorText(f.number)};
        return r;
    }
    p.finish();
    return r;
}

ProbeResult probeFile(const std::string& path, const std::string& singleName) {
    if (path.empty()) return {};
    io::FileSource src;
    // A pipe or a device is probed as no bytes, without a read that could
    // wait for a writer.
    if (int err = src.open(path, io::FileSource::Access::ReadOnly, io::FileSource::Special::Empty)) {
        ProbeResult r;
        // Nothing was read yet: the failure stands at the first byte.
        r.error = ProbeError{1, err, errorText(err)};
        return r;
    }
    return probe(src, singleName);
}

int pictureIndex(int typeCode) {
    if (typeCode == 10) return 1;
    if (typeCode == 70) return 8;
    if (typeCode >= 20 && typeCode <= 22) return 7;
    if (typeCode >= 30 && typeCode <= 32) return 2;
    if ((typeCode >= 40 && typeCode <= 42) || (typeCode >= 45 && typeCode <= 47)) return 4;
    // MPEG files of their own show their layer: I, II or III.
    static constexpr int kLayerPictures[3] = {6, 5, 3};
    if (typeCode >= 50 && typeCode <= 67 && typeCode % 5 <= 2) return kLayerPictures[typeCode % 5];
    return 0;
}

}  // namespace mivola::audio
