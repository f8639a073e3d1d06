#pragma once
// The program's artwork, drawn by code at the sizes the windows need. Every
// function returns the same picture on every call (drawn once, then cached);
// an index out of range gives the first picture of its set.

#include <QImage>
#include <QPixmap>
#include <thread>

namespace mivola::art {

QPixmap skin();                    // main window background, 463 x 410
QPixmap discFrame(int i);          // imgDISK(0..3): the spinning disc, 49 x 46
QPixmap fileKind(int i);           // imgP(0..8): file-kind pictures, 38 x 27
QPixmap toggle(int i);             // imgDSKoc(0..3): 44 x 12; 0,1 grey, 2,3 red; 1,3 ▽, 0,2 △
QPixmap bottomStrip();             // imgUNDER, 457 x 6
QPixmap autoButton(int i);         // cmdAUTO(0..2) pictures, 49 x 17
QImage logo();                     // name logo, 113 x 25, background in the key colour 255,0,255
// The logo for a screen of the given device pixel ratio: every pixel enlarged
// whole (no smoothing), so the key colour never blends into its edge and the
// picture keeps matching the crest's outline, which scales the same way.
QImage logoForRatio(const QImage& logo, qreal ratio);
QPixmap workingPicture();          // WorkingWindow background, 300 x 64
QPixmap editPanelBackground();     // EditPanel background, 134 x 210
QPixmap noDiskIcon();              // imgNO_DSK, 32 x 32, transparent around the disc
QPixmap controlPanelBackground();  // ControlPanel background, 302 x 143

// Backgrounds of the windows that come with closing, file information and
// input. The closing picture shows the application version when one is set
// (QCoreApplication::applicationVersion) before its first use.
QPixmap closingPicture();         // ClosingWindow background, 300 x 64
QPixmap infoWindowBackground();   // FileInfoWindow background, 269 x 311 (the short window shows the top 146)
QPixmap inputDialogBackground();  // input dialog background, 437 x 117

// Control panel arrows (cmdLEFT, cmdRIGHT): 16 x 16 button icons on a transparent
// background, 0 left, 1 right; the disabled one is greyed.
QPixmap arrow(int direction, bool enabled);

// Control panel level markers imgVAL_L, imgVAL_C, imgVAL_R: 13 x 23, transparent
// corners. The background's scales are drawn for markers of this size placed
// at the panel's fixed left edges (87 + 16 x level, 167 + 16 x level,
// 167 + 20 x level) and tops 8, 33, 58, so a marker's centre sits on its tick.
enum MarkerKind { MarkerLowest = 0, MarkerBetween = 1, MarkerHighest = 2 };
QPixmap marker(int kind);
inline constexpr int kMarkerWidth = 13;
inline constexpr int kMarkerHeight = 23;

inline constexpr QRgb kKeyColour = 0xFFFF00FF;

// Draws the pictures the main window and its crest show first on a thread of
// its own, while the caller builds its windows; the functions above take
// them from there (or wait for the one being drawn). Call after the
// application object is made, and let the thread end before it goes.
std::jthread drawAhead();

}  // namespace mivola::art
