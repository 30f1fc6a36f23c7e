// The tray icon's picture, drawn to be read on the panel it sits in.
#include "menubar/TrayIcon.h"

#include <QApplication>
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
    QTest::newRow("dark text on a light panel") << QColor(32, 32, 32);
    QTest::newRow("light text on a dark panel") << QColor(236, 236, 236);
}

void TrayIconTest::theSymbolTakesThePanelsTextColor()
{
    QFETCH(QColor, text);
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::WindowText, text);
    QApplication::setPalette(palette);

    QCOMPARE(TrayIcon::glyphColor(), text);
    const QImage picture = TrayIcon::picture("rectangle.stack", 2, 32, TrayIcon::glyphColor()).toImage();
    int drawn = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (pixel.alpha() == 255) {
                QCOMPARE(pixel.rgb(), text.rgb());
                ++drawn;
            }
        }
    }
    QVERIFY(drawn > 0);
}

QTEST_MAIN(TrayIconTest)
#include "tst_trayicon.moc"
