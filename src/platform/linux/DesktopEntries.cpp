/*
 * Turns Exec lines into commands and back, and finds the desktop entry that a window's class
 * belongs to. The matching works on a list the caller passes in, while the lookups at the end ask
 * the GIO service. A window is tried against rules from the most to the least specific, the last
 * of which parses the entry's Exec line; appOfWindow falls back on the window's own names when
 * none fits.
 */
#include "platform/linux/DesktopEntries.h"

#include "platform/linux/GioServices.h"

#include <QFileInfo>

#include <glib.h>

#include <algorithm>
#include <functional>

namespace {

// "%f", "%U" and the like stand for what is opened; "%%" is a percent sign.
QString withoutFieldCodes(const QString &argument)
{
    QString plain;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] != u'%') {
            plain.append(argument[i]);
            continue;
        }
        // A code goes together with the character after it: "--file=%f" becomes "--file=" and
        // "100%%" becomes "100%". A single percent sign at the very end is dropped too.
        if (i + 1 < argument.size() && argument[i + 1] == u'%')
            plain.append(u'%');
        ++i;
    }
    return plain;
}

QString programName(const DesktopEntry &entry)
{
    const QStringList command = commandFromExec(entry.exec);
    return command.isEmpty() ? QString() : QFileInfo(command.first()).fileName();
}

bool sameName(const QString &a, const QString &b)
{
    // Two empty names do not match, so a missing name claims nothing.
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList commandFromExec(const QString &exec)
{
    int count = 0;
    char **arguments = nullptr;
    // Splits as a shell would, without expanding variables; an empty or badly quoted line fails
    // and gives an empty command.
    if (!g_shell_parse_argv(exec.toUtf8().constData(), &count, &arguments, nullptr))
        return {};
    QStringList command;
    for (int i = 0; i < count; ++i) {
        const QString argument = QString::fromUtf8(arguments[i]);
        const QString plain = withoutFieldCodes(argument);
        // An argument that was nothing but field codes goes away whole.
        if (plain.isEmpty() && !argument.isEmpty())
            continue;
        // An argument written as an empty pair of quotes is kept, for it was empty from the start.
        command.append(plain);
    }
    g_strfreev(arguments);
    return command;
}

QString execValue(const QStringList &command)
{
    // Two layers of escaping: the argument $5 becomes "\$5" by quoting, then "\\$5" once the
    // value's own escapes are added.
    QStringList arguments;
    for (const QString &argument : command) {
        QString quoted = QStringLiteral("\"");
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted.append(u'\\');
            quoted.append(c);
            // A lone "%" would start a field code.
            if (c == u'%')
                quoted.append(u'%');
        }
        arguments.append(quoted + u'"');
    }
    // Values of a desktop file are read with their escapes undone before the quoting is.
    QString value;
    for (const QChar c : arguments.join(u' ')) {
        switch (c.unicode()) {
        case u'\\':
            value.append(QStringLiteral("\\\\"));
            break;
        case u'\n':
            value.append(QStringLiteral("\\n"));
            break;
        case u'\r':
            value.append(QStringLiteral("\\r"));
            break;
        case u'\t':
            value.append(QStringLiteral("\\t"));
            break;
        default:
            value.append(c);
        }
    }
    return value;
}

std::optional<DesktopEntry> entryForWindowClass(const QList<DesktopEntry> &entries,
                                                const QString &instance, const QString &className)
{
    // "org.gnome.Terminal" gives "Terminal"; an id without dots stays whole.
    const auto lastPart = [](const QString &id) { return id.section(u'.', -1); };
    // StartupWMClass is compared exactly, ids and program names without regard to case. The
    // lambdas hold references to the arguments, so they must not outlive this call.
    const std::function<bool(const DesktopEntry &)> rules[] = {
        [&](const DesktopEntry &e) { return !e.startupWMClass.isEmpty() && e.startupWMClass == className; },
        [&](const DesktopEntry &e) { return !e.startupWMClass.isEmpty() && e.startupWMClass == instance; },
        [&](const DesktopEntry &e) { return sameName(e.id, instance) || sameName(e.id, className); },
        [&](const DesktopEntry &e) {
            return sameName(lastPart(e.id), instance) || sameName(lastPart(e.id), className);
        },
        [&](const DesktopEntry &e) { return sameName(programName(e), instance); },
    };
    // The rule outranks visibility: a hidden entry with the right StartupWMClass beats a shown one
    // that matches only by id.
    for (const auto &rule : rules) {
        for (const bool shown : {true, false}) {
            const auto found = std::find_if(entries.cbegin(), entries.cend(), [&](const DesktopEntry &e) {
                return e.shown == shown && rule(e);
            });
            if (found != entries.cend())
                return *found;
        }
    }
    return std::nullopt;
}

WindowApp appOfWindow(const QList<DesktopEntry> &entries, const QString &instance, const QString &className)
{
    if (const auto entry = entryForWindowClass(entries, instance, className))
        return {entry->id, entry->name, entry->isTerminal};
    // Instance "xterm" and class "XTerm" give the id "xterm" and the name "XTerm"; without an
    // instance the id stays none.
    WindowApp app;
    if (!instance.isEmpty())
        app.id = instance;
    app.name = className.isEmpty() ? QStringLiteral("?") : className;
    return app;
}

namespace DesktopEntries {

QList<DesktopEntry> installed()
{
    return gioServices().installedApps();
}

std::optional<DesktopEntry> withID(const QString &id)
{
    return gioServices().appWithID(id);
}

std::optional<DesktopEntry> atPath(const QString &path)
{
    // Compared as plain text, so another spelling of the same file's path finds nothing.
    for (const DesktopEntry &entry : installed()) {
        if (entry.path == path)
            return entry;
    }
    return std::nullopt;
}

} // namespace DesktopEntries
