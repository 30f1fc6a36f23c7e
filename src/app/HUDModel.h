/*
 * Holds a title and an optional subtitle as Qt properties a view can bind to; each setter stores
 * its value before signalling, so a slot that reads it back gets the new text.
 */
#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The text the HUD shows. Every assignment notifies the view.
class HUDModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(std::optional<QString> subtitle READ subtitle WRITE setSubtitle NOTIFY subtitleChanged)

public:
    using QObject::QObject;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    std::optional<QString> subtitle() const { return m_subtitle; }
    void setSubtitle(const std::optional<QString> &subtitle);

signals:
    void titleChanged();
    void subtitleChanged();

private:
    QString m_title;
    // None at first, which is a different value from an empty string.
    std::optional<QString> m_subtitle;
};
