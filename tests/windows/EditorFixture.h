#pragma once

#include "desktops/mac/MacDesktops.h"
#include "model/Store.h"
#include "platform/sim/SimulatedMac.h"
#include "restore/Restorer.h"
#include "support/SimWorld.h"
#include "windows/Choosers.h"
#include "windows/EditorWindow.h"

#include <QTemporaryDir>
#include <QTest>

// Answers the editor's choosers as the test says, without a dialog.
struct FakeChoosers : Choosers {
    std::optional<QString> fileOrFolder;
    std::optional<QString> app;

    std::optional<QString> chooseFileOrFolder(QWidget *) override { return fileOrFolder; }
    std::optional<QString> chooseApp(QWidget *) override { return app; }
};

// A simulated Mac with `desktops` desktops and, after them, a full-screen space (id 99);
// the user is on desktop `active`, or on the full-screen space for 0. Terminal is installed;
// Notes has a window on desktop 2.
inline QByteArray editorWorld(int desktops, int active = 1)
{
    QStringList spaces;
    for (int id = 1; id <= desktops; ++id)
        spaces.append(QStringLiteral(R"({"id": %1})").arg(id));
    spaces.append(QStringLiteral(R"({"id": 99, "type": 4})"));
    const int current = active > 0 ? active : 99;
    return QStringLiteral(R"({
      "displays": [{"id": "Main", "frame": [0, 0, 1440, 900], "current": %1, "spaces": [%2]}],
      "apps": [
        {"bundleID": "com.apple.Terminal", "name": "Terminal", "axWindows": "all"},
        {"bundleID": "com.example.Notes", "name": "Notes", "axWindows": "all"}
      ],
      "processes": [{"pid": 20, "bundleID": "com.example.Notes"}],
      "windows": [{"id": 200, "pid": 20, "title": "Notes", "spaces": [2]}]
    })")
        .arg(current)
        .arg(spaces.join(u", "))
        .toUtf8();
}

inline DesktopConfig desktop(const QString &name, const QList<LaunchItem> &items = {})
{
    return {QUuid::createUuid(), name, items};
}

inline LaunchItem launchItem(ItemKind kind, std::optional<QString> bundleID, const QString &target = {},
                             const QString &match = {})
{
    LaunchItem made;
    made.kind = kind;
    made.appBundleID = std::move(bundleID);
    made.target = target;
    made.match = match;
    return made;
}

// The editor over a store on a throw-away layout file, on the simulated Mac's virtual
// clock. The layout starts saved, so the file changes only through the editor.
struct EditorFixture {
    EditorFixture(const QByteArray &world, const QList<DesktopConfig> &layout)
        : mac(simulatedMac(world))
        , desktops(*mac)
        , store(*mac, folder.filePath(QStringLiteral("layout.json")))
        , restorer(*mac, desktops, store)
        , window({*mac, desktops, store, restorer, [this](qint64 number) { restoreRequests.append(number); },
                  &choosers})
    {
        store.setDesktops(layout);
        store.save();
    }

    VirtualClock &clock() { return *mac->virtualClock(); }

    // Shows the window and lets its layouts settle, so that clicks land where rows are drawn.
    void show()
    {
        window.show();
        settle();
    }
    void settle() { QCoreApplication::sendPostedEvents(); }

    // The window's widget of that name and type; a missing one fails the test program.
    template <typename T> T *find(const QString &name) const
    {
        T *widget = window.findChild<T *>(name);
        if (!widget)
            qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
        return widget;
    }

    QTemporaryDir folder;
    std::unique_ptr<SimulatedMac> mac;
    MacDesktops desktops;
    Store store;
    Restorer restorer;
    FakeChoosers choosers;
    QList<qint64> restoreRequests;
    EditorWindow window;
};
