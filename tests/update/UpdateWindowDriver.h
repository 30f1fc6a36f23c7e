#pragma once

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// The update window as the user sees it: its texts and its buttons, found by their text.
namespace UpdateWindowDriver {

inline QWidget *window()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == u"updateWindow" && widget->isVisible())
            return widget;
    return nullptr;
}

// The heading and the message, or empty while no window shows.
inline QString text()
{
    QWidget *shown = window();
    if (!shown)
        return {};
    QStringList lines;
    for (const char *name : {"heading", "message"})
        if (auto *label = shown->findChild<QLabel *>(QLatin1String(name)); label->isVisible())
            lines.append(label->text());
    return lines.join(u'\n');
}

inline QStringList buttons()
{
    QStringList texts;
    if (QWidget *shown = window())
        for (QPushButton *button : shown->findChildren<QPushButton *>())
            if (button->isVisible())
                texts.append(button->text());
    return texts;
}

// Clicks the shown button with this text; false when there is none.
inline bool click(const QString &buttonText)
{
    if (QWidget *shown = window())
        for (QPushButton *button : shown->findChildren<QPushButton *>())
            if (button->isVisible() && button->text() == buttonText) {
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
    return false;
}

} // namespace UpdateWindowDriver
