// Writes the demo disk's audio into a folder: two melodies made here (one
// as WAVE, one for the MP3 encoder) and a MIDI tune whose track carries its
// Japanese name in Shift-JIS. Prints one line per file written:
// "<file> <seconds>", the play time the disk is to keep for it. The MP3 is
// left out when the `lame` encoder is missing.
//
//   mivola-demo-audio OUTDIR

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AudioFixtures.h"
#include "core/text/Cp932.h"

namespace fx = mivola::fixtures;

namespace {

// Note numbers (69 = A4); a note held for n beats is written n times.
constexpr int A3 = 57, B3 = 59, C4 = 60, D4 = 62, E4 = 64, F4 = 65, G4 = 67, A4 = 69, B4 = 71, C5 = 72;

// A folk tune of the Edo period in the miyako-bushi scale.
std::vector<int> cherryBlossoms() {
    return {A4, A4, B4, B4, A4, A4, B4, B4, A4, B4, C5, B4, A4, B4, A4, F4, F4, E4, C4, E4, F4,
            E4, E4, C4, B3, B3, B3, A4, B4, C5, B4, A4, B4, A4, F4, F4, E4, C4, E4, F4, E4, E4,
            C4, B3, B3, B3, A4, A4, B4, B4, A4, A4, B4, B4, E4, F4, B4, A4, F4, E4, E4, E4, E4};
}

// A song of the Meiji era, the old castle under the moon.
std::vector<int> castleMoon() {
    return {E4, E4, A4, B4, C5, B4, A4, A4, F4, F4, E4, D4, E4, E4, E4, E4, E4, E4, A4, B4, C5, B4,
            A4, A4, F4, D4, E4, E4, A3, A3, A3, A3, F4, F4, E4, D4, C4, C4, D4, D4, E4, E4, E4, E4};
}

// The old parting song.
std::vector<int> fireflyLight() {
    return {C4, F4, F4, F4, A4, G4, F4, G4, A4, F4, F4, A4, C5, D4 + 12, D4 + 12, D4 + 12, D4 + 12,
            C5, A4, A4, F4, G4, F4, G4, A4, F4, D4, D4, C4, F4, F4,      F4,      F4};
}

bool put(const std::string& dir, const std::string& name, const fx::Bytes& bytes, double seconds) {
    if (bytes.empty() || !fx::writeFile(dir + "/" + name, bytes)) return false;
    std::printf("%s %ld\n", name.c_str(), std::lround(seconds));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mivola-demo-audio OUTDIR\n");
        return 1;
    }
    const std::string dir = argv[1];

    fx::Melody sakura;
    sakura.notes = cherryBlossoms();
    sakura.noteMillis = 330;
    sakura.amplitude = 0.35;
    sakura.sampleRate = 22050;
    sakura.channels = 1;
    if (!put(dir, "sakura.wav", fx::wave(sakura), fx::melodySeconds(sakura))) return 1;

    fx::MidiTune castle;
    const auto name = mivola::text::encode("荒城の月");
    castle.trackName.assign(name.begin(), name.end());
    castle.notes = castleMoon();
    castle.noteMillis = 400;
    castle.program = 73;  // flute
    if (!put(dir, "kojo.mid", fx::midi(castle), fx::midiSeconds(castle))) return 1;

    fx::Melody firefly;
    firefly.notes = fireflyLight();
    firefly.noteMillis = 360;
    firefly.amplitude = 0.35;
    firefly.sampleRate = 22050;
    firefly.channels = 1;
    // Without an encoder the disk has two tracks.
    put(dir, "hotaru.mp3", fx::mp3(firefly, {64, true}), fx::melodySeconds(firefly));
    return 0;
}
