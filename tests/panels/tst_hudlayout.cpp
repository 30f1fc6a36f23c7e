// The HUD's size for its text and its place on the screen under the pointer.
#include "panels/HUDLayout.h"

#include <QFontMetricsF>
#include <QTest>

class HUDLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // The two rows reach the ends of the width's range: 220 for a short title and 520 for one too
    // wide to fit.
    void boxFitsTheTextWithinItsBounds_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<qreal>("boxWidth");
        QTest::newRow("short name") << "Mail" << 220.0;
        QTest::newRow("long name") << QString(60, u'W') << 520.0;
    }
    void boxFitsTheTextWithinItsBounds()
    {
        QFETCH(QString, title);
        QFETCH(qreal, boxWidth);
        const HUDLayout layout = layOutHUD(title, std::nullopt);
        QCOMPARE(layout.box.width(), boxWidth);
        // The size adds a margin of 12 on each side of the box, so a box of 220 gives a width of
        // 244. The box starts at (12, 12) for the same reason.
        QCOMPARE(layout.size.width(), int(boxWidth) + 24);
        QCOMPARE(layout.box.topLeft(), QPointF(12, 12));
        QCOMPARE(layout.size.height(), int(layout.box.bottom()) + 12);
        QVERIFY(layout.subtitleLines.isEmpty());
        // One line, cut short to the room inside the padding.
        QVERIFY(QFontMetricsF(hudTitleFont()).horizontalAdvance(layout.title) <= boxWidth - 56);
        // Both directions are checked: the short title comes back untouched, and the one of 60
        // letters must have been changed.
        QCOMPARE(layout.title == title, title.size() < 60);
    }

    void boxGrowsWithItsText()
    {
        const HUDLayout narrow = layOutHUD("Project Atlas", "Desktop 2");
        const HUDLayout wide = layOutHUD("Project Atlas and friends", "Desktop 2");
        QVERIFY(wide.box.width() > narrow.box.width());
        // Below the upper bound the width still follows the text, so the title need not be cut.
        QVERIFY(wide.box.width() < 520);
        QCOMPARE(wide.title, "Project Atlas and friends");
    }

    void subtitleShowsAtMostThreeLines_data()
    {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QStringList>("lines");
        // A null string stands for no subtitle, as a table column holds a plain QString; the test
        // turns it into nullopt.
        QTest::newRow("absent") << QString() << QStringList();
        QTest::newRow("one line") << "Desktop 3" << QStringList{"Desktop 3"};
        QTest::newRow("progress with its hint") << "Opening Mail\nHands off the mouse for a moment"
                                                << QStringList{"Opening Mail", "Hands off the mouse for a moment"};
        // The first two lines stay as they are, and what is left is joined with spaces into the
        // third.
        QTest::newRow("five lines") << "one\ntwo\nthree\nfour\nfive" << QStringList{"one", "two", "three four five"};
    }
    void subtitleShowsAtMostThreeLines()
    {
        QFETCH(QString, subtitle);
        QFETCH(QStringList, lines);
        const HUDLayout layout = layOutHUD("Title", subtitle.isNull() ? std::nullopt : std::optional(subtitle));
        QCOMPARE(layout.subtitleLines, lines);
    }

    void longSubtitleWrapsAndIsCutOnItsThirdLine()
    {
        // 599 characters without a line break, so the lines found come from wrapping alone.
        const QString words = QStringLiteral("a word that goes on ").repeated(30).trimmed();
        const HUDLayout layout = layOutHUD("Restoring layout", words);
        QCOMPARE(layout.box.width(), 520.0);
        QCOMPARE(layout.subtitleLines.size(), 3);
        // U+2026 is the ellipsis that marks cut text.
        QVERIFY(layout.subtitleLines.last().endsWith(QChar(0x2026)));
        const QFontMetricsF metrics(hudSubtitleFont());
        // 464 is the widest box, 520, less the 56 of padding that the title also keeps clear.
        for (const QString &line : layout.subtitleLines)
            QVERIFY(metrics.horizontalAdvance(line) <= 464);
        // At least 4 lie between title and subtitle, and at least 16 below the subtitle inside the
        // box.
        QVERIFY(layout.subtitleRect.top() >= layout.titleRect.bottom() + 4);
        QVERIFY(layout.box.bottom() >= layout.subtitleRect.bottom() + 16);
    }

    void panelSitsOnTheScreenUnderThePointer_data()
    {
        // The second screen's visible area is 1000 high, not 1080, which tells the two apart: 18 %
        // gives 180 rather than 194.
        const QList<ScreenArea> twoScreens{{QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875)},
                                           {QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1000)}};
        QTest::addColumn<QList<ScreenArea>>("screens");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("frame");
        // x: the visible area's centre less half the width; y: 18 % of its height below its top.
        QTest::newRow("primary") << twoScreens << QPoint(100, 100) << QRect(570, 25 + 158, 300, 100);
        // x is 1440 + 1920 / 2 - 300 / 2 = 2250.
        QTest::newRow("second") << twoScreens << QPoint(2000, 700) << QRect(2250, 180, 300, 100);
        // A pointer on no screen falls back to the first in the list, with the same frame as the
        // row "primary".
        QTest::newRow("off every screen") << twoScreens << QPoint(-50, -50) << QRect(570, 183, 300, 100);
        // Without a screen there is no frame; value_or() in the test turns that into the null
        // QRect expected here.
        QTest::newRow("no screen") << QList<ScreenArea>() << QPoint() << QRect();
    }
    void panelSitsOnTheScreenUnderThePointer()
    {
        QFETCH(QList<ScreenArea>, screens);
        QFETCH(QPoint, pointer);
        QFETCH(QRect, frame);
        QCOMPARE(hudFrame({screens, pointer}, QSize(300, 100)).value_or(QRect()), frame);
    }
};

// Measuring fonts needs a GUI application, which QTEST_MAIN sets up.
QTEST_MAIN(HUDLayoutTest)
#include "tst_hudlayout.moc"
