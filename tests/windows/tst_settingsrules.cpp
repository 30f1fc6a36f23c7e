// The settings window's plain rules: dates in words, and panes by name.
#include "windows/SettingsPane.h"
#include "windows/SettingsRules.h"

#include <QTest>

// Both functions are tested through tables. The dates are offsets from one fixed moment, so the
// results do not depend on when or where the tests run.
class SettingsRulesTest : public QObject {
    Q_OBJECT

private slots:
    void datesInWords_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("words");
        // datesInWords() builds the same moment again. Change both together, or the offsets no
        // longer mean what the rows say.
        const QDateTime now(QDate(2024, 3, 10), QTime(9, 0), Qt::UTC);
        // The limit is one full minute: 59 seconds is still "just now", 60 is the first minute.
        QTest::newRow("seconds") << now.addSecs(-59) << "just now";
        QTest::newRow("one minute") << now.addSecs(-60) << "1 minute ago";
        QTest::newRow("minutes") << now.addSecs(-59 * 60) << "59 minutes ago";
        // Under a day it is hours, even across midnight.
        QTest::newRow("hours across midnight") << now.addSecs(-13 * 60 * 60) << "13 hours ago";
        // 25 hours before is past the one-day limit, at 08:00 on the previous date.
        QTest::newRow("the day before") << now.addSecs(-25 * 60 * 60) << "yesterday";
        QTest::newRow("days") << now.addDays(-3) << "3 days ago";
        QTest::newRow("a week") << now.addDays(-8) << "last week";
        // Part units are dropped, not rounded: 20 days are nearly three weeks but count as 2.
        QTest::newRow("weeks") << now.addDays(-20) << "2 weeks ago";
        QTest::newRow("a month") << now.addDays(-40) << "last month";
        QTest::newRow("months") << now.addDays(-100) << "3 months ago";
        QTest::newRow("a year") << now.addDays(-400) << "last year";
        QTest::newRow("years") << now.addDays(-800) << "2 years ago";
        // A clock set back since the check.
        QTest::newRow("later today") << now.addSecs(2 * 60 * 60 + 30) << "in 2 hours";
        QTest::newRow("the day after") << now.addSecs(30 * 60 * 60) << "tomorrow";
    }
    void datesInWords()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, words);
        const QDateTime now(QDate(2024, 3, 10), QTime(9, 0), Qt::UTC);
        QCOMPARE(relativeDate(date, now), words);
    }

    void panesByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<SettingsPane>>("pane");
        QTest::newRow("as titled") << "About" << std::optional(SettingsPane::about);
        QTest::newRow("lower case") << "updates" << std::optional(SettingsPane::updates);
        QTest::newRow("upper case") << "SETUP" << std::optional(SettingsPane::setup);
        // A name that is no pane, or an empty one, gives no value and not a default pane.
        QTest::newRow("unknown") << "layout" << std::optional<SettingsPane>();
        QTest::newRow("empty") << "" << std::optional<SettingsPane>();
    }
    void panesByName()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<SettingsPane>, pane);
        QCOMPARE(settingsPaneNamed(name), pane);
    }
};

QTEST_GUILESS_MAIN(SettingsRulesTest)
#include "tst_settingsrules.moc"
