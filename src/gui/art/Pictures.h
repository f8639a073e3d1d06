#pragma once
// The drawings behind Artwork.h, by the file that paints them. Each call
// paints anew: Artwork.cpp keeps what they return in its caches, and apart
// from drawLogoOn, which two backgrounds share, nothing else calls them.

#include <QImage>
#include <QPainter>
#include <QPoint>

namespace mivola::art::detail {

// Disc.cpp
QImage drawDiscFrame(int i);  // 0..3
QImage drawNoDiskIcon();

// FileKinds.cpp
QImage drawFileKind(int i);  // 0..8

// Controls.cpp
QImage drawToggle(int i);      // 0..3
QImage drawAutoButton(int i);  // 0..2
QImage drawArrow(int direction, bool enabled);
QImage drawMarker(int kind);  // a MarkerKind

// Logo.cpp
QImage drawLogo();
// The logo laid on a surface: key-colour pixels left out. Its hard edges are
// the crest's outline, so on a finer screen each of its pixels is enlarged
// whole rather than smoothed.
void drawLogoOn(QPainter& p, QPoint at);

// Skin.cpp
QImage drawSkin();
QImage drawBottomStrip();

// Backgrounds.cpp
QImage drawWorkingPicture();
QImage drawEditPanel();
QImage drawClosingPicture();  // shows the application version set before it is drawn
QImage drawInfoWindow();
QImage drawInputDialog();
QImage drawControlPanel();

}  // namespace mivola::art::detail
