#include "names/DesktopNamePublisher.h"

#include "desktops/DesktopSystem.h"
#include "model/Store.h"

QStringList layoutDesktopNames(const Store &store)
{
    QStringList names;
    for (qint64 number = 1; number <= store.desktops().size(); ++number) {
        // A desktop nobody named has no name of the user's to show.
        const QString name = store.desktopName(number);
        names.append(name == Store::defaultDesktopName(number) ? QString() : name);
    }
    return names;
}

DesktopNamePublisher::DesktopNamePublisher(Store &store, DesktopSystem &desktops)
    : m_store(store)
    , m_desktops(desktops)
{
    connect(&store, &Store::desktopsChanged, this, &DesktopNamePublisher::publish);
    connect(&store, &Store::settingsChanged, this, &DesktopNamePublisher::publish);
    // Names written before desktops were added may not have reached them.
    connect(&desktops, &DesktopSystem::desktopCountChanged, this, &DesktopNamePublisher::publish);
    publish();
}

void DesktopNamePublisher::publish()
{
    if (m_store.settings().showMissionControlNames)
        m_desktops.publishDesktopNames(layoutDesktopNames(m_store));
}
