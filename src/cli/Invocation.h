#pragma once

#include <QStringList>

#include <optional>

// The one mode the process runs in for its whole life.
enum class Mode { testHost, help, capture, restore, go, dump, installExtension, menuBar };

struct Invocation {
    Mode mode = Mode::menuBar;
    // The argument after "--restore" or "--go", when it is a number.
    std::optional<qint64> number;
};

// Picks the mode from the whole argument list (program path included): test host, then
// help, capture, restore, go, dump, install-extension; the menu-bar app when nothing applies.
Invocation chooseInvocation(const QStringList &arguments, bool isTestHost);

// Base 10, an optional single sign, digits only, within signed 64 bits.
std::optional<qint64> parseNumber(const QString &text);

// The help text, without a line feed after its last line.
QString usageText();
