#include "desktops/i3ipc/I3Commands.h"

namespace I3Commands {

QString switchTo(qint64 number)
{
    return QStringLiteral("workspace number ") + QString::number(number);
}

QString moveTo(quint64 conID, qint64 number)
{
    return QStringLiteral("[con_id=%1] move container to workspace number %2").arg(conID).arg(number);
}

QString workspaceName(qint64 number, const QString &layoutName, Dialect dialect)
{
    QString name = layoutName;
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    if (dialect == Dialect::sway && name.contains(u'"') && name.contains(u'\''))
        name.replace(u'"', u'\'');
    return QString::number(number) + QStringLiteral(": ") + name;
}

QString rename(qint64 number, const QString &workspaceName, Dialect dialect)
{
    QString quoted;
    if (dialect == Dialect::i3) {
        QString escaped = workspaceName;
        escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        quoted = u'"' + escaped + u'"';
    } else {
        const QChar quote = workspaceName.contains(u'"') ? u'\'' : u'"';
        quoted = quote + workspaceName + quote;
    }
    return QStringLiteral("rename workspace number %1 to ").arg(number) + quoted;
}

} // namespace I3Commands
