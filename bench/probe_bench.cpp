// The probe (probeFile, what the program does for every file it is given)
// on a generated mixed corpus, against two references measured in the same
// run, per kind of file and on the whole corpus:
//
// - TagLib reading the same files' audio properties in its average mode
//   (TagLib::AudioProperties::Average, FileRef with audio properties), the
//   library a Linux program would otherwise use for the same answers;
// - the bare system calls the probe needs on the same files: open, fstat,
//   the very reads (offset and length) the probe makes, close. These were
//   recorded from the probe itself on each file before timing, so the ratio
//   is what our parsing and bookkeeping add on top of the kernel's work.
//
// The corpus: CBR MP3 and VBR MP3 (lame's Xing header), MP3 with an ID3v2
// tag, MP2, WAVE 8 and 16 bit, AIFF, MIDI (format 0 and 1) and RMI. Sound is
// a melody, never long runs of zeros; MP3 needs lame (or ffmpeg), MP2 is made
// by ffmpeg and else by code. Each kind has two different files copied to
// MIVOLA_BENCH_PROBE_COPIES (default 10) names each. All reads come from a
// warm page cache.
//
// What the figures mean, kind by kind: the two sides do not answer the same
// questions everywhere. TagLib has no reader for MIDI and RMI: it knows
// neither extension and looks at the content before giving up. The probe
// tells no play time for AIFF. The table printed first shows each side's
// answer per kind (the probe's kind code, seconds and number of reads;
// TagLib's length), so that no ratio is read without knowing that.
//
// Settings: MIVOLA_BENCH_PAIRS (default 15), MIVOLA_BENCH_WARMUP (default 2).

#include <fcntl.h>
#include <sys/stat.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../tests/support/AudioFixtures.h"
#include "PairedRuns.h"
#include "core/audio/Probe.h"
#include "core/io/ByteSource.h"
#include "core/util/Util.h"

namespace fs = std::filesystem;
namespace fx = mivola::fixtures;
using namespace mivola::bench;

namespace {

struct Read {
    std::int64_t offset;
    std::size_t length;
};

struct Sample {
    std::string path, name;
    std::vector<Read> reads;  // what the probe read, in order
};

struct Kind {
    std::string label;
    std::vector<Sample> files;
};

// Remembers every read the probe makes through it.
class RecordingSource final : public mivola::io::ByteSource {
public:
    RecordingSource(const mivola::io::ByteSource& inner, std::vector<Read>& log) : inner_(inner), log_(log) {}
    std::int64_t size() const override { return inner_.size(); }
    std::int64_t readAt(std::int64_t offset, std::span<std::uint8_t> out) const override {
        log_.push_back({offset, out.size()});
        return inner_.readAt(offset, out);
    }

private:
    const mivola::io::ByteSource& inner_;
    std::vector<Read>& log_;
};

// The melody a file plays: `notes` notes of 250 ms from a fixed walk.
fx::Melody melody(int notes, int seed, int sampleRate, int channels, int bits) {
    fx::Melody m;
    m.notes.clear();
    for (int i = 0; i < notes; ++i) m.notes.push_back(55 + (i * 7 + seed * 5) % 24);
    m.sampleRate = sampleRate;
    m.channels = channels;
    m.bits = bits;
    return m;
}

bool haveProgram(const char* name) {
    const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Runs an encoder over a WAVE file's bytes; returns the output, or nothing.
fx::Bytes encode(const fx::Bytes& wave, const std::string& commandWithInOut, const fs::path& work) {
    const std::string in = (work / "in.wav").string(), out = (work / "out.bin").string();
    fs::remove(out);
    if (!fx::writeFile(in, wave)) return {};
    std::string cmd = commandWithInOut;
    cmd.replace(cmd.find("IN"), 2, "'" + in + "'");
    cmd.replace(cmd.find("OUT"), 3, "'" + out + "'");
    cmd += " </dev/null >/dev/null 2>&1";
    fx::Bytes b;
    if (std::system(cmd.c_str()) == 0) b = fx::readFile(out);
    fs::remove(in);
    fs::remove(out);
    return b;
}

std::vector<Kind> makeCorpus(const fs::path& dir, int copies) {
    const bool lame = haveProgram("lame"), ffmpeg = haveProgram("ffmpeg");
    struct Made {
        std::string label, ext;
        fx::Bytes variants[2];
    };
    std::vector<Made> made;
    auto add = [&](const std::string& label, const std::string& ext, fx::Bytes a, fx::Bytes b) {
        if (a.empty() || b.empty()) {
            std::printf("  (no %s: no encoder for it here)\n", label.c_str());
            return;
        }
        made.push_back({label, ext, {std::move(a), std::move(b)}});
    };
    // 30 and 45 seconds of sound.
    const fx::Bytes cd[2] = {fx::wave(melody(120, 1, 44100, 2, 16)), fx::wave(melody(180, 2, 44100, 2, 16))};
    auto mp3 = [&](const fx::Bytes& w, const std::string& lameOptions, const std::string& ffmpegOptions) {
        if (lame) return encode(w, "lame --quiet " + lameOptions + " IN OUT", dir);
        if (ffmpeg) return encode(w, "ffmpeg -y -i IN -c:a libmp3lame " + ffmpegOptions + " -f mp3 OUT", dir);
        return fx::Bytes{};
    };
    add("MP3 CBR", "mp3", mp3(cd[0], "--cbr -b 128", "-b:a 128k -id3v2_version 0"),
        mp3(cd[1], "--cbr -b 192", "-b:a 192k -id3v2_version 0"));
    add("MP3 VBR (Xing)", "mp3", mp3(cd[0], "-V 4", "-q:a 4 -id3v2_version 0"),
        mp3(cd[1], "-V 2", "-q:a 2 -id3v2_version 0"));
    add("MP3 ID3v2", "mp3",
        mp3(cd[0],
            "--cbr -b 128 --id3v2-only --tt 'Bench title' --ta 'Bench artist' --tl Album --pad-id3v2-size "
            "2048",
            "-b:a 128k -metadata title=Bench"),
        mp3(cd[1], "-V 4 --add-id3v2 --tt 'Another title' --ta 'Artist' --tc 'a comment'",
            "-q:a 4 -metadata artist=Bench"));
    if (ffmpeg) {
        add("MP2", "mp2", encode(cd[0], "ffmpeg -y -i IN -c:a mp2 -b:a 192k -f mp2 OUT", dir),
            encode(cd[1], "ffmpeg -y -i IN -c:a mp2 -b:a 256k -f mp2 OUT", dir));
    } else {
        add("MP2 (silent frames)", "mp2", fx::mpegFrames({2, 192, 44100, false, 30}),
            fx::mpegFrames({2, 256, 48000, false, 45}));
    }
    add("WAVE 8 bit", "wav", fx::wave(melody(60, 3, 11025, 1, 8)), fx::wave(melody(120, 4, 22050, 2, 8)));
    add("WAVE 16 bit", "wav", cd[0], cd[1]);
    add("AIFF", "aif", fx::aiff(fx::pcm(melody(120, 5, 44100, 2, 16))),
        fx::aiff(fx::pcm(melody(60, 6, 22050, 1, 16))));
    fx::MidiTune t0, t1;
    t0.notes = melody(400, 7, 1, 1, 8).notes;
    t1.notes = melody(900, 8, 1, 1, 8).notes;
    t1.format = 1;
    t1.trackName = "";  // no name: the scan walks the whole first track
    add("MIDI", "mid", fx::midi(t0), fx::midi(t1));
    add("RMI", "rmi", fx::rmi(t0), fx::rmi(t1));

    std::vector<Kind> kinds;
    int n = 0;
    for (const Made& m : made) {
        Kind k{m.label, {}};
        for (int v = 0; v < 2; ++v) {
            for (int c = 0; c < copies; ++c) {
                const fs::path p = dir / ("f" + std::to_string(n++) + "." + m.ext);
                fx::writeFile(p.string(), m.variants[v]);
                k.files.push_back({p.string(), mivola::util::shortDisplayName(p.string()), {}});
            }
        }
        kinds.push_back(std::move(k));
    }
    return kinds;
}

long probeOnce(const Sample& s) {
    auto r = mivola::audio::probeFile(s.path, s.name);
    return r.kind + r.entry.seconds();
}

long taglibOnce(const Sample& s) {
    TagLib::FileRef f(s.path.c_str(), true, TagLib::AudioProperties::Average);
    const TagLib::AudioProperties* a = f.isNull() ? nullptr : f.audioProperties();
    return a ? a->lengthInMilliseconds() + a->bitrate() : 0L;
}

long bareOnce(const Sample& s) {
    // The probe's own open: read-only, never blocking, close-on-exec.
    const int fd = ::open(s.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st {};
    ::fstat(fd, &st);
    static std::uint8_t buf[1 << 16];
    long sum = st.st_size & 1;
    for (const Read& r : s.reads) {
        const ssize_t got = ::pread(fd, buf, std::min(r.length, sizeof buf), r.offset);
        sum += got > 0 ? buf[0] : 0;
    }
    ::close(fd);
    return sum;
}

using Once = long (*)(const Sample&);

double timePass(const std::vector<const Sample*>& files, int rounds, Once fn, long& sink) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        for (const Sample* s : files) sink += fn(*s);
    return secondsSince(t0);
}

}  // namespace

int main() {
    const int pairs = std::max(1, envInt("MIVOLA_BENCH_PAIRS", 15));
    const int warmups = envInt("MIVOLA_BENCH_WARMUP", 2);
    const int copies = std::max(1, envInt("MIVOLA_BENCH_PROBE_COPIES", 10));
    char tmpl[] = "/tmp/mivola-probe-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = tmpl;
    std::printf("probe: probeFile vs TagLib (average mode) and vs its bare system calls, warm cache\n");
    std::vector<Kind> kinds = makeCorpus(dir, copies);

    // Record the reads the probe makes on each file, and show what each side
    // makes of the file, so a ratio is never read without knowing that.
    std::vector<const Sample*> everything;
    std::printf("  %-20s %5s %9s  %-26s  %s\n", "kind", "files", "bytes", "probe: kind, s, reads",
                "TagLib: ms");
    for (Kind& k : kinds) {
        for (Sample& s : k.files) {
            mivola::io::FileSource src;
            if (src.open(s.path) != 0) return 1;
            RecordingSource rec(src, s.reads);
            (void)mivola::audio::probe(rec, s.name);
            everything.push_back(&s);
        }
        const Sample& first = k.files.front();
        mivola::io::FileSource src;
        src.open(first.path);
        std::vector<Read> scratch;
        RecordingSource rec(src, scratch);
        auto r = mivola::audio::probe(rec, first.name);
        TagLib::FileRef f(first.path.c_str(), true, TagLib::AudioProperties::Average);
        const TagLib::AudioProperties* a = f.isNull() ? nullptr : f.audioProperties();
        char probeText[64];
        std::snprintf(probeText, sizeof probeText, "%d, %d s, %zu read(s)", r.kind, r.entry.seconds(),
                      first.reads.size());
        std::printf("  %-20s %5zu %9lld  %-26s  %s\n", k.label.c_str(), k.files.size(),
                    static_cast<long long>(fs::file_size(first.path)), probeText,
                    a ? std::to_string(a->lengthInMilliseconds()).c_str() : "not read");
    }

    long sink = 0;
    // Each side of a pair runs the files enough rounds that the reference
    // takes about 40 ms: shorter samples drown in the scheduler's noise on
    // a shared machine.
    auto roundsFor = [&](const std::vector<const Sample*>& files, Once reference) {
        const double once = std::max(1e-7, timePass(files, 1, reference, sink));
        return std::max(1, static_cast<int>(0.04 / once));
    };
    auto measureSet = [&](const char* label, const std::vector<const Sample*>& files) {
        const double n = static_cast<double>(files.size());
        const int rt = roundsFor(files, taglibOnce), rb = roundsFor(files, bareOnce);
        Pairs vsTaglib, vsBare;
        runPairs(
            warmups, pairs, [&] { return timePass(files, rt, probeOnce, sink); },
            [&] { return timePass(files, rt, taglibOnce, sink); }, vsTaglib);
        runPairs(
            warmups, pairs, [&] { return timePass(files, rb, probeOnce, sink); },
            [&] { return timePass(files, rb, bareOnce, sink); }, vsBare);
        // TagLib's side is given as how many times faster the probe is:
        // TagLib's time over ours, pair by pair.
        std::vector<double> speedups;
        for (double r : vsTaglib.ratios()) speedups.push_back(1.0 / r);
        const double us = 1e6 / n;
        std::printf("%-16s %7.2f %7.2f  %6.1f %6.1f  | %7.2f %7.2f  %5.2f %5.2f\n", label,
                    median(vsTaglib.ours) * us / rt, median(vsTaglib.reference) * us / rt, median(speedups),
                    minimum(speedups), median(vsBare.ours) * us / rb, median(vsBare.reference) * us / rb,
                    vsBare.medianRatio(), vsBare.minRatio());
        std::fflush(stdout);
    };
    std::printf(
        "(%d warm-up rounds, %d interleaved pairs per figure; targets: TagLib/probe >= 5, probe/bare <= "
        "1.5)\n",
        warmups, pairs);
    std::printf("%-16s %7s %7s  %6s %6s  | %7s %7s  %5s %5s\n", "us per file", "probe", "TagLib", "TL/pr",
                "min", "probe", "bare", "pr/ba", "min");
    for (const Kind& k : kinds) {
        std::vector<const Sample*> files;
        for (const Sample& s : k.files) files.push_back(&s);
        measureSet(k.label.c_str(), files);
    }
    measureSet("whole corpus", everything);
    std::printf("  (checksum %ld)\n", sink);

    fs::remove_all(dir);
    return 0;
}
