#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// One workspace as GNOME Shell lists it, counted from 0.
struct ShellWorkspace {
    int index = 0;
    QString name;
    bool active = false;
};

// One of the user's windows as GNOME Shell lists it.
struct ShellWindow {
    // Stays the window's for its whole life.
    quint32 id = 0;
    QString title;
    qint32 pid = 0;
    QString wmClass;
    QString wmClassInstance;
    // The desktop entry the Shell ties the window to, without ".desktop"; empty for none.
    QString appID;
    // -1 on every workspace.
    int workspace = -1;
    bool onAllWorkspaces = false;
    bool fullscreen = false;
};

// How the Shell answered a request that acts.
enum class ShellAnswer { done, noSuchWindow, noSuchWorkspace, noAnswer };

// GNOME Shell as Tovali reaches it: the extension of ours inside it, over D-Bus. Requests wait
// for their answer; "none" and noAnswer mean the Shell did not answer, and error() says why.
class GnomeShell : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::optional<QList<ShellWorkspace>> workspaces() = 0;
    virtual std::optional<QList<ShellWindow>> windows() = 0;
    virtual ShellAnswer activateWorkspace(int index) = 0;
    virtual ShellAnswer moveWindow(quint32 window, int index) = 0;
    // Adds workspaces until there are count; the number there is afterwards.
    virtual std::optional<int> ensureWorkspaces(int count) = 0;

    // The names the user gave the workspaces, in order, as GNOME's workspace-names setting
    // holds them: fewer than there are workspaces when the last ones have none.
    virtual std::optional<QStringList> workspaceNames() = 0;
    virtual void setWorkspaceNames(const QStringList &names) = 0;
    // The names the extension shows over the workspaces of the Activities overview.
    virtual void setOverviewNames(const QStringList &names) = 0;
    // The name panel, shown by the extension with the Shell's own widgets.
    virtual ShellAnswer showPanel(const QString &title, const QString &subtitle) = 0;
    virtual void hidePanel() = 0;

    // Whether the extension is there to answer: not while it is not installed or not enabled.
    virtual bool isReachable() = 0;
    virtual QString error() const = 0;

signals:
    void activeWorkspaceChanged(int index);
    void workspacesChanged(int count);
    void windowsChanged();
};
