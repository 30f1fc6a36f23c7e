// Where the names over Mission Control go and how wide they may be.
#include "panels/LabelLayout.h"
#include "panels/LabelView.h"

#include <QFontMetricsF>
#include <QTest>

class LabelLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // The expected values are centre x, centre y, expanded, smallest width and largest width. A
    // large thumbnail has its name centred 12 below its bottom edge, a collapsed one in its
    // middle.
    void layouts_data()
    {
        QTest::addColumn<QList<QRectF>>("rects");
        QTest::addColumn<int>("index");
        QTest::addColumn<LabelLayout>("layout");
        // x is 100 + 300 / 2 = 250 and y is 50 + 180 + 12 = 242. With no neighbour the largest
        // width is 394.
        QTest::newRow("lone large thumbnail")
            << QList<QRectF>{{100, 50, 300, 180}} << 0 << LabelLayout{250, 242, true, 0, 394};
        const QList<QRectF> collapsed{{0, 10, 100, 28}, {120, 10, 100, 28}, {240, 10, 100, 28}};
        // The smallest width is the thumbnail's 100 plus 6; the largest is the 120 between
        // neighbouring centres less 6.
        QTest::newRow("collapsed bar, middle name") << collapsed << 1 << LabelLayout{170, 24, false, 106, 114};
        QTest::newRow("collapsed bar, end name") << collapsed << 2 << LabelLayout{290, 24, false, 106, 114};
        // The neighbours' centres are 176 and 324 away; the nearer one gives 176 - 6 = 170.
        QTest::newRow("large thumbnails, nearest neighbour counts")
            << QList<QRectF>{{0, 24, 160, 96}, {176, 24, 160, 96}, {500, 24, 160, 96}} << 1
            << LabelLayout{256, 132, true, 0, 170};
        // The spacing would leave 100 - 6 = 94, but the room does not drop below the thumbnail's
        // own width of 160.
        QTest::newRow("neighbour closer than the thumbnail is wide")
            << QList<QRectF>{{0, 24, 160, 96}, {100, 24, 160, 96}} << 0 << LabelLayout{80, 132, true, 0, 160};
        // The tops are 926 apart, so the other thumbnail is ignored and the room is that of a lone
        // one.
        QTest::newRow("another display's row is no neighbour")
            << QList<QRectF>{{0, 24, 160, 96}, {40, 950, 160, 96}} << 0 << LabelLayout{80, 132, true, 0, 394};
        // The second thumbnail still limits the first: 200 - 6 = 194.
        QTest::newRow("rows 19 apart are one row")
            << QList<QRectF>{{0, 24, 160, 96}, {200, 43, 160, 96}} << 0 << LabelLayout{80, 132, true, 0, 194};
        // The tallest collapsed case here: the name sits in the middle, at 20, and not below.
        QTest::newRow("40 high is collapsed") << QList<QRectF>{{0, 0, 100, 40}} << 0
                                              << LabelLayout{50, 20, false, 106, 394};
    }
    void layouts()
    {
        QFETCH(QList<QRectF>, rects);
        QFETCH(int, index);
        QFETCH(LabelLayout, layout);
        const LabelLayout found = labelLayout(index, rects);
        QCOMPARE(found.centerX, layout.centerX);
        QCOMPARE(found.centerY, layout.centerY);
        QCOMPARE(found.expanded, layout.expanded);
        QCOMPARE(found.minWidth, layout.minWidth);
        QCOMPARE(found.maxWidth, layout.maxWidth);
    }

    void viewFitsItsNameWithinItsBounds_data()
    {
        QTest::addColumn<LabelView>("view");
        QTest::addColumn<int>("width");
        // The text's width rounded up, so that no part of a letter is lost, plus 22 around it.
        const int natural = int(std::ceil(QFontMetricsF(LabelView::font()).horizontalAdvance("Music"))) + 22;
        QTest::newRow("natural") << LabelView{"Music", true, 0, 394} << natural;
        QTest::newRow("collapsed, at least the name's width") << LabelView{"Music", false, 106, 114} << 106;
        QTest::newRow("long name, at most the room there is")
            << LabelView{"A desktop with a very long name indeed", false, 106, 114} << 114;
        // With the bounds crossed, 120 and 100, the upper one must be applied last.
        QTest::newRow("largest wins over smallest") << LabelView{"Music", false, 120, 100} << 100;
    }
    void viewFitsItsNameWithinItsBounds()
    {
        QFETCH(LabelView, view);
        QFETCH(int, width);
        const QSize size = view.fittingSize();
        QCOMPARE(size.width(), width);
        QVERIFY(size.height() >= (view.expanded ? 20 : 26));
    }
};

QTEST_MAIN(LabelLayoutTest)
#include "tst_labellayout.moc"
