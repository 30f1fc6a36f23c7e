#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <optional>

// The whole state of a simulated Mac as plain values: what a world file holds.
namespace sim {

// Times and delays, in milliseconds, are bounded so that a time plus any delays a run adds up
// stays far inside 64 bits: times to about 31,700 years either way, delays to about 31 years.
constexpr qint64 timeLimitMs = 1'000'000'000'000'000;
constexpr qint64 delayLimitMs = 1'000'000'000'000;

struct Space {
    quint64 id = 0;
    // 0: a regular desktop; any other value: a full-screen application space.
    qint64 type = 0;
    QString uuid;

    bool isFullscreen() const { return type != 0; }

    friend bool operator==(const Space &, const Space &) = default;
};

struct Display {
    QString id;
    QRectF frame;
    // Mission Control order.
    QList<Space> spaces;
    quint64 current = 0;

    friend bool operator==(const Display &, const Display &) = default;
};

// What an application's accessibility window list answers.
struct AXWindowsMode {
    enum class Kind { currentSpace, all, error };
    Kind kind = Kind::currentSpace;
    int errorCode = 0;

    friend bool operator==(const AXWindowsMode &, const AXWindowsMode &) = default;
};

struct App {
    QString bundleID;
    QString name;
    QString path;
    // What it is the default app for: "folder", ".md", "https:", ...
    QStringList opens;
    qint64 launchMs = 500;
    qint64 windowMs = 200;
    QString policy = QStringLiteral("regular");
    QString newWindowTitle;
    // Absent: "{name}" for files and folders, "{host}" for web addresses.
    std::optional<QString> documentTitle;
    bool showsDocument = true;
    AXWindowsMode axWindows;
    bool opensWindows = true;

    friend bool operator==(const App &, const App &) = default;
};

struct Process {
    qint32 pid = 0;
    std::optional<QString> bundleID;
    std::optional<QString> name;
    QString policy = QStringLiteral("regular");
    // When it started, in the clock's milliseconds; with the pid it tells one process from
    // a later one that got the same pid.
    qint64 started = 0;

    friend bool operator==(const Process &, const Process &) = default;
};

enum class TitleBar { normal, toolbar, controls };

struct Window {
    quint32 id = 0;
    qint32 pid = 0;
    QString title;
    // The window server's name.
    std::optional<QString> name;
    std::optional<QString> document;
    QRectF bounds;
    QList<quint64> spaces;
    qint64 layer = 0;
    // Absent: the subrole cannot be read.
    std::optional<QString> subrole = QStringLiteral("AXStandardWindow");
    bool ax = true;
    quint64 axElement = 0;
    TitleBar titleBar = TitleBar::normal;
    bool followsDrag = true;
    bool own = false;

    friend bool operator==(const Window &, const Window &) = default;
};

struct MissionControlSettings {
    qint64 openMs = 400;
    qint64 closeMs = 300;
    bool collapsedBar = false;
    bool addButton = true;
    bool dragMoves = true;

    friend bool operator==(const MissionControlSettings &, const MissionControlSettings &) = default;
};

// The program's own bundle, as the simulated Mac keeps it.
struct Program {
    QString path = QStringLiteral("/Applications/Tovali.app");
    bool loginItem = false;
    // Present: registering and unregistering at login fail with this description.
    std::optional<QString> loginItemError;
    // Present: copying the program fails with this description.
    std::optional<QString> copyError;
    // Present: the package manager installed the program as this package.
    std::optional<QString> package;

    friend bool operator==(const Program &, const Program &) = default;
};

struct CommandRule {
    QString contains;
    QString bundleID;
    QString title;

    friend bool operator==(const CommandRule &, const CommandRule &) = default;
};

struct World {
    bool realClock = false;
    qint64 now = 0;
    bool accessibilityTrusted = true;
    bool dockRunning = true;
    qint64 switchMs = 300;
    QList<Display> displays;
    quint64 activeSpace = 0;
    QList<App> apps;
    QList<Process> processes;
    // Front to back.
    QList<Window> windows;
    // Domain -> key -> value.
    QVariantMap preferences;
    MissionControlSettings missionControl;
    // Mission Control is open or on its way: from the moment it is opened until it is told to
    // close. The Dock's tree follows it by openMs and closeMs.
    bool missionControlShown = false;
    QList<CommandRule> commands;
    bool shellMissing = false;
    Program program;
    // Handed out verbatim as the display-spaces description when present.
    std::optional<QVariant> rawDisplaySpaces;
    QStringList journal;

    friend bool operator==(const World &, const World &) = default;
};

} // namespace sim
