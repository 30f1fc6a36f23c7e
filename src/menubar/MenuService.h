#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QVariantMap>

class AppDelegate;

// The status item and its menu on the session bus, for a desktop that draws them itself: GNOME
// Shell's top bar, through the extension of ours, where no tray shows the app's own item. The
// menu's items come from the app, so its texts live in one place, and choosing one there does
// what choosing it in the tray menu does.
class MenuService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.tovali.Tovali.Menu")
public:
    // The app's name on the bus is its desktop entry's, as for any app. Only the one app a
    // user runs on a display takes it (SingleInstance sees to that).
    static constexpr char busName[] = "app.tovali.Tovali";
    static constexpr char objectPath[] = "/app/tovali/Tovali";
    static constexpr char interfaceName[] = "app.tovali.Tovali.Menu";

    explicit MenuService(AppDelegate &delegate, QObject *parent = nullptr);

    // Serves the object and takes the app's name on bus; why it could not, or empty.
    QString registerOn(QDBusConnection bus);

public slots:
    // The tray menu's items as they are this moment, each a dictionary: "title", "enabled",
    // "checked", "action" (what Activate takes; empty for an item that does nothing),
    // "desktop" (a desktop item's number), "items" (a submenu's), or "separator".
    Q_SCRIPTABLE QList<QVariantMap> GetItems();
    // The status item's symbol and title: the current desktop's name, or its number.
    Q_SCRIPTABLE QString GetStatus(QString &title);
    // Does what the menu item with this action (and, for a desktop item, this desktop) does;
    // an error when the menu offers no such item now.
    Q_SCRIPTABLE void Activate(const QString &action, qint64 desktop);

signals:
    Q_SCRIPTABLE void StatusChanged(const QString &symbol, const QString &title);

private:
    AppDelegate &m_delegate;
};
