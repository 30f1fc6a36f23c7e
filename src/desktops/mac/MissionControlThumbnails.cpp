/*
 * Walks down the Dock's accessibility tree to the desktop thumbnails: the Mission Control element,
 * its displays, a display's spaces bar, the list in it. Those steps go by accessibility
 * identifier; the thumbnails themselves are picked by title. read() makes the walk and
 * thumbnails() turns one list into numbers and rectangles. No thumbnail is kept between reads, so
 * a result describes the moment of its call.
 */
#include "desktops/mac/MissionControlThumbnails.h"

#include "platform/mac/MacPlatform.h"

#include <QRegularExpression>

namespace {

constexpr double dockTimeoutSeconds = 0.25;
const QString missionControlID = QStringLiteral("mc");
const QString displayID = QStringLiteral("mc.display");
const QString spacesID = QStringLiteral("mc.spaces");
const QString spacesListID = QStringLiteral("mc.spaces.list");
const QString desktopPrefix = QStringLiteral("Desktop ");

// The number in a thumbnail title's rest: an optional sign, then digits.
std::optional<qint64> titleNumber(const QString &rest)
{
    // toLongLong() alone would also take a number with white space around it; the pattern refuses
    // that.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    // Digits too many for 64 bits leave ok false and count as no number.
    const qint64 number = integer.match(rest).hasMatch() ? rest.toLongLong(&ok) : 0;
    return ok ? std::optional(number) : std::nullopt;
}

} // namespace

MissionControlThumbnails::MissionControlThumbnails(MacPlatform &mac)
    : m_mac(mac)
    , m_missionControl(mac)
{
}

std::optional<QList<DesktopThumbnail>> MissionControlThumbnails::read()
{
    if (!m_mac.accessibility().isProcessTrusted())
        return std::nullopt;
    const AXElement dock = m_missionControl.dockElement(dockTimeoutSeconds);
    if (!dock)
        return std::nullopt;
    // While Mission Control is closed, this is all a read costs.
    const AXElement missionControl = firstChild(dock, missionControlID);
    if (!missionControl)
        return std::nullopt;
    // From here on the result is a list, if perhaps an empty one: Mission Control is open, even
    // when no display yields a thumbnail.
    QList<DesktopThumbnail> found;
    Accessibility &accessibility = m_mac.accessibility();
    for (const AXElement display : children(missionControl)) {
        if (accessibility.copyAttribute(display, AX::identifier).as<QString>() != displayID)
            continue;
        const AXElement bar = firstChild(display, spacesID);
        const AXElement list = bar ? firstChild(bar, spacesListID) : AXElement();
        if (list)
            found += thumbnails(list);
    }
    return found;
}

// Numbers start again on each display and follow the thumbnails' titles; a title without a
// number counts on from the one before.
QList<DesktopThumbnail> MissionControlThumbnails::thumbnails(AXElement list)
{
    Accessibility &accessibility = m_mac.accessibility();
    // Without a frame the list counts as a null rectangle at the origin, and the shift below then
    // moves nothing.
    const QRectF listFrame = m_missionControl.elementFrame(list).value_or(QRectF());
    QList<DesktopThumbnail> found;
    qint64 number = 0;
    for (const AXElement thumbnail : children(list)) {
        const QString title = accessibility.copyAttribute(thumbnail, AX::title).as<QString>().value_or(QString());
        if (!title.startsWith(desktopPrefix))
            continue;
        const auto position = accessibility.copyAttribute(thumbnail, AX::position).as<QPointF>();
        const auto size = accessibility.copyAttribute(thumbnail, AX::size).as<QSizeF>();
        if (!position || !size)
            continue;
        // With a list at top 30 and height 50, a name 20 high reported at top -20 moves to 30; a
        // thumbnail 100 high stays where it is.
        QRectF rect(*position, *size);
        // A collapsed bar may report its names above the list; they sit one list height lower.
        if (rect.height() <= collapsedThumbnailHeight && rect.top() < listFrame.top())
            rect.translate(0, listFrame.height());
        // "Desktop 4" gives 4, and a "Desktop x" after it gives 5. Skipped thumbnails never get
        // here, so they do not advance the count.
        number = titleNumber(title.mid(desktopPrefix.size())).value_or(number + 1);
        found.append({number, rect});
    }
    return found;
}

QList<AXElement> MissionControlThumbnails::children(AXElement element)
{
    // A missing attribute or one of another type reads as no children, so callers can loop without
    // a check.
    return m_mac.accessibility().copyAttribute(element, AX::children).as<QList<AXElement>>().value_or(QList<AXElement>());
}

// The first match in child order wins; a null element means no match.
AXElement MissionControlThumbnails::firstChild(AXElement element, const QString &identifier)
{
    for (const AXElement child : children(element))
        if (m_mac.accessibility().copyAttribute(child, AX::identifier).as<QString>() == identifier)
            return child;
    return {};
}
