#pragma once

#include "desktops/gnome/GnomeShell.h"

#include <QDBusConnection>

#include <memory>

class QDBusMessage;

// GNOME Shell through the extension of ours that runs in it, on the session bus.
class ShellExtension : public GnomeShell {
    Q_OBJECT
public:
    static constexpr char busName[] = "app.tovali.Tovali.Shell";
    static constexpr char objectPath[] = "/app/tovali/Tovali/Shell";
    static constexpr char interfaceName[] = "app.tovali.Tovali.Shell";
    static constexpr int replyTimeoutMs = 2000;

    struct Finding {
        // Also where the extension does not answer (yet), which error then says: the app runs
        // without it, to offer to install it, and finds it once GNOME Shell loads it.
        std::unique_ptr<ShellExtension> shell;
        // Why there is none, or why it does not answer: one line, with what to do where there
        // is something to do.
        QString error;
        // The session is GNOME's, whether or not the extension answers.
        bool isGnome = false;
    };
    // The extension, when the session is GNOME's (XDG_CURRENT_DESKTOP says so) and has a bus.
    static Finding find();

    std::optional<QList<ShellWorkspace>> workspaces() override;
    std::optional<QList<ShellWindow>> windows() override;
    ShellAnswer activateWorkspace(int index) override;
    ShellAnswer moveWindow(quint32 window, int index) override;
    std::optional<int> ensureWorkspaces(int count) override;
    std::optional<QStringList> workspaceNames() override;
    void setWorkspaceNames(const QStringList &names) override;
    void setOverviewNames(const QStringList &names) override;
    ShellAnswer showPanel(const QString &title, const QString &subtitle) override;
    void hidePanel() override;
    bool isReachable() override;
    QString error() const override { return m_error; }

private slots:
    void onActiveWorkspaceChanged(int index);
    void onWorkspacesChanged(int count);
    void onWindowsChanged();

private:
    explicit ShellExtension(QDBusConnection bus);
    // The answer, when it came and has the signature expected.
    std::optional<QDBusMessage> call(const QString &method, const QVariantList &arguments, const QString &signature);
    ShellAnswer act(const QString &method, const QVariantList &arguments);

    QDBusConnection m_bus;
    QString m_error;
};
