// The file-kind badges: a coloured plate with the kind's short name over a
// small window showing its motif.
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

#include "gui/art/Painting.h"
#include "gui/art/Pictures.h"

namespace mivola::art::detail {
namespace {

enum class Motif { None, Wave, Keys, Bars };

struct KindLook {
    const char* text;
    QColor hue;
    Motif motif;
};

// Indexed as imgP: 0 not recognised or nothing open, 1 WAVE, 2 MIDI file,
// 3 MPEG Layer III, 4 MPEG audio inside RIFF (saved as .rmp), 5 Layer II,
// 6 Layer I, 7 RIFF MIDI (.rmi), 8 AIFF. Related kinds share a motif: a wave
// for PCM, keys for MIDI, spectrum bars for MPEG audio.
const std::array<KindLook, 9>& kindLooks() {
    static const std::array<KindLook, 9> looks = {{
        {"---", QColor(96, 96, 108), Motif::None},
        {"WAV", QColor(40, 110, 235), Motif::Wave},
        {"MIDI", QColor(28, 160, 72), Motif::Keys},
        {"MP3", QColor(220, 0, 190), Motif::Bars},
        {"RMP", QColor(228, 110, 16), Motif::Bars},
        {"MP2", QColor(132, 56, 220), Motif::Bars},
        {"MP1", QColor(0, 150, 170), Motif::Bars},
        {"RMI", QColor(118, 160, 16), Motif::Keys},
        {"AIFF", QColor(200, 40, 70), Motif::Wave},
    }};
    return looks;
}

void drawWave(QPainter& p, const QRect& area) {
    QPainterPath wave;
    const double mid = area.center().y() + 0.5;
    for (int x = 0; x <= area.width(); ++x) {
        const double y = mid - std::sin(x * 2 * std::numbers::pi / 9.0) * (area.height() / 2.0 - 0.5);
        if (x == 0)
            wave.moveTo(area.left() + x, y);
        else
            wave.lineTo(area.left() + x, y);
    }
    p.setPen(QPen(QColor(255, 255, 255, 220), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
}

void drawKeys(QPainter& p, const QRect& area) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(area, QColor(250, 250, 250));
    const int keyW = 3;
    for (int x = area.left() + keyW; x < area.right(); x += keyW)
        p.fillRect(QRect(x, area.top(), 1, area.height()), QColor(0, 0, 0, 120));
    // Black keys in the octave pattern: after white keys 0, 1, 3, 4, 5.
    static const std::array<bool, 7> hasBlack = {true, true, false, true, true, true, false};
    int key = 0;
    for (int x = area.left() + keyW; x < area.right(); x += keyW, ++key)
        if (hasBlack[static_cast<size_t>(key % 7)])
            p.fillRect(QRect(x - 1, area.top(), 2, area.height() * 3 / 5), QColor(20, 20, 24));
}

void drawBars(QPainter& p, const QRect& area) {
    p.setRenderHint(QPainter::Antialiasing, false);
    static const std::array<int, 9> heights = {2, 4, 6, 5, 3, 5, 6, 4, 2};
    const int barW = 2, gap = 1;
    const int total = static_cast<int>(heights.size()) * (barW + gap) - gap;
    int x = area.left() + (area.width() - total) / 2;
    for (int h : heights) {
        h = std::min(h, area.height());
        p.fillRect(QRect(x, area.bottom() - h + 1, barW, h), QColor(255, 255, 255, 225));
        x += barW + gap;
    }
}

void drawMotif(QPainter& p, Motif m, const QRect& area) {
    p.save();
    switch (m) {
        case Motif::None:
            break;
        case Motif::Wave:
            drawWave(p, area);
            break;
        case Motif::Keys:
            drawKeys(p, area);
            break;
        case Motif::Bars:
            drawBars(p, area);
            break;
    }
    p.restore();
}

}  // namespace

QImage drawFileKind(int i) {
    const KindLook& look = kindLooks()[static_cast<size_t>(i)];
    QImage img = canvas(38, 27, kWell);
    QPainter p;
    begin(p, img);
    if (look.motif == Motif::None) {
        // Nothing to show: an empty, dashed slot in the well.
        recess(p, QRect(0, 0, 38, 27), 3, QColor(22, 22, 28));
        p.setPen(QPen(QColor(90, 90, 104), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2.5, 2.5, 33, 22), 2, 2);
        p.setFont(latinFont(11));
        p.setPen(QColor(110, 110, 124));
        p.drawText(QRect(0, 0, 38, 27), Qt::AlignCenter, QString::fromLatin1(look.text));
        return img;
    }
    plate(p, QRectF(0, 0, 38, 27), 4, look.hue.lighter(135), look.hue.darker(170));
    p.setFont(latinFont(std::string_view(look.text).size() > 3 ? 10 : 11));
    shadowText(p, QRectF(0, 1, 38, 15), Qt::AlignHCenter | Qt::AlignBottom, QString::fromLatin1(look.text),
               Qt::white);
    // The motif sits in a small dark window below the lettering.
    recess(p, QRect(5, 17, 28, 8), 1.5, look.hue.darker(320));
    drawMotif(p, look.motif, QRect(7, 18, 24, 6));
    return img;
}

}  // namespace mivola::art::detail
