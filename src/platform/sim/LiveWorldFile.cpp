#include "platform/sim/LiveWorldFile.h"

#include "core/Console.h"
#include "platform/sim/AtomicWrite.h"
#include "platform/sim/Engine.h"
#include "platform/sim/WorldFileLock.h"
#include "platform/sim/WorldJson.h"

#include <QFile>
#include <QFileInfo>

namespace sim {

namespace {

// Time moves on by itself; only the rest of a world tells whether it changed.
World timeless(World world)
{
    world.now = 0;
    return world;
}

} // namespace

LiveWorldFile::LiveWorldFile(Engine &engine, const QString &path, const World &loaded)
    : m_engine(engine)
    , m_path(QFileInfo(path).absoluteFilePath())
    , m_synced(timeless(loaded))
{
    // A file replaced or moved aside takes its watch with it; the folder sees the next one come.
    m_watcher.addPath(QFileInfo(m_path).absolutePath());
    m_watcher.addPath(m_path);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &LiveWorldFile::fileChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &LiveWorldFile::fileChanged);
    // Changes come from any thread that calls into the Mac; the writing is done here.
    m_engine.reportWorldChanges([this] { QMetaObject::invokeMethod(this, &LiveWorldFile::writeSoon); });
    // Whatever happened between reading the file and now.
    writeSoon();
}

LiveWorldFile::~LiveWorldFile()
{
    m_engine.reportWorldChanges(nullptr);
    m_write.cancel();
}

void LiveWorldFile::writeSoon()
{
    if (m_write.isPending())
        return;
    m_write = m_engine.clock().callAfter(writeDelayMs, [this] {
        if (const QString error = writeBack(); !error.isEmpty())
            Console::printError(QStringLiteral("tovali: cannot write the world to %1: %2").arg(m_path, error));
    });
}

QString LiveWorldFile::writeBack()
{
    m_write.cancel();
    // A command's run writes its changes on top of the file's world under the same lock: none
    // of its writes falls between this reading and writing.
    const WorldFileLock lock(m_path);
    if (!lock.error().isEmpty())
        return lock.error();
    if (follow())
        return {};
    const World world = m_engine.worldAsOfNow();
    World unwritten = timeless(world);
    m_writeWaits = false;
    if (unwritten == m_synced)
        return {};
    // Someone is editing it, or has broken it: what they wrote is not to be lost.
    if (!m_notAWorld.isEmpty()) {
        m_writeWaits = true;
        return QStringLiteral("it holds no world now (%1) and is left as it is").arg(m_notAWorld);
    }
    const QByteArray bytes = writeWorld(world);
    if (QString error = writeAtomically(m_path, bytes); !error.isEmpty())
        return error;
    m_synced = std::move(unwritten);
    m_fileBytes = bytes;
    return {};
}

void LiveWorldFile::fileChanged()
{
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
    if (!follow() && m_writeWaits && m_notAWorld.isEmpty())
        writeSoon();
}

bool LiveWorldFile::follow()
{
    m_notAWorld.clear();
    QFile file(m_path);
    // A file that is gone is made again by the next write.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes == m_fileBytes)
        return false;
    WorldReading reading = readWorld(bytes);
    // Most likely half written: the rest of it changes the file again.
    if (!reading.world) {
        m_notAWorld = reading.error;
        return false;
    }
    m_fileBytes = bytes;
    World read = timeless(*reading.world);
    if (read == m_synced)
        return false;
    m_synced = std::move(read);
    Engine::Session session(m_engine, nullptr);
    m_engine.adopt(std::move(*reading.world));
    return true;
}

} // namespace sim
