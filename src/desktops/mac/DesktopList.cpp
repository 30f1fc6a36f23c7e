#include "desktops/mac/DesktopList.h"

#include "desktops/mac/TypedValues.h"
#include "platform/mac/MacPlatform.h"

#include <cmath>

namespace {

const QString dockDomain = QStringLiteral("com.apple.dock");
const QString reorderKey = QStringLiteral("mru-spaces");

// A space id: a whole, non-negative number. Anything else cannot name a space and counts
// as missing, like a value of another type.
std::optional<quint64> spaceID(const QVariant &value)
{
    return TypedValues::unsignedInteger(value);
}

// The "type" of a space: full-screen when its integer value is not 0; not a number counts
// as missing, which is a regular desktop.
bool isFullscreenType(const QVariant &value)
{
    const auto type = TypedValues::number(value);
    return type && std::abs(*type) >= 1;
}

// A list whose every entry is a map; none when the value is anything else.
std::optional<QList<QVariantMap>> mapList(const QVariant &value)
{
    const auto entries = TypedValues::list(value);
    if (!entries)
        return std::nullopt;
    QList<QVariantMap> maps;
    for (const QVariant &entry : *entries) {
        const auto map = TypedValues::map(entry);
        if (!map)
            return std::nullopt;
        maps.append(*map);
    }
    return maps;
}

QList<SpaceRef> spacesOf(const QVariant &value)
{
    QList<SpaceRef> spaces;
    for (const QVariantMap &entry : mapList(value).value_or(QList<QVariantMap>())) {
        const auto id = spaceID(entry.value(DisplayKey::managedSpaceID));
        if (!id)
            continue;
        spaces.append({*id, TypedValues::text(entry.value(DisplayKey::uuid)).value_or(QString()),
                       isFullscreenType(entry.value(DisplayKey::type))});
    }
    return spaces;
}

DisplaySpaces displayOf(const QVariantMap &entry)
{
    DisplaySpaces display;
    display.displayID = TypedValues::text(entry.value(DisplayKey::displayIdentifier)).value_or(QString());
    display.all = spacesOf(entry.value(DisplayKey::spaces));
    if (const auto current = TypedValues::map(entry.value(DisplayKey::currentSpace)))
        display.currentID = spaceID(current->value(DisplayKey::managedSpaceID)).value_or(0);
    return display;
}

} // namespace

DesktopList::DesktopList(MacPlatform &platform)
    : m_platform(platform)
{
}

quint64 DesktopList::activeSpace() const
{
    return m_platform.windowServer().activeSpace();
}

QList<DisplaySpaces> DesktopList::allDisplaySpaces() const
{
    QList<DisplaySpaces> displays;
    const auto entries = mapList(m_platform.windowServer().managedDisplaySpaces());
    for (const QVariantMap &entry : entries.value_or(QList<QVariantMap>()))
        displays.append(displayOf(entry));
    return displays;
}

std::optional<DisplaySpaces> DesktopList::currentDisplay() const
{
    return displayShowing(activeSpace(), allDisplaySpaces());
}

std::optional<qint64> DesktopList::currentDesktopNumber() const
{
    // One reading of the active space for both the display and the number.
    const quint64 active = activeSpace();
    const auto display = displayShowing(active, allDisplaySpaces());
    if (!display)
        return std::nullopt;
    return desktopNumber(active, display->all);
}

std::optional<quint64> DesktopList::spaceForDesktop(qint64 number) const
{
    const auto display = currentDisplay();
    if (!display)
        return std::nullopt;
    return desktopSpace(*display, number);
}

QList<quint64> DesktopList::spacesForWindow(quint32 windowID) const
{
    const auto entries =
        TypedValues::list(m_platform.windowServer().spacesForWindows(allSpacesMask, {windowID}));
    QList<quint64> ids;
    for (const QVariant &entry : entries.value_or(QVariantList())) {
        if (const auto id = spaceID(entry))
            ids.append(*id);
    }
    return ids;
}

qsizetype DesktopList::desktopCount() const
{
    const auto display = currentDisplay();
    return display ? regularDesktops(*display).size() : 0;
}

bool DesktopList::desktopsReorderByRecentUse() const
{
    const QVariant value = m_platform.preferences().value(reorderKey, dockDomain);
    // Rearranging is the system's default: only an explicit boolean false turns it off.
    return !(value.typeId() == QMetaType::Bool && !value.toBool());
}

void DesktopList::fixDesktopOrder() const
{
    Preferences &preferences = m_platform.preferences();
    preferences.setValue(reorderKey, false, dockDomain);
    preferences.synchronize(dockDomain);
    // The Dock reads the value at start; it is relaunched by the system once killed.
    m_platform.processes().startDetached(
        {QStringLiteral("/usr/bin/killall"), {QStringLiteral("Dock")}, QString()});
}
