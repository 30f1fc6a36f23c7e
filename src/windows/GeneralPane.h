#pragma once

#include "model/Layout.h"

#include <QWidget>

#include <functional>

class Platform;
class QCheckBox;
class QLabel;
class SetupChecks;
class Stepper;
class Store;
struct SystemWords;

// The layout file's settings, starting at login, and the way to the layout file itself. Every
// control writes straight to the store (or, for login, the checks) and follows them back.
class GeneralPane : public QWidget {
    Q_OBJECT
public:
    GeneralPane(Platform &platform, Store &store, SetupChecks &checks, const SystemWords &words,
                std::function<void()> openEditor, QWidget *parent = nullptr);

private:
    // A switch that writes one setting of the layout file.
    QCheckBox *settingSwitch(const QString &objectName, const QString &text, bool AppSettings::*setting);
    void changeSettings(const std::function<void(AppSettings &)> &change);
    void refresh();
    // Writes what is pending first, so the file shown is the file the user sees here.
    void showInFileManager();

    Platform &m_platform;
    Store &m_store;
    SetupChecks &m_checks;
    std::function<void()> m_openEditor;
    QCheckBox *m_openAtLogin;
    QList<std::pair<QCheckBox *, bool AppSettings::*>> m_settingSwitches;
    QLabel *m_timeoutText;
    Stepper *m_timeout;
};
