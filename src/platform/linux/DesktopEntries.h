#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One installed app as its desktop entry describes it. Its id, the entry's file name without
// ".desktop" ("org.gnome.Terminal", "debian-xterm"), is the app's identity everywhere Tovali
// names an app on Linux (a layout item's app, a window's app).
struct DesktopEntry {
    QString id;
    QString name;
    // The .desktop file: where the app "is".
    QString path;
    QString startupWMClass;
    // The Exec line, field codes and all.
    QString exec;
    QString icon;
    // A terminal emulator: opening a folder with it starts it in that folder.
    bool isTerminal = false;
    // Listed for the user (not NoDisplay, not meant for another desktop).
    bool shown = true;

    friend bool operator==(const DesktopEntry &, const DesktopEntry &) = default;
};

// The program and arguments an Exec line starts, its field codes left out; empty when the line
// does not parse.
QStringList commandFromExec(const QString &exec);
// The Exec value, as a desktop file holds it, that starts exactly this command whatever
// characters it holds: each argument quoted, "%" doubled, and the file's own escapes on top.
QString execValue(const QStringList &command);

// The entry of the app that made a window with this WM_CLASS (instance and class names): by
// StartupWMClass, else by id, else by the program its Exec line starts. Entries shown to the
// user win over hidden ones. None when no entry claims the window.
std::optional<DesktopEntry> entryForWindowClass(const QList<DesktopEntry> &entries,
                                                const QString &instance, const QString &className);

// The app of a window as Tovali names it: the id and name of the entry that claims the
// window's class (as entryForWindowClass finds it), or else the program's own names, the
// instance as its id and the class as its name ("?" without one).
struct WindowApp {
    std::optional<QString> id;
    QString name;
    // The claiming entry is a terminal: its window shows the folder its shell works in.
    bool isTerminal = false;
};
WindowApp appOfWindow(const QList<DesktopEntry> &entries, const QString &instance, const QString &className);

// The installed apps' entries as GIO finds them under the XDG data folders, in id order. Read
// once per process and again after GIO reports a change (an app installed, removed or edited;
// the report needs the event loop to run).
namespace DesktopEntries {

QList<DesktopEntry> installed();
std::optional<DesktopEntry> withID(const QString &id);
std::optional<DesktopEntry> atPath(const QString &path);

} // namespace DesktopEntries
