#pragma once

#include "core/Clock.h"
#include "platform/sim/World.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <optional>

namespace sim {

class Engine;

// Keeps a running Mac and its world file in step, both ways: what the Mac does reaches the file
// a moment later, and what another process writes to the file becomes the Mac's world.
class LiveWorldFile : public QObject {
public:
    // loaded: the world as the Mac read it from the file.
    LiveWorldFile(Engine &engine, const QString &path, const World &loaded);
    ~LiveWorldFile() override;

    // Writes the world back at once when it changed since the file last held it; a change that
    // another process made to the file first wins instead, and a file that holds no world now
    // is not written over. Why the world was not written, or empty.
    QString writeBack();

private:
    // Changes made within this delay go to the file together.
    static constexpr qint64 writeDelayMs = 200;

    void writeSoon();
    void fileChanged();
    // Takes the file's world when another process changed it; whether it did.
    bool follow();

    Engine &m_engine;
    const QString m_path;
    QFileSystemWatcher m_watcher;
    PendingCall m_write;
    // The world the file holds as this Mac last wrote or read it, its time aside, and the bytes
    // (none before the first look).
    World m_synced;
    std::optional<QByteArray> m_fileBytes;
    // Why what another process left in the file is no world; empty while it is one.
    QString m_notAWorld;
    // A write waits for the file to hold a world again.
    bool m_writeWaits = false;
};

} // namespace sim
