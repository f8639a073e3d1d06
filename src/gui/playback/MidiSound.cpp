/*
 * Builds the message shown when a MIDI file cannot sound, and finds the type code of the file
 * whose failure the player reported. The two-argument midiMissingText gathers one line per missing
 * piece, the synthesizer and then the soundfont, under a common heading. The no-argument form
 * probes this machine and forwards its findings. failedKind reads either the active disk track's
 * entry or the single file's type.
 */
#include "gui/playback/MidiSound.h"

#include <QStringList>

#include "gui/shell/OpenDisk.h"
#include "gui/shell/Program.h"
#include "gui/shell/SingleFile.h"

namespace mivola {

namespace {

const QString kHead = QStringLiteral("MIDI を再生できません！　　　　");
const QString kNoSynth = QStringLiteral(
    "GStreamer の FluidSynth エレメント（fluiddec）がありません。"
    "gstreamer1.0-plugins-bad を入れて下さい。");
const QString kNoSoundFont = QStringLiteral(
    "サウンドフォントが見つかりません。timgm6mb-soundfont などのサウンドフォントを入れるか、"
    "環境変数 MIVOLA_SOUNDFONT か設定ファイルの soundfont= でサウンドフォントのファイルを指定して下さい。");
const QString kVariableMissing = QStringLiteral("MIVOLA_SOUNDFONT のサウンドフォントが見つかりません：");
const QString kSettingMissing = QStringLiteral(" の soundfont= のサウンドフォントが見つかりません：");

}  // namespace

// Type codes 20 through 39, both ends included, count as MIDI.
bool isMidiKind(int typeCode) { return typeCode >= 20 && typeCode <= 39; }

QString midiMissingText(bool haveSynth, const media::SoundFontChoice& font, const QString& settingsFile) {
    using From = media::SoundFontChoice::From;
    QStringList missing;
    if (!haveSynth) missing << kNoSynth;
    if (!font.found) {
        const QString path = QString::fromStdString(font.path);
        // A path that came from the variable or the settings file is named back to the user. A
        // folder search, or no source at all, gets the general advice instead.
        switch (font.from) {
            case From::Variable:
                missing << kVariableMissing + path;
                break;
            case From::Settings:
                missing << settingsFile + kSettingMissing + path;
                break;
            case From::Folder:
            case From::Nowhere:
                missing << kNoSoundFont;
                break;
        }
    }
    // An empty result means nothing is missing, so callers fall back to the player's own error
    // text.
    if (missing.isEmpty()) return {};
    return kHead + QStringLiteral("\n\n") + missing.join(QLatin1Char('\n'));
}

QString midiMissingText() {
    const media::SoundFontPlaces places = media::soundFontPlaces();
    return midiMissingText(media::haveMidiSynth(), media::findSoundFont(places),
                           QString::fromStdString(places.settingsFile));
}

int failedKind(const Program& p) {
    const OpenDisk& disk = p.disk();
    // The disk track counts only when no single file is mid-opening and a track row is active. A
    // row with no slot (slot 0) yields kind 0, which isMidiKind rejects.
    if (!p.single().isOpening() && disk.activeRow() > 0) {
        const int slot = disk.slotOfRow(disk.activeRow());
        return slot > 0 ? disk.entry(slot).typeCode() : 0;
    }
    return p.single().type();
}

}  // namespace mivola
