/*
 * Holds shownTitle to its rules: control characters and characters that reorder or break a line
 * come out as visible escapes, ordinary text in any script stays as it is, and a long result is
 * cut and closed with an ellipsis.
 */
#include "core/ShownTitle.h"

#include <QTest>

// Titles from other programs, as a line of text shows them.
class ShownTitleTest : public QObject {
    Q_OBJECT

private slots:
    void escapesWhatWouldDriveTheTerminalOrReorderTheLine_data();
    void escapesWhatWouldDriveTheTerminalOrReorderTheLine();
    void aLongTitleIsCut();
};

void ShownTitleTest::escapesWhatWouldDriveTheTerminalOrReorderTheLine_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << u"notes.txt — Editor"_qs << u"notes.txt — Editor"_qs;
    QTest::newRow("escape sequence") << u"\x1b]0;owned\x07 — zsh"_qs << u"\\x1B]0;owned\\x07 — zsh"_qs;
    // The length is given because the literal holds a NUL, at which the text would otherwise end:
    // a, NUL, b, tab, c, line feed and d make 7.
    QTest::newRow("NUL, tab and line feed") << QStringView(u"a\0b\tc\nd", 7).toString() << u"a\\x00b\\x09c\\x0Ad"_qs;
    QTest::newRow("DEL and a C1 control") << u"a\x7f\u009b2J"_qs << u"a\\x7F\\x9B2J"_qs;
    QTest::newRow("right-to-left override") << u"invoice\u202Efdp.exe"_qs << u"invoice\\u202Efdp.exe"_qs;
    QTest::newRow("isolates and marks") << u"\u2066a\u2069\u200F\u061C"_qs << u"\\u2066a\\u2069\\u200F\\u061C"_qs;
    QTest::newRow("line separator") << u"a\u2028b"_qs << u"a\\u2028b"_qs;
    QTest::newRow("other scripts and emoji stay") << u"שלום — 日本 — 🎉"_qs << u"שלום — 日本 — 🎉"_qs;
}

void ShownTitleTest::escapesWhatWouldDriveTheTerminalOrReorderTheLine()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QCOMPARE(shownTitle(title), shown);
}

void ShownTitleTest::aLongTitleIsCut()
{
    const QString fits(maxShownTitleLength, u'a');
    QCOMPARE(shownTitle(fits), fits);
    QCOMPARE(shownTitle(fits + u'b'), fits + u'…');
    // Each escape character is shown as four characters, so this size holds only if the limit
    // counts the escaped text and not the title; the one more is the ellipsis.
    QCOMPARE(shownTitle(QString(1 << 20, u'\x1b')).size(), maxShownTitleLength + 1);
    // A character outside the basic plane is never cut in two.
    const QString emoji = QString(maxShownTitleLength - 1, u'a') + u"🎉🎉"_qs;
    // The first emoji is two UTF-16 units and starts one short of the limit. It is kept whole, so
    // the text before the ellipsis runs to the limit plus one.
    QCOMPARE(shownTitle(emoji), QString(maxShownTitleLength - 1, u'a') + u"🎉…"_qs);
}

QTEST_GUILESS_MAIN(ShownTitleTest)
#include "tst_showntitle.moc"
