#pragma once

#include <QObject>
#include <QStringList>

class DesktopSystem;
class Store;

// The layout's desktop names for desktops 1 to the layout's count; empty for a desktop the
// user has not named.
QStringList layoutDesktopNames(const Store &store);

// Shows the layout's desktop names where the system lists desktops (pagers, panels,
// switchers), at once and whenever the layout or the settings change, while the setting to
// show names over the desktops is on.
class DesktopNamePublisher : public QObject {
    Q_OBJECT
public:
    DesktopNamePublisher(Store &store, DesktopSystem &desktops);

private:
    void publish();

    Store &m_store;
    DesktopSystem &m_desktops;
};
