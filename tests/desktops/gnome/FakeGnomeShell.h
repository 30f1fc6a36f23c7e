/*
 * Plays the Shell's side of the GnomeShell interface in memory, so that desktop code can be driven
 * without a Shell. Changes come in two ways: the test alters the world directly, which takes
 * effect at once, or the code under test makes a request, which is recorded, checked and then
 * carried out, for activations and moves through effect() and perhaps later. Both ways send the
 * same signals. After stopAnswering() the requests are still recorded, but their answers are
 * nullopt or noAnswer. Workspace indexes count from 0.
 */
#pragma once

#include "desktops/gnome/GnomeShell.h"

#include <QTimer>

#include <functional>
#include <map>

// A GNOME Shell with Tovali's extension in miniature: workspaces and windows that change as
// the real ones do on Tovali's requests, the signals the extension sends, the names setting,
// and faults: effects that come late, a Shell that does not answer. It records every request
// that acts.
class FakeGnomeShell : public GnomeShell {
public:
    struct Window {
        QString title;
        qint32 pid = 0;
        QString wmClass;
        QString appID;
        bool onAllWorkspaces = false;
    };

    explicit FakeGnomeShell(int workspaceCount = 1) : m_count(workspaceCount) {}

    // The world, changed as a user or an app would change it; watchers hear of it.
    quint32 addWindow(int workspace, const Window &window)
    {
        // Ids start at 1 and are not used again after a window closes. The map is ordered by id,
        // so windows() lists windows in the order they were added.
        const quint32 id = ++m_lastID;
        m_windows[id] = {window, workspace};
        emit windowsChanged();
        return id;
    }
    void closeWindow(quint32 id)
    {
        m_windows.erase(id);
        emit windowsChanged();
    }
    // Goes past the request list, the effect delay and the range check, because a switch by the
    // user is no request.
    void switchElsewhere(int index) { activate(index); }

    int activeIndex() const { return m_active; }
    int workspaceCount() const { return m_count; }
    std::optional<int> workspaceOf(quint32 id) const
    {
        const auto found = m_windows.find(id);
        return found == m_windows.end() ? std::nullopt : std::optional<int>(found->second.workspace);
    }
    // What Tovali asked for: "activate 1", "move 3 to 0", "ensure 4", in order.
    QStringList requests() const { return m_requests; }

    // Requests take effect, and their signals come, this long after their answer.
    void setEffectDelay(int ms) { m_delay = ms; }
    void stopAnswering() { m_answering = false; }

    QStringList names;
    QStringList overviewNames;

    std::optional<QList<ShellWorkspace>> workspaces() override
    {
        if (!m_answering)
            return std::nullopt;
        QList<ShellWorkspace> list;
        // There may be fewer names than workspaces; the missing ones read as empty.
        for (int index = 0; index < m_count; ++index)
            list.append({index, names.value(index), index == m_active});
        return list;
    }
    std::optional<QList<ShellWindow>> windows() override
    {
        if (!m_answering)
            return std::nullopt;
        QList<ShellWindow> list;
        for (const auto &[id, placed] : m_windows) {
            const Window &window = placed.window;
            // A window on all workspaces is reported with workspace -1, whatever workspace it was
            // added to.
            list.append({id, window.title, window.pid, window.wmClass, window.wmClass.toLower(), window.appID,
                         window.onAllWorkspaces ? -1 : placed.workspace, window.onAllWorkspaces, false});
        }
        return list;
    }
    ShellAnswer activateWorkspace(int index) override
    {
        // Noted before any check, so refused and unanswered requests can be seen too: an
        // activation that is refused and then made again appears twice.
        m_requests.append(QStringLiteral("activate %1").arg(index));
        if (!m_answering)
            return ShellAnswer::noAnswer;
        if (index < 0 || index >= m_count)
            return ShellAnswer::noSuchWorkspace;
        effect([this, index] { activate(index); });
        return ShellAnswer::done;
    }
    ShellAnswer moveWindow(quint32 id, int index) override
    {
        m_requests.append(QStringLiteral("move %1 to %2").arg(id).arg(index));
        if (!m_answering)
            return ShellAnswer::noAnswer;
        // The window is looked up before the index, so a closed window gives noSuchWindow even
        // when the workspace is missing as well.
        if (!m_windows.contains(id))
            return ShellAnswer::noSuchWindow;
        if (index < 0 || index >= m_count)
            return ShellAnswer::noSuchWorkspace;
        effect([this, id, index] {
            // A window on all workspaces keeps its stored workspace, yet the signal still goes
            // out.
            if (!m_windows[id].window.onAllWorkspaces)
                m_windows[id].workspace = index;
            emit windowsChanged();
        });
        return ShellAnswer::done;
    }
    std::optional<int> ensureWorkspaces(int count) override
    {
        m_requests.append(QStringLiteral("ensure %1").arg(count));
        if (!m_answering)
            return std::nullopt;
        // Workspaces are added here and not taken away: with 5 present, a request for 2 leaves
        // them and answers 5. The effect delay does not apply, and the signal goes out before the
        // answer.
        if (count > m_count) {
            m_count = count;
            emit workspacesChanged(m_count);
        }
        return m_count;
    }
    std::optional<QStringList> workspaceNames() override
    {
        return m_answering ? std::optional(names) : std::nullopt;
    }
    void setWorkspaceNames(const QStringList &written) override
    {
        // This is recorded and takes effect even when the Shell does not answer, so a test can see
        // a write that was tried against a silent Shell.
        m_requests.append(QStringLiteral("names ") + written.join(u','));
        names = written;
    }
    // Kept off the request list, so tests that count requests do not count this call.
    void setOverviewNames(const QStringList &shown) override { overviewNames = shown; }
    ShellAnswer showPanel(const QString &title, const QString &subtitle) override
    {
        m_requests.append(QStringLiteral("panel %1|%2").arg(title, subtitle));
        return m_answering ? ShellAnswer::done : ShellAnswer::noAnswer;
    }
    void hidePanel() override { m_requests.append(QStringLiteral("hide panel")); }
    bool isReachable() override { return m_answering; }
    QString error() const override { return QStringLiteral("GNOME Shell's extension did not answer"); }

private:
    struct Placed {
        Window window;
        int workspace = 0;
    };

    void activate(int index)
    {
        m_active = index;
        emit activeWorkspaceChanged(index);
    }
    void effect(std::function<void()> change)
    {
        // With no delay the change and its signals happen inside the request, before the caller
        // has its answer. With a delay they need a running event loop. The timer is bound to this
        // object, so a change still pending when the fake is destroyed is dropped.
        if (m_delay == 0)
            change();
        else
            QTimer::singleShot(m_delay, this, change);
    }

    int m_count;
    int m_active = 0;
    std::map<quint32, Placed> m_windows;
    quint32 m_lastID = 0;
    QStringList m_requests;
    int m_delay = 0;
    bool m_answering = true;
};
