/*
 * Polls the accessibility tree on a timer and lays name panels over the desktop thumbnails in
 * Mission Control. After start(), each tick() asks readLabels() for names and rectangles and
 * passes them to show(), or calls hide() when there is nothing to read. The panels are kept
 * between polls and reused by index, while m_isShowing records whether a show still has to be
 * undone.
 */
#include "app/MissionControlOverlay.h"

#include "app/LabelLayout.h"
#include "app/LabelPanel.h"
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
    // The pattern is checked first because toLongLong alone would also accept surrounding spaces.
    // "3" gives 3; "3a" and a number too large for 64 bits give none.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    const qint64 number = integer.match(rest).hasMatch() ? rest.toLongLong(&ok) : 0;
    return ok ? std::optional(number) : std::nullopt;
}

} // namespace

MissionControlOverlay::MissionControlOverlay(MacPlatform &mac, std::function<QString(qint64)> nameFor,
                                             std::function<bool()> isEnabled, QObject *parent)
    : QObject(parent)
    , m_mac(mac)
    , m_missionControl(mac)
    , m_nameFor(std::move(nameFor))
    , m_isEnabled(std::move(isEnabled))
    , m_timer(mac.clock())
{
}

// Defined where LabelPanel is a complete type, which the unique_ptrs in m_panels need to delete
// their panels.
MissionControlOverlay::~MissionControlOverlay() = default;

void MissionControlOverlay::start()
{
    m_timer.start(pollMs, [this] { tick(); });
}

void MissionControlOverlay::tick()
{
    // No value means the overlay must not be up: switched off, no access, no Dock or Mission
    // Control closed. m_isShowing keeps the many polls in that state from hiding the panels again.
    if (const std::optional<QList<Label>> labels = readLabels())
        show(*labels);
    else if (m_isShowing)
        hide();
}

std::optional<QList<MissionControlOverlay::Label>> MissionControlOverlay::readLabels()
{
    // Both are asked on each poll, so switching the overlay off or withdrawing access takes the
    // panels down at the next tick.
    if (!m_isEnabled() || !m_mac.accessibility().isProcessTrusted())
        return std::nullopt;
    const AXElement dock = m_missionControl.dockElement(dockTimeoutSeconds);
    if (!dock)
        return std::nullopt;
    // While Mission Control is closed, this is all a poll reads.
    const AXElement missionControl = firstChild(dock, missionControlID);
    if (!missionControl)
        return std::nullopt;
    // From here the result is a list, perhaps an empty one, which reaches show() rather than
    // hide().
    QList<Label> labels;
    Accessibility &accessibility = m_mac.accessibility();
    for (const AXElement display : children(missionControl)) {
        // A child without an identifier is skipped too, since an empty optional never equals a
        // string.
        if (accessibility.copyAttribute(display, AX::identifier).as<QString>() != displayID)
            continue;
        const AXElement bar = firstChild(display, spacesID);
        const AXElement list = bar ? firstChild(bar, spacesListID) : AXElement();
        if (list)
            labels += thumbnailLabels(list);
    }
    return labels;
}

// Numbers start again on each display and follow the thumbnails' titles; a title without a
// number counts on from the one before.
QList<MissionControlOverlay::Label> MissionControlOverlay::thumbnailLabels(AXElement list)
{
    Accessibility &accessibility = m_mac.accessibility();
    // Without a frame the list counts as an empty rectangle at the origin, and the shift below
    // then moves nothing.
    const QRectF listFrame = m_missionControl.elementFrame(list).value_or(QRectF());
    QList<Label> labels;
    qint64 number = 0;
    for (const AXElement thumbnail : children(list)) {
        const QString title = accessibility.copyAttribute(thumbnail, AX::title).as<QString>().value_or(QString());
        if (!title.startsWith(desktopPrefix))
            continue;
        const auto position = accessibility.copyAttribute(thumbnail, AX::position).as<QPointF>();
        const auto size = accessibility.copyAttribute(thumbnail, AX::size).as<QSizeF>();
        // A thumbnail skipped here or above leaves the count as it was.
        if (!position || !size)
            continue;
        // For example, with a list at top 0 and 30 high, a collapsed name reported at top -30
        // moves to 0.
        QRectF rect(*position, *size);
        // A collapsed bar may report its names above the list; they sit one list height lower.
        if (rect.height() <= collapsedThumbnailHeight && rect.top() < listFrame.top())
            rect.translate(0, listFrame.height());
        // "Desktop 4" gives 4; a following "Desktop X" has no number to read and gets 5.
        number = titleNumber(title.mid(desktopPrefix.size())).value_or(number + 1);
        labels.append({m_nameFor(number), rect});
    }
    return labels;
}

QList<AXElement> MissionControlOverlay::children(AXElement element)
{
    return m_mac.accessibility().copyAttribute(element, AX::children).as<QList<AXElement>>().value_or(QList<AXElement>());
}

AXElement MissionControlOverlay::firstChild(AXElement element, const QString &identifier)
{
    for (const AXElement child : children(element))
        if (m_mac.accessibility().copyAttribute(child, AX::identifier).as<QString>() == identifier)
            return child;
    // An empty element tests false, which is how the callers see that nothing matched.
    return {};
}

void MissionControlOverlay::show(const QList<Label> &labels)
{
    m_isShowing = true;
    // The pool only grows; panels beyond the current labels are hidden below and serve again when
    // desktops are added.
    while (m_panels.size() < size_t(labels.size()))
        m_panels.push_back(std::make_unique<LabelPanel>());
    // The layout of one label takes the rectangles of all of them, so they are gathered before the
    // first panel is placed.
    QList<QRectF> rects;
    for (const Label &label : labels)
        rects.append(label.rect);
    for (size_t i = 0; i < m_panels.size(); ++i) {
        LabelPanel &panel = *m_panels[i];
        if (qsizetype(i) >= labels.size()) {
            panel.hide();
            continue;
        }
        const LabelLayout layout = labelLayout(qsizetype(i), rects);
        // The view is set before the size is read, because the panel is centred by its size with
        // the new text: a centre at 500 and a width of 120 put its left edge at 440.
        panel.setView({labels[qsizetype(i)].name, layout.expanded, layout.minWidth, layout.maxWidth});
        const QSizeF size = panel.size();
        panel.move(QPointF(layout.centerX - size.width() / 2, layout.centerY - size.height() / 2).toPoint());
        // Polls repeat the show; a panel already up keeps its place in front.
        if (!panel.isVisible()) {
            panel.show();
            panel.raise();
        }
    }
}

void MissionControlOverlay::hide()
{
    m_isShowing = false;
    for (const auto &panel : m_panels)
        panel->hide();
}
