#pragma once

#include "support/SimWorld.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

// A simulated Mac whose home folder (and so its application data folder) is a fresh
// temporary folder, so that no two tests share files or cached IDE lists. The simulated
// home is $HOME, read on each use: it is set here and put back when this one goes.
struct SimulatedHome {
    QByteArray previousHome = qgetenv("HOME");
    QTemporaryDir dir;
    std::unique_ptr<SimulatedMac> mac;

    // "$HOME" in the world's text stands for the home folder.
    explicit SimulatedHome(const QByteArray &world = "{}")
    {
        qputenv("HOME", dir.path().toUtf8());
        mac = simulatedMac(QByteArray(world).replace("$HOME", dir.path().toUtf8()));
    }

    ~SimulatedHome() { qputenv("HOME", previousHome); }
    SimulatedHome(const SimulatedHome &) = delete;
    SimulatedHome &operator=(const SimulatedHome &) = delete;

    QString home() const { return dir.path(); }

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
};
