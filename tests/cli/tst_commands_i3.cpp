#include "support/TilingUser.h"

#include <QTest>

// The commands on i3, run as a user runs them: the executable on a virtual X server under i3,
// left to find i3 itself (i3 speaks EWMH too, and its socket is preferred), with real xterms.
// One i3 serves every case; each starts from a fresh login's state: only workspace 1.
class CommandsI3Test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void goSwitchesWorkspaces();
    void restoreAfterALoginBringsEverythingBack();
    void desktopThreeIsWorkspaceThreeWhateverElseExists();

private:
    std::unique_ptr<TilingSession> m_i3;
};

void CommandsI3Test::initTestCase()
{
    m_i3 = std::make_unique<TilingSession>(TilingSession::Kind::i3);
    QVERIFY2(m_i3->isReady(), qPrintable(m_i3->error()));
}

void CommandsI3Test::init()
{
    QVERIFY(m_i3->closeEverything());
}

void CommandsI3Test::goSwitchesWorkspaces()
{
    TilingUser user(*m_i3, {});

    const CommandResult go = user.tovali({"--go", "4"});

    QVERIFY2(go.out.startsWith("go 4: true now 4 "), qPrintable(go.out + go.err));
    QCOMPARE(go.status, 0);
    QCOMPARE(m_i3->focusedWorkspace(), 4);
}

void CommandsI3Test::restoreAfterALoginBringsEverythingBack()
{
    TilingUser user(*m_i3, {});
    const QStringList folders{user.folder("a"), user.folder("b"), user.folder("c")};
    user.writeLayout(R"({"desktops": [
      {"name": "Main", "items": []},
      {"name": "Code", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "~/a"},
                                 {"kind": "open", "appBundleID": "debian-xterm", "target": "~/b"}]},
      {"name": "Web", "items": []},
      {"name": "Docs", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "~/c"}]}
    ]})");

    const CommandResult first = user.tovali({"--restore"});

    // Before, the report was "Could only create 1 of 4 desktops" and a failed switch.
    QCOMPARE(first.out, "… Looking at open windows…\n"
                        "… Code: switching…\n"
                        "… Code: opening ~/a…\n"
                        "… Code: opening ~/b…\n"
                        "… Docs: switching…\n"
                        "… Docs: opening ~/c…\n"
                        "… Checking window placement…\n"
                        "• Code: opened ~/a.\n"
                        "• Code: opened ~/b.\n"
                        "• Docs: opened ~/c.\n");
    QCOMPARE(first.err, QString());
    QCOMPARE(first.status, 0);
    QCOMPARE(m_i3->workspacesOf("xterm"), (QList<qint64>{2, 2, 4}));
    QCOMPARE(m_i3->focusedWorkspace(), 1);
    QCOMPARE(m_i3->workspaceNames(), (QStringList{"1: Main", "2: Code", "4: Docs"}));
    QVERIFY(user.waitForTerminalsIn(folders));

    const CommandResult second = user.tovali({"--restore"});

    QCOMPARE(second.out, "… Looking at open windows…\n"
                         "… Checking window placement…\n"
                         "• Everything was already in place.\n");
    QCOMPARE(second.status, 0);
}

void CommandsI3Test::desktopThreeIsWorkspaceThreeWhateverElseExists()
{
    TilingUser user(*m_i3, {});
    const QString folder = user.folder("c");
    // Workspaces 1, 2 and 4 exist; 3 does not.
    for (const int workspace : {2, 4}) {
        QVERIFY(m_i3->command(QString("workspace number %1").arg(workspace)));
        QVERIFY(m_i3->startClient("xterm"));
        QVERIFY(TilingSession::waitFor([&] { return m_i3->workspacesOf("xterm").contains(workspace); }));
    }
    QVERIFY(m_i3->command("workspace number 1"));
    user.writeLayout(R"({"desktops": [
      {"name": "", "items": []}, {"name": "", "items": []},
      {"name": "Docs", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "~/c"}]}
    ]})");

    const CommandResult restore = user.tovali({"--restore", "3"});

    QVERIFY2(restore.out.endsWith("• Docs: opened ~/c.\n"), qPrintable(restore.out));
    QCOMPARE(restore.status, 0);
    QCOMPARE(m_i3->workspacesOf("xterm"), (QList<qint64>{2, 3, 4}));
    // A restore of one desktop stays there; empty workspace 1 goes, as i3 drops empty ones.
    QCOMPARE(m_i3->focusedWorkspace(), 3);
    QCOMPARE(m_i3->workspaceNames(), (QStringList{"2", "3: Docs", "4"}));
}

QTEST_GUILESS_MAIN(CommandsI3Test)

#include "tst_commands_i3.moc"
