#pragma once

#include <QString>

// The commands Tovali sends (RUN_COMMAND's payload). i3 and sway read quoted text
// differently: i3 unescapes \" and \\, sway takes the text between the quotes as it is and
// also accepts single quotes.
namespace I3Commands {

enum class Dialect { i3, sway };

QString switchTo(qint64 number);
QString moveTo(quint64 conID, qint64 number);

// The workspace name that shows the layout's name for desktop number: "2: Mail", the form
// bars show (or shorten to the name). Line breaks and other control characters become
// spaces; on sway, which has no way to quote both kinds of quotes, double quotes become
// single ones in a name that holds both.
QString workspaceName(qint64 number, const QString &layoutName, Dialect dialect);
// Renames a workspace to a name workspaceName made: sway finds it by its number, i3 (which
// has no such form) by its current name.
QString rename(qint64 number, const QString &currentName, const QString &workspaceName, Dialect dialect);

} // namespace I3Commands
