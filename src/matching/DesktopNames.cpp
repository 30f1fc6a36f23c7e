/*
 * Hands the names of the saved desktops to the desktop system, once on construction and again
 * whenever the store reports changed desktops or settings, provided the setting for it is on.
 */
#include "matching/DesktopNames.h"

#include "desktops/DesktopSystem.h"
#include "model/Store.h"

QStringList layoutDesktopNames(const Store &store)
{
    QStringList names;
    const QList<DesktopConfig> desktops = store.desktops();
    for (qint64 number = 1; number <= desktops.size(); ++number) {
        // An unnamed desktop has no name of the user's to show.
        const bool named = !desktops[number - 1].name.trimmed().isEmpty();
        // The empty string holds the place, so entry n - 1 stays the name of desktop n.
        names.append(named ? store.desktopName(number) : QString());
    }
    return names;
}

DesktopNamePublisher::DesktopNamePublisher(Store &store, DesktopSystem &desktops)
    : m_store(store)
    , m_desktops(desktops)
{
    connect(&store, &Store::desktopsChanged, this, &DesktopNamePublisher::publish);
    connect(&store, &Store::settingsChanged, this, &DesktopNamePublisher::publish);
    publish();
}

void DesktopNamePublisher::publish()
{
    if (m_store.settings().showMissionControlNames)
        m_desktops.publishDesktopNames(layoutDesktopNames(m_store));
}
