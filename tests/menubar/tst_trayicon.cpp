// The tray icon's picture, drawn to be read on the panel it sits in.
#include "menubar/TrayIcon.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPalette>
#include <QTest>

class TrayIconTest : public QObject {
    Q_OBJECT

private slots:
    void theSymbolTakesThePanelsTextColor_data();
    void theSymbolTakesThePanelsTextColor();
};

void TrayIconTest::theSymbolTakesThePanelsTextColor_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("window");
    QTest::newRow("a light theme") << QColor(32, 32, 32) << QColor(239, 239, 239);
    QTest::newRow("a dark theme") << QColor(236, 236, 236) << QColor(40, 40, 40);
}

// With no colour from the tray, the symbol is drawn in the palette's text colour on its
// window colour, the number cut out of the symbol down to that backdrop.
void TrayIconTest::theSymbolTakesThePanelsTextColor()
{
    QFETCH(QColor, text);
    QFETCH(QColor, window);
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, window);
    QApplication::setPalette(palette);

    const TrayIcon::Colors colors = TrayIcon::panelColors();
    QCOMPARE(colors.glyph, text);
    QCOMPARE(colors.backdrop, window);
    const QImage picture = TrayIcon::picture("rectangle.stack", 2, 32, colors).toImage();
    QHash<QRgb, int> opaque;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (const QColor pixel = picture.pixelColor(x, y); pixel.alpha() == 255)
                ++opaque[pixel.rgb()];
        }
    }
    QVERIFY(opaque.value(text.rgb()) > 0);
    QVERIFY(opaque.value(window.rgb()) > 0);
    // Inside the front card, the number: backdrop showing through.
    int throughTheCard = 0;
    for (int y = 16; y < 26; ++y) {
        for (int x = 8; x < 24; ++x)
            throughTheCard += picture.pixelColor(x, y).rgb() == window.rgb();
    }
    QVERIFY(throughTheCard > 0);
}

QTEST_MAIN(TrayIconTest)
#include "tst_trayicon.moc"
