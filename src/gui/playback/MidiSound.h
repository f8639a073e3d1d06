#pragma once
// What the program says when a MIDI file cannot sound: GStreamer's FluidSynth
// element is missing, or no soundfont can be had (media/SoundFont). The
// player's own error names neither, so a MIDI file or track that fails to
// open is explained by this text instead.

#include <QString>

#include "media/SoundFont.h"

namespace mivola {

class Program;

// The probe's kinds of MIDI: a standard MIDI file, or one inside RIFF (RMI).
bool isMidiKind(int typeCode);

// The Japanese text naming everything MIDI lacks; "" when nothing is.
QString midiMissingText(bool haveSynth, const media::SoundFontChoice& font, const QString& settingsFile);
// The same for this machine and this process's environment.
QString midiMissingText();

// The kind of the file whose opening or playing the player has just
// reported failed: the single file being opened or active, or the active
// disk track.
int failedKind(const Program& p);

}  // namespace mivola
