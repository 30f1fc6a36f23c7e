#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

// The app's windows under their keys ("welcome", "editor", "settings"): each made on first
// request and then reused (closing hides it), its frame kept under "Tovali-" and its key.
// Under a tiling window manager they are dialogs, which tiling managers float.
class AppWindows : public QObject {
    Q_OBJECT
public:
    struct Spec {
        QString key;
        QString title;
        QSize size;
        bool resizable = true;
        std::function<QWidget *()> make;
    };

    enum class Placement { stacked, floatingOverTiles };

    explicit AppWindows(Placement placement = Placement::stacked, QObject *parent = nullptr);
    ~AppWindows() override;

    // Makes the window when there is none yet, then brings it to the front on the user's
    // desktop.
    QWidget *show(const Spec &spec);
    // Null before the first request.
    QWidget *window(const QString &key) const { return m_windows.value(key); }

    static QString frameKey(const QString &key) { return QStringLiteral("Tovali-") + key; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *make(const Spec &spec);
    void keepFrame(const QString &key, QWidget *window);

    Placement m_placement;
    QHash<QString, QPointer<QWidget>> m_windows;
};
