/*
 * Finds one desktop by its id in a fresh copy of the store's list on each call, and keeps no index
 * or desktop between calls.
 */
#include "windows/DesktopAccess.h"

#include "model/Store.h"

namespace {

qsizetype indexOf(const QList<DesktopConfig> &desktops, const QUuid &id)
{
    for (qsizetype i = 0; i < desktops.size(); ++i) {
        if (desktops[i].id == id)
            return i;
    }
    return -1;
}

} // namespace

DesktopAccess::DesktopAccess(Store &store, QUuid id)
    : m_store(store)
    , m_id(id)
{
}

DesktopConfig DesktopAccess::read() const
{
    const QList<DesktopConfig> desktops = m_store.desktops();
    const qsizetype index = indexOf(desktops, m_id);
    return index >= 0 ? desktops[index] : DesktopConfig{QUuid::createUuid(), {}, {}};
}

std::optional<qint64> DesktopAccess::number() const
{
    const qsizetype index = indexOf(m_store.desktops(), m_id);
    return index >= 0 ? std::optional<qint64>(index + 1) : std::nullopt;
}

void DesktopAccess::update(const std::function<void(DesktopConfig &)> &change) const
{
    QList<DesktopConfig> desktops = m_store.desktops();
    const qsizetype index = indexOf(desktops, m_id);
    if (index < 0)
        return;
    // The change is made in the copied list, and this second copy of the desktop shows afterwards
    // whether anything differs.
    const DesktopConfig before = desktops[index];
    change(desktops[index]);
    // Widgets echo what they show; writing an unchanged desktop would only queue a save.
    if (desktops[index] != before)
        m_store.setDesktops(desktops);
}
