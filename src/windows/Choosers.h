#pragma once

#include <QString>

#include <optional>

class Platform;
class QWidget;

// The editor's two choosers. The editor asks through this seam so that tests can answer
// without a modal dialog.
class Choosers {
public:
    virtual ~Choosers() = default;
    // A file or folder, starting in the home folder; none on cancel.
    virtual std::optional<QString> chooseFileOrFolder(QWidget *parent) = 0;
    // An installed app's bundle id; none on cancel or when the app has none.
    virtual std::optional<QString> chooseApp(QWidget *parent) = 0;
};

// The choosers as modal dialogs: a file dialog that takes files and folders, and the list
// of the system's installed apps.
class DialogChoosers : public Choosers {
public:
    explicit DialogChoosers(Platform &platform);

    std::optional<QString> chooseFileOrFolder(QWidget *parent) override;
    std::optional<QString> chooseApp(QWidget *parent) override;

private:
    Platform &m_platform;
};
