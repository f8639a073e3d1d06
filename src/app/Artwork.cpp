// Placeholder artwork: plain fills of the right sizes until the real pictures
// are drawn.
#include "app/Artwork.h"

#include <QPainter>

namespace mivola::art {
namespace {
// Every picture below comes from this helper: a w by h pixmap filled with one colour, at the size
// the header lists for it.
QPixmap fill(int w, int h, QColor c) {
    QPixmap p(w, h);
    p.fill(c);
    return p;
}
}  // namespace
QPixmap skin() { return fill(463, 410, QColor(40, 40, 48)); }
QPixmap discFrame(int) { return fill(49, 46, Qt::darkGray); }
QPixmap fileKind(int) { return fill(38, 27, Qt::gray); }
// Indices 2 and 3 are red and 0 and 1 are grey, as the header states. The arrow marks are not
// drawn.
QPixmap toggle(int i) { return fill(44, 12, i >= 2 ? Qt::red : Qt::gray); }
QPixmap bottomStrip() { return fill(457, 6, Qt::darkGray); }
QPixmap autoButton(int) { return fill(49, 17, Qt::gray); }
// The logo is filled with kKeyColour, and a white bar of 90 x 15 at 10,5 leaves a key-coloured
// margin around it.
QImage logo() {
    QImage img(113, 25, QImage::Format_RGB32);
    img.fill(kKeyColour);
    QPainter p(&img);
    p.fillRect(10, 5, 90, 15, Qt::white);
    return img;
}
QPixmap workingPicture() { return fill(300, 64, Qt::lightGray); }
QPixmap editPanelBackground() { return fill(134, 210, QColor(40, 40, 48)); }
QPixmap noDiskIcon() { return fill(32, 32, Qt::gray); }
QPixmap controlPanelBackground() { return fill(302, 143, QColor(40, 40, 48)); }
QPixmap arrow(int, bool) { return fill(16, 16, Qt::gray); }
QPixmap marker(int) { return fill(8, 8, Qt::yellow); }
}  // namespace mivola::art
