#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>

#include <optional>

// The D-Bus object Tovali's KWin script reports to: the answers of its runs, each under the
// run's token, and windows that came or went.
class ScriptReceiver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.tovali.Tovali.KWinScript")
public:
    static constexpr char path[] = "/app/tovali/Tovali/KWinScript";

    using QObject::QObject;

    // The answer that came for a run, taken once.
    std::optional<QJsonObject> take(const QString &token);

public slots:
    void answer(const QString &token, const QString &json);
    void windowsChanged(const QString &token);

signals:
    void answered(const QString &token);
    void windowsCameOrWent();

private:
    QHash<QString, QJsonObject> m_answers;
};
