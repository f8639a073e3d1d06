// Probing speed: a folder of generated audio files (WAVE, MP3 with and
// without an ID3v1 tag, AIFF) probed by probeFile, beside TagLib reading the
// same files' audio properties. Prints files per second for both and their
// ratio from one run; both read warm files from the page cache.
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../tests/core/probe_fixtures.h"
#include "core/audio/Probe.h"
#include "core/util/Util.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFilesPerKind = 50;

std::vector<std::string> makeFiles(const fs::path& dir) {
    using namespace fixtures;
    struct Kind {
        const char* ext;
        Bytes bytes;
    };
    const Kind kinds[] = {
        {"wav", wave(44100, 16, 2, 441000)},
        {"mp3", mpegFrames(600)},
        {"mp3", withTag(mpegFrames(600), id3("Title", "Artist", 17))},
        {"aif", aiff("AIFF", 441000)},
    };
    std::vector<std::string> paths;
    int n = 0;
    for (const Kind& k : kinds) {
        for (int i = 0; i < kFilesPerKind; ++i) {
            std::string name = "f";
            name.append(std::to_string(n++)).append(".").append(k.ext);
            fs::path p = dir / name;
            std::ofstream out(p, std::ios::binary);
            out.write(reinterpret_cast<const char*>(k.bytes.data()),
                      static_cast<std::streamsize>(k.bytes.size()));
            paths.push_back(p.string());
        }
    }
    return paths;
}

// Files per second over enough rounds to take about a second.
double filesPerSecond(const std::vector<std::string>& paths,
                      const std::function<long(const std::string&)>& read, long& checksum) {
    using clock = std::chrono::steady_clock;
    for (const auto& p : paths) checksum += read(p);  // warm the cache and the code
    long files = 0;
    auto start = clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        for (const auto& p : paths) checksum += read(p);
        files += static_cast<long>(paths.size());
        elapsed = clock::now() - start;
    } while (elapsed.count() < 1.0);
    return static_cast<double>(files) / elapsed.count();
}

}  // namespace

int main() {
    char tmpl[] = "/tmp/mivola-probe-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    fs::path dir = tmpl;
    std::vector<std::string> paths = makeFiles(dir);

    long ours = 0, theirs = 0;
    double probeRate = filesPerSecond(
        paths,
        [](const std::string& p) {
            auto r = mivola::audio::probeFile(p, mivola::util::shortDisplayName(p));
            return static_cast<long>(r.entry.seconds()) + r.kind;
        },
        ours);
    double taglibRate = filesPerSecond(
        paths,
        [](const std::string& p) {
            TagLib::FileRef f(p.c_str(), true, TagLib::AudioProperties::Fast);
            const TagLib::AudioProperties* a = f.isNull() ? nullptr : f.audioProperties();
            return a ? static_cast<long>(a->lengthInSeconds()) + a->bitrate() : 0L;
        },
        theirs);

    std::printf("probe: %zu files (WAVE, MP3, tagged MP3, AIFF), warm cache\n", paths.size());
    std::printf("  probeFile         %10.0f files/s\n", probeRate);
    std::printf("  TagLib properties %10.0f files/s\n", taglibRate);
    std::printf("  ratio             %10.1f x TagLib\n", probeRate / taglibRate);
    std::printf("  (checksums %ld %ld)\n", ours, theirs);

    fs::remove_all(dir);
    return 0;
}
