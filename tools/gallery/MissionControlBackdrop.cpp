/*
 * Paints a picture of Mission Control across the primary screen: a dark gradient with a rounded
 * card for each desktop and each window. readDock() takes the frames and titles from the dock's
 * accessibility tree into two lists, and paintEvent() draws from those lists alone. The picture is
 * therefore a snapshot that changes only when readDock() is called again.
 */
#include "MissionControlBackdrop.h"

#include "desktops/mac/MissionControl.h"
#include "platform/mac/MacPlatform.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

// The screen's geometry is read once, here. A 1920 by 1080 screen gives a widget of 1920 by 1079.
MissionControlBackdrop::MissionControlBackdrop(MacPlatform &mac)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint)
    , m_mac(mac)
{
    // A window manager takes a borderless window the size of the screen for a full-screen
    // one and stacks it above everything; one row short of the screen, this one stays below.
    setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(0, 0, 0, -1));
}

void MissionControlBackdrop::readDock()
{
    const MissionControl missionControl(m_mac);
    Accessibility &accessibility = m_mac.accessibility();
    const AXElement dock = missionControl.dockElement(1.0);
    // Lists the children of the element with this identifier. Children that can't be read count as
    // none, a child without a frame is left out, and one without a title keeps an empty string.
    const auto thumbnails = [&](const QString &identifier) {
        QList<Thumbnail> found;
        const AXElement parent = missionControl.findElement(dock, identifier);
        for (const AXElement child :
             accessibility.copyAttribute(parent, AX::children).as<QList<AXElement>>().value_or(QList<AXElement>()))
            if (const auto frame = missionControl.elementFrame(child))
                found.append({*frame, accessibility.copyAttribute(child, AX::title).as<QString>().value_or(QString())});
        return found;
    };
    m_desktops = thumbnails(QStringLiteral("mc.spaces.list"));
    m_windows = thumbnails(QStringLiteral("mc.windows"));
    update();
}

void MissionControlBackdrop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wallpaper(0, 0, width(), height());
    wallpaper.setColorAt(0, QColor(32, 52, 88));
    wallpaper.setColorAt(1, QColor(74, 38, 84));
    painter.fillRect(rect(), wallpaper);
    // Black at alpha 90 of 255 darkens the gradient by about a third: its first colour, 32, 52,
    // 88, ends near 21, 34, 57.
    painter.fillRect(rect(), QColor(0, 0, 0, 90));

    for (const Thumbnail &desktop : m_desktops) {
        // Moves the frame from screen to widget coordinates: with the widget at x 1920, a frame at
        // x 2000 is drawn at 80.
        const QRectF r = desktop.rect.translated(-pos());
        QLinearGradient mini(r.topLeft(), r.bottomRight());
        mini.setColorAt(0, QColor(58, 92, 150));
        mini.setColorAt(1, QColor(120, 70, 130));
        painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
        painter.setBrush(mini);
        painter.drawRoundedRect(r, 6, 6);
    }
    painter.setFont(QFont(font().family(), 11));
    for (const Thumbnail &window : m_windows) {
        const QRectF r = window.rect.translated(-pos());
        // Needed on every pass, as the pen for the previous title would otherwise outline this
        // card.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(236, 236, 238));
        painter.drawRoundedRect(r, 8, 8);
        painter.setBrush(QColor(210, 210, 214));
        painter.drawRoundedRect(QRectF(r.left(), r.top(), r.width(), 26), 8, 8);
        painter.setPen(QColor(60, 60, 64));
        painter.drawText(QRectF(r.left(), r.top(), r.width(), 26), Qt::AlignCenter, window.title);
    }
}
