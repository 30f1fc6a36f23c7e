/*
 * Pins down how the command line is read: which mode a list of arguments selects, which number
 * goes with it, and the exact help text. Two table-driven tests pass their rows through
 * chooseInvocation() or parseNumber() and compare the result with the expected columns. The last
 * test calls usageText() directly and changes environment variables between calls, because the
 * layout path in the help depends on them.
 */
#include "cli/Invocation.h"

#include <QTest>

// Test data columns store values by meta type, so Mode must be known to Qt's meta-type system for
// addColumn and QFETCH to carry it.
Q_DECLARE_METATYPE(Mode)

class InvocationTest : public QObject {
    Q_OBJECT

private slots:
    void modeFollowsPrecedence_data();
    void modeFollowsPrecedence();
    void numberParsing_data();
    void numberParsing();
    void usageTextIsExact();
};

// Together the rows fix one precedence, whatever the order of the words: test host, help, capture,
// restore, go, dump, and the menu bar when nothing matches. The number is the one right after the
// winning command, or none.
void InvocationTest::modeFollowsPrecedence_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("testHost");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<std::optional<qint64>>("number");

    // Puts a program path in front, as a real argument list has one: args({"--go", "2"}) gives
    // three entries.
    const auto args = [](std::initializer_list<const char *> words) {
        QStringList list{QStringLiteral("/usr/bin/tovali")};
        for (const char *word : words)
            list.append(QString::fromUtf8(word));
        return list;
    };
    const std::optional<qint64> none;

    QTest::newRow("nothing") << args({}) << false << Mode::menuBar << none;
    QTest::newRow("unknown words") << args({"--verbose", "x"}) << false << Mode::menuBar << none;
    QTest::newRow("test host wins") << args({"--help"}) << true << Mode::testHost << none;
    QTest::newRow("-h after --capture") << args({"--capture", "-h"}) << false << Mode::help << none;
    QTest::newRow("--help after --go") << args({"--go", "2", "--help"}) << false << Mode::help << none;
    // Capture wins and carries no number, so the 2 after --restore is dropped.
    QTest::newRow("capture over restore")
        << args({"--capture", "--restore", "2"}) << false << Mode::capture << none;
    QTest::newRow("restore over dump")
        << args({"--dump", "--restore", "2"}) << false << Mode::restore << std::optional<qint64>(2);
    QTest::newRow("go over dump")
        << args({"--go", "2", "--dump"}) << false << Mode::go << std::optional<qint64>(2);
    // The 1 belongs to --go, which loses; --restore has no word after it, so the number stays
    // empty instead of borrowing the 1.
    QTest::newRow("restore over go")
        << args({"--go", "1", "--restore"}) << false << Mode::restore << none;
    QTest::newRow("restore last") << args({"--restore"}) << false << Mode::restore << none;
    // A following word that is not a number as a whole leaves the mode at restore, without a
    // number: 2x is not cut down to 2.
    QTest::newRow("restore x") << args({"--restore", "x"}) << false << Mode::restore << none;
    QTest::newRow("restore 2x") << args({"--restore", "2x"}) << false << Mode::restore << none;
    QTest::newRow("restore +2")
        << args({"--restore", "+2"}) << false << Mode::restore << std::optional<qint64>(2);
    QTest::newRow("first restore counts")
        << args({"--restore", "3", "--restore", "4"}) << false << Mode::restore
        << std::optional<qint64>(3);
    QTest::newRow("go alone") << args({"--go"}) << false << Mode::go << none;
    QTest::newRow("go abc") << args({"--go", "abc"}) << false << Mode::go << none;
    QTest::newRow("go --layout")
        << args({"--go", "--layout", "/tmp/l.json"}) << false << Mode::go << none;
    // A leading dash does not make the word an option here: -3 is passed on as a number, with no
    // range check at this stage.
    QTest::newRow("go -3") << args({"--go", "-3"}) << false << Mode::go << std::optional<qint64>(-3);
    QTest::newRow("show is not a mode") << args({"--show", "setup"}) << false << Mode::menuBar << none;
    // Choosing the mode does not treat the word after --layout as used up, so --dump still counts.
    QTest::newRow("layout is not a mode")
        << args({"--layout", "--dump"}) << false << Mode::dump << none;
    QTest::newRow("case-sensitive") << args({"--Capture", "--DUMP"}) << false << Mode::menuBar << none;
    // Built without args() so that --dump is itself entry 0, which the search must not skip.
    QTest::newRow("argument zero counts")
        << QStringList{QStringLiteral("--dump")} << false << Mode::dump << none;
}

void InvocationTest::modeFollowsPrecedence()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, testHost);
    QFETCH(Mode, mode);
    QFETCH(std::optional<qint64>, number);

    const Invocation invocation = chooseInvocation(arguments, testHost);
    QCOMPARE(invocation.mode, mode);
    QCOMPARE(invocation.number, number);
}

void InvocationTest::numberParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("number");
    const std::optional<qint64> none;

    // Accepted text is at most one sign followed by decimal digits, within the range of qint64.
    QTest::newRow("digits") << "42" << std::optional<qint64>(42);
    QTest::newRow("plus") << "+7" << std::optional<qint64>(7);
    QTest::newRow("minus") << "-7" << std::optional<qint64>(-7);
    QTest::newRow("zero") << "0" << std::optional<qint64>(0);
    QTest::newRow("leading zeros") << "007" << std::optional<qint64>(7);
    QTest::newRow("max") << "9223372036854775807"
                         << std::optional<qint64>(std::numeric_limits<qint64>::max());
    QTest::newRow("min") << "-9223372036854775808"
                         << std::optional<qint64>(std::numeric_limits<qint64>::min());
    // One past the maximum gives no number, neither a wrapped nor a clamped one.
    QTest::newRow("overflow") << "9223372036854775808" << none;
    QTest::newRow("empty") << "" << none;
    QTest::newRow("lone sign") << "-" << none;
    QTest::newRow("two signs") << "+-1" << none;
    QTest::newRow("space") << " 1" << none;
    QTest::newRow("trailing space") << "1 " << none;
    QTest::newRow("hex") << "0x10" << none;
    QTest::newRow("decimal point") << "1.0" << none;
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("١") << none;
}

void InvocationTest::numberParsing()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, number);
    QCOMPARE(parseNumber(text), number);
}

void InvocationTest::usageTextIsExact()
{
    const QByteArray expected =
        "Usage: Tovali [command] [--layout <file>]\n"
        "\n"
        "  (no command)    Run the menu-bar app\n"
        "  --capture       Save the windows on each desktop into the layout\n"
        "  --restore [N]   Restore the whole layout, or only desktop N\n"
        "  --go N          Switch to desktop N\n"
        "  --dump          Print what Tovali sees (windows, desktops, layout matches)\n"
        "  --show <window> Run the app and open a window: welcome, layout, general,\n"
        "                  setup, updates or about\n"
        "  --help          Show this help\n"
        "\n"
        "  --layout <file> Use a different layout file instead of\n"
        "                  ~/Library/Application Support/Tovali/layout.json\n"
        "Set TOVALI_DEBUG=1 for step-by-step output.";
    QCOMPARE(usageText().toUtf8(), expected);
    // Thirteen line breaks and none at the end give 14 pieces.
    QCOMPARE(usageText().split(u'\n').size(), 14);

    // Off the simulated Mac, help names the layout file where a Linux desktop keeps it.
    qunsetenv("TOVALI_PLATFORM");
    qunsetenv("XDG_DATA_HOME");
    QVERIFY(usageText().contains("instead of\n                  ~/.local/share/Tovali/layout.json\n"));
    // XDG_DATA_HOME takes the place of ~/.local/share, and the new value shows at the very next
    // call.
    qputenv("XDG_DATA_HOME", "/data/u");
    QVERIFY(usageText().contains("instead of\n                  /data/u/Tovali/layout.json\n"));
    qputenv("TOVALI_PLATFORM", "sim");
}

QTEST_GUILESS_MAIN(InvocationTest)
#include "tst_invocation.moc"
