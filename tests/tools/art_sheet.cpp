// A contact sheet of every picture of the artwork, at 1:1 and enlarged, with
// the main window, the panels and the splash crest mocked up around them,
// written to the PNG path MIVOLA_ART_SHEET names. Run by scripts/art-sheet;
// a picture to look at, not a test.
#include <gtest/gtest.h>

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <vector>

#include "gui/art/Artwork.h"

namespace art = mivola::art;

namespace {

// Draws text with its baseline at y, so callers pass a y a few pixels above a picture's top to set
// the caption just over it.
void caption(QPainter& p, int x, int y, const QString& text) {
    p.setPen(QColor(40, 40, 40));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    p.drawText(x, y, text);
}

// Mocks a label as a filled rectangle with a grey outline, then text inset 2 pixels on each side.
// A background with zero alpha, such as Qt::transparent, skips the fill and the outline, so the
// text lies straight on the artwork beneath.
void box(QPainter& p, const QRect& r, const QString& text = {}, QColor bg = Qt::black,
         QColor fg = QColor(255, 0, 255), int align = Qt::AlignCenter) {
    if (bg.alpha() > 0) {
        p.fillRect(r, bg);
        p.setPen(QColor(80, 80, 80));
        // The rectangle is shrunk by one pixel at the right and bottom so the one-pixel outline
        // stays inside r instead of spilling past it.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (!text.isEmpty()) {
        QFont f(QStringLiteral("IPAPGothic"));
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(fg);
        p.drawText(r.adjusted(2, 0, -2, 0), align, text);
    }
}

// Mocks a push button with a light grey face, a darker outline kept inside r and centred black
// text. An empty text leaves a blank face, as the control panel's arrow buttons use.
void button(QPainter& p, const QRect& r, const QString& text) {
    p.fillRect(r, QColor(224, 224, 224));
    p.setPen(QColor(120, 120, 120));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    QFont f(QStringLiteral("IPAPGothic"));
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, text);
}

// The main window at a given height, its controls mocked as plain boxes at
// their design places over the real pictures.
QImage mainWindow(int height, bool listShown) {
    // The skin is drawn from the top left and everything else is painted over it. A height of 191
    // shows only the upper part, while 410 takes in the list as well.
    QImage img(463, height, QImage::Format_ARGB32);
    QPainter p(&img);
    p.drawPixmap(0, 0, art::skin());
    p.drawPixmap(16, 8, art::fileKind(3));
    box(p, QRect(64, 8, 225, 25), QStringLiteral("song.mp3"), Qt::black, QColor(255, 255, 0));
    button(p, QRect(296, 8, 145, 25), QStringLiteral("≪  ファイル読み込み"));
    box(p, QRect(16, 40, 25, 17), QStringLiteral(" *"), Qt::black, QColor(255, 128, 255));
    box(p, QRect(40, 40, 177, 17), QStringLiteral("曲名  "), QColor(255, 0, 255), Qt::black,
        Qt::AlignRight | Qt::AlignVCenter);
    box(p, QRect(216, 40, 49, 17), QStringLiteral("03：05"), QColor(255, 0, 255), Qt::black);
    box(p, QRect(264, 40, 177, 17), QStringLiteral("  アーティスト"), QColor(255, 0, 255), Qt::black,
        Qt::AlignLeft | Qt::AlignVCenter);
    p.setPen(QColor(128, 128, 128));
    p.drawLine(16, 64, 440, 64);
    p.drawPixmap(288, 72, art::discFrame(1));
    button(p, QRect(352, 72, 89, 25), QStringLiteral("  編集  ≫"));
    button(p, QRect(352, 104, 89, 41), QStringLiteral("ソフト終了"));
    p.drawPixmap(288, 120, art::autoButton(1));
    // The toggle picture follows listShown: index 2 when the list is shown, 3 when it is hidden.
    p.drawPixmap(296, 144, art::toggle(listShown ? 2 : 3));
    p.setPen(Qt::black);
    p.drawLine(16, 160, 440, 160);
    // With the list hidden, the bottom strip starts at y 161, one pixel under the black line drawn
    // at y 160.
    if (!listShown) p.drawPixmap(0, 161, art::bottomStrip());
    box(p, QRect(16, 168, 209, 25), QStringLiteral("ボリューム"), Qt::black, QColor(255, 255, 0));
    p.drawPixmap(232, 168, art::noDiskIcon());
    box(p, QRect(272, 168, 169, 17), QStringLiteral("demo.dsk"), Qt::black, QColor(255, 128, 255));
    box(p, QRect(272, 184, 65, 17), QStringLiteral("12：34"));
    box(p, QRect(336, 184, 105, 17), QStringLiteral("1,234 KB"));
    QFont f(QStringLiteral("IPAPGothic"));
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(24, 192, 193, 17), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("ディスク ：  タイトル  ／ アーティスト"));
    // Ten list rows sit 16 pixels apart from y 208, so row 10 starts at 208 + 16 × 9 = 352. The
    // boxes are 17 high, so neighbouring outlines overlap by one pixel. Only rows 1 to 4 get text,
    // and row 2 is drawn lit, with its background and text colours swapped.
    for (int r = 1; r <= 10; ++r) {
        const int y = 208 + 16 * (r - 1);
        const bool lit = r == 2;
        const QColor bg = lit ? QColor(255, 0, 255) : Qt::black, fg = lit ? Qt::black : QColor(255, 0, 255);
        // Numbers below 10 get a leading space, so " 9" and "10" take the same two characters.
        box(p, QRect(16, y, 25, 17), r < 10 ? QStringLiteral(" %1").arg(r) : QStringLiteral("10"), Qt::black,
            QColor(255, 128, 255), Qt::AlignLeft | Qt::AlignVCenter);
        box(p, QRect(40, y, 177, 17), r <= 4 ? QStringLiteral("トラック %1  ").arg(r) : QString(), bg, fg,
            Qt::AlignRight | Qt::AlignVCenter);
        box(p, QRect(216, y, 49, 17), r <= 4 ? QStringLiteral("0%1：2%1").arg(r) : QString(), bg, fg);
        box(p, QRect(264, y, 177, 17), r <= 4 ? QStringLiteral("  歌手 %1").arg(r) : QString(), bg, fg,
            Qt::AlignLeft | Qt::AlignVCenter);
    }
    return img;
}

QImage controlPanel() {
    QImage img(302, 143, QImage::Format_ARGB32);
    QPainter p(&img);
    p.drawPixmap(0, 0, art::controlPanelBackground());
    // Each of the three rows has a top, a marker position and a marker kind, taken by the same
    // index r. The positions are sums such as 167 + 20 × -1 = 147 for the third row.
    const int tops[] = {8, 33, 58};
    const int lefts[] = {87 + 16 * 7, 167 + 16 * 5, 167 + 20 * -1};
    const int kinds[] = {art::MarkerBetween, art::MarkerHighest, art::MarkerBetween};
    for (int r = 0; r < 3; ++r) {
        // The button faces sit one pixel below the row top, and the arrows two pixels further in,
        // on top of the faces.
        button(p, QRect(63, tops[r] + 1, 21, 21), {});
        button(p, QRect(262, tops[r] + 1, 21, 21), {});
        p.drawPixmap(63 + 2, tops[r] + 3, art::arrow(0, true));
        // The right arrow is drawn off only in the middle row, the row whose marker is
        // MarkerHighest.
        p.drawPixmap(262 + 2, tops[r] + 3, art::arrow(1, r != 1));
        p.drawPixmap(lefts[r], tops[r], art::marker(kinds[r]));
    }
    button(p, QRect(63, 84, 113, 25), QStringLiteral("ディフォルトに戻す"));
    button(p, QRect(184, 84, 99, 25), QStringLiteral("．．．閉じる"));
    return img;
}

QImage editPanel() {
    QImage img(134, 210, QImage::Format_ARGB32);
    QPainter p(&img);
    p.drawPixmap(0, 0, art::editPanelBackground());
    button(p, QRect(8, 8, 113, 25), QStringLiteral("新規ディスク作成"));
    button(p, QRect(8, 32, 113, 25), QStringLiteral("ディスクに追加"));
    button(p, QRect(8, 64, 113, 25), QStringLiteral("ディスク表示 ▽"));
    button(p, QRect(8, 88, 73, 25), QStringLiteral("▲上に移動"));
    button(p, QRect(80, 88, 41, 25), QStringLiteral("書出"));
    button(p, QRect(8, 112, 73, 25), QStringLiteral("▼下に移動"));
    button(p, QRect(80, 112, 41, 25), QStringLiteral("削除"));
    button(p, QRect(8, 144, 113, 33), QStringLiteral("．．．閉じる"));
    return img;
}

QImage closingWindow() {
    QImage img(300, 64, QImage::Format_ARGB32);
    QPainter p(&img);
    p.drawPixmap(0, 0, art::closingPicture());
    button(p, QRect(200, 28, 81, 25), QStringLiteral("キャンセル"));
    // With a transparent background, the red notice is drawn straight over the closing picture.
    box(p, QRect(80, 36, 121, 17), QStringLiteral("只今、設定を更新中！"), Qt::transparent, Qt::red);
    return img;
}

QImage infoWindow() {
    QImage img(269, 311, QImage::Format_ARGB32);
    QPainter p(&img);
    p.drawPixmap(0, 0, art::infoWindowBackground());
    box(p, QRect(8, 8, 249, 17), QStringLiteral("MPEG1  Layer3  (ID3TAG)"), Qt::transparent,
        QColor(255, 255, 0));
    const char* captions[] = {"ファイルサイズ ＝", "再生時間 ＝", "サンプルレート ＝", "ビットレート ＝",
                              "チャンネル ＝"};
    const char* values[] = {"3,456,789 Byte", "03：45", "44100 Hz", "128 kbps", "Joint Stereo"};
    // Five caption and value pairs, each 16 pixels below the last from y 32. Captions are
    // right-aligned in a box ending at x 121, so they meet the values that start at x 120.
    for (int i = 0; i < 5; ++i) {
        box(p, QRect(8, 32 + 16 * i, 113, 17), QString::fromUtf8(captions[i]), Qt::transparent, Qt::white,
            Qt::AlignRight | Qt::AlignVCenter);
        box(p, QRect(120, 32 + 16 * i, 80, 17), QString::fromUtf8(values[i]), Qt::transparent, Qt::white,
            Qt::AlignLeft | Qt::AlignVCenter);
    }
    p.drawPixmap(200, 56, art::fileKind(3));
    box(p, QRect(8, 128, 249, 17), QStringLiteral("***    ＩＤ３ － ＴＡＧ    ***"), Qt::transparent,
        QColor(255, 255, 0));
    // Six tag rows: the labels start at y 154 and are 17 high, while the grey fields start two
    // pixels higher at 152 and are 18 high.
    for (int i = 0; i < 6; ++i) {
        box(p, QRect(8, 154 + 16 * i, 73, 17), QStringLiteral("項目 "), Qt::transparent, Qt::white,
            Qt::AlignRight | Qt::AlignVCenter);
        box(p, QRect(80, 152 + 16 * i, 169, 18), QStringLiteral("text"), QColor(192, 192, 192), Qt::black,
            Qt::AlignLeft | Qt::AlignVCenter);
    }
    button(p, QRect(6, 256, 81, 25), QStringLiteral("キャンセル"));
    button(p, QRect(87, 256, 81, 25), QStringLiteral("編集"));
    button(p, QRect(168, 256, 89, 25), QStringLiteral("閉じる"));
    return img;
}

QImage inputDialog() {
    QImage img(437, 117, QImage::Format_ARGB32);
    QPainter p(&img);
    p.drawPixmap(0, 0, art::inputDialogBackground());
    box(p, QRect(16, 10, 96, 17), QStringLiteral("ボリューム ："), Qt::transparent, Qt::white,
        Qt::AlignLeft | Qt::AlignVCenter);
    box(p, QRect(112, 8, 217, 22), QStringLiteral("タイトル"), QColor(255, 255, 192), Qt::black,
        Qt::AlignLeft | Qt::AlignVCenter);
    box(p, QRect(16, 34, 96, 17), QStringLiteral("保存ファイル名 ："), Qt::transparent, Qt::white,
        Qt::AlignLeft | Qt::AlignVCenter);
    box(p, QRect(112, 32, 161, 22), QStringLiteral("demo"), QColor(255, 255, 192), Qt::black,
        Qt::AlignLeft | Qt::AlignVCenter);
    button(p, QRect(344, 8, 73, 33), QStringLiteral("保存"));
    button(p, QRect(344, 48, 73, 33), QStringLiteral("キャンセル"));
    box(p, QRect(16, 64, 321, 17),
        QStringLiteral("入力＝ ３０バイト以内 （ 全角 １５文字、 半角 ３０文字まで ）"), Qt::transparent,
        Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
    return img;
}

}  // namespace

TEST(Artwork, ContactSheet) {
    // The output path comes only from MIVOLA_ART_SHEET. The assertion at the end prints that path
    // when the sheet cannot be saved there.
    const QString path = qEnvironmentVariable("MIVOLA_ART_SHEET");

    QImage sheet(1000, 1540, QImage::Format_ARGB32);
    sheet.fill(QColor(236, 236, 240));
    QPainter p(&sheet);
    int x = 10, y = 20;
    // Pictures sit at fixed positions on a 1000 by 1540 sheet, with the tall main window on the
    // left and the short one and the smaller windows to its right.
    caption(p, x, y - 6, "main window, tall (mock controls over the art)");
    p.drawImage(x, y, mainWindow(410, true));
    caption(p, 490, y - 6, "short, 191 high: bottom strip at y 161");
    p.drawImage(490, y, mainWindow(191, false));

    // Splash crest: the logo over a desktop, key colour cut away.
    caption(p, 490, 240, "logo on key colour / splash crest over a desktop");
    p.drawImage(490, 248, art::logo());
    p.fillRect(QRect(620, 244, 160, 33), QColor(58, 110, 165));
    // Converting to ARGB32 lets setPixel write a transparent pixel. Each pixel whose colour equals
    // kKeyColour, once its alpha is forced opaque by OR-ing 0xFF000000, becomes 0, fully
    // transparent, so the desktop blue shows through where the key colour was.
    QImage crest = art::logo().convertToFormat(QImage::Format_ARGB32);
    for (int yy = 0; yy < crest.height(); ++yy)
        for (int xx = 0; xx < crest.width(); ++xx)
            if ((crest.pixel(xx, yy) | 0xFF000000) == art::kKeyColour) crest.setPixel(xx, yy, 0);
    p.drawImage(644, 248, crest);

    caption(p, 490, 300, "working window");
    p.drawPixmap(490, 306, art::workingPicture());
    caption(p, 490, 390, "control panel");
    p.drawImage(490, 396, controlPanel());
    caption(p, 800, 390, "edit panel");
    p.drawImage(800, 396, editPanel());

    // Small pictures at three times the size and, below each, at 1:1.
    std::vector<std::pair<QString, QPixmap>> small;
    // The list holds 9 + 4 + 4 + 3 + 1 + 3 + 4 = 28 pictures, laid out in this order below.
    for (int i = 0; i < 9; ++i) small.push_back({QStringLiteral("imgP(%1)").arg(i), art::fileKind(i)});
    for (int i = 0; i < 4; ++i) small.push_back({QStringLiteral("imgDISK(%1)").arg(i), art::discFrame(i)});
    for (int i = 0; i < 4; ++i) small.push_back({QStringLiteral("imgDSKoc(%1)").arg(i), art::toggle(i)});
    for (int i = 0; i < 3; ++i) small.push_back({QStringLiteral("cmdAUTO(%1)").arg(i), art::autoButton(i)});
    small.push_back({QStringLiteral("imgNO_DSK"), art::noDiskIcon()});
    for (int i = 0; i < 3; ++i) small.push_back({QStringLiteral("marker %1").arg(i), art::marker(i)});
    for (int d = 0; d < 2; ++d)
        for (bool on : {true, false})
            small.push_back({QStringLiteral("arrow %1%2").arg(d).arg(on ? "" : " off"), art::arrow(d, on)});
    // Cells flow left to right from y 640 and wrap to a new row when a cell would pass x 990.
    x = 10;
    y = 640;
    int rowH = 0;
    for (const auto& [name, pm] : small) {
        // Each cell is three times the picture's width but at least 70, plus a 12-pixel gap; a
        // 16-wide picture gives max(48, 70) + 12 = 82.
        const int cellW = std::max(pm.width() * 3, 70) + 12;
        if (x + cellW > 990) {
            x = 10;
            // The next row starts below the tallest cell of this one plus 18 pixels, which leaves
            // room for the captions drawn 4 pixels above each cell.
            y += rowH + 18;
            rowH = 0;
        }
        caption(p, x, y - 4, name);
        // Dark fills behind both copies show the pictures' transparent parts and their exact
        // bounds.
        p.fillRect(QRect(x, y, pm.width() * 3, pm.height() * 3), QColor(60, 60, 60));
        p.drawPixmap(QRect(x, y, pm.width() * 3, pm.height() * 3), pm);
        p.fillRect(QRect(x, y + pm.height() * 3 + 2, pm.width(), pm.height()), QColor(40, 40, 48));
        p.drawPixmap(x, y + pm.height() * 3 + 2, pm);
        // A cell's height is the enlarged copy (3h), the 2-pixel gap and the 1:1 copy (h), which
        // comes to 4h + 2.
        rowH = std::max(rowH, pm.height() * 4 + 2);
        x += cellW;
    }
    caption(p, 10, 1185, "bottom strip (1:1)");
    p.drawPixmap(120, 1179, art::bottomStrip());
    caption(p, 10, 1214, "closing window");
    p.drawImage(10, 1220, closingWindow());
    caption(p, 10, 1300, "input dialog");
    p.drawImage(10, 1306, inputDialog());
    caption(p, 490, 1214, "file information window");
    p.drawImage(490, 1220, infoWindow());
    // Painting is ended before saving, so the sheet is complete when written.
    p.end();
    ASSERT_TRUE(sheet.save(path)) << path.toStdString();
}
