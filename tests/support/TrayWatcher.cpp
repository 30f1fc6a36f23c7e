/*
 * Puts a StatusNotifierWatcher on the given bus and keeps the list of registered items current. A
 * registering app's service name goes into m_items and under the watch of m_leaving; when that
 * service leaves the bus, both forget it and the unregistered signal goes out. Items are read back
 * from their own services over the same connection.
 */
#include "support/TrayWatcher.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

// The object's address makes the connection name unique among live watchers, so the destructor
// closes only its own.
TrayWatcher::TrayWatcher(const QString &busAddress)
    : m_bus(QDBusConnection::connectToBus(busAddress, QStringLiteral("tray-%1").arg(quintptr(this))))
{
    m_leaving.setConnection(m_bus);
    m_leaving.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&m_leaving, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString &service) {
        m_items.removeAll(service);
        m_leaving.removeWatchedService(service);
        emit StatusNotifierItemUnregistered(service);
    });
    // The object goes up before the service name, so whoever sees the name appear finds the object
    // there.
    m_ready = m_bus.isConnected()
              && m_bus.registerObject(watcherPath, this,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                          | QDBusConnection::ExportAllProperties)
              && m_bus.registerService(watcherService);
}

TrayWatcher::~TrayWatcher()
{
    m_bus.unregisterService(watcherService);
    QDBusConnection::disconnectFromBus(m_bus.name());
}

void TrayWatcher::RegisterStatusNotifierItem(const QString &service)
{
    // An item names its service, or only its path on the caller's connection.
    const QString name = service.startsWith(u'/') ? message().service() : service;
    // A repeated registration changes nothing and sends no second signal.
    if (m_items.contains(name))
        return;
    m_items.append(name);
    m_leaving.addWatchedService(name);
    emit StatusNotifierItemRegistered(name);
}

QVariant TrayWatcher::itemProperty(const QString &service, const QString &name) const
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setArguments({QStringLiteral("org.kde.StatusNotifierItem"), name});
    const QDBusMessage reply = m_bus.call(get, QDBus::Block, 5000);
    // A failed call yields an invalid QVariant.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}
