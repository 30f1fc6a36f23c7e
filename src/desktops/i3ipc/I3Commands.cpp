/*
 * Builds command texts and sends nothing. On sway a name has to pass through workspaceName before
 * rename quotes it, because quoted cannot express a text that holds both kinds of quotes.
 */
#include "desktops/i3ipc/I3Commands.h"

namespace I3Commands {

namespace {

QString quoted(const QString &text, Dialect dialect)
{
    if (dialect == Dialect::i3) {
        QString escaped = text;
        // Backslashes go first. In the other order a"b would become a\"b and then a\\"b, where the
        // quote ends the text early.
        escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return u'"' + escaped + u'"';
    }
    const QChar quote = text.contains(u'"') ? u'\'' : u'"';
    return quote + text + quote;
}

} // namespace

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
    // On sway, Bob's "A" becomes Bob's 'A', which quoted then wraps in double quotes; on i3 both
    // kinds stay and are escaped.
    if (dialect == Dialect::sway && name.contains(u'"') && name.contains(u'\''))
        name.replace(u'"', u'\'');
    return QString::number(number) + QStringLiteral(": ") + name;
}

QString rename(qint64 number, const QString &currentName, const QString &workspaceName, Dialect dialect)
{
    if (dialect == Dialect::i3)
        return QStringLiteral("rename workspace ") + quoted(currentName, dialect) + QStringLiteral(" to ")
               + quoted(workspaceName, dialect);
    return QStringLiteral("rename workspace number %1 to ").arg(number) + quoted(workspaceName, dialect);
}

} // namespace I3Commands
