#pragma once
// Disk files built by code for the disk tests: a track list goes in, the
// exact bytes of a consistent disk come out, so an expected layout is written
// the same way as the fixture it is compared with.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/AudioFixtures.h"
#include "../support/TempDir.h"
#include "core/disk/Records.h"

namespace disktest {

// Files, bytes and folders come from the test kit.
using mivola::disk::DiskHeader;
using mivola::disk::Id3Tag;
using mivola::disk::TrackEntry;
using mivola::fixtures::Bytes;
using mivola::fixtures::readFile;
using mivola::fixtures::TempDir;
using mivola::fixtures::writeFile;

struct Track {
    Bytes bytes;
    std::uint8_t type = 10;
    int order = 0;  // 0: its slot number
    std::string title;
    std::string artist;
    std::string source = "a.wav";
    std::int16_t seconds = 1;
};

// n bytes starting with first, the rest a pattern that differs per seed so
// that misplaced bytes show.
inline Bytes audio(std::size_t n, std::uint8_t first, std::uint8_t seed = 1) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed * 31 + i * 7);
    if (n) b[0] = first;
    return b;
}

// An MPEG-like track of type 62 whose last 128 bytes are a tag.
inline Track taggedTrack(std::size_t audioBytes, const std::string& title, std::uint8_t seed = 3) {
    Track t;
    t.bytes = audio(audioBytes, 0xFF, seed);
    Id3Tag tag = Id3Tag::cleared();
    tag.setTagMark();
    tag.setTitle(title);
    t.bytes.insert(t.bytes.end(), tag.raw.begin(), tag.raw.end());
    t.type = 62;
    t.title = title;
    t.source = "s.mp3";
    return t;
}

inline TrackEntry entryFor(const Track& t, int slot, std::int32_t position) {
    TrackEntry e;
    e.setMarker('D');
    e.setCheckByte(t.bytes.empty() ? 0 : t.bytes[0]);
    e.setTypeCode(t.type);
    e.setOrderNumber(static_cast<std::uint8_t>(t.order ? t.order : slot));
    e.setSize(static_cast<std::int32_t>(t.bytes.size()));
    e.setPosition(position);
    e.setSeconds(t.seconds);
    e.setMedia(0, 44);
    e.setMedia(1, 8);
    e.setMedia(2, 2);
    e.setTitle(t.title);
    e.setArtist(t.artist);
    e.setSourceName(t.source);
    return e;
}

inline std::vector<TrackEntry> entriesFor(const std::vector<Track>& tracks) {
    std::vector<TrackEntry> out;
    std::int32_t pos = 39;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        out.push_back(entryFor(tracks[i], static_cast<int>(i) + 1, pos));
        pos += static_cast<std::int32_t>(tracks[i].bytes.size());
    }
    return out;
}

inline DiskHeader headerFor(const std::vector<Track>& tracks, const std::string& title) {
    DiskHeader h;
    h.setMagic();
    h.setTrackCount(static_cast<std::uint8_t>(tracks.size()));
    std::int32_t len = 0;
    for (const auto& t : tracks) len += static_cast<std::int32_t>(t.bytes.size());
    h.setDataLength(len);
    h.setVolumeTitle(title);
    return h;
}

inline Bytes makeDisk(const std::vector<Track>& tracks, const std::string& title = "VOL") {
    DiskHeader h = headerFor(tracks, title);
    Bytes out(h.raw.begin(), h.raw.end());
    for (const auto& t : tracks) out.insert(out.end(), t.bytes.begin(), t.bytes.end());
    for (const auto& e : entriesFor(tracks)) out.insert(out.end(), e.raw.begin(), e.raw.end());
    return out;
}

// Overwrites the four bytes at `at` with v, little-endian, as the records
// store their 32-bit fields: damage is written where a field lies.
inline void putI32(Bytes& b, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

}  // namespace disktest
