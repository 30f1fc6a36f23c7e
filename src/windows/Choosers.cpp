/*
 * Runs each chooser as a modal dialog on the stack, so a call returns only once the user has
 * answered.
 */
#include "windows/Choosers.h"

#include "platform/Platform.h"
#include "windows/AppChooser.h"
#include "windows/FileOrFolderDialog.h"

DialogChoosers::DialogChoosers(Platform &platform)
    : m_platform(platform)
{
}

std::optional<QString> DialogChoosers::chooseFileOrFolder(QWidget *parent)
{
    FileOrFolderDialog dialog(m_platform.folders().home(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenPath();
}

std::optional<QString> DialogChoosers::chooseApp(QWidget *parent)
{
    AppChooser dialog(m_platform.workspace(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Can still be none after Choose, since an app may have no bundle id.
    return dialog.chosenBundleID();
}
