#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>

// A panel's tray as apps on a Plasma desktop find it on the session bus: the watcher that
// status items register with, here with a host always present. It keeps the services that
// registered an item and still run.
class TrayWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    explicit TrayWatcher(const QString &busAddress);
    ~TrayWatcher() override;

    bool isReady() const { return m_ready; }
    QStringList items() const { return m_items; }
    // A registered item's property ("Title", "Status"), as the host reads it.
    QVariant itemProperty(const QString &service, const QString &name) const;

    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString &service);
    void RegisterStatusNotifierHost(const QString &) {}

signals:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    QDBusConnection m_bus;
    QDBusServiceWatcher m_leaving;
    QStringList m_items;
    bool m_ready = false;
};
