#include "desktops/kwin/ScriptReceiver.h"

#include <QJsonDocument>

void ScriptReceiver::answer(const QString &token, const QString &json)
{
    // An answer that is no object still ends the wait: the run is over, and failed.
    m_answers.insert(token, QJsonDocument::fromJson(json.toUtf8()).object());
    emit answered(token);
}

void ScriptReceiver::windowsChanged(const QString &)
{
    emit windowsCameOrWent();
}

std::optional<QJsonObject> ScriptReceiver::take(const QString &token)
{
    const auto found = m_answers.constFind(token);
    if (found == m_answers.cend())
        return std::nullopt;
    QJsonObject answer = *found;
    m_answers.erase(found);
    return answer;
}
