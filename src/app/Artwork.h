#pragma once
// The program's artwork, drawn by code at the sizes the windows need. Every
// function returns the same picture on every call (drawn once, then cached).

#include <QImage>
#include <QPixmap>

namespace mivola::art {

QPixmap skin();                 // main window background, 463 x 410
QPixmap discFrame(int i);       // imgDISK(0..3): the spinning disc, 49 x 46
QPixmap fileKind(int i);        // imgP(0..8): file-kind pictures, 38 x 27
QPixmap toggle(int i);          // imgDSKoc(0..3): 44 x 12; 0,1 grey, 2,3 red; 1,3 ▽, 0,2 △
QPixmap bottomStrip();          // imgUNDER, 457 x 6
QPixmap autoButton(int i);      // cmdAUTO(0..2) pictures, 49 x 17
QImage logo();                  // name logo, 113 x 25, background in the key colour 255,0,255
QPixmap workingPicture();       // Form7 background, 300 x 64
QPixmap editPanelBackground();  // Form3 background, 134 x 210
QPixmap noDiskIcon();           // imgNO_DSK, 32 x 32
QPixmap controlPanelBackground();  // Form6 background, 302 x 143
QPixmap arrow(int direction, bool enabled);  // control panel arrows: 0 left, 1 right
QPixmap marker(int kind);       // control panel level markers

inline constexpr QRgb kKeyColour = 0xFFFF00FF;

}  // namespace mivola::art
