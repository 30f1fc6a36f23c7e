#include "desktops/DesktopList.h"

#include "platform/Platform.h"

#include <QHashFunctions>
#include <QMetaType>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <limits>

namespace {

const QString dockDomain = QStringLiteral("com.apple.dock");
const QString reorderKey = QStringLiteral("mru-spaces");

bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloating(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

bool isUnsigned(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// A space id: any number holding a whole value that fits an unsigned 64-bit id. A negative
// or fractional number cannot name a space, so it counts as missing like a non-number.
std::optional<quint64> spaceID(const QVariant &value)
{
    if (isInteger(value)) {
        if (isUnsigned(value))
            return value.toULongLong();
        const qlonglong signedValue = value.toLongLong();
        return signedValue >= 0 ? std::optional<quint64>(quint64(signedValue)) : std::nullopt;
    }
    if (isFloating(value)) {
        const double number = value.toDouble();
        // 2^64 itself is out of range; every double below it converts exactly.
        if (number >= 0 && number < 18446744073709551616.0 && std::trunc(number) == number)
            return quint64(number);
    }
    return std::nullopt;
}

// The "type" of a space: full-screen when its integer value is not 0; not a number counts
// as missing, which is a regular desktop.
bool isFullscreenType(const QVariant &value)
{
    if (isInteger(value))
        return isUnsigned(value) ? value.toULongLong() != 0 : value.toLongLong() != 0;
    if (isFloating(value))
        return std::abs(value.toDouble()) >= 1; // the integer part (NaN gives false)
    return false;
}

QString textOrEmpty(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

bool isMap(const QVariant &value) { return value.typeId() == QMetaType::QVariantMap; }
bool isList(const QVariant &value) { return value.typeId() == QMetaType::QVariantList; }

// A list whose every entry is a map; none when the value is anything else.
std::optional<QList<QVariantMap>> mapList(const QVariant &value)
{
    if (!isList(value))
        return std::nullopt;
    QList<QVariantMap> maps;
    for (const QVariant &entry : value.toList()) {
        if (!isMap(entry))
            return std::nullopt;
        maps.append(entry.toMap());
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
        spaces.append({*id, textOrEmpty(entry.value(DisplayKey::uuid)),
                       isFullscreenType(entry.value(DisplayKey::type))});
    }
    return spaces;
}

DisplaySpaces displayOf(const QVariantMap &entry)
{
    DisplaySpaces display;
    display.displayID = textOrEmpty(entry.value(DisplayKey::displayIdentifier));
    display.all = spacesOf(entry.value(DisplayKey::spaces));
    const QVariant current = entry.value(DisplayKey::currentSpace);
    if (isMap(current))
        display.currentID = spaceID(current.toMap().value(DisplayKey::managedSpaceID)).value_or(0);
    return display;
}

// The display whose current space is the active one; the first display when none is.
std::optional<DisplaySpaces> displayShowing(quint64 active, const QList<DisplaySpaces> &displays)
{
    for (const DisplaySpaces &display : displays) {
        if (display.currentID == active)
            return display;
    }
    if (displays.isEmpty())
        return std::nullopt;
    return displays.first();
}

} // namespace

size_t qHash(const SpaceRef &space, size_t seed)
{
    return qHashMulti(seed, space.id, space.uuid, space.isFullscreen);
}

DesktopList::DesktopList(Platform &platform)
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

QList<SpaceRef> DesktopList::regularDesktops(const DisplaySpaces &display)
{
    QList<SpaceRef> regular;
    for (const SpaceRef &space : display.all) {
        if (!space.isFullscreen)
            regular.append(space);
    }
    return regular;
}

std::optional<qint64> DesktopList::desktopNumber(quint64 spaceID, const QList<SpaceRef> &all)
{
    qint64 number = 0;
    for (const SpaceRef &space : all) {
        if (space.isFullscreen)
            continue;
        ++number;
        if (space.id == spaceID)
            return number;
    }
    return std::nullopt;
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
    const QList<SpaceRef> desktops = regularDesktops(*display);
    if (number < 1 || number > desktops.size())
        return std::nullopt;
    return desktops[number - 1].id;
}

QList<quint64> DesktopList::spacesForWindow(quint32 windowID) const
{
    const QVariant value = m_platform.windowServer().spacesForWindows(allSpacesMask, {windowID});
    QList<quint64> ids;
    if (!isList(value))
        return ids;
    for (const QVariant &entry : value.toList()) {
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
