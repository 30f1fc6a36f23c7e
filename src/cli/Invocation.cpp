#include "cli/Invocation.h"

namespace {

// The number right after the first occurrence of word; none when word is last or the
// next argument is not a number.
std::optional<qint64> numberAfter(const QStringList &arguments, const QString &word)
{
    const qsizetype at = arguments.indexOf(word);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return parseNumber(arguments[at + 1]);
}

// The default layout file where a user of this system finds it. Help names it without looking
// for a desktop: the simulated Mac, which runs only when named, keeps a Mac's place; every
// other system keeps a Linux desktop's.
QString defaultLayoutFile()
{
    if (qEnvironmentVariable("TOVALI_PLATFORM") == u"sim")
        return QStringLiteral("~/Library/Application Support/Tovali/layout.json");
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.startsWith(u'/'))
        return data + QStringLiteral("/Tovali/layout.json");
    return QStringLiteral("~/.local/share/Tovali/layout.json");
}

} // namespace

Invocation chooseInvocation(const QStringList &arguments, bool isTestHost)
{
    const auto has = [&](const char *word) { return arguments.contains(QLatin1String(word)); };
    if (isTestHost)
        return {Mode::testHost, std::nullopt};
    if (has("--help") || has("-h"))
        return {Mode::help, std::nullopt};
    if (has("--capture"))
        return {Mode::capture, std::nullopt};
    if (has("--restore"))
        return {Mode::restore, numberAfter(arguments, QStringLiteral("--restore"))};
    if (has("--go"))
        return {Mode::go, numberAfter(arguments, QStringLiteral("--go"))};
    if (has("--dump"))
        return {Mode::dump, std::nullopt};
    if (has("--install-extension"))
        return {Mode::installExtension, std::nullopt};
    return {Mode::menuBar, std::nullopt};
}

std::optional<qint64> parseNumber(const QString &text)
{
    qsizetype digitsFrom = (text.startsWith(u'+') || text.startsWith(u'-')) ? 1 : 0;
    if (text.size() == digitsFrom)
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

QString usageText()
{
    // GNOME Shell's extension is no concern of a Mac's.
    const QString extension = qEnvironmentVariable("TOVALI_PLATFORM") == u"sim"
        ? QString()
        : QStringLiteral("  --install-extension\n"
                         "                  Install and enable the GNOME Shell extension for this user\n");
    return QStringLiteral(
        "Usage: Tovali [command] [--layout <file>]\n"
        "\n"
        "  (no command)    Run the menu-bar app\n"
        "  --capture       Save the windows on each desktop into the layout\n"
        "  --restore [N]   Restore the whole layout, or only desktop N\n"
        "  --go N          Switch to desktop N\n"
        "  --dump          Print what Tovali sees (windows, desktops, layout matches)\n"
        "  --show <window> Run the app and open a window: welcome, layout, general,\n"
        "                  setup, updates or about\n"
        "%2"
        "  --help          Show this help\n"
        "\n"
        "  --layout <file> Use a different layout file instead of\n"
        "                  %1\n"
        "Set TOVALI_DEBUG=1 for step-by-step output.")
        .arg(defaultLayoutFile(), extension);
}
