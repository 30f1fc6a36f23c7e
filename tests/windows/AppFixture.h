#pragma once

#include "support/RecordingShell.h"
#include "app/SetupChecks.h"
#include "desktops/mac/MacDesktops.h"
#include "model/LayoutJson.h"
#include "model/Store.h"
#include "support/FileContents.h"
#include "support/SimWorld.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The desktops of a simulated Mac on which the test grants Accessibility, as the user would
// in the system's settings.
struct GrantableDesktops : MacDesktops {
    using MacDesktops::MacDesktops;

    // None: as the world says.
    std::optional<bool> trusted;

    bool isTrusted() override { return trusted.value_or(MacDesktops::isTrusted()); }
};

// A throw-away folder, made the home folder.
struct HomeFolder {
    HomeFolder() { qputenv("HOME", folder.path().toUtf8()); }

    QString path() const { return folder.path(); }

    QTemporaryDir folder;
};

// A simulated Mac on its virtual clock, a home folder of the test's own with the layout file
// at its usual place, the store over it and the setup checks. The layout starts saved, so
// the file changes only through the window under test.
struct AppFixture {
    explicit AppFixture(const QByteArray &world)
        : mac(simulatedMac(world))
        , desktops(*mac)
        , store(*mac, Store::layoutFileURL({}, *mac))
        , checks(*mac, desktops, store, shell)
    {
        QDir().mkpath(QFileInfo(store.fileURL()).path());
        store.load(desktops.desktopCount());
        store.save();
    }

    // The settings as the layout file holds them now.
    AppSettings savedSettings() const
    {
        const LayoutDecoding decoded = decodeLayout(fileContents(store.fileURL()));
        if (!decoded.layout)
            qFatal("the layout file is unreadable: %s", qPrintable(decoded.error));
        return decoded.layout->settings;
    }

    HomeFolder home;
    std::unique_ptr<SimulatedMac> mac;
    GrantableDesktops desktops;
    Store store;
    RecordingShell shell;
    SetupChecks checks;
};

// The widget of that name and type inside root; a missing one fails the test program.
template <typename T> T *findIn(const QWidget &root, const QString &name)
{
    T *widget = root.findChild<T *>(name);
    if (!widget)
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return widget;
}
