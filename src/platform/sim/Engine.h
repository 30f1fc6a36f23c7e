#pragma once

#include "platform/mac/AXTypes.h"
#include "platform/Processes.h"
#include "platform/mac/WindowServer.h"
#include "platform/Workspace.h"
#include "platform/sim/Elements.h"
#include "platform/sim/World.h"

#include <QHash>
#include <QMap>
#include <QPointF>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>

class Clock;
class VirtualClock;

namespace sim {

// The simulated Mac's state and physics. Every service call and every scheduled effect
// holds the one lock through a Session; the members below assume it is held.
class Engine {
public:
    Engine(World world, std::unique_ptr<Clock> clock, VirtualClock *virtualClock);
    ~Engine();

    // Holds the lock for one call, counting it under kind (when given); notifies watchers of
    // a changed active space or window list after letting go of the lock, so they may call
    // back in.
    class Session {
    public:
        Session(const Engine &engine, const char *kind);
        ~Session();
        Session(const Session &) = delete;
        Session &operator=(const Session &) = delete;

    private:
        Engine &m_engine;
        std::unique_lock<std::recursive_mutex> m_lock;
    };

    Clock &clock() { return *m_clock; }
    VirtualClock *virtualClock() { return m_virtualClock; }
    // Runs fn ms from now, under the lock.
    void after(qint64 ms, std::function<void()> fn);
    std::function<void()> onActiveSpaceChanged;
    std::function<void()> onWindowsChanged;
    // A live world: after each call or effect that changed the world, onChanged runs on the
    // thread that made the change, once the lock is let go. Empty stops the reports.
    void reportWorldChanges(std::function<void()> onChanged);
    // Makes a world another process wrote this Mac's, as if it had happened here: watchers hear
    // of a new active space and of windows that came or went, and Mission Control opens or
    // closes as the world says, taking the time it takes. Effects still pending act on it.
    void adopt(World other);
    // The world with the clock's time, as a file holds it.
    World worldAsOfNow() const;

    World world;
    Elements elements;
    QMap<QString, int> callCounts;
    QStringList systemLog;
    QPointF mouse;

    qint32 ownPid() const { return m_ownPid; }
    qint32 dockPid() const { return m_dockPid; }
    void journal(const QString &line);

    // Displays and spaces.
    Display *activeDisplay();
    int displayIndexOf(quint64 spaceID) const;
    // Desktop number of a regular space on its display; 0 for none.
    int desktopNumber(const Display &display, quint64 spaceID) const;
    void setCurrentSpace(int displayIndex, quint64 spaceID);
    void moveWindowToSpace(Window &window, quint64 spaceID);
    quint64 addSpace(int displayIndex);

    // Processes and windows.
    qint32 windowPid(const Window &window) const { return window.own ? m_ownPid : window.pid; }
    // Look-ups by key (Engine.cpp): the window with this id, the window whose element id
    // this is in its process, the installed app at a location.
    Window *windowWithID(quint32 id);
    const Window *windowWithElement(qint32 pid, quint64 elementID);
    const App *appAtPath(const QString &path);
    // After the installed apps changed.
    void indexApps();
    bool isOnActiveSpace(const Window &window) const;
    QList<RunningApplication> runningApplications() const;
    std::optional<RunningApplication> runningApplication(qint32 pid) const;
    std::optional<qint32> frontmostPid() const;
    void makeFrontmost(qint32 pid);
    void bringToFront(quint32 windowID);
    // The frontmost window under a point on the active space.
    const Window *windowAt(QPointF point) const;
    QString describe(const Window &window) const;

    // Opening things (EngineApps.cpp).
    void openURLs(const QList<QUrl> &urls, const std::optional<QString> &appPath);
    void openApplication(const QString &appPath);
    const App *defaultApp(const QUrl &url) const;
    ProcessStart startProcess(const ProcessRequest &request);

    // Input (EngineInput.cpp).
    void keyEvent(quint16 keyCode, bool keyDown, quint64 flags);
    void mouseEvent(MouseEventType type, QPointF point);

    // Mission Control (EngineMissionControl.cpp).
    struct Thumbnail {
        ElementKey key;
        QRectF frame;
        QString title;
    };
    void openMissionControl();
    // closeMs later; one still opening closes at once.
    void closeMissionControl();
    bool missionControlShown() const;
    QList<Thumbnail> spaceThumbnails(int displayIndex) const;
    QList<Thumbnail> windowThumbnails(int displayIndex) const;
    std::optional<QRectF> addButtonFrame(int displayIndex) const;
    QRectF spacesBarFrame(int displayIndex) const;
    QRectF windowsAreaFrame(int displayIndex) const;
    std::optional<Thumbnail> thumbnailAt(QPointF point) const;
    int pressInMissionControl(const ElementKey &key);

    // Accessibility (EngineAccessibility.cpp).
    AXElement applicationElement(qint32 pid);
    AXElement windowElement(const Window &window);
    AXResult attribute(AXElement element, const QString &name);
    int setAttribute(AXElement element, const QString &name, const AXValue &value);
    int performAction(AXElement element, const QString &action);
    AXResult elementAtPosition(QPointF point);
    AXWindowIDResult windowID(AXElement element);
    AXElement elementFromRemoteToken(const QByteArray &token);

private:
    // Whether the world differs from when this was last asked; only while changes are reported.
    bool changedSinceLastLook();
    // Windows come and go and change order; an index hit is checked against the list, and a
    // miss is trusted only while the list has the length the index was built for.
    void indexWindows();
    template <typename Key, typename Fits>
    Window *indexed(const QHash<Key, qsizetype> &index, const Key &key, Fits fits);
    // EngineApps.cpp
    void whenRunning(const QString &bundleID, qint64 windowDelay, std::function<void(qint32)> fn);
    void openWindow(qint32 pid, const QString &bundleID, const QString &title,
                    const std::optional<QString> &document);
    void openDocument(const App &app, const QUrl &url);
    // EngineInput.cpp
    void stepSpace(bool right);
    void missionControlMouse(MouseEventType type, QPointF point);

    mutable std::recursive_mutex m_mutex;
    std::unique_ptr<Clock> m_clock;
    VirtualClock *m_virtualClock;
    qint32 m_ownPid = 0;
    qint32 m_dockPid = 0;
    int m_sessionDepth = 0;
    bool m_activeSpaceChanged = false;
    bool m_windowsChanged = false;
    std::function<void()> m_onWorldChanged;
    // The world as the last look saw it.
    World m_lookedAt;
    std::optional<qint32> m_frontmostOverride;
    QHash<quint32, qsizetype> m_windowAt;
    QHash<std::pair<qint32, quint64>, qsizetype> m_windowWithElement;
    qsizetype m_indexedWindows = -1;
    // Installed apps by their cleaned location.
    QHash<QString, qsizetype> m_appAtPath;
    // Apps being launched: bundle id -> what to do once they run.
    QHash<QString, QList<std::function<void(qint32)>>> m_launching;

    struct Grab {
        quint32 windowID = 0;
        QPointF last;
        bool moved = false;
    };
    std::optional<Grab> m_grab;

    enum class MissionControlState { closed, opening, open, closing };
    MissionControlState m_missionControl = MissionControlState::closed;
    // The window whose thumbnail is being dragged.
    std::optional<quint32> m_thumbnailDrag;
};

} // namespace sim
