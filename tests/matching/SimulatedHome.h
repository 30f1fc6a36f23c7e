#pragma once

#include "core/VirtualClock.h"
#include "platform/sim/SimulatedMac.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A simulated Mac whose home folder (and so its application data folder) is a fresh
// temporary folder, so that no two tests share files or cached IDE lists. The simulated
// home is $HOME, read on each use: it is set here and put back when this one goes.
struct SimulatedHome {
    QByteArray previousHome = qgetenv("HOME");
    QTemporaryDir dir;
    std::unique_ptr<SimulatedMac> mac;

    explicit SimulatedHome(const QByteArray &world = "{}")
    {
        qputenv("HOME", dir.path().toUtf8());
        auto opening = SimulatedMac::fromJson(world);
        if (!opening.mac)
            qFatal("world not loaded: %s", qPrintable(opening.error));
        mac = std::move(opening.mac);
    }

    ~SimulatedHome() { qputenv("HOME", previousHome); }
    SimulatedHome(const SimulatedHome &) = delete;
    SimulatedHome &operator=(const SimulatedHome &) = delete;

    QString home() const { return dir.path(); }
    QString applicationSupport() const { return dir.path() + u"/Library/Application Support"_qs; }

    // Creates a file (and its folders) under the home folder; returns its path.
    QString writeFile(const QString &relativePath, const QByteArray &contents = {}) const
    {
        const QString path = home() + u'/' + relativePath;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    QString makeFolder(const QString &relativePath) const
    {
        const QString path = home() + u'/' + relativePath;
        QDir().mkpath(path);
        return path;
    }

    // Moves the virtual clock forward by ms.
    void advance(qint64 ms)
    {
        VirtualClock &clock = *mac->virtualClock();
        const qint64 until = clock.now() + ms;
        clock.callAfter(ms, [] {});
        while (clock.now() < until && clock.advance()) {
        }
    }
};
